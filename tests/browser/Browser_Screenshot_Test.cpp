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
    editor->createComponentSnapshot (editor->getLocalBounds());
    browser.stepPreset (1);
    browser.stepPreset (1);
    shot ("browser_slot_bar_A");
    browser.buttonClicked (browser.browserButton.get()); // factory pane A
    browser.factoryPane (0).setAlpha (1.0f);
    shot ("browser_pane_factory_A");
    browser.buttonClicked (browser.userTabButton.get());
    browser.userPane (0).presetList->selectRow (2);
    shot ("browser_pane_user_A");
    browser.buttonClicked (browser.userTabButton.get());
    browser.userPane (0).setVisible (false);
    browser.switchSlot (1);
    browser.buttonClicked (browser.browserButton.get());
    browser.factoryPane (1).setAlpha (1.0f);
    browser.factoryPane (1).searchEditor->setText ("kick", true);
    shot ("browser_pane_factory_B_search");
    browser.buttonClicked (browser.userTabButton.get());
    processor->lockCheck = true;
    browser.Set_Lock_Image();
    shot ("browser_pane_user_B_locks");
}
