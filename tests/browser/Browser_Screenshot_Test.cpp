// Screenshots of the four preset panes and the slot bar, rendered headless, for looking at. Written only when
// CORVEX_SCREENSHOT_DIR names a folder (see the README).
#include "browser/BrowserComponent.h"
#include "browser/FileManager.h"
#include "browser/Preset_File.h"
#include "tests/editor/Editor_Fixture.h"

using Browser_Screenshot = Editor_Fixture;

TEST_F (Browser_Screenshot, PanesAndSlotBar)
{
    const auto dir = juce::SystemStats::getEnvironmentVariable ("CORVEX_SCREENSHOT_DIR", {});
    if (dir.isEmpty())
        GTEST_SKIP() << "set CORVEX_SCREENSHOT_DIR to write the screenshots";
    const juce::File out (dir);
    out.createDirectory();
    FileManager::Factory_Preset_Import();
    LoadSave::userFolder().createDirectory();
    for (auto name : { "My Lead Vocal", "Snare Parallel", "Bus Glue 2", "Bus Glue 10" })
        Preset_File::write (LoadSave::userFolder().getChildFile (juce::String (name) + ".Corvex_Preset"), *processor,
                            name);

    auto editor = editorAt (1.0f);
    auto& browser = *editor->browser;
    auto shot = [&] (const juce::String& name)
    {
        browser.repaint();
        editor->createComponentSnapshot (editor->getLocalBounds());
        const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
        juce::PNGImageFormat png;
        juce::FileOutputStream stream (out.getChildFile (name + ".png"));
        stream.setPosition (0);
        stream.truncate();
        ASSERT_TRUE (png.writeImageToStream (image, stream));
    };
    // Lets the fades, the search box's change messages and the browser's per-repaint work run.
    auto settle = [&]
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (60);
        editor->createComponentSnapshot (editor->getLocalBounds());
    };
    settle();
    browser.stepPreset (1);
    browser.stepPreset (1);
    settle();
    shot ("browser_slot_bar_A");

    // Slot A: the factory pane with the loaded preset picked, then the USER tab with a user preset picked.
    browser.buttonClicked (browser.browserButton.get());
    settle();
    shot ("browser_pane_factory_A");
    browser.buttonClicked (browser.userTabButton.get());
    browser.userPane (0).presetList->selectRow (2);
    settle();
    shot ("browser_pane_user_A");
    browser.buttonClicked (browser.factoryTabButton.get());
    settle();

    // The search box in use: typed text filters the factory list.
    auto& factoryA = browser.factoryPane (0);
    factoryA.buttonClicked (factoryA.searchButton.get());
    factoryA.searchEditor->setText ("kick", true);
    settle();
    EXPECT_EQ (factoryA.presetModel->getNumRows(), 3);
    shot ("browser_pane_factory_A_search");
    browser.buttonClicked (browser.browserButton.get());
    settle();

    // Slot B with a preset of its own, its two panes, then the lock column.
    browser.switchSlot (1);
    for (int i = 0; i < 5; ++i)
        browser.stepPreset (1);
    settle();
    shot ("browser_slot_bar_B");
    browser.buttonClicked (browser.browserButton.get());
    settle();
    shot ("browser_pane_factory_B");
    browser.buttonClicked (browser.userTabButton.get());
    settle();
    shot ("browser_pane_user_B");
    // The lock column opens the way a click on its opener does, once the opener has faded in.
    browser.lockOpener->setAlpha (1.0f);
    browser.buttonClicked (browser.lockOpener->button.get());
    settle();
    EXPECT_TRUE (processor->lockCheck.load());
    shot ("browser_pane_user_B_locks");
}
