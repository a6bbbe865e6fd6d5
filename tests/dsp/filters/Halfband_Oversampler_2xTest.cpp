#include "dsp/filters/Halfband_Oversampler_2x.h"

#include <gtest/gtest.h>

#include <cstring>

// The stereo 2x oversampler against the framework's (one polyphase IIR stage, not maximum quality, integer
// latency), block after block: the same latency, the same samples on the way up, the same samples after
// the way down, for two channels and for one, for full and short blocks, and after a reset.
TEST (Halfband_Oversampler_2x, GivesTheFrameworkOversamplersSamples)
{
    const auto bitsEqual = [] (double a, double b) { return std::memcmp (&a, &b, sizeof a) == 0; };
    constexpr int maxBlock = 512;

    for (const int channels : { 2, 1 })
    {
        juce::dsp::Oversampling<double> framework (2, 1, juce::dsp::Oversampling<double>::filterHalfBandPolyphaseIIR,
                                                   false, true);
        Halfband_Oversampler_2x ours;
        framework.initProcessing (maxBlock);
        ours.initProcessing (maxBlock);
        ASSERT_EQ (ours.getLatencyInSamples(), framework.getLatencyInSamples());
        ASSERT_EQ (ours.getOversamplingFactor(), framework.getOversamplingFactor());

        juce::Random random (3);
        for (int block = 0; block < 10; ++block)
        {
            if (block == 7)
            {
                framework.reset();
                ours.reset();
            }
            const int n = block == 4 ? 37 : maxBlock;
            juce::AudioBuffer<double> a (channels, n);
            const double level = block == 5 ? 1e-10 : 0.7; // a tail small enough for the state snapping
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < n; ++i)
                    a.setSample (c, i, level * (2.0 * random.nextDouble() - 1.0));
            juce::AudioBuffer<double> b;
            b.makeCopyOf (a);

            juce::dsp::AudioBlock<double> blockA (a), blockB (b);
            auto upA = framework.processSamplesUp (blockA);
            auto upB = ours.processSamplesUp (blockB);
            ASSERT_EQ (upA.getNumSamples(), upB.getNumSamples());
            for (size_t c = 0; c < (size_t) channels; ++c)
                for (size_t i = 0; i < upA.getNumSamples(); ++i)
                {
                    ASSERT_TRUE (bitsEqual (upA.getSample ((int) c, (int) i), upB.getSample ((int) c, (int) i)))
                        << "up, " << channels << " channel(s), block " << block << ", sample " << i;
                    // Something for the way down to work on.
                    const double shaped = std::tanh (2.0 * upA.getSample ((int) c, (int) i));
                    upA.setSample ((int) c, (int) i, shaped);
                    upB.setSample ((int) c, (int) i, shaped);
                }

            framework.processSamplesDown (blockA);
            ours.processSamplesDown (blockB);
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < n; ++i)
                    ASSERT_TRUE (bitsEqual (a.getSample (c, i), b.getSample (c, i)))
                        << "down, " << channels << " channel(s), block " << block << ", channel " << c << ", sample "
                        << i;
        }
    }
}

TEST (Halfband_Oversampler_2x, RefusesBlocksItWasNotPreparedFor)
{
    Halfband_Oversampler_2x ours;
    juce::AudioBuffer<double> b (2, 64);
    b.clear();
    juce::dsp::AudioBlock<double> block (b);
    EXPECT_EQ (ours.processSamplesUp (block).getNumSamples(), 0u); // not prepared
    ours.initProcessing (32);
    EXPECT_EQ (ours.processSamplesUp (block).getNumSamples(), 0u); // longer than prepared
    juce::AudioBuffer<double> three (3, 16);
    three.clear();
    juce::dsp::AudioBlock<double> threeBlock (three);
    EXPECT_EQ (ours.processSamplesUp (threeBlock).getNumSamples(), 0u); // more channels than two
    EXPECT_EQ (ours.processSamplesUp (block.getSubBlock (0, 16)).getNumSamples(), 32u);
}
