// The user guides: the language choice, the embedded archive, installation into a temporary documents folder with a
// fake opener, and the refusal of archive entries that would leave the target folder.
#include "editor/User_Guide.h"
#include "platform/Link_Opener.h"
#include "platform/Support_Paths.h"
#include "platform/System_Language.h"
#include "processor/Constants.h"
#include "resources/Resource.h"

#include <gtest/gtest.h>

#include <cstdlib>

// Rows give LC_ALL, LC_MESSAGES, LANG and the expected code: the first non-empty variable in that
// order wins, the code is the lowercase part before "_", "." or "@", and "C" or "POSIX" gives an
// empty code even when a later variable names a language.
TEST (System_Language, LocaleVariableTable)
{
    struct Case
    {
        const char *lcAll, *lcMessages, *lang, *expected;
    };
    const Case cases[] = {
        { "", "", "ja_JP.UTF-8", "ja" },
        { "", "", "ja", "ja" },
        { "", "ja_JP.UTF-8", "en_US.UTF-8", "ja" },
        { "en_GB.UTF-8", "ja_JP.UTF-8", "ja_JP", "en" },
        { "ja_JP.eucJP@euro", "", "", "ja" },
        { "", "", "de_DE@euro", "de" },
        { "C", "ja_JP.UTF-8", "ja_JP.UTF-8", "" },
        { "", "POSIX", "ja_JP", "" },
        { "", "", "", "" },
        { "", "", "JA_JP", "ja" },
        { "", "", "jav_ID", "jav" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (System_Language::fromLocaleValues (c.lcAll, c.lcMessages, c.lang), juce::String (c.expected))
            << c.lcAll << "|" << c.lcMessages << "|" << c.lang;

    // guideFor picks the Japanese PDF only for exactly "ja"; "jav" shows a prefix is not enough,
    // and an empty or any other code falls back to English.
    for (const auto& [code, jp] : { std::pair { "ja", true }, { "", false }, { "en", false }, { "jav", false } })
        EXPECT_EQ (User_Guide::guideFor (code).getFileName(), jp ? PDF_Jpn_FileName : PDF_Eng_FileName) << code;
}

TEST (User_Guides, EmbeddedArchiveHoldsBothGuidesInOrder)
{
    // The archive must hold three entries in fixed order, the folder, then the Japanese guide,
    // then the English one, each a real PDF over 20000 bytes unpacked, so an empty or placeholder
    // file fails.
    const auto archive = corvex::resource (corvex::ResourceNumber::userGuides);
    ASSERT_TRUE (archive.isValid());
    // false makes the stream read archive.data in place, without keeping a copy of its own.
    juce::MemoryInputStream stream (archive.data, archive.size, false);
    juce::ZipFile zip (stream);
    ASSERT_EQ (zip.getNumEntries(), 3);
    EXPECT_EQ (zip.getEntry (0)->filename, "Documentation/");
    EXPECT_EQ (zip.getEntry (1)->filename, "Documentation/" + PDF_Jpn_FileName);
    EXPECT_EQ (zip.getEntry (2)->filename, "Documentation/" + PDF_Eng_FileName);
    for (int i : { 1, 2 })
    {
        std::unique_ptr<juce::InputStream> pdf (zip.createStreamForEntry (i));
        ASSERT_NE (pdf, nullptr);
        EXPECT_EQ (pdf->readString().substring (0, 5), "%PDF-");
        EXPECT_GT (zip.getEntry (i)->uncompressedSize, 20000);
    }
}

// Redirects the documents and config folders under a temporary root and replaces the spawner with
// one that records each argument vector joined by "|", so no real viewer opens; the three locale
// variables are saved because the tests change them.
class User_Guide_Install : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = juce::File::createTempFile ("corvex_guides");
        root.createDirectory();
        SupportPaths::setOverride ({ root.getChildFile ("Documents"), root.getChildFile ("config") });
        Link_Opener::setSpawner (
            [this] (const juce::StringArray& argv)
            {
                opened.add (argv.joinIntoString ("|"));
                return true;
            });
        // "\x01" marks a variable that was unset, since an empty value is itself a setting that
        // TearDown must restore as such.
        for (const char* name : { "LC_ALL", "LC_MESSAGES", "LANG" })
            saved.add (juce::String::fromUTF8 (std::getenv (name) != nullptr ? std::getenv (name) : "\x01"));
    }
    void TearDown() override
    {
        int i = 0;
        for (const char* name : { "LC_ALL", "LC_MESSAGES", "LANG" })
        {
            if (saved[i] == "\x01")
                unsetenv (name);
            else
                setenv (name, saved[i].toRawUTF8(), 1);
            ++i;
        }
        Link_Opener::setSpawner ({});
        SupportPaths::setOverride ({});
        root.deleteRecursively();
    }
    // Clears the two variables that outrank LANG, so LANG alone decides the language.
    static void setLanguage (const char* lang)
    {
        unsetenv ("LC_ALL");
        unsetenv ("LC_MESSAGES");
        setenv ("LANG", lang, 1);
    }
    juce::File documents() const { return root.getChildFile ("Documents"); }

    juce::File root;
    juce::StringArray opened, saved;
};

TEST_F (User_Guide_Install, FreshFolderGetsBothGuidesAndOpensTheOneInTheLanguage)
{
    // Each pass starts from an empty Documents folder: both guides must be installed whatever the
    // language, and the one open call must name the guide for it, with "C" falling back to
    // English.
    for (const auto& [lang, file] :
         { std::pair { "ja_JP.UTF-8", MAC_PDF_Jpn }, { "en_US.UTF-8", MAC_PDF_Eng }, { "C", MAC_PDF_Eng } })
    {
        documents().deleteRecursively();
        opened.clear();
        setLanguage (lang);
        EXPECT_TRUE (User_Guide::open()) << lang;
        EXPECT_TRUE (documents().getChildFile (MAC_PDF_Eng).existsAsFile());
        EXPECT_TRUE (documents().getChildFile (MAC_PDF_Jpn).existsAsFile());
        ASSERT_EQ (opened.size(), 1);
        EXPECT_EQ (opened[0], "xdg-open|" + documents().getChildFile (file).getFullPathName()) << lang;
    }
}

TEST_F (User_Guide_Install, DamagedGuideIsReplaced)
{
    setLanguage ("en_US.UTF-8");
    ASSERT_TRUE (User_Guide::open());
    const auto english = documents().getChildFile (MAC_PDF_Eng);
    const auto size = english.getSize();
    // Overwriting the English guide changes its size; the second open must notice and write the
    // packed guide back at its original size.
    english.replaceWithText ("damaged");
    ASSERT_TRUE (User_Guide::open());
    EXPECT_EQ (english.getSize(), size);
}

// A folder occupies the English guide's path, so it cannot be written; open fails as a whole,
// opens nothing, and does not write the Japanese guide either, though that is the one the language
// asks for.
TEST_F (User_Guide_Install, FolderWhereTheEnglishGuideBelongsOpensNothing)
{
    setLanguage ("ja_JP.UTF-8");
    const auto blocker = documents().getChildFile (MAC_PDF_Eng);
    blocker.getChildFile ("inside.txt").create();
    EXPECT_FALSE (User_Guide::open());
    EXPECT_TRUE (opened.isEmpty());
    EXPECT_FALSE (documents().getChildFile (MAC_PDF_Jpn).exists()); // the unpacking was skipped
}

TEST_F (User_Guide_Install, EntriesLeavingTheTargetAreRefusedAndNothingIsWritten)
{
    // Builds an in-memory ZIP with one single-byte entry under each given name.
    auto archiveWith = [] (std::initializer_list<const char*> names)
    {
        juce::ZipFile::Builder builder;
        for (auto* name : names)
            builder.addEntry (new juce::MemoryInputStream ("x", 1, true), 0, name,
                              juce::Time (2026, 0, 1, 0, 0)); // ZIP times start in 1980
        juce::MemoryOutputStream out;
        builder.writeToStream (out, nullptr);
        return out.getMemoryBlock();
    };
    const auto target = root.getChildFile ("target");
    // Three archives that leave the target: a parent-relative entry after a valid one, a path
    // climbing out through "..", and an absolute path; the absent "Documentation/a.pdf" in the
    // first shows every entry is checked before any is written.
    for (auto names : { std::initializer_list<const char*> { "Documentation/a.pdf", "../escape.pdf" },
                        std::initializer_list<const char*> { "Documentation/../../escape.pdf" },
                        std::initializer_list<const char*> { "/tmp/corvex_absolute_escape.pdf" } })
    {
        const auto zip = archiveWith (names);
        EXPECT_FALSE (FileManager::unpackInto (zip.getData(), zip.getSize(), target));
        EXPECT_FALSE (target.getChildFile ("Documentation/a.pdf").exists());
        EXPECT_FALSE (root.getChildFile ("escape.pdf").exists());
    }
    EXPECT_FALSE (juce::File ("/tmp/corvex_absolute_escape.pdf").exists());
    const auto good = archiveWith ({ "Documentation/a.pdf" });
    EXPECT_TRUE (FileManager::unpackInto (good.getData(), good.getSize(), target));
    EXPECT_TRUE (target.getChildFile ("Documentation/a.pdf").existsAsFile());
    // Bytes that are not a ZIP at all are refused too.
    EXPECT_FALSE (FileManager::unpackInto ("not a zip", 9, target));
}
