// The editor open with its section panels played on the message thread (model and LINE/MIC clicks, switch clicks,
// knob drags, automation, undo, paints that serve the panels' requests) while an audio thread plays blocks under the
// callback lock, as a plug-in wrapper does. Built with ThreadSanitizer by scripts/test-sanitizers.sh.
#include "tests/editor/Editor_Fixture.h"

#include <atomic>
#include <cmath>
#include <thread>

using Panels_ThreadingStress = Editor_Fixture;

TEST_F (Panels_ThreadingStress, PanelsPlayedWhileBlocksRun)
{
    // The processor is prepared before the editor opens and the audio thread starts, so
    // processBlock never runs unprepared.
    processor->setRateAndBufferSizeDetails (48000.0, 256);
    processor->prepareToPlay (48000.0, 256);
    auto editor = editorAt (1.0f);
    auto& km = *editor->browser->knobMaster;
    auto& pre = *km.knob1Pre;
    auto& mas = *km.knob4Mas;

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::atomic<bool> finite { true };
    std::thread audio (
        [&]
        {
            // The buffer and MIDI belong only to the audio thread. The sine index block * 256 + i
            // keeps the phase continuous from one block to the next.
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            int block = 0;
            while (!stop)
            {
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < 256; ++i)
                        buffer.setSample (c, i, 0.4f * std::sin (0.03f * (float) (block * 256 + i)));
                {
                    // Holding the callback lock, as a wrapper does, serialises the block with any
                    // message-thread code that takes the same lock.
                    const juce::ScopedLock lock (processor->getCallbackLock());
                    processor->processBlock (buffer, midi);
                }
                // One non-finite sample in any block clears the flag for good; the flag is read
                // only after the join.
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < 256; ++i)
                        if (!std::isfinite (buffer.getSample (c, i)))
                            finite = false;
                blocks = ++block;
                // Yielding keeps the audio thread from starving the message thread when cores are
                // few.
                std::this_thread::yield();
            }
        });

    // The state flips with synchronous notification, so the listeners run inside the step as they
    // would for a click.
    auto click = [] (juce::Button& b) { b.setToggleState (!b.getToggleState(), juce::sendNotificationSync); };
    // startedDragging and stoppedDragging bracket the change as a mouse drag does, so the gesture
    // start and end handling runs.
    auto drag = [] (juce::Slider& s, double to)
    {
        s.startedDragging();
        s.setValue (to, juce::sendNotificationSync);
        s.stoppedDragging();
    };
    // The fixed seed repeats the same action sequence on every run.
    juce::Random random (11);
    for (int step = 0; step < 600; ++step)
    {
        // The 600 steps cycle through ten actions, so each one comes up 60 times.
        switch (step % 10)
        {
        case 0:
            click (*pre.selectorToggles[(size_t) random.nextInt (3)]);
            break;
        case 1:
            click (random.nextBool() ? *pre.lineMicSelector->toggle1 : *pre.lineMicSelector->toggle2);
            break;
        case 2:
            click (*pre.preampEnable->toggle);
            break;
        case 3:
            // The target lies between -20 and 80.
            drag (*pre.preampKnob->slider, random.nextDouble() * 100.0 - 20.0);
            break;
        case 4:
            drag (*mas.conditionKnob->slider, random.nextDouble() * 100.0);
            break;
        case 5:
            click (*mas.routingButton->button);
            break;
        case 6:
            // Oversampling is toggled only at steps 6, 66, 126 and so on, ten times in all.
            if (step % 60 == 6)
                click (*mas.overSamplingButton->button);
            break;
        case 7:
        {
            auto& parameters = processor->getParameters();
            // The index is drawn from 0 to 30, and a random normalised value goes through the
            // host-notifying setter, as automation does.
            parameters[random.nextInt (31)]->setValueNotifyingHost (random.nextFloat());
            break;
        }
        case 8:
            if (processor->undoManager.canUndo())
                processor->undoManager.undo();
            break;
        default:
            // Paints serve the polling and the panels' deferred work (small areas over both panels).
            editor->createComponentSnapshot ({ 190, 360, 180, 120 });
            editor->createComponentSnapshot ({ 1110, 380, 120, 120 });
        }
        // A 2 ms dispatch loop after each step lets async updates and timers run between the
        // actions.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    }
    // Waiting past the oversampling settle time lets a pending oversampling change finish while
    // audio still runs.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (Knob4_Mas::overSamplingSettleMs + 100);
    stop = true;
    audio.join();

    // More than 50 blocks shows the audio thread really ran alongside the message thread.
    EXPECT_GT (blocks.load(), 50);
    EXPECT_TRUE (finite.load());
}
