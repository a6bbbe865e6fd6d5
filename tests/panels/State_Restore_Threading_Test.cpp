// A host saving and restoring the plug-in's state on a thread of its own while the editor is open, painting and played:
// the browser must end up showing the restored slots, every saved state must be whole, and the ThreadSanitizer build
// (scripts/test-sanitizers.sh) must see no race.
#include "tests/editor/Editor_Fixture.h"

#include "browser/FileManager.h"
#include "browser/Preset_File.h"
#include "processor/Constants.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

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

namespace
{
juce::MouseEvent mouseEvent (juce::Component& c, juce::Point<float> at, juce::Point<float> from)
{
    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (source, at, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, from, now, 1,
                             at != from);
}

void paint (BrowserComponent& browser)
{
    juce::Image image (juce::Image::ARGB, 4, 4, true);
    juce::Graphics g (image);
    browser.paint (g);
}
} // namespace

// A saved state is one copy of the state tree: the thirteen slot properties and the value of every parameter. Restored,
// the slot that was live when it was saved becomes slot A. It is whole when the restore takes it and slot A is one
// preset: its row in its list is the preset file of slot A's name, and every parameter that file sets has the file's
// value, but for the two the run edits by hand ("Trim" typed, "Ratio" dragged) after a load. A slot without a row
// (nothing picked since a restore emptied it) names no preset and is only restored.
TEST_F (State_Restore_Threading, EverySaveWhileTheUserActsRestoresAsAWholeState)
{
    FileManager::Factory_Preset_Import();
    auto editor = editorAt (1.0f);
    auto& browser = *editor->browser;
    auto& km = *browser.knobMaster;
    editor->createComponentSnapshot ({ 0, 0, 1456, 200 });

    // What each factory preset sets, by name, as its file says.
    const auto files = browser.factoryPane (0).presetModel->files;
    ASSERT_GT (files.size(), 3);
    std::vector<Preset_File::Settings> presets;
    for (const auto& file : files)
    {
        auto read = Preset_File::read (file);
        ASSERT_TRUE (read.ok) << file.getFullPathName();
        presets.push_back (std::move (read.settings));
    }
    // Both slots hold a preset before the host starts.
    browser.stepPreset (1);
    browser.switchSlot (1);
    browser.stepPreset (1);
    browser.stepPreset (1);
    paint (browser);

    std::atomic<bool> stop { false };
    std::atomic<int> saves { 0 }, restores { 0 };
    std::mutex savedMutex;
    std::vector<juce::MemoryBlock> saved;
    std::thread host (
        [&]
        {
            juce::Random random (5);
            for (int i = 0; !stop; ++i)
            {
                juce::MemoryBlock blob;
                processor->getStateInformation (blob);
                juce::MemoryBlock again;
                {
                    const std::lock_guard<std::mutex> lock (savedMutex);
                    saved.push_back (blob);
                    if (i % 5 == 4)
                        again = saved[(size_t) random.nextInt ((int) saved.size())];
                }
                saves = i + 1;
                if (again.getSize() > 0)
                {
                    processor->setStateInformation (again.getData(), (int) again.getSize());
                    ++restores;
                }
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
        });

    // The user, as fast as one clicks: A/B, the arrows, Undo and Redo, a pick in the open list, a drag of "Ratio" and a
    // value typed into "Trim", with the messages and a repaint between some of them.
    juce::Random random (7);
    int actions = 0;
    const auto until = juce::Time::getMillisecondCounterHiRes() + 2000.0;
    while (juce::Time::getMillisecondCounterHiRes() < until || actions < 120 || restores.load() < 10)
    {
        switch (random.nextInt (8))
        {
        case 0:
            browser.switchSlot (1 - browser.activeSlot);
            break;
        case 1:
            browser.stepPreset (random.nextBool() ? 1 : -1);
            break;
        case 2:
            browser.undoAction();
            break;
        case 3:
            browser.redoAction();
            break;
        case 4:
        {
            auto& pane = browser.factoryPane (browser.activeSlot);
            pane.setVisible (true);
            // The reconciliation a paint runs before the list shows: an open list loads what is picked, and the list
            // of a slot that a restore has made inactive closes. (A paint only tries the lock, so it may not run it.)
            browser.settleSlots();
            if (pane.isVisible())
            {
                pane.presetList->selectRow (random.nextInt (pane.presetModel->getNumRows()));
                pane.presetModel->itemClicked = true;
            }
            pane.setVisible (false);
            break;
        }
        case 5:
        {
            auto& slider = *km.knob2Comp->ratioKnob->slider;
            const juce::Point<float> from (10.0f, 200.0f), to (10.0f, 200.0f - (float) random.nextInt (150));
            slider.mouseDown (mouseEvent (slider, from, from));
            slider.mouseDrag (mouseEvent (slider, to, from));
            slider.mouseUp (mouseEvent (slider, to, from));
            break;
        }
        case 6:
            km.knob1Pre->trimKnob->valueLabel->setText (juce::String (random.nextInt (200) / 10.0 - 10.0, 1),
                                                        juce::sendNotificationSync);
            break;
        default:
            paint (browser);
            break;
        }
        ++actions;
        if (actions % 3 == 0)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        if (actions % 25 == 0)
            editor->createComponentSnapshot ({ 0, 0, 1456, 200 });
    }
    stop = true;
    host.join();
    EXPECT_GT (saves.load(), 40);

    // Every distinct blob, restored into a plug-in of its own.
    int named = 0, checked = 0;
    std::set<std::string> seen;
    for (const auto& blob : saved)
    {
        if (!seen.insert (std::string (static_cast<const char*> (blob.getData()), blob.getSize())).second)
            continue;
        ++checked;
        QM_Plugin_Template fresh;
        fresh.setStateInformation (blob.getData(), (int) blob.getSize());
        ASSERT_TRUE (fresh.stateRestored.load()) << "blob " << checked;
        const auto& tree = fresh.parameterState.state;
        ASSERT_FALSE ((bool) tree.getProperty (ID::Undo_Factory_or_UserA)) << "nothing here loads a user preset";
        const int row = (int) tree.getProperty (ID::Undo_PatchSelect_Factory_A);
        const auto name = tree.getProperty (ID::Undo_PatchName_Factory_A).toString();
        if (row == -1)
            continue;
        ++named;
        ASSERT_TRUE (juce::isPositiveAndBelow (row, files.size())) << "blob " << checked;
        EXPECT_EQ (files[row].getFileNameWithoutExtension(), name)
            << "blob " << checked << ": the row names the preset";
        for (const auto& [id, value] : presets[(size_t) row])
        {
            auto* parameter = fresh.parameterState.getParameter (id);
            if (parameter == nullptr || id == "Trim" || id == "Ratio")
                continue;
            const auto expected = parameter->convertTo0to1 (parameter->convertFrom0to1 (value));
            EXPECT_NEAR (parameter->getValue(), expected, 1.0e-4f) << "blob " << checked << ": " << name << ", " << id;
        }
    }
    // The run saved many different states, and most of them with a preset in the live slot.
    EXPECT_GT (checked, 20);
    EXPECT_GT (named, 10);
}
