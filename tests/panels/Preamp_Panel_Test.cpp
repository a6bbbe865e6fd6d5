// The preamp panel inside an open editor: model switches from every source re-skin it (pictures fetched per model
// only when needed, shared afterwards), the Line/Mic plate and overlay follow the input and the choice, and the
// LINE/MIC selector changes its parameter as one undo step.
#include "tests/editor/Editor_Fixture.h"
#include "tests/panels/Panel_Fixture.h"

#include "widgets/Picture_Cache.h"

namespace
{
bool samePicture (const juce::Image& a, int resource)
{
    return a.isValid() && a == Picture_Cache::get (resource);
}

// Clicks a toggle as its listeners see a click: its state flips and buttonClicked follows.
void clickToggle (juce::Button& b)
{
    b.setToggleState (!b.getToggleState(), juce::sendNotificationSync);
}
} // namespace

using Preamp_Panel = Editor_Fixture;

TEST_F (Preamp_Panel, ModelSwitchByClickAutomationAndUndoReskinsWithLazyStrips)
{
    auto editor = editorAt (1.0f);
    auto& pre = *editor->browser->knobMaster->knob1Pre;
    const int badge[3] = { 351, 352, 353 }, drive[3] = { 358, 359, 360 }, trim[3] = { 361, 362, 363 };
    auto expectModel = [&] (int m)
    {
        SCOPED_TRACE (m);
        EXPECT_TRUE (samePicture (pre.preampKnob->stripImage, drive[m]));
        EXPECT_TRUE (samePicture (pre.trimKnob->stripImage, trim[m]));
        EXPECT_TRUE (samePicture (pre.preampBadge->getImage(), badge[m]));
        EXPECT_TRUE (pre.selectorToggles[(size_t) m]->getToggleState());
        EXPECT_EQ (pre.modelSelector->selection(), m + 1);
        EXPECT_TRUE (pre.lineMicOverlay->isVisible()); // stereo input
        EXPECT_TRUE (samePicture (pre.lineMicOverlay->getImage(), 239 + m));
    };

    expectModel (0);
    // Only the shown model's strips were fetched.
    EXPECT_TRUE (pre.preampStripLoaded (0));
    EXPECT_FALSE (pre.preampStripLoaded (1));
    EXPECT_FALSE (pre.trimStripLoaded (2));
    const auto firstStrip = pre.preampKnob->stripImage;

    // Click: the faces change at once, the parameter as one undo step when the notification arrives.
    processor->undoManager.beginNewTransaction(); // nothing before the click belongs to it
    clickToggle (*pre.modelSelector->toggle2);
    expectModel (1);
    EXPECT_EQ (plainValue (*processor, "Preamp Select"), 0.0f);
    pump (60);
    EXPECT_EQ (plainValue (*processor, "Preamp Select"), 1.0f);
    EXPECT_TRUE (pre.trimStripLoaded (1));
    EXPECT_FALSE (pre.preampStripLoaded (2));

    // Host automation: the panel follows without a click.
    setPlain (*processor, "Preamp Select", 2.0f);
    expectModel (2);

    // Undo goes back to model 0 through the same road; the first strip comes back as the same picture.
    pump (700); // the tree takes the parameter values on its timer
    ASSERT_TRUE (processor->undoManager.canUndo());
    while (processor->undoManager.canUndo() && plainValue (*processor, "Preamp Select") != 0.0f)
        processor->undoManager.undo();
    expectModel (0);
    EXPECT_TRUE (pre.preampKnob->stripImage.getPixelData() == firstStrip.getPixelData());

    // A click on the model already shown changes nothing and opens no transaction.
    const auto before = processor->undoManager.getNumActionsInCurrentTransaction();
    clickToggle (*pre.modelSelector->toggle1);
    pump (60);
    EXPECT_EQ (plainValue (*processor, "Preamp Select"), 0.0f);
    EXPECT_EQ (processor->undoManager.getNumActionsInCurrentTransaction(), before);
    expectModel (0);
}

// {mono, stereo} x {LINE, MIC} x model: the plate and the overlay.
TEST_F (Preamp_Panel, LineMicPlateAndOverlayTable)
{
    for (const bool stereo : { false, true })
        for (const bool mic : { false, true })
            for (int model = 0; model < 3; ++model)
            {
                SCOPED_TRACE (juce::String (stereo ? "stereo " : "mono ") + (mic ? "MIC " : "LINE ")
                              + juce::String (model));
                juce::AudioProcessor::BusesLayout layout;
                const auto set = stereo ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::mono();
                layout.inputBuses.add (set);
                layout.outputBuses.add (set);
                ASSERT_TRUE (processor->setBusesLayout (layout));
                setPlain (*processor, "LINE MIC", mic ? 1.0f : 0.0f);
                setPlain (*processor, "Preamp Select", (float) model);
                auto editor = editorAt (1.0f);
                auto& pre = *editor->browser->knobMaster->knob1Pre;

                const int plate = stereo ? (mic ? 308 : 306) : (mic ? 307 : 305);
                EXPECT_TRUE (samePicture (pre.lineMicFace->getImage(), plate));
                EXPECT_EQ (pre.lineMicOverlay->isVisible(), stereo);
                if (stereo)
                {
                    EXPECT_TRUE (samePicture (pre.lineMicOverlay->getImage(), (mic ? 242 : 239) + model));
                    EXPECT_EQ (pre.lineMicOverlay->getImagePlacement().getFlags(), juce::RectanglePlacement::xLeft);
                }
                EXPECT_EQ (pre.lineMicSelector->toggle1->getToggleState(), !mic);
                EXPECT_EQ (pre.lineMicSelector->toggle2->getToggleState(), mic);
                EXPECT_FALSE (pre.lineMicFace->getBounds().isEmpty());
            }
}

TEST_F (Preamp_Panel, LineMicSelectorIsOneUndoStepAndFollowsAutomation)
{
    auto editor = editorAt (1.0f);
    auto& pre = *editor->browser->knobMaster->knob1Pre;
    pump (700);

    // LINE while LINE: no parameter change, no undo step; the plate is refreshed and the strip redrawn.
    processor->lineMicRepaint = false;
    const auto actions = processor->undoManager.getNumActionsInCurrentTransaction();
    clickToggle (*pre.lineMicSelector->toggle1);
    pump (60);
    EXPECT_EQ (plainValue (*processor, "LINE MIC"), 0.0f);
    EXPECT_TRUE (processor->lineMicRepaint.load());
    EXPECT_TRUE (pre.lineMicSelector->toggle1->getToggleState());
    EXPECT_EQ (processor->undoManager.getNumActionsInCurrentTransaction(), actions);

    // MIC: one undoable change; the plate follows.
    clickToggle (*pre.lineMicSelector->toggle2);
    pump (60);
    EXPECT_EQ (plainValue (*processor, "LINE MIC"), 1.0f);
    EXPECT_TRUE (samePicture (pre.lineMicFace->getImage(), 308));
    EXPECT_TRUE (samePicture (pre.lineMicOverlay->getImage(), 242));
    pump (700);
    processor->undoManager.undo();
    EXPECT_EQ (plainValue (*processor, "LINE MIC"), 0.0f);
    EXPECT_TRUE (samePicture (pre.lineMicFace->getImage(), 306));
    EXPECT_FALSE (pre.lineMicSelector->toggle2->getToggleState());

    // Automation raises the redraw of the background strip and updates the plate.
    processor->lineMicRepaint = false;
    setPlain (*processor, "LINE MIC", 1.0f);
    EXPECT_TRUE (processor->lineMicRepaint.load());
    EXPECT_TRUE (samePicture (pre.lineMicFace->getImage(), 308));
    // A click made by code does not mark the preset edited.
    EXPECT_FALSE (processor->presetEditedMark.load());
}

TEST_F (Preamp_Panel, EnableSwitchFaceFollowsParameterAndPreampStepOption)
{
    QM_Plugin_Template::Step_Preamp = true;
    auto editor = editorAt (1.0f);
    auto& pre = *editor->browser->knobMaster->knob1Pre;
    EXPECT_DOUBLE_EQ (pre.preampKnob->slider->userStep, 5.0);
    QM_Plugin_Template::Step_Preamp = false;
    pre.Step_Preamp_Change();
    EXPECT_DOUBLE_EQ (pre.preampKnob->slider->userStep, 0.0);
    EXPECT_NEAR (pre.preampKnob->slider->getInterval(), 0.1, 1e-6);

    for (const float on : { 0.0f, 1.0f })
    {
        setPlain (*processor, "Preamp Enable", on);
        EXPECT_TRUE (samePicture (pre.preampEnable->imageComponent->getImage(), on > 0.5f ? 294 : 293));
    }
    EXPECT_FALSE (processor->presetEditedMark.load());
}

TEST_F (Preamp_Panel, LaysOutAtEveryScale)
{
    for (const float s : { 0.5f, 1.0f, 1.5f })
    {
        SCOPED_TRACE (s);
        auto editor = editorAt (s);
        auto& pre = *editor->browser->knobMaster->knob1Pre;
        EXPECT_EQ (pre.trimKnob->getBounds(), juce::Rectangle<int> ((int) (242 * s + 0.5f), (int) (433 * s + 0.5f),
                                                                    (int) (90 * s + 0.5f), (int) (95 * s + 0.5f)));
        EXPECT_EQ (pre.preampKnob->getBounds(), juce::Rectangle<int> ((int) (220 * s + 0.5f), (int) (523.5f * s + 0.5f),
                                                                      (int) (148 * s + 0.5f), (int) (145 * s + 0.5f)));
        EXPECT_EQ (pre.modelSelector->getBounds(),
                   juce::Rectangle<int> ((int) (184.5f * s), (int) (359 * s), (int) (210 * s), (int) (95 * s)));
        EXPECT_EQ (pre.hotSpots.size(), 17u);
        for (auto* c : { (juce::Component*) pre.trimKnob->slider.get(), (juce::Component*) pre.preampKnob->slider.get(),
                         (juce::Component*) pre.lineMicSelector->toggle2.get(),
                         (juce::Component*) pre.preampEnable->toggle.get() })
            EXPECT_FALSE (c->getBounds().isEmpty());
    }
}
