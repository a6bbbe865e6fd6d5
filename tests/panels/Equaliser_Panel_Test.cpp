// The equaliser panel headless: the first-layout rule, model switches by click, automation and undo with lazy
// decoding, the 27 marks of the stepped selectors and what the audio thread makes of them, and the model-dependent
// layout numbers.
#include "panels/Knob3_EQ.h"
#include "processor/PluginProcessor.h"
#include "tests/panels/Panel_Fixture.h"
#include "widgets/Picture_Cache.h"

#include <gtest/gtest.h>

namespace
{
// Fixture for a headless Knob3_EQ panel over its own processor. It adds a reader for the selected
// model and a silent audio block, so tests can check what the audio thread takes from the
// parameters.
class Equaliser_Panel : public Panel_Headless_Fixture<Knob3_EQ>
{
protected:
    // The plain value of "EQ Select" cut to an int: 0, 1 or 2 for the three models, which are the
    // indexes into the panel's models.
    int model() { return (int) plainValue (*processor, "EQ Select"); }
    // Prepares the processor once at 48 kHz and 256 samples, then processes one cleared stereo
    // block with no MIDI. The tests read the processor's atomics, such as eqModel and the band
    // indexes, only after such a block.
    void runBlock()
    {
        if (!prepared)
            processor->prepareToPlay (48000.0, 256);
        prepared = true;
        juce::AudioBuffer<float> buffer (2, 256);
        buffer.clear();
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);
    }

    // Keeps prepareToPlay to the first runBlock of a test; later calls only process a block.
    bool prepared = false;
};
} // namespace

TEST_F (Equaliser_Panel, NothingShowsBeforeTheFirstLayout)
{
    // Set before the panel is built, so the constructor must report model 2 as shown without
    // decoding or placing anything for it.
    setPlain (*processor, "EQ Select", 2.0f);
    Knob3_EQ p (*processor);
    EXPECT_EQ (p.getShownModel(), 2);
    EXPECT_TRUE (p.panelPlate->getImage().isNull());
    EXPECT_TRUE (p.panelPlate->getBounds().isEmpty());
    EXPECT_EQ (p.picturesLoaded, 0);
    for (auto& m : p.models)
        EXPECT_FALSE (m.loaded);

    // The design size 365 by 702 at scale 1. Only the shown model's pictures load, so models 0 and
    // 1 stay unloaded.
    p.setBounds (0, 0, 365, 702); // the first layout skins it
    EXPECT_EQ (p.panelPlate->getImage(), Picture_Cache::get (284));
    EXPECT_EQ (p.panelPlate->getBounds(), juce::Rectangle<int> (3, 1, 353, 627));
    EXPECT_TRUE (p.models[2].loaded);
    EXPECT_FALSE (p.models[0].loaded);
    EXPECT_FALSE (p.models[1].loaded);
    EXPECT_EQ (p.picturesLoaded, 20); // five strips and scales, three gain strips and scales, three HiQ faces, the plate
    EXPECT_TRUE (p.modelSelector->toggle3->getToggleState());
}

TEST_F (Equaliser_Panel, ModelByClickAutomationAndUndo)
{
    auto& p = make();
    ASSERT_EQ (p.getShownModel(), 0);
    EXPECT_FALSE (p.models[1].loaded);

    // toggle2 is the second model, index 1. pump lets the panel re-skin before the checks.
    p.modelSelector->toggle2->triggerClick();
    pump();
    EXPECT_EQ (p.panelPlate->getImage(), Picture_Cache::get (283));
    EXPECT_TRUE (p.models[1].loaded);
    // settle pumps and copies the state, so the parameter change becomes the undo step that the
    // later undo takes back.
    settle();
    EXPECT_EQ (model(), 1);
    EXPECT_EQ (p.gainKnobs[0]->stripImage, Picture_Cache::get (387));
    EXPECT_EQ (p.bandKnobs[Knob3_EQ::lowPass]->stripImage, Picture_Cache::get (386));
    EXPECT_EQ (p.hiQButton->button->onImage, Picture_Cache::get (117));

    // The model shown: no parameter change, no undo step, the set-up once more.
    const int setUps = p.getSetUpCount();
    const auto undoSteps = processor->undoManager.getUndoDescriptions().size();
    p.modelSelector->toggle2->triggerClick();
    settle();
    EXPECT_EQ (p.getSetUpCount(), setUps + 1);
    EXPECT_EQ (processor->undoManager.getUndoDescriptions().size(), undoSteps);

    // One undo step takes the click back, and the panel follows.
    ASSERT_TRUE (processor->undoManager.undo());
    pump();
    EXPECT_EQ (model(), 0);
    EXPECT_EQ (p.panelPlate->getImage(), Picture_Cache::get (282));
    EXPECT_TRUE (p.modelSelector->toggle1->getToggleState());
    // make() cleared the history, and the repeated click added nothing, so the model change is the
    // only step and none is left after it is undone.
    EXPECT_FALSE (processor->undoManager.canUndo());
    ASSERT_TRUE (processor->undoManager.redo());
    pump();
    EXPECT_EQ (p.panelPlate->getImage(), Picture_Cache::get (283));

    // Automation: the panel re-skins and the audio thread takes the model from the parameter.
    setPlain (*processor, "EQ Select", 2.0f);
    pump();
    EXPECT_EQ (p.panelPlate->getImage(), Picture_Cache::get (284));
    EXPECT_TRUE (p.modelSelector->toggle3->getToggleState());
    // A change set from code, with no pointer involved, leaves the preset-edited mark false.
    EXPECT_FALSE (processor->presetEditedMark.load());
    runBlock();
    EXPECT_EQ (processor->eqModel.load(), 2);
}

TEST_F (Equaliser_Panel, EveryMarkSetsItsBandAndTheAudioThreadAppliesIt)
{
    auto& p = make();
    // In band index order (high, mid, low, high-pass, low-pass), matching the letters in names. So
    // band 1, mark 3 gives the label "M3".
    std::atomic<int>* mirrors[Knob3_EQ::numBands] = { &processor->hiFreqIndex, &processor->midFreqIndex,
                                                        &processor->lowFreqIndex, &processor->highPassIndex,
                                                        &processor->lowPassIndex };
    const char* names = "HMLPQ";
    for (int band = 0; band < Knob3_EQ::numBands; ++band)
    {
        ASSERT_EQ ((int) p.stepButtons[(size_t) band].size(), Knob3_EQ::bandChoices[band]);
        // Walks each band's marks from the highest down, so the first click moves the value away
        // from its default and each later one moves it again.
        for (int k = Knob3_EQ::bandChoices[band] - 1; k >= 0; --k)
        {
            const auto label = juce::String::charToString (names[band]) + juce::String (k);
            const float before = plainValue (*processor, Knob3_EQ::bandParameters[band]);
            p.stepButtons[(size_t) band][(size_t) k]->triggerClick();
            pump();
            EXPECT_EQ ((int) plainValue (*processor, Knob3_EQ::bandParameters[band]), k) << label;
            EXPECT_EQ ((int) p.bandKnobs[(size_t) band]->slider->getValue(), k) << label;
            EXPECT_EQ (p.bandKnobs[(size_t) band]->slider->frameIndex, k) << label;
            runBlock();
            EXPECT_EQ (mirrors[band]->load(), k) << label << ": the band is applied at the next block";
            EXPECT_FALSE (processor->presetEditedMark.load()) << label;
            // A click on the mark already set changes nothing and adds no undo step, so undo is
            // tried only when the value moved.
            if ((float) k != before)
            {
                // The undo manager records the change only once the tree has copied the state.
                // Without this copy the undo would find nothing to take back.
                processor->parameterState.copyState();
                ASSERT_TRUE (processor->undoManager.undo()) << label;
                EXPECT_EQ (plainValue (*processor, Knob3_EQ::bandParameters[band]), before) << label;
                // Redo puts the clicked mark back, so the next iteration's "before" is k, the
                // value just set.
                ASSERT_TRUE (processor->undoManager.redo());
            }
        }
    }
}

TEST_F (Equaliser_Panel, GainKnobsAreTallerForTheFirstModelOnly)
{
    auto& p = make();
    const struct
    {
        // Per model: the gain knob height, the HiQ button's y, width and height, the gain read-out
        // plate's y, and the picture number of the panel plate.
        int model, height, hiQY, hiQW, hiQH, readOutPlateY;
        int plate;
    } cases[] = {
        { 0, 112, 273, 90, 114, 83, 282 },
        { 1, 105, 273, 90, 114, 79, 283 },
        { 2, 105, 291, 83, 88, 78, 284 },
    };
    // Only model 0 makes the gain knobs 112 high; models 1 and 2 use 105. Model 2 also moves the
    // HiQ button down to 291 and shrinks it.
    for (const auto& c : cases)
    {
        setPlain (*processor, "EQ Select", (float) c.model);
        pump();
        for (auto& k : p.gainKnobs)
            EXPECT_EQ (k->getBounds().getWidth(), 105) << c.model;
        EXPECT_EQ (p.gainKnobs[0]->getBounds(), juce::Rectangle<int> (213, 137, 105, c.height)) << c.model;
        EXPECT_EQ (p.gainKnobs[2]->getBounds(), juce::Rectangle<int> (213, 375, 105, c.height)) << c.model;
        EXPECT_EQ (p.hiQButton->getBounds(), juce::Rectangle<int> (150, c.hiQY, c.hiQW, c.hiQH)) << c.model;
        EXPECT_EQ (p.gainKnobs[0]->labelBackground->getY(), c.readOutPlateY) << c.model;
        EXPECT_EQ (p.panelPlate->getImage(), Picture_Cache::get (c.plate));
        // The marks stay where they are.
        EXPECT_EQ (p.stepButtons[Knob3_EQ::midFreq][3]->getBounds(), juce::Rectangle<int> (129, 314, 28, 20));
        EXPECT_EQ (p.bandKnobs[Knob3_EQ::midFreq]->getBounds(), juce::Rectangle<int> (22, 245, 156, 145));
    }
    EXPECT_EQ (p.modelSelector->getBounds(), juce::Rectangle<int> (33, 36, 288, 120));
    EXPECT_EQ (p.enableButton->getBounds(), juce::Rectangle<int> (125, 598, 115, 106));
}

TEST_F (Equaliser_Panel, HiQAndEnableClicksGoThroughTheirParameters)
{
    auto& p = make();
    // A new processor starts with "Mid HiQ" on, so one click must turn it to 0.
    EXPECT_EQ (plainValue (*processor, "Mid HiQ"), 1.0f);
    p.hiQButton->button->triggerClick();
    pump();
    EXPECT_EQ (plainValue (*processor, "Mid HiQ"), 0.0f);
    p.enableButton->toggle->triggerClick();
    pump();
    EXPECT_EQ (plainValue (*processor, "EQ Enable"), 0.0f);
    EXPECT_EQ (p.enableButton->imageComponent->getImage(), Picture_Cache::get (291));
    // Automation turns the face back on.
    setPlain (*processor, "EQ Enable", 1.0f);
    EXPECT_EQ (p.enableButton->imageComponent->getImage(), Picture_Cache::get (292));
}

TEST_F (Equaliser_Panel, KnobWeightSetsEveryDragDistance)
{
    auto& p = make();
    // A static shared by every panel. TearDown puts it back to 1 so later tests are not affected.
    // KnobWeight_Change must be called for the knobs to take the new value.
    QM_Plugin_Template::Knob_Weight = 0.5;
    p.KnobWeight_Change();
    for (auto& k : p.bandKnobs)
        EXPECT_EQ (k->slider->getMouseDragSensitivity(), 150);
    for (auto& k : p.gainKnobs)
        EXPECT_EQ (k->slider->getMouseDragSensitivity(), 150);
}
