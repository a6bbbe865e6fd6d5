// The save dialog: typed names made safe, saving and overwriting, a write that fails, export, the suggested name and
// the library folders of its first set-up.
#include "browser/PatchBrowser.h"
#include "processor/Json_Reader.h"
#include "tests/browser/Save_Delete_Fixture.h"

namespace
{
using Save_Dialog_Test = Save_Delete_Fixture;

// The preset extension with its dot (a function: the constant is set up during static initialisation too).
juce::String ext()
{
    return "." + PATCH_EXTENSION;
}
} // namespace

TEST_F (Save_Dialog_Test, TypedNamesBecomeSafeFilesInsideTheUserFolder)
{
    struct Case
    {
        juce::String typed, file; // file empty: refused
    };
    const juce::String longName = juce::String::repeatedString ("x", 300);
    const juce::String longWide = juce::String::repeatedString (juce::CharPointer_UTF8 ("\xe6\x97\xa5"), 100);
    const Case cases[] = {
        { "Mix/Bus:Main", "Mix-Bus;Main" },
        { "a*b?c\"d<e>f|g", "a#b!c'd(e)f-g" },
        { juce::CharPointer_UTF8 ("\xc2\xa5"
                                  "100"),
          "%100" },
        { "back\\slash", "back-slash" },
        { ".", "_" },
        { "..", "__" },
        { "../../etc/passwd", "__-..-etc-passwd" },
        { "~root", "_root" },
        { ".hidden", "_hidden" },
        { "tab\there\nnew\x7f", "tabherenew" },
        { "Mix 1.5", "Mix 1.5" },
        { "Mix 1.7", "Mix 1.7" },
        { " padded ", " padded " },
        { juce::CharPointer_UTF8 (
              "K\xc3\xa4se \xce\x95\xce\xbb\xce\xbb\xce\xac\xce\xb4\xce\xb1 \xe6\x97\xa5\xe6\x9c\xac"),
          juce::CharPointer_UTF8 (
              "K\xc3\xa4se \xce\x95\xce\xbb\xce\xbb\xce\xac\xce\xb4\xce\xb1 \xe6\x97\xa5\xe6\x9c\xac") },
        { longName, juce::String::repeatedString ("x", SaveSection::maxNameLength) },
        { longWide, longWide.substring (0, SaveSection::maxNameBytes / 3) },
        { "", "" },
        { "   ", "" },
        { "\t\n", "" },
    };

    auto& dialog = browser->saveDialog();
    dialog.Image_Load();
    const auto before = userFileNames();
    juce::StringArray expected (before);
    for (const auto& c : cases)
    {
        const auto file = SaveSection::fileForName (LoadSave::userFolder(), c.typed, PATCH_EXTENSION);
        if (c.file.isEmpty())
        {
            EXPECT_EQ (file, juce::File()) << c.typed;
            continue;
        }
        EXPECT_EQ (file.getFileName(), c.file + ext()) << c.typed;
        EXPECT_EQ (file.getParentDirectory(), LoadSave::userFolder()) << c.typed;

        // Through the dialog itself: the file it writes is the one above.
        dialog.open ("Default");
        dialog.nameEditor->setText (c.typed, false);
        ASSERT_TRUE (dialog.save()) << c.typed << ": " << dialog.lastRefusal;
        EXPECT_TRUE (file.existsAsFile()) << c.typed;
        expected.addIfNotAlreadyThere (c.file + ext());
    }
    expected.sort (true);
    EXPECT_EQ (userFileNames(), expected);
    // Nothing anywhere else under the documents and settings folders but the library's own files.
    for (const auto& f : root.findChildFiles (juce::File::findFiles, true, "*" + ext()))
        EXPECT_TRUE (f.getParentDirectory() == LoadSave::userFolder()
                     || f.getParentDirectory() == LoadSave::factoryFolder())
            << f.getFullPathName();
    // "Mix 1.5" and "Mix 1.7" stay two presets.
    EXPECT_TRUE (LoadSave::userFolder().getChildFile ("Mix 1.5" + ext()).existsAsFile());
    EXPECT_TRUE (LoadSave::userFolder().getChildFile ("Mix 1.7" + ext()).existsAsFile());
    // The same rules hold for folders a typed name creates.
    dialog.bankNameEditor->setText ("../Escaped", false);
    dialog.createNewBank();
    EXPECT_TRUE (LoadSave::getBankDirectory().getChildFile ("__-Escaped").isDirectory());
    EXPECT_FALSE (LoadSave::getBankDirectory().getParentDirectory().getChildFile ("Escaped").exists());
}

// A name holding a control character, a character outside the first plane or a right-to-left mark, saved and exported:
// the control character is dropped (a name of nothing else is refused), everything else reads back as typed.
TEST_F (Save_Dialog_Test, EveryCharacterIsDroppedOrReadBackTheSame)
{
    std::vector<juce::juce_wchar> characters;
    for (juce::juce_wchar c = 1; c < 0x20; ++c)
        characters.push_back (c);
    for (const juce::juce_wchar c : { 0x7F, 0x1F3B5, 0x200F })
        characters.push_back (c);

    auto& dialog = browser->saveDialog();
    dialog.Image_Load();
    const auto out = root.getChildFile ("exports");
    ASSERT_TRUE (out.createDirectory());
    PatchBrowser pane (*processor, false);
    // The file holds the name and is read back, under the name, by the reader a pick and an import use.
    auto readsBackAs = [&] (const juce::File& file, const juce::String& name)
    {
        const auto parsed = Json_Reader::readAndParse (file, Preset_File::maxFileBytes, Preset_File::maxNesting);
        ASSERT_TRUE (parsed.ok()) << file.getFullPathName();
        EXPECT_EQ (parsed.value.getProperty ("Info", {}).toString(), "Preset Name" + name);
        ASSERT_TRUE (pane.loadFromFile (file, true)) << pane.lastRefusal;
        EXPECT_EQ (pane.presetInfo["patch_name"], name);
    };
    for (const auto c : characters)
    {
        const auto typed = "Mix" + juce::String::charToString (c) + "Bus " + juce::String ((int) c);
        const bool control = c < 0x20 || c == 0x7F;
        const auto name = control ? "MixBus " + juce::String ((int) c) : typed;
        SCOPED_TRACE ("U+" + juce::String::toHexString ((int) c));

        dialog.open ("Default");
        dialog.nameEditor->setText (typed, false);
        ASSERT_TRUE (dialog.save()) << dialog.lastRefusal;
        readsBackAs (LoadSave::userFolder().getChildFile (name + ext()), name);

        const auto exported = dialog.exportTo (out.getChildFile (typed + ext()));
        EXPECT_EQ (exported, out.getChildFile (name + ext()));
        readsBackAs (exported, name);
    }

    // Nothing but control characters: refused with the message of any unusable name, and nothing is written.
    const auto before = userFileNames();
    const juce::String onlyControls ("\a\x1b\x7f");
    dialog.open ("Default");
    dialog.nameEditor->setText (onlyControls, false);
    EXPECT_FALSE (dialog.save());
    EXPECT_EQ (dialog.lastRefusal, "This name cannot be used for a preset.");
    EXPECT_EQ (userFileNames(), before);
    dialog.lastRefusal.clear();
    EXPECT_EQ (dialog.exportTo (out.getChildFile (onlyControls + ext())), juce::File());
    EXPECT_EQ (dialog.lastRefusal, "This name cannot be used for a preset.");
    EXPECT_EQ (out.getNumberOfChildFiles (juce::File::findFiles), (int) characters.size());
}

TEST_F (Save_Dialog_Test, SaveSelectsTheNewRowAndAnEqualNameOverwrites)
{
    pickUserRow (0);
    set ("Trim", 0.2f);
    browser->buttonClicked (browser->paneSaveButton.get());
    auto& dialog = browser->saveDialog();
    ASSERT_TRUE (dialog.isVisible());
    EXPECT_TRUE (processor->overlayPanelShown.load());
    EXPECT_EQ (dialog.nameEditor->getText(), "Bass Warm"); // the shown name, without the edited mark

    dialog.nameEditor->setText ("Take/2", false);
    dialog.buttonClicked (dialog.saveButton.get());
    const auto saved = LoadSave::userFolder().getChildFile ("Take-2" + ext());
    ASSERT_TRUE (saved.existsAsFile());
    EXPECT_FALSE (dialog.opening);
    EXPECT_TRUE (dialog.nameEditor->isEmpty());
    EXPECT_EQ (browser->userPane (0).getSelectedPatch(), saved);
    repaint();
    repaint();
    EXPECT_EQ (browser->presetNameLabel->getText(), "Take-2");
    EXPECT_TRUE (browser->slotUserA);
    pump (300); // the fade ends and the dialog's timer hides it
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_FALSE (processor->overlayPanelShown.load());

    // The same name again replaces the file, no question asked.
    set ("Trim", 0.8f);
    const auto count = userFileNames().size();
    browser->buttonClicked (browser->knobMaster->saveButton.get());
    ASSERT_TRUE (dialog.isVisible());
    EXPECT_EQ (dialog.nameEditor->getText(), "Take-2");
    dialog.textEditorReturnKeyPressed (*dialog.nameEditor);
    EXPECT_EQ (userFileNames().size(), count);
    const auto read = Preset_File::read (saved);
    ASSERT_TRUE (read.ok);
    for (const auto& [id, v] : read.settings)
        if (id == "Trim")
        {
            EXPECT_NEAR (v, 0.8f, 1e-6f);
        }
}

TEST_F (Save_Dialog_Test, AFailedOrRefusedSaveKeepsTheDialogAndTheName)
{
    pickUserRow (1);
    const auto selectedBefore = browser->userPane (0).getSelectedPatch();
    // A folder (not empty) where the file would go: the write fails however the folder's permissions are.
    const auto blocker = LoadSave::userFolder().getChildFile ("Blocked" + ext());
    ASSERT_TRUE (blocker.createDirectory());
    ASSERT_TRUE (blocker.getChildFile ("inside").replaceWithText ("x"));
    auto& dialog = browser->saveDialog();
    for (const juce::String typed : { "Blocked", "   ", "" })
    {
        browser->openSaveDialog();
        dialog.nameEditor->setText (typed, false);
        dialog.buttonClicked (dialog.saveButton.get());
        dialog.textEditorReturnKeyPressed (*dialog.nameEditor);
        EXPECT_TRUE (dialog.isVisible()) << typed;
        EXPECT_TRUE (dialog.opening) << typed;
        EXPECT_EQ (dialog.nameEditor->getText(), typed);
        EXPECT_FALSE (dialog.savedFlag);
        EXPECT_EQ (browser->userPane (0).getSelectedPatch(), selectedBefore);
        if (typed.isNotEmpty())
        {
            EXPECT_TRUE (dialog.lastRefusal.isNotEmpty()) << typed;
        }
    }
    EXPECT_TRUE (LoadSave::userFolder().getChildFile ("Blocked" + ext()).isDirectory());
    // Cancel closes it without writing, and the meters run again.
    dialog.buttonClicked (dialog.cancelButton.get());
    pump (300);
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_FALSE (processor->overlayPanelShown.load());
}

TEST_F (Save_Dialog_Test, ExportWritesTheLibraryFilesBytes)
{
    set ("Threshold", 0.3f);
    set ("Analog Flavor", 0.6f);
    auto& dialog = browser->saveDialog();
    browser->openSaveDialog();
    dialog.nameEditor->setText ("Bus Glue 1.5", false);
    ASSERT_TRUE (dialog.save());
    const auto library = LoadSave::userFolder().getChildFile ("Bus Glue 1.5" + ext());

    const auto out = root.getChildFile ("exports");
    out.createDirectory();
    struct Case
    {
        juce::String chosen, written;
    };
    for (const auto& c : { Case { "Bus Glue 1.5" + ext(), "Bus Glue 1.5" + ext() },
                           Case { "Bus Glue 1.5", "Bus Glue 1.5" + ext() }, Case { "notes.txt", "notes" + ext() } })
    {
        // The second writes another file than the one chosen, and that file exists: only a confirmed export replaces
        // it.
        const auto written = dialog.exportTo (out.getChildFile (c.chosen), true);
        EXPECT_EQ (written, out.getChildFile (c.written)) << c.chosen;
    }

    // Not confirmed: the chooser asked about "notes.txt", not about the preset file that exists; nothing is replaced.
    const auto existing = out.getChildFile ("notes" + ext());
    ASSERT_TRUE (existing.replaceWithText ("keep me"));
    EXPECT_EQ (dialog.exportTo (out.getChildFile ("notes.txt")), juce::File());
    EXPECT_TRUE (dialog.lastRefusal.contains ("already exists"));
    EXPECT_EQ (existing.loadFileAsString(), "keep me");
    // The file chosen itself was asked about by the chooser.
    EXPECT_EQ (dialog.exportTo (existing), existing);
    EXPECT_TRUE (existing.loadFileAsString().contains ("\"Preset Namenotes\""));
    juce::MemoryBlock a, b;
    ASSERT_TRUE (library.loadFileAsData (a));
    ASSERT_TRUE (out.getChildFile ("Bus Glue 1.5" + ext()).loadFileAsData (b));
    EXPECT_EQ (a, b);
    EXPECT_TRUE (out.getChildFile ("notes" + ext()).loadFileAsString().contains ("\"Preset Namenotes\""));
    EXPECT_EQ (dialog.exportTo (out), juce::File()); // a folder is no file to write
}

TEST_F (Save_Dialog_Test, SuggestedNameAndFirstSetUp)
{
    auto& dialog = browser->saveDialog();
    struct Case
    {
        const char* shown;
        const char* suggested;
    };
    for (const auto& c : { Case { "Default", "" }, Case { "*Default", "" }, Case { "*Lead Vox", "Lead Vox" },
                           Case { "Bass*Warm", "Bass*Warm" }, Case { "Snare", "Snare" } })
    {
        dialog.getPatchName (c.shown);
        EXPECT_EQ (dialog.suggestedName, c.suggested) << c.shown;
    }

    // The first set-up brings back a user folder deleted while the plug-in runs, and leaves files alone.
    LoadSave::userFolder().deleteRecursively();
    const auto stray = LoadSave::factoryFolder().getChildFile ("mine" + ext());
    stray.replaceWithText ("{}");
    dialog.Image_Load();
    EXPECT_TRUE (LoadSave::userFolder().isDirectory());
    EXPECT_TRUE (stray.existsAsFile());
    EXPECT_EQ (dialog.folderList->getSelectedRow(), dialog.folderModel->indexOf (LoadSave::userFolder()));

    // Layout at scale 1 in a browser of 1456 x 832.
    EXPECT_EQ (dialog.plateImage->getBounds(),
               juce::Rectangle<int> ((1456 - 420) / 2 + 1, (832 - 133) / 2 - 88, 420, 133));
    const auto plate = dialog.plateImage->getPosition();
    EXPECT_EQ (dialog.nameEditor->getBounds(),
               juce::Rectangle<int> (250, 24).withPosition (plate + juce::Point<int> (87, 44)));
    EXPECT_EQ (dialog.cancelButton->getBounds(),
               juce::Rectangle<int> (145, 45).withPosition (plate + juce::Point<int> (41, 87)));
    EXPECT_EQ (dialog.saveButton->getBounds(),
               juce::Rectangle<int> (145, 45).withPosition (plate + juce::Point<int> (235, 87)));
}

TEST_F (Save_Dialog_Test, EscapeOrABackdropReleaseClosesWithoutWriting)
{
    auto& dialog = browser->saveDialog();
    const auto before = userFileNames();
    for (int way = 0; way < 3; ++way)
    {
        browser->openSaveDialog();
        dialog.nameEditor->setText ("Never Saved", false);
        if (way == 0)
            dialog.textEditorEscapeKeyPressed (*dialog.nameEditor);
        else if (way == 1)
            EXPECT_TRUE (browser->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey), browser.get()));
        else
        {
            // A release on the plate keeps it open; one on the dimmed area outside closes it.
            const auto onPlate = dialog.plateImage->getBounds().getCentre().toFloat();
            const juce::MouseEvent plateUp (juce::Desktop::getInstance().getMainMouseSource(), onPlate, {}, 0.0f, 0.0f,
                                            0.0f, 0.0f, 0.0f, dialog.backdrop.get(), dialog.backdrop.get(),
                                            juce::Time::getCurrentTime(), onPlate, juce::Time::getCurrentTime(), 1,
                                            false);
            dialog.mouseUp (plateUp);
            EXPECT_TRUE (dialog.opening);
            const juce::MouseEvent outside (juce::Desktop::getInstance().getMainMouseSource(), { 5.0f, 5.0f }, {}, 0.0f,
                                            0.0f, 0.0f, 0.0f, 0.0f, dialog.backdrop.get(), dialog.backdrop.get(),
                                            juce::Time::getCurrentTime(), { 5.0f, 5.0f }, juce::Time::getCurrentTime(),
                                            1, false);
            dialog.mouseUp (outside);
        }
        EXPECT_FALSE (dialog.opening) << way;
        EXPECT_TRUE (dialog.nameEditor->isEmpty()) << way;
        pump (300);
        EXPECT_FALSE (dialog.isVisible()) << way;
        EXPECT_FALSE (processor->overlayPanelShown.load()) << way;
        repaint();
        EXPECT_FALSE (browser->popupOpen) << way;
    }
    EXPECT_EQ (userFileNames(), before);

    // With the animations off, Cancel hides the dialog at once.
    QM_Plugin_Template::Def_Anime_Off = true;
    browser->Set_Anime_OnOff();
    browser->openSaveDialog();
    dialog.buttonClicked (dialog.cancelButton.get());
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_FALSE (processor->overlayPanelShown.load());
    QM_Plugin_Template::Def_Anime_Off = false;
}
