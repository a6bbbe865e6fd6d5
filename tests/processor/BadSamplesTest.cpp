// Host audio is outside input: a burst of NaN, infinite or huge samples never makes the output, the gain
// reduction the host reads or a meter non-finite, and one second after the burst the output is back within
// -80 dB of the clean render. Both precision entries, with the defaults and with every stage on.
#include "tests/processor/ProcessorTestUtils.h"

#include "dsp/util/Juce_Compat.h"
#include "dsp/util/Wrapper_Kind.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace test_utils;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr int length = static_cast<int> (2.5 * rate);
constexpr int burstStart = static_cast<int> (0.5 * rate) + 100; // inside a block, not at its start

using Settings = std::vector<std::pair<const char*, float>>;

const Settings everyStageOn {
    { "Preamp Enable", 1.0f }, { "Preamp", 30.0f },      { "Trim", 2.0f },          { "Comp Enable", 1.0f },
    { "Threshold", -10.0f },   { "Ratio", 3.0f },        { "Gain Makeup", 4.0f },   { "Nuance Slam", 1.0f },
    { "EQ Enable", 1.0f },     { "Hi Gain", 4.0f },      { "Mid Gain", -3.0f },     { "Low Gain", 3.0f },
    { "High Pass", 2.0f },     { "Low Pass", 3.0f },     { "Analog Flavor", 3.0f }, { "OverSampling", 1.0f },
    { "Power", 1.0f },         { "Analog Noise", 2.0f },
};

std::unique_ptr<QM_Plugin_Template> makeInstance (const Settings& settings)
{
    auto p = makeSeededStereo (rate, blockSize, 99u);
    // Meters measured and the gain reduction written to the host, so that both are checked too.
    p->metersActive = 1;
    p->wrapperKind = Wrapper_Kind::gainReductionHost;
    for (const auto& [id, value] : settings)
        setParameter (*p, id, value);
    p->prepareToPlay (rate, blockSize);
    return p;
}

// A sine with a little noise on it.
juce::AudioBuffer<double> makeInput()
{
    juce::AudioBuffer<double> b (2, length);
    juce::Random random (5);
    for (int i = 0; i < length; ++i)
        for (int c = 0; c < 2; ++c)
            b.setSample (c, i,
                         0.3 * std::sin (2.0 * M_PI * 330.0 * i / rate) + 0.01 * (2.0 * random.nextDouble() - 1.0));
    return b;
}

bool metersFinite (QM_Plugin_Template& p)
{
    for (const auto* levels : { &p.inputPeakLevels, &p.inputRmsLevels, &p.outputPeakLevels, &p.outputRmsLevels })
        for (const auto& level : *levels)
            if (!std::isfinite (level.load()))
                return false;
    for (const auto& meter : p.meterManagers)
        for (int channel = 0; channel < 2; ++channel)
            if (!std::isfinite (meter->getDisplayLevel (channel)))
                return false;
    return std::isfinite (p.driveLevel->level.load())
           && std::isfinite (Processor_Test_Access (p).reductionParameter->get());
}

struct Render
{
    juce::AudioBuffer<double> output;
    bool everyBlockFinite = true; // output, gain reduction and meters after every block
};

// Renders the input through the double or the single-precision entry, drawing the per-block drift from the
// same sequence every time.
Render render (const Settings& settings, juce::AudioBuffer<double> input, bool singlePrecision)
{
    auto p = makeInstance (settings);
    Juce_Compat::threadRandom().setSeed (11);
    juce::MidiBuffer midi;
    Render result;
    for (int start = 0; start < length; start += blockSize)
    {
        const auto n = juce::jmin (blockSize, length - start);
        juce::AudioBuffer<double> view (input.getArrayOfWritePointers(), 2, start, n);
        if (singlePrecision)
        {
            juce::AudioBuffer<float> block;
            block.makeCopyOf (view);
            p->processBlock (block, midi);
            view.makeCopyOf (block);
        }
        else
            p->processBlock (view, midi);
        result.everyBlockFinite = result.everyBlockFinite && metersFinite (*p);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                result.everyBlockFinite = result.everyBlockFinite && std::isfinite (view.getSample (c, i));
    }
    result.output = std::move (input);
    return result;
}

// Largest difference from the clean render from `from` on, relative to the clean render's peak, in dB.
double differenceDb (const juce::AudioBuffer<double>& clean, const juce::AudioBuffer<double>& other, int from)
{
    double peak = 0.0, diff = 0.0;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < length; ++i)
        {
            peak = std::max (peak, std::abs (clean.getSample (c, i)));
            if (i >= from)
                diff = std::max (diff, std::abs (clean.getSample (c, i) - other.getSample (c, i)));
        }
    return diff == 0.0 ? -400.0 : 20.0 * std::log10 (diff / peak);
}
} // namespace

TEST (Bad_Samples, BurstsLeaveTheOutputFiniteAndRecoverWithinOneSecond)
{
    const struct
    {
        const char* name;
        double value;
    } bursts[] = {
        { "NaN", std::numeric_limits<double>::quiet_NaN() },
        { "+Inf", std::numeric_limits<double>::infinity() },
        { "-Inf", -std::numeric_limits<double>::infinity() },
        { "1e30", 1e30 },
    };
    const struct
    {
        const char* name;
        Settings settings;
    } chains[] = { { "defaults", {} }, { "every stage on", everyStageOn }, { "Power off", { { "Power", 0.0f } } } };

    const auto input = makeInput();
    for (const auto& chain : chains)
        for (const bool singlePrecision : { false, true })
        {
            const auto clean = render (chain.settings, input, singlePrecision);
            ASSERT_TRUE (clean.everyBlockFinite);
            for (const auto& burst : bursts)
                for (const int burstLength : { 1, 16 })
                {
                    SCOPED_TRACE (testing::Message() << chain.name << (singlePrecision ? ", float" : ", double") << ", "
                                                     << burstLength << " x " << burst.name);
                    auto bad = input;
                    for (int c = 0; c < 2; ++c)
                        for (int i = 0; i < burstLength; ++i)
                            bad.setSample (c, burstStart + i, burst.value);

                    const auto result = render (chain.settings, bad, singlePrecision);
                    EXPECT_TRUE (result.everyBlockFinite);
                    const auto recovered = burstStart + burstLength + static_cast<int> (rate);
                    EXPECT_LT (differenceDb (clean.output, result.output, recovered), -80.0);
                }
        }
}
