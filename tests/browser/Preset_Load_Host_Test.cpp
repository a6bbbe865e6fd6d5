// What a host sees of a preset load: new values, and no gesture that a touch or latch mode would record.
#include "browser/PatchBrowser.h"
#include "tests/browser/Browser_Fixture.h"

namespace
{
// Counts gesture begins and ends together, so a single gesture of either kind makes gestures
// non-zero; changed is a set, so repeated notifications for one index count once.
struct Host_Log : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { changed.insert (index); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override { }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestures; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++gestures; }

    std::set<int> changed;
    int gestures = 0;
};
} // namespace

using Preset_Load_Host_Test = Browser_Fixture;

TEST_F (Preset_Load_Host_Test, ValuesReachTheHostWithoutGestures)
{
    const auto file = root.getChildFile ("host.Corvex_Preset");
    ASSERT_TRUE (file.replaceWithText (R"({"settings": {"Threshold": 0.1, "Trim": 0.9, "Ratio": 0.75}})"));
    Host_Log host;
    // The listener is attached just before the load and removed right after it, so only the load's
    // own notifications are logged.
    processor->addListener (&host);
    PatchBrowser pane (*processor, false);
    ASSERT_TRUE (pane.loadFromFile (file, false));
    processor->removeListener (&host);

    EXPECT_EQ (host.gestures, 0);
    std::set<int> expected;
    const auto& parameters = processor->getParameters();
    // The host is told parameter indices, not IDs, so the expected set is built by matching each
    // parameter's paramID against the three names the preset file sets.
    for (int i = 0; i < parameters.size(); ++i)
        if (auto* p = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[i]);
            p != nullptr && (p->paramID == "Threshold" || p->paramID == "Trim" || p->paramID == "Ratio"))
            expected.insert (i);
    EXPECT_EQ (host.changed, expected);
    EXPECT_FLOAT_EQ (value ("Ratio"), 0.75f);
}
