// The whole chain under every setting: finite, bounded output for every choice of every selector and
// switch, at two rates, with and without oversampling, mono and stereo, for a tone, noise and silence; the
// same for random settings; and the noise stage measured through the chain.
#include "tests/common/Processor_Test_Access.h"
#include "tests/processor/ProcessorTestUtils.h"

#include "dsp/flavor/AnalogNoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

using namespace test_utils;

namespace
{
constexpr int blockSize = 512;

enum class Input
{
    silence,
    sine,
    noise
};

// Peak of the test tone and of the test noise: full scale, so every drive and clip stage is exercised.
constexpr float inputPeak = 1.0f;

juce::AudioBuffer<float> makeInput (Input kind, int channels, double rate, int length, juce::Random& random)
{
    juce::AudioBuffer<float> b (channels, length);
    b.clear();
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
        {
            if (kind == Input::sine)
                b.setSample (
                    c, i,
                    inputPeak * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * 1000.0 * i / rate)));
            else if (kind == Input::noise)
                b.setSample (c, i, inputPeak * (2.0f * random.nextFloat() - 1.0f));
        }
    return b;
}

float peakOf (const juce::AudioBuffer<float>& b, int from = 0)
{
    float peak = 0.0f;
    for (int c = 0; c < b.getNumChannels(); ++c)
        peak = juce::jmax (peak, b.getMagnitude (c, from, b.getNumSamples() - from));
    return peak;
}

float parameterValue (QM_Plugin_Template& p, const char* id)
{
    auto* value = p.parameterState.getRawParameterValue (id);
    if (value == nullptr)
    {
        ADD_FAILURE() << "no parameter \"" << id << "\"";
        return 0.0f;
    }
    return value->load();
}

// The largest level the settings can produce, as a gain in dB over the input peak.
//
// After the input soft clip |x| <= 2 (1.2 + k 1.2^2) with k <= 0.3, about 3.3 whatever comes in, so the
// chain's input peak is min (input peak, 3.3). From there the level can rise only by the gains the settings
// allow: "Trim" (when above 0 dB and the preamp is on), every positive equaliser band gain (when the
// equaliser is on), "Gain Makeup" and "MasterGain". Everything else is bounded by fixed amounts: the
// preamp's voicing offsets and drive stages (which saturate; their level terms reach about +8 dB), the
// console colouration and the compressor's parallel paths (a few dB), the flavour response with the rate's
// loudness offset (at most +7.31 dB at 44.1 kHz) and the overshoot of filters and half-band stages.
// Those fixed amounts sum to the 30 dB allowance below.
constexpr double fixedAllowanceDb = 30.0;

// The part of the gain the settings choose: "Trim", the equaliser boosts, "Gain Makeup", "MasterGain".
double settingsGainDb (QM_Plugin_Template& p)
{
    double db = 0.0;
    if (parameterValue (p, "Preamp Enable") != 0.0f)
        db += juce::jmax (0.0f, parameterValue (p, "Trim"));
    if (parameterValue (p, "EQ Enable") != 0.0f)
        for (auto* id : { "Hi Gain", "Mid Gain", "Low Gain" })
            db += juce::jmax (0.0f, parameterValue (p, id));
    db += parameterValue (p, "Gain Makeup");
    db += parameterValue (p, "MasterGain");
    return db;
}

bool powered (QM_Plugin_Template& p)
{
    return parameterValue (p, "Power") != 0.0f;
}

// Peak bound for an input of peak `peakIn`; with "Power" off the block only passes the delay.
double levelBound (QM_Plugin_Template& p, float peakIn)
{
    if (!powered (p))
        return peakIn;
    return juce::jmin (static_cast<double> (peakIn), 3.3)
           * juce::Decibels::decibelsToGain (fixedAllowanceDb + settingsGainDb (p));
}

bool noiseStageOn (QM_Plugin_Template& p)
{
    return powered (p) && parameterValue (p, "Analog Noise") == 2.0f;
}

// What a silent input may leave at unity settings without the noise stage: the drive models' dither on
// tiny inputs and rounding, about -100 dBFS; the settings' gains scale it like any signal.
constexpr double silenceFloor = 3e-5;

double silenceBound (QM_Plugin_Template& p)
{
    if (!powered (p))
        return silenceFloor;
    const auto gain = juce::Decibels::decibelsToGain (settingsGainDb (p));
    auto bound = silenceFloor * gain;
    // The noise recording peaks below 1 and enters after the soft clip at noiseLevel.
    if (noiseStageOn (p))
        bound += Processor_Test_Access (p).noiseLevel.load() * gain * juce::Decibels::decibelsToGain (fixedAllowanceDb);
    return bound;
}

struct ChoiceParameter
{
    const char* id;
    int count;
};

// Swept together in full: the model selectors and the switches.
const ChoiceParameter swept[]
    = { { "Preamp Select", 3 }, { "Comp Select", 2 },   { "EQ Select", 3 },   { "Analog Flavor", 6 },
        { "EQ Enable", 2 },     { "Preamp Enable", 2 }, { "Comp Enable", 2 }, { "Routing", 2 } };
// Cycled through all their values across the sweep, each on its own stride so that the values meet
// different combinations of the swept ones.
const ChoiceParameter cycled[] = { { "LINE MIC", 2 },  { "Ratio", 5 },    { "Recovery", 5 }, { "Nuance Slam", 2 },
                                   { "Hi Freq", 4 },   { "Mid Freq", 7 }, { "Mid HiQ", 2 },  { "Low Freq", 5 },
                                   { "High Pass", 5 }, { "Low Pass", 6 }, { "Power", 2 },    { "Analog Noise", 3 } };

int numCombinations()
{
    int n = 1;
    for (const auto& s : swept)
        n *= s.count;
    return n;
}

void applyCombination (QM_Plugin_Template& p, int index)
{
    auto rest = index;
    for (const auto& s : swept)
    {
        setParameter (p, s.id, static_cast<float> (rest % s.count));
        rest /= s.count;
    }
    int stride = 1;
    for (const auto& c : cycled)
    {
        stride += 2;
        auto value = (index * stride + stride / 2) % c.count;
        if (std::string (c.id) == "Power")
            value = (index % 5 == 2) ? 0 : 1; // mostly on, so the stages run
        setParameter (p, c.id, static_cast<float> (value));
    }
}

struct Outcome
{
    double worstRatio = 0.0; // output peak over its bound, "Power" on
    juce::String worstCase;

    void note (double ratio, const juce::String& label)
    {
        if (ratio > worstRatio)
        {
            worstRatio = ratio;
            worstCase = label;
        }
    }
};

juce::String describe (QM_Plugin_Template& p)
{
    juce::String s;
    for (auto* parameter : p.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (ranged->getParameterID() != "reduction")
                s << ranged->getParameterID() << "=" << ranged->getCurrentValueAsText() << " ";
    return s;
}

// What the next step's first block may still carry. With "Power" off the stages keep the state of the last
// powered block (the master gain ramps on from the last gain applied), so their bound carries over.
void carryBound (QM_Plugin_Template& p, double current, double& previousBound)
{
    previousBound = powered (p) ? current : juce::jmax (current, previousBound);
}

// Silence through the processor as it stands: the noise floor when the noise stage is on, else next to
// nothing. The first block carries the tail of the previous settings and is not judged.
void checkSilence (QM_Plugin_Template& p, const juce::String& where, double& previousBound, Outcome& quiet,
                   Outcome& noisy)
{
    juce::Random unused;
    auto input = makeInput (Input::silence, p.getTotalNumOutputChannels(), p.getSampleRate(), 2 * blockSize, unused);
    const auto output = render (p, input, blockSize);
    ASSERT_TRUE (allFinite (output)) << where << describe (p);
    const auto peak = peakOf (output, blockSize);
    const auto current = silenceBound (p);
    // A decaying tail of the previous settings may still be in the judged block.
    const auto bound = juce::jmax (current, previousBound);
    carryBound (p, current, previousBound);
    EXPECT_LE (peak, bound) << where << describe (p);
    (noiseStageOn (p) ? noisy : quiet).note (peak / bound, where + describe (p));
}

// A tone, then noise, through the processor as it stands: finite and within the settings' bound.
void checkSignal (QM_Plugin_Template& p, juce::Random& random, const juce::String& where, double& previousBound,
                  Outcome& outcome)
{
    const auto channels = p.getTotalNumOutputChannels();
    const auto rate = p.getSampleRate();
    auto input = makeInput (Input::sine, channels, rate, 4 * blockSize, random);
    const auto noise = makeInput (Input::noise, channels, rate, 2 * blockSize, random);
    for (int c = 0; c < channels; ++c)
        input.copyFrom (c, 2 * blockSize, noise, c, 0, 2 * blockSize);
    const auto output = render (p, input, blockSize);
    ASSERT_TRUE (allFinite (output)) << where << describe (p);
    const auto peak = peakOf (output);
    // The first block still ramps from, and carries the tail of, the previous settings.
    const auto current = levelBound (p, inputPeak);
    const auto bound = juce::jmax (current, previousBound);
    carryBound (p, current, previousBound);
    EXPECT_LE (peak, bound) << where << describe (p);
    if (powered (p))
        outcome.note (peak / bound, where + describe (p));
}

void report (const char* what, const Outcome& o)
{
    std::cout << what << ": worst peak / bound " << juce::Decibels::gainToDecibels (o.worstRatio, -400.0) << " dB at "
              << o.worstCase << "\n";
}

// Runs `settings` (which sets the parameters for step i) for `steps` steps in each configuration: two
// rates, mono and stereo, oversampling off and on. Silence first for every step, so its check sees no
// tail of a louder render; then the tone and the noise.
// One configuration of the sweeps: rate, channel count, oversampling.
struct Configuration
{
    double rate;
    int channels;
    bool oversampling;
};

// Runs `settings` (which sets the parameters for step i) for `steps` steps. Silence first for every step,
// so its check sees no tail of a louder render; then the tone and the noise.
template <typename Settings> void sweep (const Configuration& configuration, int steps, Settings&& settings)
{
    Outcome quiet, noisy, signal;
    auto p = makePrepared (configuration.rate, blockSize, configuration.channels);
    const juce::String where = juce::String (configuration.rate) + " Hz, " + juce::String (configuration.channels)
                               + " ch, OverSampling " + (configuration.oversampling ? "IN" : "BYPASS") + ": ";
    juce::Random random (42);
    for (const bool silent : { true, false })
    {
        // The first signal step's first block may still play the last silence step's settings (a Power
        // switch fades over that block), so their bound carries into it.
        double previousBound = silent ? 0.0 : levelBound (*p, inputPeak);
        for (int step = 0; step < steps; ++step)
        {
            settings (*p, step);
            setParameter (*p, "OverSampling", configuration.oversampling ? 1.0f : 0.0f);
            if (silent)
                checkSilence (*p, where, previousBound, quiet, noisy);
            else
                checkSignal (*p, random, where, previousBound, signal);
        }
    }
    report ("silence, noise stage off", quiet);
    report ("silence, noise stage on", noisy);
    report ("tone and noise", signal);
}
} // namespace

class FullChainSweep : public ::testing::TestWithParam<std::tuple<double, int, bool>>
{
protected:
    Configuration configuration() const
    {
        return { std::get<0> (GetParam()), std::get<1> (GetParam()), std::get<2> (GetParam()) };
    }
};

TEST_P (FullChainSweep, EveryChoiceGivesFiniteBoundedOutput)
{
    sweep (configuration(), numCombinations(), applyCombination);
}

TEST_P (FullChainSweep, RandomSettingsGiveFiniteBoundedOutput)
{
    const auto c = configuration();
    juce::Random random (20240611 + static_cast<int> (c.rate) + 10 * c.channels + (c.oversampling ? 1 : 0));
    sweep (c, 300,
           [&random] (QM_Plugin_Template& p, int)
           {
               for (auto* parameter : p.getParameters())
                   if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                       if (ranged->getParameterID() != "reduction" && ranged->getParameterID() != "OverSampling")
                           ranged->setValueNotifyingHost (random.nextFloat());
           });
}

INSTANTIATE_TEST_SUITE_P (RatesChannelsOversampling, FullChainSweep,
                          ::testing::Combine (::testing::Values (44100.0, 96000.0), ::testing::Values (1, 2),
                                              ::testing::Bool()));

namespace
{
double rmsOf (const juce::AudioBuffer<float>& b, int channel, int from)
{
    return b.getRMSLevel (channel, from, b.getNumSamples() - from);
}

// Renders `seconds` of `input` (or silence) and returns the output; the first quarter settles changes.
juce::AudioBuffer<float> renderFor (QM_Plugin_Template& p, double seconds, const juce::AudioBuffer<float>* input)
{
    const auto length = static_cast<int> (seconds * p.getSampleRate());
    juce::AudioBuffer<float> b (p.getTotalNumOutputChannels(), length);
    b.clear();
    if (input != nullptr)
        for (int c = 0; c < b.getNumChannels(); ++c)
            b.copyFrom (c, 0, *input, c, 0, juce::jmin (length, input->getNumSamples()));
    return render (p, b, blockSize);
}
} // namespace

TEST (FullChain, NoiseStageAddsTheRecordingAtItsLevel)
{
    constexpr double rate = 48000.0;
    const int length = static_cast<int> (rate);
    const int from = length / 4;
    for (const int channels : { 1, 2 })
    {
        auto p = makePrepared (rate, blockSize, channels);
        settleUntilResponseLoaded (*p); // the flavour response is part of the chain's gain
        settle (*p, 20);
        const auto recording = Processor_Test_Access (*p).analogNoise->getCurrentRecording();
        ASSERT_NE (recording, nullptr);
        ASSERT_EQ (recording->buffer.getNumChannels(), 1);
        const auto recordingRms = recording->buffer.getRMSLevel (0, 0, recording->buffer.getNumSamples());
        ASSERT_GT (recordingRms, 0.0f);

        // Low-level white noise measures the chain's gain for a broadband signal like the recording.
        juce::Random random (7);
        juce::AudioBuffer<float> probe (channels, length);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < length; ++i)
                probe.setSample (c, i, 0.003f * (2.0f * random.nextFloat() - 1.0f));
        const auto probeRms = rmsOf (probe, 0, from);

        struct Case
        {
            float condition, masterGain;
        };
        for (const auto& c : { Case { 25.0f, 0.0f }, Case { 50.0f, 0.0f }, Case { 100.0f, 0.0f }, Case { 50.0f, 10.0f },
                               Case { 50.0f, -10.0f } })
        {
            const juce::String label = juce::String (channels) + " ch, Condition " + juce::String (c.condition)
                                       + ", MasterGain " + juce::String (c.masterGain);
            setParameter (*p, "Condition", c.condition);
            setParameter (*p, "MasterGain", c.masterGain);
            setParameter (*p, "Analog Noise", 0.0f);
            const auto measured = renderFor (*p, 1.0, &probe);
            const auto chainGain = rmsOf (measured, 0, from) / probeRms;

            for (const float mode : { 0.0f, 1.0f })
            {
                setParameter (*p, "Analog Noise", mode);
                const auto quiet = renderFor (*p, 1.0, nullptr);
                EXPECT_LT (peakOf (quiet, from), silenceFloor) << label << ", Analog Noise " << mode;
            }

            setParameter (*p, "Analog Noise", 2.0f);
            const auto noisy = renderFor (*p, 1.0, nullptr);
            const auto expected = Processor_Test_Access (*p).noiseLevel.load() * recordingRms * chainGain;
            for (int ch = 0; ch < channels; ++ch)
            {
                const auto level = rmsOf (noisy, ch, from);
                EXPECT_NEAR (juce::Decibels::gainToDecibels (level / expected), 0.0, 1.0)
                    << label << ", channel " << ch << ": " << level << " against " << expected;
            }
            if (channels == 2)
            {
                // The mono recording reaches both channels: the same noise, left and right.
                double lr = 0.0, ll = 0.0, rr = 0.0;
                for (int i = from; i < noisy.getNumSamples(); ++i)
                {
                    const double l = noisy.getSample (0, i), r = noisy.getSample (1, i);
                    lr += l * r;
                    ll += l * l;
                    rr += r * r;
                }
                EXPECT_GT (lr / std::sqrt (ll * rr), 0.9) << label;
            }
        }
    }
}
