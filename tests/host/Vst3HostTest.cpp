// Loads the built VST3 the way a host does and checks what the host sees.
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace
{
// Scans the bundle at CORVEX_VST3_PATH with JUCE's VST3 format and instantiates the first
// description at the given rate and block size; returns nullptr when the scan finds nothing, so
// each test reports the load failure itself.
std::unique_ptr<juce::AudioPluginInstance> loadPlugin (double rate = 44100.0, int block = 512)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, CORVEX_VST3_PATH);
    if (found.isEmpty())
        return nullptr;
    juce::String error;
    auto instance = format.createInstanceFromDescription (*found[0], rate, block, error);
    // Non-fatal: the error is recorded, and the instance, possibly null, still goes back to the
    // caller's ASSERT.
    EXPECT_TRUE (error.isEmpty()) << error;
    return instance;
}
} // namespace

TEST (Vst3Host, NameParametersAndTexts)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr) << "could not load " << CORVEX_VST3_PATH;
    EXPECT_EQ (plugin->getName(), "Corvex Channel");

    // The first 32 names in the order the host sees them; every index used below (1 Trim, 7 Ratio,
    // 28 MasterGain, 29 Power and so on) is a position in this list.
    const char* expected[]
        = { "Preamp Select", "Trim",     "Preamp",       "LINE MIC",      "Preamp Enable", "Comp Select",   "Threshold",
            "Ratio",         "Recovery", "Gain Makeup",  "Comp Mix",      "Nuance Slam",   "Comp Enable",   "EQ Select",
            "Hi Freq",       "Hi Gain",  "Mid Freq",     "Mid Gain",      "Mid HiQ",       "Low Freq",      "Low Gain",
            "High Pass",     "Low Pass", "EQ Enable",    "OverSampling",  "Routing",       "Analog Flavor", "Condition",
            "MasterGain",    "Power",    "Analog Noise", "Gain Reduction" };
    const auto& parameters = plugin->getParameters();
    // The VST3 wrapper may append a bypass parameter of its own after ours.
    ASSERT_GE (parameters.size(), 32);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ (parameters[i]->getName (100), juce::String (expected[i])) << i;

    // Default values as display text by index, which checks the defaults and each parameter's text
    // formatting at once.
    const std::pair<int, juce::String> texts[]
        = { { 0, "84" },      { 2, "10dB" }, { 3, "LINE" },   { 6, "10.0dB" },      { 7, "3:1" },
            { 8, "400ms" },   { 10, "Wet" }, { 14, "12kHz" }, { 16, "0.70kHz" },    { 22, "OFF" },
            { 25, "Pre EQ" }, { 27, "50%" }, { 28, "0dB" },   { 30, "Enable Mute" } };
    for (const auto& [index, text] : texts)
        EXPECT_EQ (parameters[index]->getCurrentValueAsText(), text) << expected[index];
    // "-12.5" through getValueForText and back through getText must keep its sign, its decimal and
    // the "dB" unit.
    EXPECT_EQ (parameters[2]->getText (parameters[2]->getValueForText ("-12.5"), 100), "-12.5dB");
}

TEST (Vst3Host, BusLayouts)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    using Set = juce::AudioChannelSet;
    // Only matching mono or stereo in and out are accepted; mono into stereo and 5.1 must be
    // refused.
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

// Three parameters are moved off their defaults, saved, and loaded into a separate instance; the
// 1e-4 tolerance allows for float conversion, and Ratio at normalised 1.0 must read back as the
// "6:1" text.
TEST (Vst3Host, StateRoundTrip)
{
    auto source = loadPlugin();
    ASSERT_NE (source, nullptr);
    auto& parameters = source->getParameters();
    parameters[1]->setValueNotifyingHost (0.8f); // Trim
    parameters[7]->setValueNotifyingHost (1.0f); // Ratio 6:1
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

namespace
{
constexpr int masterGainIndex = 28;
constexpr int powerIndex = 29;

// startSample continues the phase, so consecutive buffers join into one unbroken 1 kHz tone.
void fillSine (juce::AudioBuffer<float>& b, double rate, float amplitude, int startSample = 0)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            b.setSample (c, i,
                         amplitude
                             * static_cast<float> (
                                 std::sin (juce::MathConstants<double>::twoPi * 1000.0 * (startSample + i) / rate)));
}

bool allFinite (const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (!std::isfinite (b.getSample (c, i)))
                return false;
    return true;
}

// Runs `input` through the plug-in in blocks of `block` samples, as a host would.
juce::AudioBuffer<float> renderThrough (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input,
                                        int block)
{
    // The output starts as a copy of the input and is processed in place: each view aliases a
    // slice of its channels, so nothing is copied back, and the last block shrinks to what
    // remains.
    juce::AudioBuffer<float> output (input);
    juce::MidiBuffer midi;
    for (int start = 0; start < output.getNumSamples(); start += block)
    {
        const auto n = juce::jmin (block, output.getNumSamples() - start);
        juce::AudioBuffer<float> view (output.getArrayOfWritePointers(), output.getNumChannels(), start, n);
        plugin.processBlock (view, midi);
    }
    return output;
}

void setNormalised (juce::AudioPluginInstance& plugin, int index, float value)
{
    plugin.getParameters()[index]->setValueNotifyingHost (value);
}
} // namespace

// At each of four rates the block sizes jump between 1 and the prepared maximum and back; every
// sample must stay finite, and position keeps the tone continuous across blocks.
TEST (Vst3Host, ProcessesEveryBlockSizeAtEveryRate)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        constexpr int prepared = 4096;
        auto plugin = loadPlugin (rate, prepared);
        ASSERT_NE (plugin, nullptr);
        plugin->prepareToPlay (rate, prepared);
        int position = 0;
        // VST3 forbids blocks longer than the prepared maximum (JUCE's wrapper copies each block into
        // scratch space of that size), so the longest block here is the maximum; blocks longer than the
        // processor was prepared for are covered by the processor's own tests.
        for (const int block : { 1, 7, 512, 4096, 1, 4095 })
        {
            juce::AudioBuffer<float> buffer (2, block);
            fillSine (buffer, rate, 0.5f, position);
            position += block;
            juce::MidiBuffer midi;
            plugin->processBlock (buffer, midi);
            EXPECT_TRUE (allFinite (buffer)) << rate << " Hz, block " << block;
        }
        // Everything above has passed the latency: the tone comes out.
        juce::AudioBuffer<float> tail (2, 4096);
        fillSine (tail, rate, 0.5f, position);
        juce::MidiBuffer midi;
        plugin->processBlock (tail, midi);
        EXPECT_TRUE (allFinite (tail)) << rate;
        // 0.05 is far below the 0.5 sine's own RMS of about 0.354, so this only checks that the
        // tone is not silenced.
        EXPECT_GT (tail.getRMSLevel (0, 0, 4096), 0.05f) << rate;
        plugin->releaseResources();
    }
}

TEST (Vst3Host, RendersAtTheExpectedLevel)
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    auto plugin = loadPlugin (rate, block);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (rate, block);

    // Three seconds of a -12 dBFS 1 kHz tone; the last second is measured.
    const auto amplitude = juce::Decibels::decibelsToGain (-12.0f);
    juce::AudioBuffer<float> input (2, static_cast<int> (3 * rate));
    fillSine (input, rate, amplitude);
    const auto lastSecond = static_cast<int> (2 * rate);
    const auto measure = [&] (const juce::AudioBuffer<float>& b, int channel)
    { return juce::Decibels::gainToDecibels (b.getRMSLevel (channel, lastSecond, b.getNumSamples() - lastSecond)); };
    const auto inputDb = measure (input, 0);

    // With every parameter at its default, each channel must stay within 3 dB of the input.
    const auto defaults = renderThrough (*plugin, input, block);
    ASSERT_TRUE (allFinite (defaults));
    for (int c = 0; c < 2; ++c)
        EXPECT_NEAR (measure (defaults, c), inputDb, 3.0) << "channel " << c;

    setNormalised (*plugin, masterGainIndex, 0.25f); // -10 dB on -20..20
    const auto quieter = renderThrough (*plugin, input, block);
    ASSERT_TRUE (allFinite (quieter));
    // Taking the difference to the default render isolates MasterGain: 0.25 on -20..20 dB is -20 +
    // 0.25 × 40 = -10 dB, held to within 1 dB.
    for (int c = 0; c < 2; ++c)
        EXPECT_NEAR (measure (quieter, c) - measure (defaults, c), -10.0, 1.0) << "channel " << c;
    plugin->releaseResources();

    // A few other settings, each on a fresh instance: level against the default render.
    struct Setting
    {
        const char* what;
        std::vector<std::pair<int, float>> values; // parameter index, normalised value
        double toleranceDb;
    };
    // Each setting gets a fresh instance so no earlier setting or processing state carries over;
    // tolerances run from 1 dB for oversampling to 6 dB for full drive with the lowest threshold.
    const Setting settings[] = {
        { "oversampling in", { { 24, 1.0f } }, 1.0 },
        { "flavour Fake, noise on", { { 26, 1.0f }, { 30, 1.0f } }, 2.0 },
        { "preamp off, compressor off, equaliser off", { { 4, 0.0f }, { 12, 0.0f }, { 23, 0.0f } }, 2.0 },
        { "full drive, lowest threshold, full make-up", { { 2, 1.0f }, { 6, 0.0f }, { 9, 1.0f } }, 6.0 },
    };
    for (const auto& setting : settings)
    {
        auto instance = loadPlugin (rate, block);
        ASSERT_NE (instance, nullptr);
        instance->prepareToPlay (rate, block);
        for (const auto& [index, value] : setting.values)
            setNormalised (*instance, index, value);
        const auto output = renderThrough (*instance, input, block);
        ASSERT_TRUE (allFinite (output)) << setting.what;
        for (int c = 0; c < 2; ++c)
        {
            EXPECT_NEAR (measure (output, c), measure (defaults, c), setting.toleranceDb)
                << setting.what << ", channel " << c;
        }
        instance->releaseResources();
    }
}

// At 44100 Hz, 2 ms is 88.2 samples, counted as 88, and at 96000 Hz it is 192; power off must
// leave the impulse itself unchanged, only delayed.
TEST (Vst3Host, PowerOffDelaysAnImpulseByTheReportedLatency)
{
    // 2 ms plus the flavour response's delay at the rate, oversampling bypassed.
    for (const auto& [rate, expectedLatency] : { std::pair { 44100.0, 88 + 19 }, std::pair { 96000.0, 192 + 32 } })
    {
        constexpr int block = 256;
        auto plugin = loadPlugin (rate, block);
        ASSERT_NE (plugin, nullptr);
        plugin->prepareToPlay (rate, block);
        setNormalised (*plugin, powerIndex, 0.0f);
        juce::AudioBuffer<float> silence (2, 4 * block);
        silence.clear();
        renderThrough (*plugin, silence, block); // the change reaches the processor with the next block
        // The plug-in announces its latency through the component handler, which the wrapper calls from
        // the message thread: let it run, as a host's would.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

        // Read after the dispatch loop, so the value the host sees is the one announced for power
        // off.
        const auto latency = plugin->getLatencySamples();
        EXPECT_EQ (latency, expectedLatency) << rate;
        juce::AudioBuffer<float> input (2, 8 * block);
        input.clear();
        // Opposite signs on the two channels show the channels are neither mixed nor swapped.
        input.setSample (0, 100, 0.5f);
        input.setSample (1, 100, -0.5f);
        const auto output = renderThrough (*plugin, input, block);
        ASSERT_TRUE (allFinite (output));
        for (int c = 0; c < 2; ++c)
        {
            int first = -1;
            // The first non-zero sample must be exactly the delayed impulse; an earlier one would
            // mean something leaks ahead of the delay.
            for (int i = 0; i < output.getNumSamples() && first < 0; ++i)
                if (output.getSample (c, i) != 0.0f)
                    first = i;
            EXPECT_EQ (first, 100 + latency) << rate << " Hz, channel " << c;
            EXPECT_EQ (output.getSample (c, 100 + latency), input.getSample (c, 100)) << rate;
        }
        plugin->releaseResources();
    }
}

TEST (Vst3Host, HostBypassContinuesTheSignal)
{
    // The host's bypass switch, as a host sets it: the signal goes on through the switch both ways, with no
    // dropout and no step larger than 1.5 times the steady signal's own.
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    auto plugin = loadPlugin (rate, block);
    ASSERT_NE (plugin, nullptr);
    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    plugin->prepareToPlay (rate, block);

    // Thirty blocks per third: processed, then bypassed from the second third, then processed
    // again, so the signal crosses the switch in both directions.
    const int third = 30 * block;
    juce::AudioBuffer<float> input (2, 3 * third);
    fillSine (input, rate, 0.25f);
    juce::AudioBuffer<float> output (input);
    juce::MidiBuffer midi;
    for (int start = 0; start < output.getNumSamples(); start += block)
    {
        bypass->setValueNotifyingHost (start >= third && start < 2 * third ? 1.0f : 0.0f);
        juce::AudioBuffer<float> view (output.getArrayOfWritePointers(), 2, start, block);
        plugin->processBlock (view, midi);
    }
    ASSERT_TRUE (allFinite (output));

    const auto largestStep = [&] (int from, int to)
    {
        float worst = 0.0f;
        for (int i = from + 1; i < to; ++i)
            worst = juce::jmax (worst, std::abs (output.getSample (0, i) - output.getSample (0, i - 1)));
        return worst;
    };
    // steady is the largest sample-to-sample step in the 100 ms (4800 samples) before each switch,
    // the tone's own slope at its processed level.
    const int window = static_cast<int> (0.1 * rate);
    const auto steady = juce::jmax (largestStep (third - window, third), largestStep (2 * third - window, 2 * third));
    for (const int change : { third, 2 * third })
    {
        // Judged over 20 ms (960 samples) after each switch: a run of 8 or more exact zeros counts
        // as a dropout, and the step check starts at change - 1 so the jump across the switch
        // itself counts.
        const int judged = change + static_cast<int> (0.02 * rate);
        int run = 0, longest = 0;
        for (int i = change; i < judged; ++i)
        {
            run = output.getSample (0, i) == 0.0f ? run + 1 : 0;
            longest = juce::jmax (longest, run);
        }
        EXPECT_LT (longest, 8) << change;
        EXPECT_LE (largestStep (change - 1, judged), 1.5f * steady) << change;
    }
    plugin->releaseResources();
}

// The plug-in is loaded, its names read, its state saved, and its editor built, snapshotted and
// dropped; afterwards the temporary home may hold nothing outside ~/.cache.
TEST (Vst3Host, ListingAndDroppingTheEditorLeaveAFreshHomeEmpty)
{
    // The test programs run with a temporary home of their own (see TestMain).
    const juce::File home ("~");
    ASSERT_TRUE (home.getFileName().startsWith ("corvex_test_home")) << home.getFullPathName();
    {
        auto plugin = loadPlugin();
        ASSERT_NE (plugin, nullptr);
        for (auto* parameter : plugin->getParameters())
            EXPECT_TRUE (parameter->getName (100).isNotEmpty());
        juce::MemoryBlock state;
        plugin->getStateInformation (state);
        // As a scan or a manifest tool does: the editor is built and dropped without ever showing.
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        if (editor != nullptr)
            editor->createComponentSnapshot (editor->getLocalBounds(), true, 0.25f);
        // Lets any work the plug-in or editor posted to the message thread run before the plug-in
        // is destroyed at the end of this scope.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    }
    // The desktop libraries the host process loads may keep their caches in ~/.cache; the plug-in writes nothing.
    juce::StringArray written;
    // Lists the whole home recursively; anything but .cache and its contents counts as written.
    for (const auto& f : home.findChildFiles (juce::File::findFilesAndDirectories, true))
        if (!f.isAChildOf (home.getChildFile (".cache")) && f != home.getChildFile (".cache"))
            written.add (f.getFullPathName());
    EXPECT_TRUE (written.isEmpty()) << written.joinIntoString (", ");
}
