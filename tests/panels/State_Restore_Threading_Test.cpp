// A host restoring the plug-in's state on a thread of its own while the editor is open and painting: the browser must
// end up showing the restored slots, and the ThreadSanitizer build (scripts/test-sanitizers.sh) must see no race.
#include "tests/editor/Editor_Fixture.h"

#include "processor/Constants.h"

#include <atomic>
#include <thread>

using State_Restore_Threading = Editor_Fixture;

TEST_F (State_Restore_Threading, RestoreOffTheMessageThreadWhileTheEditorPaints)
{
    auto editor = editorAt (1.0f);
    // Three blobs: slot B live with a user preset, slot A live with a factory preset, and one the restore refuses.
    QM_Plugin_Template other;
    auto& tree = other.parameterState.state;
    tree.setProperty (ID::Undo_Change_AB, 1, nullptr);
    tree.setProperty (ID::Undo_Factory_or_UserB, true, nullptr);
    tree.setProperty (ID::Undo_PatchName_User_B, "Restored B", nullptr);
    juce::MemoryBlock fromB;
    other.getStateInformation (fromB);
    tree.setProperty (ID::Undo_Change_AB, 0, nullptr);
    tree.setProperty (ID::Undo_Factory_or_UserA, false, nullptr);
    tree.setProperty (ID::Undo_PatchName_Factory_A, "Restored A", nullptr);
    juce::MemoryBlock fromA;
    other.getStateInformation (fromA);
    const char refused[] = "VC2!\x05\0\0\0<x/>";

    std::atomic<bool> stop { false };
    std::atomic<int> restores { 0 };
    std::thread host (
        [&]
        {
            for (int i = 0; !stop; ++i)
            {
                if (i % 3 == 2)
                    processor->setStateInformation (refused, (int) sizeof (refused));
                else
                {
                    const auto& blob = i % 3 == 0 ? fromB : fromA;
                    processor->setStateInformation (blob.getData(), (int) blob.getSize());
                }
                restores = i + 1;
                std::this_thread::yield();
            }
        });

    const auto until = juce::Time::getMillisecondCounterHiRes() + 1500.0;
    while (juce::Time::getMillisecondCounterHiRes() < until || restores.load() < 20)
    {
        editor->createComponentSnapshot ({ 0, 0, 1456, 200 });
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }
    stop = true;
    host.join();

    // The last restore decides what the browser shows once it has painted.
    processor->setStateInformation (fromB.getData(), (int) fromB.getSize());
    editor->createComponentSnapshot ({ 0, 0, 1456, 200 });
    auto& browser = *editor->browser;
    EXPECT_EQ (browser.activeSlot, 0);
    EXPECT_TRUE (browser.slotUserA);
    EXPECT_EQ (browser.nameUserA, "Restored B");
    EXPECT_GT (restores.load(), 10);
}
