// One thread plays blocks (holding the callback lock, as every plug-in wrapper does) while another changes
// every parameter, switches oversampling, restores state and prepares again; the message thread handles
// what is posted to it. Built with ThreadSanitizer in CI as well.
#include "tests/processor/ProcessorTestUtils.h"

#include "processor/ParameterLayout.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace test_utils;

TEST (ThreadingStress, BlocksWhileEverythingChanges)
{
    auto p = makePrepared (48000.0, 256);
    p->metersActive = 1;

    juce::MemoryBlock savedState;
    p->getStateInformation (savedState);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::atomic<bool> finite { true };

    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            juce::Random random (1);
            int block = 0;
            while (!stop)
            {
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < 256; ++i)
                        buffer.setSample (c, i, 0.5f * std::sin (0.02f * static_cast<float> (block * 256 + i)));
                {
                    const juce::ScopedLock lock (p->getCallbackLock());
                    if (block % 50 == 49)
                        p->processBlockBypassed (buffer, midi);
                    else
                        p->processBlock (buffer, midi);
                }
                if (!allFinite (buffer))
                    finite = false;
                ++block;
                blocks = block;
            }
        });

    std::thread control (
        [&]
        {
            juce::Random random (7);
            auto& parameters = p->getParameters();
            for (int change = 0; change < 4000 && !stop; ++change)
            {
                auto* parameter = parameters[random.nextInt (ParamID::count)];
                parameter->setValueNotifyingHost (random.nextFloat());
                if (change % 500 == 250)
                    p->setStateInformation (savedState.getData(), static_cast<int> (savedState.getSize()));
                if (change % 97 == 0)
                    p->toggleAB();
                // A host preparing again (with the block size alternating) while switches may be under way.
                if (change % 1000 == 500)
                    p->prepareToPlay (48000.0, change % 2000 == 500 ? 128 : 256);
                if (change % 10 == 0)
                    std::this_thread::yield();
            }
        });

    // The message thread: oversampling switches posted by the audio thread land here.
    const auto deadline = juce::Time::getMillisecondCounter() + 60000;
    while (blocks < 3000 && juce::Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    control.join();
    stop = true;
    audio.join();

    EXPECT_GE (blocks.load(), 3000);
    EXPECT_TRUE (finite.load());
}
