// Loads the built VST3 the way a host does and checks what the host sees.
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
std::unique_ptr<juce::AudioPluginInstance> loadPlugin (double rate = 44100.0, int block = 512)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, CORVEX_VST3_PATH);
    if (found.isEmpty())
        return nullptr;
    juce::String error;
    auto instance = format.createInstanceFromDescription (*found[0], rate, block, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return instance;
}
} // namespace

TEST (Vst3Host, NameParametersAndTexts)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr) << "could not load " << CORVEX_VST3_PATH;
    EXPECT_EQ (plugin->getName(), "Corvex Channel");

    const char* expected[] = { "Preamp Select", "Trim", "Preamp", "LINE MIC", "Preamp Enable", "Comp Select",
                               "Threshold", "Ratio", "Recovery", "Gain Makeup", "Comp Mix", "Nuance Slam",
                               "Comp Enable", "EQ Select", "Hi Freq", "Hi Gain", "Mid Freq", "Mid Gain", "Mid HiQ",
                               "Low Freq", "Low Gain", "High Pass", "Low Pass", "EQ Enable", "OverSampling",
                               "Routing", "Analog Flavor", "Condition", "MasterGain", "Power", "Analog Noise",
                               "Gain Reduction" };
    const auto& parameters = plugin->getParameters();
    // The VST3 wrapper may append a bypass parameter of its own after ours.
    ASSERT_GE (parameters.size(), 32);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ (parameters[i]->getName (100), juce::String (expected[i])) << i;

    const std::pair<int, juce::String> texts[] = { { 0, "84" },      { 2, "10dB" },    { 3, "LINE" },
                                                   { 6, "10.0dB" },  { 7, "3:1" },     { 8, "400ms" },
                                                   { 10, "Wet" },    { 14, "12kHz" },  { 16, "0.70kHz" },
                                                   { 22, "OFF" },    { 25, "Pre EQ" }, { 27, "50%" },
                                                   { 28, "0dB" },    { 30, "Enable Mute" } };
    for (const auto& [index, text] : texts)
        EXPECT_EQ (parameters[index]->getCurrentValueAsText(), text) << expected[index];
    EXPECT_EQ (parameters[2]->getText (parameters[2]->getValueForText ("-12.5"), 100), "-12.5dB");
}

TEST (Vst3Host, BusLayouts)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    using Set = juce::AudioChannelSet;
    const struct
    {
        Set in, out;
        bool accepted;
    } layouts[] = { { Set::stereo(), Set::stereo(), true },
                    { Set::mono(), Set::mono(), true },
                    { Set::mono(), Set::stereo(), false },
                    { Set::create5point1(), Set::create5point1(), false } };
    for (const auto& l : layouts)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (l.in);
        layout.outputBuses.add (l.out);
        EXPECT_EQ (plugin->checkBusesLayoutSupported (layout), l.accepted)
            << l.in.getDescription() << " -> " << l.out.getDescription();
    }
}

TEST (Vst3Host, StateRoundTrip)
{
    auto source = loadPlugin();
    ASSERT_NE (source, nullptr);
    auto& parameters = source->getParameters();
    parameters[1]->setValueNotifyingHost (0.8f);  // Trim
    parameters[7]->setValueNotifyingHost (1.0f);  // Ratio 6:1
    parameters[26]->setValueNotifyingHost (0.4f); // Analog Flavor
    juce::MemoryBlock state;
    source->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    auto target = loadPlugin();
    ASSERT_NE (target, nullptr);
    target->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    for (int i : { 1, 7, 26 })
        EXPECT_NEAR (target->getParameters()[i]->getValue(), parameters[i]->getValue(), 1e-4f) << i;
    EXPECT_EQ (target->getParameters()[7]->getCurrentValueAsText(), "6:1");
}
