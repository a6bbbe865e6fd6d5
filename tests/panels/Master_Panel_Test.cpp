// The master panel inside an open editor: "OverSampling" applied once per settled change (the host told the new
// latency once), routing and power following their parameters, and "Condition" driving the ageing-fade flags.
#include "tests/editor/Editor_Fixture.h"
#include "tests/panels/Panel_Fixture.h"

#include "widgets/Picture_Cache.h"

namespace
{
struct Latency_Reports : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { }
    void audioProcessorChanged (juce::AudioProcessor* p, const ChangeDetails& d) override
    {
        if (d.latencyChanged)
            latencies.push_back (p->getLatencySamples());
    }
    std::vector<int> latencies;
};

void clickToggle (juce::Button& b)
{
    b.setToggleState (!b.getToggleState(), juce::sendNotificationSync);
}
} // namespace

using Master_Panel = Editor_Fixture;

TEST_F (Master_Panel, OverSamplingIsAppliedOnceAfterTheToggleSettles)
{
    processor->prepareToPlay (48000.0, 512);
    const int latencyOff = processor->getLatencySamples();
    Latency_Reports reports;
    processor->addListener (&reports);
    {
        auto editor = editorAt (1.0f);
        auto& mas = *editor->browser->knobMaster->knob4Mas;
        auto& inner = *mas.overSamplingButton->button;

        clickToggle (inner);
        EXPECT_EQ (plainValue (*processor, "OverSampling"), 1.0f);
        EXPECT_TRUE (mas.isOverSamplingPending());
        EXPECT_TRUE (reports.latencies.empty()); // not before it settled
        pump (Knob4_Mas::overSamplingSettleMs + 200);
        EXPECT_FALSE (mas.isOverSamplingPending());
        ASSERT_EQ (reports.latencies.size(), 1u);
        const int latencyOn = reports.latencies.back();
        EXPECT_GT (latencyOn, latencyOff);
        EXPECT_EQ (processor->getLatencySamples(), latencyOn);

        // Twice before it settles: one application with the final state, which is the state it already has.
        clickToggle (inner);
        clickToggle (inner);
        pump (Knob4_Mas::overSamplingSettleMs + 200);
        EXPECT_EQ (reports.latencies.size(), 1u);

        // Shown pressed: it waits for the release.
        clickToggle (inner);
        inner.currentImage = mas.overSamplingButton->pressImage;
        pump (Knob4_Mas::overSamplingSettleMs + 200);
        EXPECT_TRUE (mas.isOverSamplingPending());
        EXPECT_EQ (reports.latencies.size(), 1u);
        inner.currentImage = mas.overSamplingButton->offImage;
        pump (150);
        EXPECT_FALSE (mas.isOverSamplingPending());
        ASSERT_EQ (reports.latencies.size(), 2u);
        EXPECT_EQ (reports.latencies.back(), latencyOff);

        // Host automation reaches the panel the same way.
        setPlain (*processor, "OverSampling", 1.0f);
        EXPECT_TRUE (inner.getToggleState());
        pump (Knob4_Mas::overSamplingSettleMs + 200);
        ASSERT_EQ (reports.latencies.size(), 3u);
        EXPECT_EQ (reports.latencies.back(), latencyOn);
        EXPECT_FALSE (processor->presetEditedMark.load()); // clicks made by code do not mark the preset
    }
    // An editor that closes with a change pending leaves the processor alone.
    processor->removeListener (&reports);
}

TEST_F (Master_Panel, RoutingAndPowerFollowTheirParameters)
{
    auto editor = editorAt (1.0f);
    auto& mas = *editor->browser->knobMaster->knob4Mas;

    for (const float v : { 0.0f, 1.0f, 0.0f })
    {
        setPlain (*processor, "Routing", v);
        EXPECT_EQ (mas.routingButton->button->getToggleState(), v > 0.5f);
        EXPECT_TRUE (mas.routingButton->button->currentImage
                     == (v > 0.5f ? mas.routingButton->onImage : mas.routingButton->offImage));
        setPlain (*processor, "Power", v);
        EXPECT_TRUE (mas.powerButton->imageComponent->getImage() == Picture_Cache::get (v > 0.5f ? 136 : 135));
    }
    clickToggle (*mas.routingButton->button);
    EXPECT_EQ (plainValue (*processor, "Routing"), 1.0f);
    clickToggle (*mas.powerButton->toggle);
    EXPECT_EQ (plainValue (*processor, "Power"), 1.0f);
    EXPECT_TRUE (mas.powerButton->imageComponent->getImage() == Picture_Cache::get (136));
    // No pointer on them: a preset load or undo does not mark the preset edited.
    EXPECT_FALSE (processor->presetEditedMark.load());
    EXPECT_FALSE (mas.isOverSamplingPending());
}

TEST_F (Master_Panel, ConditionDrivesTheAgeingFadeFlagsAndReadOuts)
{
    auto editor = editorAt (1.0f);
    auto& mas = *editor->browser->knobMaster->knob4Mas;
    for (auto& f : processor->conditionUiFlags)
        f = false;

    setPlain (*processor, "Condition", 70.0f);
    EXPECT_TRUE (processor->conditionUiFlags[0].load());
    EXPECT_TRUE (processor->conditionUiFlags[2].load());
    EXPECT_FALSE (processor->conditionUiFlags[1].load());

    // The end of a drag lets the faces cache again and marks the preset.
    mas.sliderDragEnded (mas.conditionKnob->slider.get());
    EXPECT_TRUE (processor->conditionUiFlags[1].load());
    EXPECT_TRUE (processor->conditionUiFlags[3].load());
    EXPECT_TRUE (processor->presetEditedMark.load());

    // Without a drag end, the panel's next paint ends the fade once the pointer is elsewhere.
    processor->conditionUiFlags[0] = true;
    juce::Image canvas (juce::Image::ARGB, 4, 4, true);
    juce::Graphics g (canvas);
    mas.paint (g);
    EXPECT_FALSE (processor->conditionUiFlags[0].load());

    // Read-outs: texts at the ends, the number between; master gain in dB with one decimal.
    const struct
    {
        float condition;
        const char* text;
    } table[] = { { 0.0f, "NEW" }, { 100.0f, "AGED" }, { 37.5f, "37.5" } };
    for (const auto& row : table)
    {
        setPlain (*processor, "Condition", row.condition);
        EXPECT_EQ (mas.conditionKnob->readOutText (mas.conditionKnob->labelDecimals), row.text);
    }
    setPlain (*processor, "MasterGain", -3.5f);
    EXPECT_EQ (mas.masterGainKnob->readOutText (mas.masterGainKnob->labelDecimals), "-3.5dB");
}

TEST_F (Master_Panel, LaysOutAtScaleOne)
{
    auto editor = editorAt (1.0f);
    auto& mas = *editor->browser->knobMaster->knob4Mas;
    EXPECT_EQ (mas.getBounds(), juce::Rectangle<int> (1070, 120, 200, 702));
    EXPECT_EQ (mas.conditionKnob->getBounds(), juce::Rectangle<int> (54, 276, 100, 100));
    EXPECT_EQ (mas.masterGainKnob->getBounds(), juce::Rectangle<int> (44, 381, 105, 120));
    EXPECT_EQ (mas.overSamplingButton->getBounds(), juce::Rectangle<int> (50, 56, 106, 72));
    EXPECT_EQ (mas.powerButton->getBounds(), juce::Rectangle<int> (39, 490, 137, 215));
    EXPECT_EQ (mas.hotSpots.size(), 14u);
}
