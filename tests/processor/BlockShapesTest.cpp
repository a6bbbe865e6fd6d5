// Blocks the host may send beside the usual ones, and the value the host is sent for the gain reduction.
#include "tests/common/Processor_Test_Access.h"
#include "tests/processor/ProcessorTestUtils.h"

#include "dsp/dynamics/Cx_2254_Comp.h"
#include "dsp/stereo/Cx_Imager.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace test_utils;

TEST (BlockShapes, OddBlocksLeaveTheRoadWhole)
{
    auto p = makePrepared (48000.0, 256);
    setParameter (*p, "Power", 0.0f);
    p->metersActive = 1;
    settle (*p, 3);
    auto& reduction = *p->meterManagers[QM_Plugin_Template::meterGainReduction];
    const auto shown = reduction.getDisplayLevel (0);
    ASSERT_GT (shown, 0.5);

    // An empty block delivers changes but measures nothing.
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> empty (2, 0), mono (1, 256), none (0, 256), wide (4, 256);
    juce::AudioBuffer<double> emptyDouble (2, 0);
    setParameter (*p, "Threshold", -20.0f);
    p->processBlock (empty, midi);
    p->processBlock (emptyDouble, midi);
    p->processBlockBypassed (empty, midi);
    EXPECT_DOUBLE_EQ (Processor_Test_Access (*p).channelComp->thresholdDb, -47.0);
    EXPECT_DOUBLE_EQ (reduction.getDisplayLevel (0), shown);

    // Fewer or more channels than the bus, once, change nothing for the blocks after them.
    mono.clear();
    p->processBlock (mono, midi);
    p->processBlockBypassed (none, midi);
    for (int c = 0; c < 4; ++c)
        juce::FloatVectorOperations::fill (wide.getWritePointer (c), 0.5f, 256);
    p->processBlock (wide, midi);
    EXPECT_EQ (wide.getMagnitude (2, 0, 256), 0.0f);
    EXPECT_EQ (wide.getMagnitude (3, 0, 256), 0.0f);

    settle (*p, 4);
    const auto latency = p->getLatencySamples();
    juce::AudioBuffer<float> input (2, 1024);
    input.clear();
    input.setSample (0, 10, 0.5f);
    input.setSample (1, 20, 0.5f);
    auto output = render (*p, input, 256);
    EXPECT_EQ (impulseDelay (output, 0), 10 + latency);
    EXPECT_EQ (impulseDelay (output, 1), 20 + latency);

    output = input;
    for (int start = 0; start < 1024; start += 256)
    {
        juce::AudioBuffer<float> view (output.getArrayOfWritePointers(), 2, start, 256);
        p->processBlockBypassed (view, midi);
    }
    EXPECT_EQ (impulseDelay (output, 1), 20 + latency);
}

TEST (BlockShapes, HostGainReductionStaysInsideTheUnitRange)
{
    struct Recorder : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float value) override
        {
            lowest = juce::jmin (lowest, value);
            highest = juce::jmax (highest, value);
            last = value;
        }
        void parameterGestureChanged (int, bool) override { }
        float lowest = 1.0f, highest = 0.0f, last = -1.0f;
    };

    auto p = makePrepared (48000.0, 256);
    p->wrapperKind = 1;
    Recorder recorder;
    Processor_Test_Access (*p).reductionParameter->addListener (&recorder);
    settle (*p, 2);
    EXPECT_EQ (recorder.last, 0.0f); // no reduction

    setParameter (*p, "Threshold", -20.0f);
    setParameter (*p, "Ratio", 4.0f);
    juce::AudioBuffer<float> loud (2, 256 * 40);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < loud.getNumSamples(); ++i)
            loud.setSample (c, i, 0.9f * std::sin (0.05f * static_cast<float> (i)));
    render (*p, loud, 256);
    Processor_Test_Access (*p).reductionParameter->removeListener (&recorder);
    EXPECT_GE (recorder.lowest, 0.0f);
    EXPECT_LE (recorder.highest, 1.0f);
    EXPECT_GT (recorder.last, 0.0f);
}

TEST (BlockShapes, OversamplingFollowsTheLastValueSeenByAnAudioThread)
{
    // The audio thread hands each switch to the message thread (after the routing fade has taken the
    // signal to its floor, one block later); quick changes in between must end in the parameter's last value.
    const auto blockOnAudioThread = [] (QM_Plugin_Template& p)
    {
        std::thread audio (
            [&p]
            {
                juce::AudioBuffer<float> buffer (2, p.getPreparedBlockSize());
                juce::MidiBuffer midi;
                for (int i = 0; i < 2; ++i)
                {
                    buffer.clear();
                    p.processBlock (buffer, midi);
                }
            });
        audio.join();
    };
    // The hand-over rides on the message thread's timer: give it until the switch has landed (a loaded machine
    // can take far longer than a tick), with a bound so a switch that never lands fails instead of hanging.
    const auto runMessagesUntil = [] (auto&& landed)
    {
        for (int tick = 0; tick < 200 && !landed(); ++tick)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (25);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    };

    for (const std::vector<float>& values : { std::vector<float> { 1.0f }, { 1.0f, 0.0f }, { 1.0f, 0.0f, 1.0f } })
    {
        auto p = makePrepared (48000.0, 256);
        settle (*p);
        const auto bypassLatency = p->getLatencySamples();
        for (const auto v : values)
        {
            setParameter (*p, "OverSampling", v);
            blockOnAudioThread (*p);
        }
        const bool on = values.back() != 0.0f;
        runMessagesUntil (
            [&] {
                return Processor_Test_Access (*p).oversamplingOn.load() == on
                       && (p->getLatencySamples() > bypassLatency) == on;
            });
        EXPECT_EQ (Processor_Test_Access (*p).oversamplingOn.load(), on) << values.size();
        EXPECT_EQ (p->getLatencySamples() > bypassLatency, on) << values.size();
    }
}

TEST (BlockShapes, PreparingAgainAtAnotherRateAndBlockSize)
{
    auto p = makePrepared (44100.0, 512);
    setParameter (*p, "OverSampling", 1.0f);
    settle (*p, 3);
    const auto oversamplingLatency
        = static_cast<int> (std::lround (Processor_Test_Access (*p).oversampler->getLatencyInSamples()));
    EXPECT_EQ (p->getLatencySamples(), 88 + 19 + oversamplingLatency);

    // The host stops, picks another rate and a smaller block, and plays on with longer blocks than it said.
    p->setRateAndBufferSizeDetails (96000.0, 64);
    p->prepareToPlay (96000.0, 64);
    EXPECT_EQ (p->getLatencySamples(), 192 + 32 + oversamplingLatency);
    EXPECT_TRUE (Processor_Test_Access (*p).oversamplingOn.load());

    juce::AudioBuffer<float> signal (2, 4096);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < signal.getNumSamples(); ++i)
            signal.setSample (c, i, 0.5f * std::sin (0.03f * static_cast<float> (i)));
    const auto processed = render (*p, signal, 512);
    EXPECT_TRUE (allFinite (processed));
    EXPECT_GT (processed.getMagnitude (0, 2048, 2048), 0.05f);

    // Power off: the dry path plays what its delay still holds of the signal, then the impulse.
    setParameter (*p, "Power", 0.0f);
    settle (*p, 8);
    juce::AudioBuffer<float> input (2, 2048);
    input.clear();
    input.setSample (1, 100, 0.5f);
    const auto output = render (*p, input, 512);
    EXPECT_EQ (impulseDelay (output, 1), 100 + p->getLatencySamples());
}

TEST (BlockShapes, MonoLayoutRunsEveryStageOnOneChannel)
{
    for (const bool oversampling : { false, true })
    {
        auto p = makePrepared (48000.0, 256, 1);
        setParameter (*p, "OverSampling", oversampling ? 1.0f : 0.0f);
        setParameter (*p, "Analog Noise", 2.0f);
        setParameter (*p, "Nuance Slam", 1.0f);
        p->metersActive = 1;
        settle (*p, 3);
        EXPECT_EQ (Processor_Test_Access (*p).secondChannelIndex.load(), 0);
        EXPECT_NE (Processor_Test_Access (*p).imager->getNumChannels(), 2); // both imager passes are skipped

        juce::AudioBuffer<float> signal (1, 48000);
        for (int i = 0; i < signal.getNumSamples(); ++i)
            signal.setSample (0, i, 0.5f * std::sin (0.03f * static_cast<float> (i)));
        const auto output = render (*p, signal, 256);
        EXPECT_TRUE (allFinite (output)) << oversampling;
        EXPECT_GT (output.getMagnitude (0, 24000, 24000), 0.05f) << oversampling;
        const auto& peak = *p->meterManagers[QM_Plugin_Template::meterOutputPeak];
        EXPECT_DOUBLE_EQ (peak.getDisplayLevel (0), peak.getDisplayLevel (1)) << oversampling;
    }
}
