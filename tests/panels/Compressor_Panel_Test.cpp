// The compressor panel headless: family switches by click, automation and undo with the pictures decoded lazily, the
// ratio and recovery marks, the reload request, the stepped-knob option, read-outs and layout numbers.
#include "dsp/dynamics/Cx_2254_Comp.h"
#include "panels/Knob2_Comp.h"
#include "panels/Knob3_EQ.h"
#include "processor/PluginProcessor.h"
#include "tests/common/Processor_Test_Access.h"
#include "tests/panels/Panel_Fixture.h"
#include "widgets/Picture_Cache.h"

#include <gtest/gtest.h>

namespace
{
// A click as the user makes it reaches buttonClicked; the pointer is not over the button (no edited mark).
void click (juce::Button& b)
{
    // In JUCE, triggerClick posts the click as a message, so the pump is needed for buttonClicked
    // to have run before the caller checks anything.
    b.triggerClick();
    pump();
}

class Compressor_Panel : public Panel_Headless_Fixture<Knob2_Comp>
{
protected:
    void SetUp() override
    {
        // Step_Comp is static and shared by every test, so it is cleared before the fixture builds
        // the panel; otherwise an earlier test could leave the knobs stepped.
        QM_Plugin_Template::Step_Comp = false;
        Panel_Headless_Fixture::SetUp();
    }
    void TearDown() override
    {
        Panel_Headless_Fixture::TearDown();
        // It is cleared again after teardown so that tests in other files never inherit a stepped
        // setting from this suite.
        QM_Plugin_Template::Step_Comp = false;
    }
    // The plain value of "Comp Select" is 0 or 1, and the cast turns it into the family index that
    // the panel's getShownModel uses.
    int family() { return (int) plainValue (*processor, "Comp Select"); }
};
} // namespace

TEST_F (Compressor_Panel, BuiltWithTheParameterFamilyShownAndOnlyThatFamilyDecoded)
{
    // The parameter is set before make, so the constructor itself has to choose family 1 and
    // decode only that family's pictures.
    setPlain (*processor, "Comp Select", 1.0f);
    auto& p = make();
    EXPECT_EQ (p.getShownModel(), 1);
    EXPECT_EQ (p.panelPlate->getImage(), Picture_Cache::get (281));
    EXPECT_EQ (p.badge->getImage(), Picture_Cache::get (279));
    EXPECT_EQ (p.badgeOverlay->getImage(), Picture_Cache::get (278));
    EXPECT_TRUE (p.modelSelector->toggle2->getToggleState());
    EXPECT_FALSE (p.modelSelector->toggle1->getToggleState());
    EXPECT_TRUE (p.families[1].loaded);
    EXPECT_FALSE (p.families[0].loaded);
    EXPECT_TRUE (p.families[0].ratioStrip.isNull());
    // Seventeen is the picture count of one family, the same count the reload test expects when it
    // adds the other family.
    EXPECT_EQ (p.picturesLoaded, 17);
    EXPECT_TRUE (processor->compMeterRequests[3].load()); // show "32" on the gain-reduction meter
}

TEST_F (Compressor_Panel, FamilyByClickIsOneUndoStepAndUndoReskins)
{
    auto& p = make();
    ASSERT_EQ (p.getShownModel(), 0);
    // The set-up count is recorded so the test can show that the click rebuilt the panel's faces.
    const int setUps = p.getSetUpCount();

    click (*p.modelSelector->toggle2);
    // The pictures change on the click; the parameter follows through the hidden slider.
    EXPECT_EQ (p.panelPlate->getImage(), Picture_Cache::get (281));
    // Unlike the pictures, the parameter only follows through the hidden slider, so it is read
    // after settle.
    settle();
    EXPECT_EQ (family(), 1);
    EXPECT_EQ (p.thresholdKnob->stripImage, Picture_Cache::get (373));
    EXPECT_EQ (p.ratioKnob->stripImage, Picture_Cache::get (371));
    EXPECT_TRUE (p.modelSelector->toggle2->getToggleState());
    EXPECT_GT (p.getSetUpCount(), setUps);

    // A click on the family shown changes nothing and opens no undo step.
    const int before = p.getSetUpCount();
    click (*p.modelSelector->toggle2);
    settle();
    EXPECT_EQ (family(), 1);
    // Clicking the family already shown still runs one more set-up, yet the parameter stays at 1.
    EXPECT_EQ (p.getSetUpCount(), before + 1);
    EXPECT_TRUE (p.modelSelector->toggle2->getToggleState());

    // One undo has to take the family straight back to 0. canUndo being false afterwards proves
    // the repeat click added no step of its own.
    ASSERT_TRUE (processor->undoManager.undo());
    pump();
    EXPECT_EQ (family(), 0);
    EXPECT_EQ (p.getShownModel(), 0);
    EXPECT_EQ (p.panelPlate->getImage(), Picture_Cache::get (280));
    EXPECT_TRUE (p.modelSelector->toggle1->getToggleState());
    EXPECT_FALSE (processor->undoManager.canUndo());

    // Redo re-applies the step and has to put the family 1 plate back.
    ASSERT_TRUE (processor->undoManager.redo());
    pump();
    EXPECT_EQ (p.panelPlate->getImage(), Picture_Cache::get (281));
}

TEST_F (Compressor_Panel, FamilyByAutomationReskinsWithoutAnUndoStepOfItsOwn)
{
    auto& p = make();
    // Setting the parameter directly stands in for automation. The panel reskins on the next pump
    // without any click reaching it.
    setPlain (*processor, "Comp Select", 1.0f);
    pump();
    EXPECT_EQ (p.getShownModel(), 1);
    EXPECT_EQ (p.panelPlate->getImage(), Picture_Cache::get (281));
    EXPECT_EQ (p.makeupKnob->stripImage, Picture_Cache::get (369));
    EXPECT_EQ (p.mixKnob->stripImage, Picture_Cache::get (370));
    EXPECT_TRUE (p.modelSelector->toggle2->getToggleState());
    // Automation must open no transaction and must not mark the preset edited.
    EXPECT_EQ (processor->undoManager.getNumActionsInCurrentTransaction(), 0);
    EXPECT_FALSE (processor->presetEditedMark.load());

    // The audio thread follows the parameter, not the panel.
    processor->prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    juce::MidiBuffer midi;
    // One block is enough for compFamily to pick up the parameter value, even though no panel code
    // runs on this path.
    processor->processBlock (buffer, midi);
    EXPECT_EQ (processor->compFamily.load(), 1);
}

TEST_F (Compressor_Panel, RatioAndRecoveryMarksMoveTheirParameterAtOnceOneUndoStepEach)
{
    auto& p = make();
    // The access object exposes channelComp, so the indices that reach the compressor can be read
    // after a block.
    Processor_Test_Access access (*processor);
    processor->prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;

    struct Case
    {
        std::array<std::unique_ptr<juce::TextButton>, Knob2_Comp::numSteps>& steps;
        const char* id;
        Knob_QM_Simple& knob;
    };
    Case cases[] = { { p.ratioSteps, "Ratio", *p.ratioKnob }, { p.recoverySteps, "Recovery", *p.recoveryKnob } };
    for (auto& c : cases)
    {
        // The order 4, 0, 3 jumps between both ends of the five marks. It ends on 3 so that the
        // later click on mark 3 hits the value already shown.
        for (int k : { 4, 0, 3 })
        {
            // The value before the click is what a single undo must restore.
            const float before = plainValue (*processor, c.id);
            c.steps[(size_t) k]->triggerClick();
            pump();
            // The click itself moved the parameter (no wait for an asynchronous update) and the knob's face.
            EXPECT_EQ ((int) plainValue (*processor, c.id), k) << c.id << k;
            EXPECT_EQ ((int) c.knob.slider->getValue(), k);
            EXPECT_FALSE (processor->presetEditedMark.load()) << "a mark click does not mark the preset edited";

            buffer.clear();
            processor->processBlock (buffer, midi);
            // The audio thread hands the choice to the compressor at its next block.
            if (juce::String (c.id) == "Ratio")
                EXPECT_EQ ((int) access.channelComp->ratioIndex, k);
            else
                EXPECT_EQ (access.channelComp->recoveryIndex, k);

            processor->parameterState.copyState();
            ASSERT_TRUE (processor->undoManager.undo());
            // Undo has to land exactly on the value from before the click, so that one click makes
            // exactly one undo step.
            EXPECT_EQ (plainValue (*processor, c.id), before) << "one undo step per mark click";
            ASSERT_TRUE (processor->undoManager.redo());
            // Redo must bring back the mark's index, which leaves the parameter at k for the next
            // pass.
            EXPECT_EQ ((int) plainValue (*processor, c.id), k);
        }
        // The mark of the value shown opens no undo step.
        processor->parameterState.copyState();
        // The transaction size and the number of undo descriptions are taken as a baseline. A
        // click that changes nothing must leave both as they are.
        const int steps = processor->undoManager.getNumActionsInCurrentTransaction();
        const auto description = processor->undoManager.getUndoDescriptions().size();
        // After the loop both parameters sit at 3 because of the final redo, so this click targets
        // the value already shown.
        c.steps[3]->triggerClick();
        pump();
        processor->parameterState.copyState();
        EXPECT_EQ (processor->undoManager.getUndoDescriptions().size(), description);
        EXPECT_EQ (processor->undoManager.getNumActionsInCurrentTransaction(), steps);
    }
}

TEST_F (Compressor_Panel, ReloadRequestDecodesBothFamiliesOnceAndServesTheEqualiserToo)
{
    juce::Component strip;
    // The strip holds both panels side by side, so a single snapshot paints the compressor and the
    // equaliser together.
    strip.setBounds (0, 0, 1456, 832);
    processor->uiScaleCurrent = 1.0f;
    auto comp = std::make_unique<Knob2_Comp> (*processor);
    auto eq = std::make_unique<Knob3_EQ> (*processor);
    strip.addAndMakeVisible (*comp);
    strip.addAndMakeVisible (*eq);
    comp->setBounds (370, 120, 365, 702);
    eq->setBounds (720, 120, 365, 702);
    // The meter requests are cleared so that only the reload handling can set them again.
    for (auto& r : processor->compMeterRequests)
        r = false;
    const int compBefore = comp->picturesLoaded;

    processor->uiReloadAfterRestore = true;
    // The paint is what consumes the reload flag, which is why it has to be false right after the
    // snapshot.
    strip.createComponentSnapshot (strip.getLocalBounds()); // one paint of everything
    EXPECT_FALSE (processor->uiReloadAfterRestore.load());
    EXPECT_TRUE (comp->families[0].loaded);
    EXPECT_TRUE (comp->families[1].loaded);
    for (auto& m : eq->models)
        EXPECT_TRUE (m.loaded);
    EXPECT_TRUE (processor->compMeterRequests[0].load());
    EXPECT_TRUE (processor->compMeterRequests[1].load()); // "25" is shown
    EXPECT_TRUE (processor->compMeterRequests[2].load());
    // With family 0 shown, request 3 stays false while requests 0, 1 and 2 are set.
    EXPECT_FALSE (processor->compMeterRequests[3].load());
    EXPECT_EQ (comp->picturesLoaded, compBefore + 17) << "the other family once, the shown one not again";
    EXPECT_EQ (comp->panelPlate->getImage(), Picture_Cache::get (280));

    // A second request decodes nothing more.
    const int after = comp->picturesLoaded, eqAfter = eq->picturesLoaded;
    processor->uiReloadAfterRestore = true;
    // A second request still paints, but it finds every family already loaded.
    strip.createComponentSnapshot (strip.getLocalBounds());
    EXPECT_EQ (comp->picturesLoaded, after);
    EXPECT_EQ (eq->picturesLoaded, eqAfter);
    // That is three equaliser models with twenty pictures each, for sixty decodes made by the
    // first request.
    EXPECT_EQ (eqAfter, 3 * 20);
}

TEST_F (Compressor_Panel, SteppedOptionAndReadOutTexts)
{
    // The option is on before make, so the panel has to build its knobs already stepped.
    QM_Plugin_Template::Step_Comp = true;
    auto& p = make();
    // The steps apply to what the user moves; a value set otherwise stays as it is.
    p.thresholdKnob->slider->setValue (-3.3);
    EXPECT_NEAR (p.thresholdKnob->slider->getValue(), -3.3, 1e-6);
    EXPECT_EQ (p.thresholdKnob->slider->userStep, 2.0);
    EXPECT_EQ (p.makeupKnob->slider->userStep, 2.0);
    // The threshold range is 30 units wide, from -20 to 10.
    EXPECT_EQ (p.thresholdKnob->slider->getMinimum(), -20.0);
    EXPECT_EQ (p.thresholdKnob->slider->getMaximum(), 10.0);

    QM_Plugin_Template::Step_Comp = false;
    // applyStepOption reads the flag again when called. With it off, the user step goes back to 0
    // and the fine 0.1 interval returns.
    p.applyStepOption();
    EXPECT_EQ (p.thresholdKnob->slider->userStep, 0.0);
    EXPECT_NEAR (p.thresholdKnob->slider->getInterval(), 0.1, 1e-6);

    setPlain (*processor, "Comp Mix", 0.0f);
    // readOutText gives "Dry" and "Wet" at the two ends of the mix range, and a number with one
    // decimal and its unit in between, such as 42.5% or 7.3dB.
    EXPECT_EQ (p.mixKnob->readOutText (1), "Dry");
    setPlain (*processor, "Comp Mix", 100.0f);
    EXPECT_EQ (p.mixKnob->readOutText (1), "Wet");
    setPlain (*processor, "Comp Mix", 42.5f);
    EXPECT_EQ (p.mixKnob->readOutText (1), "42.5%");
    setPlain (*processor, "Gain Makeup", 7.3f);
    EXPECT_EQ (p.makeupKnob->readOutText (1), "7.3dB");

    // The first and the last frame of a 121-frame strip at the ends of the range.
    setPlain (*processor, "Threshold", -20.0f);
    // The range ends map to the ends of the strip: -20 gives frame 0 and 10 gives frame 120.
    EXPECT_EQ (p.thresholdKnob->slider->frameIndex, 0);
    setPlain (*processor, "Threshold", 10.0f);
    EXPECT_EQ (p.thresholdKnob->slider->frameIndex, 120);
}

TEST_F (Compressor_Panel, LayoutNumbersAtScaleOne)
{
    auto& p = make();
    // These bounds are fixed pixel positions for family 0 at UI scale 1.
    EXPECT_EQ (p.modelSelector->getBounds(), juce::Rectangle<int> (174, 186, 172, 115));
    EXPECT_EQ (p.modelSelector->light2->getY(), -1);
    EXPECT_EQ (p.modelSelector->light1->getBounds(), juce::Rectangle<int> (3, 2, 103, 102));
    EXPECT_EQ (p.thresholdKnob->getBounds(), juce::Rectangle<int> (49, 186, 105, 102));
    EXPECT_EQ (p.ratioKnob->getBounds(), juce::Rectangle<int> (34, 290, 150, 145));
    EXPECT_EQ (p.nuanceButton->getBounds(), juce::Rectangle<int> (128, 508, 100, 100));
    EXPECT_EQ (p.nuanceBackground->getBounds(), juce::Rectangle<int> (127, 507, 101, 101));
    EXPECT_EQ (p.enableButton->getBounds(), juce::Rectangle<int> (118, 598, 146, 106));
    EXPECT_EQ (p.ratioSteps[2]->getBounds(), juce::Rectangle<int> (88, 287, 27, 26));
    EXPECT_EQ (p.hotSpots[0]->getBounds(), juce::Rectangle<int> (10, 190, 60, 325));

    // Switching to family 1 moves several controls by a pixel or resizes them, so layout depends
    // on the family as well as the scale.
    setPlain (*processor, "Comp Select", 1.0f);
    pump();
    EXPECT_EQ (p.ratioKnob->getX(), 33);
    EXPECT_EQ (p.recoveryKnob->getX(), 181);
    EXPECT_EQ (p.nuanceButton->getBounds(), juce::Rectangle<int> (127, 507, 101, 101));
    EXPECT_EQ (p.ratioSteps[2]->getBounds(), juce::Rectangle<int> (88, 285, 27, 31));
    EXPECT_EQ (p.hotSpots[0]->getBounds(), juce::Rectangle<int> (10, 190, 61, 325));
}

TEST_F (Compressor_Panel, BadgeOverlayFollowsCondition)
{
    auto& p = make();
    // A fade of 0.2 with flag 2 raised has to set the overlay's alpha on the next paint, and that
    // paint lowers the flag again.
    setPlain (*processor, "Condition", 20.0f);
    processor->conditionFade = 0.2;
    processor->conditionUiFlags[2] = true;
    p.createComponentSnapshot (p.getLocalBounds());
    EXPECT_NEAR (p.badgeOverlay->getAlpha(), 0.2f, 0.005f);
    EXPECT_FALSE (processor->conditionUiFlags[2].load());
    // While the fade is partial the overlay keeps no cached image.
    EXPECT_EQ (p.badgeOverlay->getCachedComponentImage(), nullptr); // drawn live while it moves

    processor->conditionFade = 0.8;
    processor->conditionUiFlags[3] = true;
    p.createComponentSnapshot (p.getLocalBounds());
    EXPECT_NEAR (p.badgeOverlay->getAlpha(), 0.8f, 0.005f);
    // At a fade of 0.8, with flag 3, the overlay holds a cached image again.
    EXPECT_NE (p.badgeOverlay->getCachedComponentImage(), nullptr);
    EXPECT_FALSE (processor->conditionUiFlags[3].load());
}

TEST_F (Compressor_Panel, KnobWeightSetsEveryDragDistance)
{
    auto& p = make();
    // The fixture drag distance is 300 pixels at weight 1, as the real-window test shows with 150
    // at weight 0.5. Here weight 2 and widget scale 1.5 give 300 × 2 × 1.5 = 900 for every knob.
    QM_Plugin_Template::Knob_Weight = 2.0;
    processor->widgetScale = 1.5f;
    p.KnobWeight_Change();
    for (juce::Slider* s : { (juce::Slider*) p.thresholdKnob->slider.get(), (juce::Slider*) p.ratioKnob->slider.get(),
                             (juce::Slider*) p.recoveryKnob->slider.get(), (juce::Slider*) p.makeupKnob->slider.get(),
                             (juce::Slider*) p.mixKnob->slider.get() })
        EXPECT_EQ (s->getMouseDragSensitivity(), 900);
}
