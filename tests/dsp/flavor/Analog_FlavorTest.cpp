/*
 * Tests for the Analog_Flavor convolution stage against its embedded impulse responses. They check
 * the table that turns a group and flavour into a response number and then a file position, the
 * format, delay, level and frequency shape of every embedded response, and the delay and level
 * constants for each rate. Other tests push an impulse through the stage to confirm it plays the
 * right response after prepares, selection changes, rate changes, long blocks and rates without a
 * set. Because responses also load in the background and fade in, settlesOn feeds silent blocks
 * and keeps probing until the output matches.
 */
#include "dsp/flavor/Analog_Flavor.h"
#include "resources/Resource.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <chrono>
#include <cmath>
#include <complex>
#include <thread>

namespace
{
namespace Number = corvex::ResourceNumber;

// Like Recording, but it also keeps the float flag and the BWAV description, which names the
// flavour a resource holds.
struct Wav
{
    std::vector<float> samples;
    double sampleRate = 0.0;
    int channels = 0;
    int bits = 0;
    bool floatingPoint = false;
    juce::String description;
};

// Returns an empty Wav when the resource is invalid or unreadable. Like readRecording, it keeps
// only channel 0.
Wav readResource (int number)
{
    Wav result;
    const auto item = corvex::resource (number);
    if (!item.isValid())
        return result;
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (
        format.createReaderFor (new juce::MemoryInputStream (item.data, item.size, false), true));
    if (reader == nullptr)
        return result;
    result.sampleRate = reader->sampleRate;
    result.channels = static_cast<int> (reader->numChannels);
    result.bits = static_cast<int> (reader->bitsPerSample);
    result.floatingPoint = reader->usesFloatingPointData;
    result.description = reader->metadataValues[juce::WavAudioFormat::bwavDescription];
    result.samples.resize (static_cast<size_t> (reader->lengthInSamples));
    float* channels[] = { result.samples.data() };
    reader->read (channels, 1, 0, static_cast<int> (result.samples.size()));
    return result;
}

// Evaluates the DTFT of h at f directly and returns it in dB. A unit impulse at any delay gives 0
// dB, a single tap of 0.5 gives about -6.02 dB, and an all-zero h gives minus infinity.
double magnitudeDb (const std::vector<float>& h, double f, double fs)
{
    std::complex<double> sum;
    for (size_t i = 0; i < h.size(); ++i)
        sum += static_cast<double> (h[i]) * std::polar (1.0, -2.0 * M_PI * f / fs * static_cast<double> (i));
    return 20.0 * std::log10 (std::abs (sum));
}

// Output of the flavour stage for a unit impulse, `length` samples long, in blocks of `blockSize`.
std::vector<double> impulseThrough (Analog_Flavor& flavor, int length, int blockSize)
{
    // Only channel 0 is recorded, though the impulse goes into both channels at sample 0 of the
    // first block. For a length of 100 in blocks of 64, two blocks give 128 samples, which are
    // trimmed to 100.
    std::vector<double> out;
    juce::AudioBuffer<double> block (2, blockSize);
    for (int start = 0; start < length; start += blockSize)
    {
        block.clear();
        if (start == 0)
        {
            block.setSample (0, 0, 1.0);
            block.setSample (1, 0, 1.0);
        }
        flavor.processAudio (block);
        for (int i = 0; i < blockSize; ++i)
            out.push_back (block.getSample (0, i));
    }
    out.resize (static_cast<size_t> (length));
    return out;
}

// Compares only the shorter of the two lengths, so extra samples in either vector are ignored.
double largestDifference (const std::vector<double>& a, const std::vector<float>& b)
{
    double worst = 0.0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        worst = std::max (worst, std::abs (a[i] - static_cast<double> (b[i])));
    return worst;
}

// The loader builds responses in the background and the engine cross-fades into them: keep running
// silent blocks until an impulse comes out as `expected`.
bool settlesOn (Analog_Flavor& flavor, const std::vector<float>& expected, double sampleRate, int blockSize)
{
    juce::AudioBuffer<double> silence (2, blockSize);
    // Gives up after ten seconds of wall-clock time and returns false.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    while (std::chrono::steady_clock::now() < deadline)
    {
        // The pause gives the background loader time to work between rounds.
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
        // Each round feeds about 0.1 s of silence. At 48 kHz with 256-sample blocks that is 19
        // blocks, and updateImpulseResponse is called before each one so that pending loads and
        // fades can advance.
        for (int done = 0; done < static_cast<int> (0.1 * sampleRate); done += blockSize)
        {
            silence.clear();
            flavor.updateImpulseResponse();
            flavor.processAudio (silence);
        }
        const auto response = impulseThrough (flavor, static_cast<int> (expected.size()) + 64, blockSize);
        // Every compared sample must lie within 1e-4 of the embedded response.
        if (largestDifference (response, expected) < 1.0e-4)
            return true;
    }
    return false;
}

// Maps a selection number (1 to 18) to its file position in the given rate's set. It returns an
// empty vector if the resource is missing.
std::vector<float> embeddedResponse (int rate, int number)
{
    return readResource (Number::impulseResponse (Number::impulseResponseRateIndex (rate),
                                                  Number::impulseResponsePosition (number)))
        .samples;
}
} // namespace

// responseNumber is 6 * group + choice + 1, so group 1 with choice 2 gives 9. Position then
// scrambles the numbers: number 9 reads positions[8], which is 14. Every rate's file at that
// position must be described as that group and flavour. Out-of-range inputs give number 0, and
// numbers 0 and 19 give position -1.
TEST (Analog_Flavor, SelectionTableMapsGroupAndFlavourToNumberPositionAndDesign)
{
    const char* const groups[] = { "84", "31", "MOD" };
    const char* const flavours[] = { "None", "M-AIR", "CRN-H", "Console1", "Console2", "Fake" };
    const int positions[] = { 12, 1, 8, 15, 4, 5, 0, 13, 14, 3, 10, 11, 6, 7, 2, 9, 16, 17 };

    for (int group = 0; group < 3; ++group)
    {
        for (int choice = 0; choice < 6; ++choice)
        {
            const int number = Analog_Flavor::responseNumber (group, choice);
            ASSERT_EQ (number, 6 * group + choice + 1);
            ASSERT_EQ (Number::impulseResponsePosition (number), positions[number - 1]);

            // Every rate's set holds that group's flavour at that position.
            for (int rateIndex = 0; rateIndex < Number::numImpulseResponseRates; ++rateIndex)
                EXPECT_EQ (readResource (Number::impulseResponse (rateIndex, positions[number - 1])).description,
                           juce::String ("Corvex flavour ") + groups[group] + " " + flavours[choice])
                    << "rate index " << rateIndex << " number " << number;
        }
    }

    EXPECT_EQ (Analog_Flavor::responseNumber (0, 0), 1);
    EXPECT_EQ (Number::impulseResponsePosition (1), 12);
    EXPECT_EQ (Analog_Flavor::responseNumber (2, 5), 18);
    EXPECT_EQ (Number::impulseResponsePosition (18), 17);
    EXPECT_EQ (Analog_Flavor::responseNumber (3, 0), 0);
    EXPECT_EQ (Analog_Flavor::responseNumber (0, 6), 0);
    EXPECT_EQ (Number::impulseResponsePosition (0), -1);
    EXPECT_EQ (Number::impulseResponsePosition (19), -1);
}

TEST (Analog_Flavor, EveryEmbeddedResponsePeaksAtTheReportedDelayAtTheDesignedLevel)
{
    // Checks every rate and position: the file must be mono 32-bit float at its own rate and about
    // 30.7 ms long (about 1474 samples at 48 kHz, give or take 48).
    for (int rateIndex = 0; rateIndex < Number::numImpulseResponseRates; ++rateIndex)
    {
        const int rate = Number::impulseResponseRates[rateIndex];
        Analog_Flavor flavor;
        ASSERT_TRUE (flavor.prepareToPlay (rate, 512, 2, 2));
        // The level at 1 kHz must equal minus irLevelOffset. At 48 kHz, for example, an offset of
        // 6.58 means -6.58 dB.
        const double passbandDb = -static_cast<double> (flavor.irLevelOffset);

        for (int position = 0; position < Number::impulseResponsesPerRate; ++position)
        {
            SCOPED_TRACE (testing::Message() << "rate " << rate << " position " << position);
            const auto wav = readResource (Number::impulseResponse (rateIndex, position));
            ASSERT_FALSE (wav.samples.empty());
            EXPECT_EQ (wav.channels, 1);
            EXPECT_EQ (wav.bits, 32);
            EXPECT_TRUE (wav.floatingPoint);
            EXPECT_EQ (wav.sampleRate, rate);
            EXPECT_NEAR (static_cast<double> (wav.samples.size()) / rate, 0.0307, 0.001);

            size_t peak = 0;
            for (size_t i = 0; i < wav.samples.size(); ++i)
            {
                ASSERT_TRUE (std::isfinite (wav.samples[i]));
                // The peak is the largest absolute sample, and a tie keeps the earlier index. It
                // must sit exactly at irDelaySamples.
                if (std::abs (wav.samples[i]) > std::abs (wav.samples[peak]))
                    peak = i;
            }
            EXPECT_EQ (static_cast<int> (peak), flavor.irDelaySamples);
            EXPECT_NEAR (magnitudeDb (wav.samples, 1000.0, rate), passbandDb, 0.01);

            // Colourations stay gentle across the audible band.
            for (double f : { 50.0, 200.0, 3000.0, 8000.0 })
                EXPECT_NEAR (magnitudeDb (wav.samples, f, rate), passbandDb, 4.0) << f << " Hz";
        }
    }
}

// Each curve is the level at seven frequencies relative to 1 kHz. A number must match its curve at
// rate index 0 within 0.35 dB at every other rate, and any two numbers must differ by more than
// 0.3 dB at some frequency.
TEST (Analog_Flavor, FlavoursSoundAlikeAtEveryRateAndDifferFromEachOther)
{
    const double frequencies[] = { 60.0, 120.0, 500.0, 2000.0, 5000.0, 10000.0, 16000.0 };
    auto curve = [&] (int rateIndex, int number)
    {
        const int rate = Number::impulseResponseRates[rateIndex];
        const auto samples
            = readResource (Number::impulseResponse (rateIndex, Number::impulseResponsePosition (number))).samples;
        std::vector<double> db;
        for (double f : frequencies)
            db.push_back (magnitudeDb (samples, f, rate) - magnitudeDb (samples, 1000.0, rate));
        return db;
    };

    std::vector<std::vector<double>> reference;
    for (int number = 1; number <= 18; ++number)
    {
        reference.push_back (curve (0, number));
        for (int rateIndex = 1; rateIndex < Number::numImpulseResponseRates; ++rateIndex)
        {
            const auto other = curve (rateIndex, number);
            for (size_t k = 0; k < other.size(); ++k)
                EXPECT_NEAR (other[k], reference.back()[k], 0.35)
                    << "number " << number << " rate index " << rateIndex << " at " << frequencies[k] << " Hz";
        }
    }

    for (size_t a = 0; a < reference.size(); ++a)
        for (size_t b = a + 1; b < reference.size(); ++b)
        {
            double largest = 0.0;
            for (size_t k = 0; k < reference[a].size(); ++k)
                largest = std::max (largest, std::abs (reference[a][k] - reference[b][k]));
            // a and b are zero-based, so a % 6 == 0 selects numbers 1, 7 and 13, the "None" entry
            // of each group.
            const bool bothTransparent = a % 6 == 0 && b % 6 == 0; // "None" is the same in every group
            if (!bothTransparent)
            {
                EXPECT_GT (largest, 0.3) << "numbers " << a + 1 << " and " << b + 1 << " sound the same";
            }
        }
}

// 250000 reports a set of its own but uses 192000's offset. 50000 has no set and keeps whatever
// the previous prepare left, which is 84 samples and -5.47 after 250000.
TEST (Analog_Flavor, PerRateConstantsAndRefusals)
{
    struct Case
    {
        double rate;
        int delay;
        float offset;
        bool ownSet;
    };
    const Case cases[] = { { 44100, 19, 7.31f, true },   { 48000, 20, 6.58f, true },   { 64000, 27, 3.95f, true },
                           { 88200, 29, 1.29f, true },   { 96000, 32, 0.55f, true },   { 176400, 60, -4.73f, true },
                           { 192000, 64, -5.47f, true }, { 250000, 84, -5.47f, true }, { 50000, 84, -5.47f, false } };

    Analog_Flavor flavor;
    const auto delayBefore = flavor.irDelaySamples;
    const auto offsetBefore = flavor.irLevelOffset;
    ASSERT_TRUE (flavor.prepareToPlay (50000, 512, 2, 2)); // an unknown rate keeps the constants
    EXPECT_EQ (flavor.irDelaySamples, delayBefore);
    EXPECT_EQ (flavor.irLevelOffset, offsetBefore);

    for (const auto& c : cases) // in order: 50000 follows 250000 and keeps its values
    {
        ASSERT_TRUE (flavor.prepareToPlay (c.rate, 512, 2, 2));
        EXPECT_EQ (flavor.irDelaySamples, c.delay) << c.rate;
        EXPECT_EQ (flavor.irLevelOffset, c.offset) << c.rate;
        EXPECT_EQ (flavor.hasResponsesForRate(), c.ownSet) << c.rate;
    }

    // A zero rate or a zero block size makes prepareToPlay fail and leaves the delay at 84.
    EXPECT_FALSE (flavor.prepareToPlay (0.0, 512, 2, 2));
    EXPECT_FALSE (flavor.prepareToPlay (48000, 0, 2, 2));
    EXPECT_EQ (flavor.irDelaySamples, 84);
    flavor.reloadRequested = false;
    // IR_Select_Init refuses 3 and -1, and neither call sets reloadRequested.
    EXPECT_FALSE (flavor.IR_Select_Init (3));
    EXPECT_FALSE (flavor.IR_Select_Init (-1));
    EXPECT_FALSE (flavor.reloadRequested);
}

// prepareToPlay records the requested 3 as loaded but leaves reloadRequested set. A later
// updateImpulseResponse inside settlesOn clears it.
TEST (Analog_Flavor, GroupChangeReloadsTheNewRequestAtTheNextBlock)
{
    constexpr double rate = 48000.0;
    Analog_Flavor flavor;
    flavor.requestedIr = Analog_Flavor::responseNumber (0, 2); // "CRN-H" on the first model: 3
    ASSERT_TRUE (flavor.prepareToPlay (rate, 256, 2, 2));
    EXPECT_EQ (flavor.loadedIr, 3);
    EXPECT_TRUE (flavor.reloadRequested);
    ASSERT_TRUE (settlesOn (flavor, embeddedResponse (48000, 3), rate, 256));
    EXPECT_FALSE (flavor.reloadRequested);

    // The model changes to 1: the group is re-initialised and the selection asks for 9.
    flavor.loadPerformed = false;
    ASSERT_TRUE (flavor.IR_Select_Init (1));
    EXPECT_TRUE (flavor.reloadRequested);
    flavor.requestedIr = Analog_Flavor::responseNumber (1, 2);
    EXPECT_EQ (flavor.requestedIr, 9);
    // The next update performs the load of 9 and clears the flag that IR_Select_Init set.
    flavor.updateImpulseResponse();
    EXPECT_TRUE (flavor.loadPerformed);
    EXPECT_EQ (flavor.loadedIr, 9);
    EXPECT_FALSE (flavor.reloadRequested);
    EXPECT_TRUE (settlesOn (flavor, embeddedResponse (48000, 9), rate, 256));

    // A flavour change alone only changes the request; the reload step picks it up.
    flavor.loadPerformed = false;
    flavor.requestedIr = Analog_Flavor::responseNumber (1, 5);
    // With no reload requested, a request that differs from loadedIr is still loaded by the
    // update.
    flavor.updateImpulseResponse();
    EXPECT_TRUE (flavor.loadPerformed);
    EXPECT_EQ (flavor.loadedIr, 12);
    EXPECT_TRUE (settlesOn (flavor, embeddedResponse (48000, 12), rate, 256));
}

// After each prepare the response for 16 must be in place at once, without settling. Its length
// must match that rate's file, and its peak must land at irDelaySamples. Block sizes include 300
// and a return to 44100 with 64-sample blocks.
TEST (Analog_Flavor, RateChangeLoadsTheNewRatesOwnResponse)
{
    Analog_Flavor flavor;
    flavor.requestedIr = 16; // "Console1" on the "MOD" model

    struct Case
    {
        int rate;
        int blockSize;
    };
    for (const auto& c : { Case { 44100, 512 }, Case { 96000, 300 }, Case { 192000, 1024 }, Case { 44100, 64 } })
    {
        SCOPED_TRACE (c.rate);
        ASSERT_TRUE (flavor.prepareToPlay (c.rate, c.blockSize, 2, 2));
        const auto expected = embeddedResponse (c.rate, 16);
        EXPECT_EQ (flavor.getCurrentResponseLength(), static_cast<int> (expected.size()));

        const auto response = impulseThrough (flavor, static_cast<int> (expected.size()) + 64, c.blockSize);
        EXPECT_LT (largestDifference (response, expected), 1.0e-4);
        size_t peak = 0;
        for (size_t i = 0; i < response.size(); ++i)
            if (std::abs (response[i]) > std::abs (response[peak]))
                peak = i;
        EXPECT_EQ (static_cast<int> (peak), flavor.irDelaySamples);
    }
}

// At 50000 the stage plays a 33-sample response: a single tap at 32 samples with a gain of
// 10^(-0.55/20), about 0.9387. This matches the 96 kHz delay, and its level equals minus the kept
// offset.
TEST (Analog_Flavor, RateWithoutASetPlaysThePlainDelayThatCancelsTheOffset)
{
    Analog_Flavor flavor;
    flavor.requestedIr = 5;
    ASSERT_TRUE (flavor.prepareToPlay (96000, 512, 2, 2));
    ASSERT_TRUE (flavor.prepareToPlay (50000, 512, 2, 2)); // keeps 96 kHz's 32 samples and 0.55 dB

    EXPECT_EQ (flavor.getCurrentResponseLength(), 33);
    const auto response = impulseThrough (flavor, 200, 512);
    for (size_t i = 0; i < response.size(); ++i)
        EXPECT_NEAR (response[i], i == 32 ? std::pow (10.0, -0.55 / 20.0) : 0.0, 1.0e-5) << i;
}

// Above 192 kHz the stage reports a set, and the level at 1 kHz comes out near +5.47 dB, which is
// minus irLevelOffset. The output is measured over 4096 samples, enough to hold the delay of 129
// samples.
TEST (Analog_Flavor, RatesAboveTheTopSetPlayItResampled)
{
    // The top rate's response set, resampled by the engine: the main tap lands where the latency report
    // says (84, 118 and 129 samples), and the level stays the top set's.
    for (const double rate : { 250000.0, 352800.0, 384000.0 })
    {
        SCOPED_TRACE (rate);
        Analog_Flavor flavor;
        flavor.requestedIr = 5;
        ASSERT_TRUE (flavor.prepareToPlay (rate, 512, 2, 2));
        EXPECT_TRUE (flavor.hasResponsesForRate());
        EXPECT_EQ (flavor.irLevelOffset, -5.47f);
        const auto response = impulseThrough (flavor, 4096, 512);
        size_t peak = 0;
        for (size_t i = 0; i < response.size(); ++i)
            if (std::abs (response[i]) > std::abs (response[peak]))
                peak = i;
        EXPECT_EQ (static_cast<int> (peak), flavor.irDelaySamples);
        const std::vector<float> h (response.begin(), response.end());
        EXPECT_NEAR (magnitudeDb (h, 1000.0, rate), 5.47, 0.1);
    }
}

TEST (Analog_Flavor, BlocksPassThroughSinglePrecisionAndLongBlocksRunInPieces)
{
    Analog_Flavor flavor;
    ASSERT_TRUE (flavor.prepareToPlay (44100, 128, 2, 2));

    // Nothing requested yet (0): no response is loaded, the block only rounds to single precision.
    flavor.updateImpulseResponse();
    juce::AudioBuffer<double> block (2, 1000);
    for (int i = 0; i < 1000; ++i)
    {
        block.setSample (0, i, 0.1 + 1.0e-12 * i);
        block.setSample (1, i, -0.3);
    }
    flavor.processAudio (block);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (block.getSample (0, i), static_cast<double> (static_cast<float> (0.1 + 1.0e-12 * i)));

    // A block seven times the prepared size still convolves continuously.
    flavor.requestedIr = 7;
    // Blocks of 1000 samples against a prepared size of 128 must still reproduce response 7 within
    // 1e-4.
    ASSERT_TRUE (flavor.prepareToPlay (44100, 128, 2, 2));
    const auto expected = embeddedResponse (44100, 7);
    const auto response = impulseThrough (flavor, static_cast<int> (expected.size()), 1000);
    EXPECT_LT (largestDifference (response, expected), 1.0e-4);
}

// Prepared with 1, 1 in place of 2, 2, and fed a one-channel block. Sample 20 is where the 48 kHz
// response peaks.
TEST (Analog_Flavor, MonoLayoutConvolvesOneChannelOnly)
{
    Analog_Flavor flavor;
    flavor.requestedIr = 1;
    ASSERT_TRUE (flavor.prepareToPlay (48000, 256, 1, 1));
    juce::AudioBuffer<double> mono (1, 256);
    mono.clear();
    mono.setSample (0, 0, 1.0);
    flavor.processAudio (mono);
    EXPECT_NEAR (mono.getSample (0, 20), embeddedResponse (48000, 1)[20], 1.0e-5);
}

TEST (Analog_Flavor, ResponsesHandedToTheLoaderOutliveTheirOwner)
{
    // The engine's loader reads a response on its own thread after the load call returns. A stand-in
    // response (rates without a set) must still be there when the owner is re-prepared or destroyed right
    // after a load; under AddressSanitizer a freed response shows up here as a use after free.
    for (int round = 0; round < 20; ++round)
    {
        // Each round builds a new stage, prepares it at 50000, which has no set, requests another
        // number and updates, then re-prepares at 32 or 22.05 kHz and updates again. It destroys
        // the stage straight away, so any response still being read would already be freed.
        auto flavor = std::make_unique<Analog_Flavor>();
        flavor->requestedIr = 1 + round % Analog_Flavor::numResponses;
        ASSERT_TRUE (flavor->prepareToPlay (50000, 256, 2, 2));
        flavor->requestedIr = 1 + (round + 7) % Analog_Flavor::numResponses;
        flavor->updateImpulseResponse();
        ASSERT_TRUE (flavor->prepareToPlay (round % 2 == 0 ? 32000 : 22050, 256, 2, 2));
        flavor->updateImpulseResponse();
        flavor.reset();
    }
}
