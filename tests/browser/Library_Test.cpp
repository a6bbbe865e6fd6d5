// The library on disk: installing the factory bank, hostile archive entries, listing order, search and the folders
// a user pane lists.
#include "browser/FileListBoxModel.h"
#include "browser/PatchBrowser.h"
#include "browser/Preset_File.h"
#include "processor/Constants.h"
#include "resources/Resource.h"
#include "tests/browser/Browser_Fixture.h"

using Library_Test = Browser_Fixture;

namespace
{
// Collects the listed file names, without extension, in the model's order, so a test can compare a
// whole listing as one joined string.
juce::StringArray names (const FileListBoxModel& model)
{
    juce::StringArray result;
    for (const auto& f : model.files)
        result.add (f.getFileNameWithoutExtension());
    return result;
}

// Builds a zip in memory from name and text pairs. Entry names go in exactly as given, so the
// hostile paths reach installArchive unchanged.
juce::MemoryBlock archiveWith (const std::vector<std::pair<juce::String, juce::String>>& entries)
{
    juce::ZipFile::Builder builder;
    // Each stream keeps its own copy of the text (last argument true), compressed at level 6 with
    // a fixed time, so the archive bytes don't depend on when the test runs.
    for (const auto& [name, text] : entries)
        builder.addEntry (new juce::MemoryInputStream (text.toRawUTF8(), text.getNumBytesAsUTF8(), true), 6, name,
                          juce::Time (2024, 0, 1, 0, 0));
    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    return out.getMemoryBlock();
}
} // namespace

TEST_F (Library_Test, FactoryBankInstallsOnceAndRepairsEdits)
{
    // A fresh install writes every factory preset, 72 of them, and refuses no entry.
    const auto first = FileManager::Factory_Preset_Import();
    EXPECT_TRUE (first.archiveOk);
    EXPECT_EQ (first.written, 72);
    EXPECT_EQ (first.refused, 0);
    const auto folder = LoadSave::factoryFolder();
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, "*." + PATCH_EXTENSION), 72);

    // Nothing rewritten on a second open.
    const auto again = FileManager::Factory_Preset_Import();
    // The second import compares what is on disk with the bank, so all 72 count as unchanged and
    // none is written.
    EXPECT_EQ (again.written, 0);
    EXPECT_EQ (again.unchanged, 72);

    // A user edit of a factory file and a deleted file are repaired; a user's own file stays.
    const auto kick = folder.getChildFile ("Drum1 Kick EDM." + PATCH_EXTENSION);
    // The original bytes are kept so the repair can be checked to restore them exactly, not just
    // to recreate a file.
    const auto original = kick.loadFileAsString();
    kick.replaceWithText ("{}");
    folder.getChildFile ("Vocal Natural." + PATCH_EXTENSION).deleteFile();
    folder.getChildFile ("Mine." + PATCH_EXTENSION).replaceWithText ("{}");
    // Two writes: the edited kick and the deleted Vocal Natural. "Mine" is not in the bank, so the
    // import leaves it alone.
    const auto repair = FileManager::Factory_Preset_Import();
    EXPECT_EQ (repair.written, 2);
    EXPECT_EQ (kick.loadFileAsString(), original);
    EXPECT_TRUE (folder.getChildFile ("Vocal Natural." + PATCH_EXTENSION).existsAsFile());
    EXPECT_TRUE (folder.getChildFile ("Mine." + PATCH_EXTENSION).existsAsFile());
}

TEST_F (Library_Test, FactoryFilesAreValidPresets)
{
    FileManager::Factory_Preset_Import();
    // Every file in the factory folder, whatever its extension, must read as a preset with 30
    // settings and the version key.
    for (const auto& f : LoadSave::factoryFolder().findChildFiles (juce::File::findFiles, false, "*"))
    {
        const auto result = Preset_File::read (f);
        EXPECT_TRUE (result.ok) << f.getFileName();
        EXPECT_EQ ((int) result.settings.size(), 30) << f.getFileName();
        EXPECT_TRUE (f.loadFileAsString().contains ("\"Corvex Channel\": \"Version 1.0.0\""));
    }
    // The default preset is the parameters' defaults.
    const auto def = Preset_File::read (LoadSave::factoryDefault());
    // Each setting in the default preset must equal that parameter's default value.
    for (const auto& [id, v] : def.settings)
        EXPECT_FLOAT_EQ (v, processor->parameterState.getParameter (id)->getDefaultValue()) << id;
}

TEST_F (Library_Test, HostileArchiveEntriesAreRefused)
{
    // The target sits under Documents inside the temporary root, so an escape one or two levels up
    // can be looked for in Documents and in root.
    const auto target = root.getChildFile ("Documents/target");
    const auto archive = archiveWith ({ { "FactoryPreset_v1_0/Good.Corvex_Preset", "{}" },
                                        { "FactoryPreset_v1_0/../../escaped.txt", "bad" },
                                        { "../outside.txt", "bad" },
                                        { "/abs.txt", "bad" },
                                        { "C:/drive.txt", "bad" },
                                        { "FactoryPreset_v1_0\\..\\back.txt", "bad" },
                                        { "Elsewhere/x.Corvex_Preset", "bad" } });
    // Only the first entry stays inside FactoryPreset_v1_0. The other six climb out, are absolute,
    // name a drive, climb with backslashes or use another top folder, so six are refused.
    const auto result = FileManager::installArchive (archive.getData(), archive.getSize(), target);
    EXPECT_EQ (result.written, 1);
    EXPECT_EQ (result.refused, 6);
    EXPECT_TRUE (target.getChildFile ("FactoryPreset_v1_0/Good.Corvex_Preset").existsAsFile());
    EXPECT_FALSE (root.getChildFile ("escaped.txt").exists());
    EXPECT_FALSE (root.getChildFile ("Documents/outside.txt").exists());
    EXPECT_FALSE (target.getChildFile ("Elsewhere").exists());

    // Bytes that are not a zip (sizeof counts the closing null) make archiveOk false rather than
    // failing part way.
    const char junk[] = "not a zip";
    EXPECT_FALSE (FileManager::installArchive (junk, sizeof (junk), target).archiveOk);
}

TEST_F (Library_Test, NaturalOrderHiddenFilesAndLiteralSearch)
{
    const auto folder = root.getChildFile ("list");
    folder.createDirectory();
    // The names test number order, letter case, a leading-dot file and the wildcard and separator
    // characters that search must take literally.
    for (auto name : { "Take 10", "Take 2", "Beta", "alpha", ".hidden", "a*b", "Kick;Snare", "KICK big" })
        folder.getChildFile (juce::String (name) + ".Corvex_Preset").replaceWithText ("{}");
    // Neither a file with another extension nor a folder named with the preset extension is
    // listed.
    folder.getChildFile ("notes.txt").replaceWithText ("x");
    folder.getChildFile ("Dir.Corvex_Preset").createDirectory();

    FileListBoxModel model;
    // A folder that doesn't exist is skipped. The order is case-insensitive and numeric, so
    // "alpha" comes before "Beta" and "Take 2" before "Take 10".
    model.rescanFiles ({ folder, root.getChildFile ("missing") }, {}, true, PATCH_EXTENSION);
    EXPECT_EQ (names (model).joinIntoString ("|"), ".hidden|a*b|alpha|Beta|KICK big|Kick;Snare|Take 2|Take 10");

    struct Search
    {
        const char* text;
        const char* expected;
    };
    // Search is a case-insensitive substring match. "*" finds only "a*b", "?" finds nothing, and
    // "TAKE 1" finds "Take 10" but not "Take 2".
    for (const auto& s : { Search { "kick", "KICK big|Kick;Snare" }, Search { "*", "a*b" },
                           Search { ";", "Kick;Snare" }, Search { "?", "" }, Search { "TAKE 1", "Take 10" } })
    {
        model.rescanFiles ({ folder }, s.text, true, PATCH_EXTENSION);
        EXPECT_EQ (names (model).joinIntoString ("|"), juce::String (s.expected)) << s.text;
    }
}

TEST_F (Library_Test, FactorySearchFindsTheThreeKicksInAnyCase)
{
    FileManager::Factory_Preset_Import();
    // With false the pane lists the factory bank: all 72 presets, "-Default-" first.
    PatchBrowser pane (*processor, false);
    pane.init();
    EXPECT_EQ (pane.presetModel->getNumRows(), 72);
    EXPECT_EQ (pane.presetModel->files[0].getFileNameWithoutExtension(), "-Default-");
    for (auto text : { "kick", "KICK", "Kick" })
    {
        pane.searchEditor->setText (text, true);
        pump (50); // the search box reports its change asynchronously
        EXPECT_EQ (names (*pane.presetModel).joinIntoString ("|"),
                   "Drum1 Kick Acoustic|Drum1 Kick EDM|Drum1 Kick Modern");
    }
}

TEST_F (Library_Test, UserPaneListsBothUserFoldersAndKeepsSelectionAcrossRescans)
{
    LoadSave::userFolder().createDirectory();
    LoadSave::oldUserFolder().createDirectory();
    LoadSave::userFolder().getChildFile ("Mix 2.Corvex_Preset").replaceWithText ("{}");
    LoadSave::oldUserFolder().getChildFile ("Old One.Corvex_Preset").replaceWithText ("{}");
    FileManager::Factory_Preset_Import();

    // With true the pane lists both user folders and none of the factory presets installed just
    // before.
    PatchBrowser pane (*processor, true);
    pane.init();
    EXPECT_EQ (names (*pane.presetModel).joinIntoString ("|"), "Mix 2|Old One");

    // Selecting a row then only selects it and loads nothing into the processor.
    pane.loadOnSelect = false;
    pane.presetList->selectRow (1);
    LoadSave::userFolder().getChildFile ("Aaa.Corvex_Preset").replaceWithText ("{}");
    // The new "Aaa" sorts first, so "Old One" moves from row 1 to row 2, and the selection follows
    // the file, not the row number.
    pane.scanPatches();
    EXPECT_EQ (pane.getSelectedPatch().getFileNameWithoutExtension(), "Old One");
    EXPECT_EQ (pane.presetList->getSelectedRow(), 2);

    LoadSave::oldUserFolder().getChildFile ("Old One.Corvex_Preset").deleteFile();
    // When the selected file has gone, the selection is cleared rather than moved to another row.
    pane.scanPatches();
    EXPECT_EQ (pane.presetList->getNumSelectedRows(), 0);
}
