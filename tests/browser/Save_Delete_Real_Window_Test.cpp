// The save and delete dialogs and the lock column in a real window, driven by real pointer and key events through the
// X server (run under xvfb-run with CORVEX_REAL_EVENTS=1; skipped otherwise). With CORVEX_SCREENSHOT_DIR set, the
// window's pixels as the server shows them are written there at each step worth looking at.
#include "browser/BrowserComponent.h"
#include "browser/FileManager.h"
#include "browser/Preset_File.h"
#include "processor/Constants.h"
#include "tests/editor/Editor_Fixture.h"
#include "tests/widgets/Real_Window.h"

namespace
{
using Save_Delete_Real_Window = Editor_Fixture;

// The preset extension with its dot (a function: the constant is set up during static initialisation too).
juce::String ext()
{
    return "." + PATCH_EXTENSION;
}

void typeText (Real_Window& w, const juce::String& text)
{
    for (auto c : text)
    {
        if (c == '/')
            w.tap ("slash");
        else if (c == ' ')
            w.tap ("space");
        else if (c == '-')
            w.tap ("minus");
        else if (juce::CharacterFunctions::isUpperCase (c))
        {
            w.keyDown ("Shift_L");
            w.tap (juce::String::charToString (juce::CharacterFunctions::toLowerCase (c)).toRawUTF8());
            w.keyUp ("Shift_L");
        }
        else
            w.tap (juce::String::charToString (c).toRawUTF8());
    }
}

void selectAll (Real_Window& w)
{
    w.keyDown ("Control_L");
    w.tap ("a");
    w.keyUp ("Control_L");
}

void shot (Real_Window& w, const juce::String& name)
{
    const auto dir = juce::SystemStats::getEnvironmentVariable ("CORVEX_SCREENSHOT_DIR", {});
    if (dir.isEmpty())
        return;
    Real_Window::pump (250);
    const auto image = w.grab();
    ASSERT_TRUE (image.isValid()) << name;
    const juce::File out (dir);
    out.createDirectory();
    const auto file = out.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    ASSERT_TRUE (png.writeImageToStream (image, stream)) << name;
}

// Moves the pointer onto a point of a component. Where the server's idea of the window's place differs from the
// framework's (a bare server has no window manager to agree with), the difference is measured and made up for.
void moveOnto (Real_Window& w, const juce::Component& c, juce::Point<int> local)
{
    const auto wanted = c.localPointToGlobal (local);
    w.moveTo (c, local);
    const auto offset = wanted - w.pointer();
    if (offset != juce::Point<int>())
        w.moveTo (c, local + offset);
}

void moveOnto (Real_Window& w, const juce::Component& c)
{
    moveOnto (w, c, c.getLocalBounds().getCentre());
}

juce::Point<int> rowCentre (PatchBrowser& pane, int row)
{
    return pane.presetList->getRowPosition (row, true).getCentre();
}
} // namespace

TEST_F (Save_Delete_Real_Window, SaveOverwriteEscapeAndDelete)
{
    CORVEX_REAL_WINDOW (w);
    FileManager::Factory_Preset_Import();
    LoadSave::userFolder().createDirectory();
    for (auto name : { "Bass Warm", "Lead Vox", "Snare Crack" })
        Preset_File::write (LoadSave::userFolder().getChildFile (juce::String (name) + ext()), *processor, name);

    auto editor = editorAt (1.0f);
    w.show (*editor);
    auto& b = *editor->browser;
    auto& km = *b.knobMaster;
    ASSERT_TRUE (Real_Window::pumpUntil ([&] { return b.paintedOnce != 0; }));
    auto openUserPane = [&]
    {
        if (!b.userPane (0).isVisible())
        {
            if (!b.anyPaneVisible())
            {
                moveOnto (w, *b.browserButton);
                w.click();
                ASSERT_TRUE (Real_Window::pumpUntil ([&] { return b.anyPaneVisible(); }));
                // The pane's controls join at the first repaint after its fade-in.
                ASSERT_TRUE (Real_Window::pumpUntil ([&] { return b.userTabButton->isShowing(); }));
            }
            if (!b.userPane (0).isVisible())
            {
                moveOnto (w, *b.userTabButton);
                w.click();
            }
        }
        ASSERT_TRUE (Real_Window::pumpUntil ([&] { return b.userPane (0).isVisible(); }));
        Real_Window::pump (100);
    };

    // Pick the first user preset, then Save from the pane's strip.
    openUserPane();
    auto& pane = b.userPane (0);
    moveOnto (w, *pane.presetList, rowCentre (pane, 0));
    w.click();
    ASSERT_TRUE (Real_Window::pumpUntil ([&] { return pane.getSelectedPatch().getFileName() == "Bass Warm" + ext(); }));
    auto& save = b.saveDialog();
    moveOnto (w, *b.paneSaveButton);
    w.click();
    ASSERT_TRUE (Real_Window::pumpUntil ([&] { return save.isVisible() && save.backdrop->getAlpha() == 1.0f; }));
    ASSERT_TRUE (Real_Window::pumpUntil ([&] { return save.nameEditor->hasKeyboardFocus (true); }));
    EXPECT_EQ (save.nameEditor->getText(), "Bass Warm");
    selectAll (w);
    typeText (w, "Live Take/3");
    EXPECT_EQ (save.nameEditor->getText(), "Live Take/3");
    shot (w, "browser_save_dialog");
    w.tap ("Return");
    const auto saved = LoadSave::userFolder().getChildFile ("Live Take-3" + ext());
    ASSERT_TRUE (Real_Window::pumpUntil ([&] { return saved.existsAsFile() && !save.isVisible(); }));
    EXPECT_EQ (pane.getSelectedPatch(), saved);
    ASSERT_TRUE (Real_Window::pumpUntil ([&] { return b.presetNameLabel->getText() == "Live Take-3"; }));
    EXPECT_FALSE (processor->overlayPanelShown.load());
    shot (w, "browser_after_save");

    // Overwrite: the preset bar's save hot spot, the suggested name, the Save button.
    processor->parameterState.getParameter ("Trim")->setValueNotifyingHost (0.8f);
    const auto filesBefore = LoadSave::userFolder().getNumberOfChildFiles (juce::File::findFiles);
    moveOnto (w, *km.saveButton);
    w.click();
    ASSERT_TRUE (Real_Window::pumpUntil ([&] { return save.isVisible() && save.backdrop->getAlpha() == 1.0f; }));
    EXPECT_EQ (save.nameEditor->getText(), "Live Take-3");
    moveOnto (w, *save.saveButton);
    w.click();
    ASSERT_TRUE (Real_Window::pumpUntil ([&] { return !save.isVisible(); }));
    EXPECT_EQ (LoadSave::userFolder().getNumberOfChildFiles (juce::File::findFiles), filesBefore);
    const auto written = Preset_File::read (saved);
    ASSERT_TRUE (written.ok);
    for (const auto& [id, v] : written.settings)
        if (id == "Trim")
        {
            EXPECT_NEAR (v, 0.8f, 1e-6f);
        }

    // Escape cancels: nothing is written and the meters run again.
    moveOnto (w, *km.saveButton);
    w.click();
    ASSERT_TRUE (Real_Window::pumpUntil ([&] { return save.isVisible() && save.nameEditor->hasKeyboardFocus (true); }));
    selectAll (w);
    typeText (w, "Not Kept");
    w.tap ("Escape");
    ASSERT_TRUE (Real_Window::pumpUntil ([&] { return !save.isVisible(); }));
    EXPECT_FALSE (LoadSave::userFolder().getChildFile ("Not Kept" + ext()).exists());
    EXPECT_FALSE (processor->overlayPanelShown.load());

    // Delete with confirmation: the saved preset is still picked in the user pane.
    openUserPane();
    if (pane.getSelectedPatch() != saved)
    {
        moveOnto (w, *pane.presetList, rowCentre (pane, pane.presetModel->indexOf (saved)));
        w.click();
    }
    ASSERT_TRUE (Real_Window::pumpUntil ([&] { return pane.getSelectedPatch() == saved && pane.userPresetPicked; }));
    auto& del = b.deleteDialog();
    moveOnto (w, *b.paneDeleteButton);
    w.click();
    ASSERT_TRUE (Real_Window::pumpUntil ([&] { return del.isVisible() && del.backdrop->getAlpha() == 1.0f; }));
    EXPECT_EQ (del.nameLabel->getText(), "Live Take-3");
    EXPECT_TRUE (saved.existsAsFile());
    shot (w, "browser_delete_dialog");
    moveOnto (w, *del.deleteButton);
    w.click();
    ASSERT_TRUE (Real_Window::pumpUntil ([&] { return !saved.existsAsFile() && !del.isVisible(); }));
    EXPECT_EQ (pane.presetModel->indexOf (saved), -1);
    EXPECT_FALSE (processor->overlayPanelShown.load());

    // The lock column: open it, engage the oversampling lock.
    openUserPane();
    ASSERT_TRUE (
        Real_Window::pumpUntil ([&] { return b.lockOpener->isShowing() && b.lockOpener->getAlpha() == 1.0f; }));
    if (!processor->lockCheck.load())
    {
        moveOnto (w, *b.lockOpener);
        w.click();
    }
    ASSERT_TRUE (Real_Window::pumpUntil ([&] { return b.locks().lockButtons[4]->isShowing(); }));
    moveOnto (w, *b.locks().lockButtons[4]);
    w.click();
    ASSERT_TRUE (Real_Window::pumpUntil ([&] { return processor->presetLoadLocks[4].load(); }));
    moveOnto (w, *b.locks().lockButtons[0]);
    w.click();
    ASSERT_TRUE (Real_Window::pumpUntil ([&] { return processor->presetLoadLocks[0].load(); }));
    moveOnto (w, *pane.presetList, rowCentre (pane, 0));
    shot (w, "browser_lock_column");

    // The factory list with its 72 presets scrolls: a thin thumb and no track.
    moveOnto (w, *b.factoryTabButton);
    w.click();
    auto& factory = b.factoryPane (0);
    ASSERT_TRUE (Real_Window::pumpUntil ([&] { return factory.isVisible(); }));
    ASSERT_TRUE (Real_Window::pumpUntil ([&] { return factory.presetList->getVerticalScrollBar().isShowing(); }));
    EXPECT_EQ (factory.presetList->getVerticalScrollBar().getWidth(), 5);
    moveOnto (w, *factory.presetList, rowCentre (factory, 2));
    shot (w, "browser_factory_list_scrollbar");

    w.clear();
}

// Both dialogs at a smaller scale, rendered headless, for looking at (only with CORVEX_SCREENSHOT_DIR set).
TEST_F (Save_Delete_Real_Window, DialogsAtASmallerScaleScreenshot)
{
    const auto dir = juce::SystemStats::getEnvironmentVariable ("CORVEX_SCREENSHOT_DIR", {});
    if (dir.isEmpty())
        GTEST_SKIP() << "set CORVEX_SCREENSHOT_DIR to write the screenshots";
    QM_Plugin_Template::Def_Anime_Off = true; // no fades: the snapshot shows the finished dialog
    auto editor = editorAt (0.75f);
    auto& b = *editor->browser;
    auto write = [&] (const juce::String& name)
    {
        const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
        const auto file = juce::File (dir).getChildFile (name + ".png");
        file.deleteFile();
        juce::FileOutputStream stream (file);
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));
    };
    b.Set_Anime_OnOff();
    b.saveDialog().open ("*Vocal Natural");
    write ("browser_save_dialog_075");
    b.saveDialog().close();
    LoadSave::userFolder().createDirectory();
    const auto file = LoadSave::userFolder().getChildFile ("A rather long preset name to fit" + ext());
    Preset_File::write (file, *processor, "A rather long preset name to fit");
    ASSERT_TRUE (b.deleteDialog().prepare (file));
    write ("browser_delete_dialog_075");
}
