// An offline render (the host's non-realtime mode) on a rendering thread of its own, while the message
// thread does not serve its timer: "OverSampling" IN set before playback, and automated at 1.0 s, must
// switch within the routing fade. The gap (the output below -40 dBFS) is compared with the gap the same
// fade leaves for a "Routing" switch automated at 1.0 s, which needs no re-preparation. The switch itself must have
// happened, and the host must be told the new latency once the message thread runs again.
#include "tests/processor/ProcessorTestUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

using namespace test_utils;

namespace
{
constexpr double rate = 48000.0;
constexpr int length = static_cast<int> (2.0 * rate);
constexpr int window = 48; // 1 ms

// A 440 Hz sine at -12 dBFS on both channels.
juce::AudioBuffer<float> makeSine()
{
    juce::AudioBuffer<float> b (2, length);
    const auto amplitude = std::pow (10.0, -12.0 / 20.0);
    for (int i = 0; i < length; ++i)
        for (int c = 0; c < 2; ++c)
            b.setSample (c, i, static_cast<float> (amplitude * std::sin (2.0 * M_PI * 440.0 * i / rate)));
    return b;
}

// Longest stretch, in seconds, of 1 ms windows whose peak is below -40 dBFS, after the first 5 ms (the
// latency of the path).
double longestGap (const juce::AudioBuffer<float>& output)
{
    const auto floor = std::pow (10.0, -40.0 / 20.0);
    int run = 0, longest = 0;
    for (int start = 5 * window; start + window <= output.getNumSamples(); start += window)
    {
        const auto peak = output.getMagnitude (0, start, window);
        run = peak < floor ? run + 1 : 0;
        longest = std::max (longest, run);
    }
    return longest * window / rate;
}

struct Offline_Render
{
    juce::AudioBuffer<float> output;
    bool oversampled = false;
    int latencyBefore = 0, latencyAfter = 0, oversamplerLatency = 0;
};

// Renders the sine offline on a thread of its own. The change is made before the first block (at = 0) or
// between the blocks around `at` seconds, from the rendering thread, as host automation arrives. Then the
// message thread runs until the reported latency changes (at most a second).
Offline_Render renderOffline (int blockSize, const char* id, float value, double at)
{
    auto p = makePrepared (rate, blockSize);
    Offline_Render result;
    result.latencyBefore = p->getLatencySamples();
    p->setNonRealtime (true);
    auto output = makeSine();
    std::thread renderer (
        [&]
        {
            juce::MidiBuffer midi;
            const auto changeAt = static_cast<int> (at * rate);
            bool changed = false;
            for (int start = 0; start < length; start += blockSize)
            {
                if (!changed && start >= changeAt)
                {
                    setParameter (*p, id, value);
                    changed = true;
                }
                const auto n = juce::jmin (blockSize, length - start);
                juce::AudioBuffer<float> view (output.getArrayOfWritePointers(), 2, start, n);
                p->processBlock (view, midi);
            }
        });
    renderer.join();
    Processor_Test_Access access (*p);
    result.oversampled = access.oversamplingOn.load();
    result.oversamplerLatency = static_cast<int> (std::lround (access.oversampler->getLatencyInSamples()));
    for (int tick = 0; tick < 100 && p->getLatencySamples() == result.latencyBefore; ++tick)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    result.latencyAfter = p->getLatencySamples();
    result.output = std::move (output);
    return result;
}
} // namespace

TEST (Offline_Render, OverSamplingSwitchesWithinTheFade)
{
    for (const int blockSize : { 512, 1024 })
    {
        SCOPED_TRACE (testing::Message() << blockSize << "-sample blocks");
        const auto routing = renderOffline (blockSize, "Routing", 0.0f, 1.0);
        const auto fade = longestGap (routing.output);
        const auto blockSeconds = blockSize / rate;
        EXPECT_LT (fade, 0.5) << "the routing fade itself";
        EXPECT_FALSE (routing.oversampled);

        const auto beforePlayback = renderOffline (blockSize, "OverSampling", 1.0f, 0.0);
        EXPECT_LT (longestGap (beforePlayback.output), blockSeconds)
            << "set before playback: nothing was heard, nothing fades";

        const auto automated = renderOffline (blockSize, "OverSampling", 1.0f, 1.0);
        EXPECT_LE (longestGap (automated.output), fade + blockSeconds)
            << "automated at 1.0 s; the routing fade leaves " << fade << " s";

        for (const auto* render : { &beforePlayback, &automated })
        {
            EXPECT_TRUE (render->oversampled) << "the switch was dropped";
            EXPECT_GT (render->oversamplerLatency, 0);
            EXPECT_EQ (render->latencyAfter, render->latencyBefore + render->oversamplerLatency)
                << "the host is told the oversampler's latency";
        }
    }
}
