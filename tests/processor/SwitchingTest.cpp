// Switching while audio plays: every switch, whatever made it, continues the signal. A -12 dBFS 1 kHz sine
// runs through the processor; one change is made between two blocks. Within 20 ms after the change there
// is no dropout (8 or more zero samples in a row) and no step larger than 1.5 times the largest
// sample-to-sample step of the steady signal before or after the change.
#include "tests/processor/ProcessorTestUtils.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace test_utils;

namespace
{
// Every play and every change works on whole blocks of 512 samples, so each change lands on a
// block boundary and its sample index is a multiple of 512.
constexpr int blockSize = 512;

// Keeps its phase between calls, so the input is one unbroken sine across blocks and any jump in
// the output comes from the processor.
struct Sine
{
    double rate;
    double phase = 0.0;

    void fill (juce::AudioBuffer<float>& block)
    {
        // -12 dBFS is 10^(-12/20) ≈ 0.251. At 44100 Hz the phase advances 2π × 1000 / 44100 ≈
        // 0.1425 rad per sample, so the clean sine's largest step is about 0.251 × 0.1425 ≈ 0.036.
        // At 96 kHz it is about 0.016.
        const double amplitude = std::pow (10.0, -12.0 / 20.0);
        const double increment = 2.0 * M_PI * 1000.0 / rate;
        for (int i = 0; i < block.getNumSamples(); ++i)
        {
            const auto v = static_cast<float> (amplitude * std::sin (phase));
            for (int c = 0; c < block.getNumChannels(); ++c)
                block.setSample (c, i, v);
            // Wrapping with fmod keeps the phase within one turn, so it does not lose precision
            // over long runs.
            phase = std::fmod (phase + increment, 2.0 * M_PI);
        }
    }
};

struct Recording
{
    std::vector<float> left;

    // Compares each sample with the one before it, for indices from + 1 up to to - 1, clipped to
    // what was recorded; an empty range gives 0. Callers pass change - 1 so that the pair
    // straddling the change is judged too.
    float largestStep (size_t from, size_t to) const
    {
        float worst = 0.0f;
        for (size_t i = from + 1; i < to && i < left.size(); ++i)
            worst = std::max (worst, std::abs (left[i] - left[i - 1]));
        return worst;
    }

    // A run counts only exact zeros and restarts at any other value: for 0, 0, 0.1, 0, 0, 0 the
    // result is 3.
    int longestZeroRun (size_t from, size_t to) const
    {
        int longest = 0, run = 0;
        for (size_t i = from; i < to && i < left.size(); ++i)
        {
            run = left[i] == 0.0f ? run + 1 : 0;
            longest = std::max (longest, run);
        }
        return longest;
    }
};

// Plays `blocks` blocks of the sine; bypassed blocks go through the host's bypass entry.
void play (QM_Plugin_Template& p, Sine& sine, Recording& out, int blocks, bool bypassed = false)
{
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    for (int b = 0; b < blocks; ++b)
    {
        // fill overwrites every sample, so the previous block's output never feeds the next input.
        sine.fill (block);
        if (bypassed)
            p.processBlockBypassed (block, midi);
        else
            p.processBlock (block, midi);
        // After the call the buffer holds the processor's output; only channel 0 is kept.
        for (int i = 0; i < blockSize; ++i)
            out.left.push_back (block.getSample (0, i));
    }
}

// Rounds up to whole blocks. 0.3 s at 44100 Hz is 13230 samples, or 25.8 blocks, so 26; at 96000
// Hz, 28800 samples give 57.
int blocksFor (double seconds, double rate)
{
    return static_cast<int> (std::ceil (seconds * rate / blockSize));
}

struct Switch
{
    const char* id;
    // Both values are handed to setParameter as they stand, so a choice parameter takes its index,
    // as with "Analog Flavor" 3.
    float from, to;
};
} // namespace

TEST (Switching, EveryChangeContinuesTheSignal)
{
    const Switch switches[] = {
        { "Power", 1.0f, 0.0f },         { "Power", 0.0f, 1.0f },         { "Analog Flavor", 0.0f, 3.0f },
        { "EQ Select", 0.0f, 2.0f },     { "OverSampling", 0.0f, 1.0f },  { "OverSampling", 1.0f, 0.0f },
        { "Preamp Select", 0.0f, 1.0f }, { "Routing", 1.0f, 0.0f },       { "LINE MIC", 0.0f, 1.0f },
        { "Comp Enable", 1.0f, 0.0f },   { "Preamp Enable", 1.0f, 0.0f }, { "EQ Enable", 1.0f, 0.0f },
        { "Analog Noise", 1.0f, 2.0f },  { "Analog Noise", 2.0f, 0.0f },
    };
    for (const double rate : { 44100.0, 96000.0 })
        for (const auto& s : switches)
        {
            SCOPED_TRACE (testing::Message() << s.id << " " << s.from << " -> " << s.to << " at " << rate << " Hz");
            // A fresh processor for each case, so no fade or state from the previous switch is
            // still running.
            auto p = makePrepared (rate, blockSize);
            setParameter (*p, s.id, s.from);
            settleUntilResponseLoaded (*p);
            settle (*p, blocksFor (0.5, rate)); // every fade of the set-up has ended

            Sine sine { rate };
            Recording out;
            play (*p, sine, out, blocksFor (0.3, rate));
            // The index of the first sample processed after the change.
            const auto change = out.left.size();
            setParameter (*p, s.id, s.to);
            play (*p, sine, out, blocksFor (0.8, rate));

            // 0.1 s is 4410 samples at 44.1 kHz and 9600 at 96 kHz. The after window is the
            // recording's last 0.1 s, about 0.7 s past the change, where the new setting is
            // steady.
            const auto window = static_cast<size_t> (0.1 * rate);
            const auto before = out.largestStep (change - window, change);
            const auto after = out.largestStep (out.left.size() - window, out.left.size());
            // 20 ms is 882 samples at 44.1 kHz and 1920 at 96 kHz.
            const auto judged = change + static_cast<size_t> (0.02 * rate);
            EXPECT_LT (out.longestZeroRun (change, judged), 8);
            // The bound takes the larger steady step, so a switch that changes the level is judged
            // against its louder side.
            EXPECT_LE (out.largestStep (change - 1, judged), 1.5f * std::max (before, after))
                << "steady steps " << before << " and " << after;
        }
}

TEST (Switching, HostBypassContinuesTheSignalBothWays)
{
    for (const double rate : { 44100.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        auto p = makePrepared (rate, blockSize);
        settleUntilResponseLoaded (*p);
        Sine sine { rate };
        Recording out;
        play (*p, sine, out, blocksFor (0.3, rate));
        // into is the first sample through the bypass entry; outOf is the first one back through
        // processBlock.
        const auto into = out.left.size();
        play (*p, sine, out, blocksFor (0.3, rate), true);
        const auto outOf = out.left.size();
        play (*p, sine, out, blocksFor (0.3, rate));

        const auto window = static_cast<size_t> (0.1 * rate);
        // The processed step comes from the last 0.1 s before bypass and the dry step from the
        // last 0.1 s of the bypassed stretch. Both transitions share the larger of the two as
        // their bound.
        const auto processedStep = out.largestStep (into - window, into);
        const auto dryStep = out.largestStep (outOf - window, outOf);
        for (const auto change : { into, outOf })
        {
            const auto judged = change + static_cast<size_t> (0.02 * rate);
            EXPECT_LT (out.longestZeroRun (change, judged), 8);
            EXPECT_LE (out.largestStep (change - 1, judged), 1.5f * std::max (processedStep, dryStep));
        }
    }
}
