// Hostile files, replies and typed text, each as a user or a server can hand it over: a clear refusal and nothing
// changed (or, for a byte-order mark, the file read as it should be). The two files that once crashed the host are
// generated here, as are the inputs the fuzz targets found.
#include "browser/PatchBrowser.h"
#include "browser/Preset_File.h"
#include "editor/Options_File.h"
#include "editor/Update_Checker.h"
#include "processor/Constants.h"
#include "processor/Json_Reader.h"
#include "tests/browser/Browser_Fixture.h"
#include "widgets/Typed_Value.h"

#include <sys/stat.h>

namespace
{
const std::string bom = "\xef\xbb\xbf";
const std::string goodPreset = R"({"Info": "Preset Namex", "settings": {"Trim": 0.75}})";
// A string the framework's parser reads in single quotes, holding a double quote: a scan that knows only double quotes
// takes everything after it for the inside of a string and misses the nesting that follows.
const std::string quoteThenDeep = "{\"x\":'\"', \"settings\": {\"Trim\": 0.75}, \"y\": " + std::string (35000, '[')
                                  + std::string (35000, ']') + "}";
} // namespace

using Untrusted_Input_Test = Browser_Fixture;

TEST_F (Untrusted_Input_Test, PresetFilesPickedSteppedOrImported)
{
    enum class Special
    {
        none,
        fifo,
        devZero
    };
    struct Case
    {
        const char* what;
        std::string bytes;
        bool accepted;
        Special special = Special::none;
    };
    const Case cases[] = {
        { "quote then deep nesting (crashed the host)", quoteThenDeep, false },
        { "single-quoted string", R"({"settings": {"Trim": 0.75}, "n": 'x'})", false },
        { "escaped quote then deep", "{\"x\":\"\\\"\", \"y\": " + std::string (40, '[') + "}", false },
        { "deep nesting", std::string (200000, '['), false },
        { "byte-order mark", bom + goodPreset, true },
        { "byte-order mark twice", bom + bom + goodPreset, false },
        { "junk after the object", goodPreset + " junk", false },
        { "integer too long to read (fuzz)", R"({"settings": {"Trim": )" + std::string (64, '5') + "}}", false },
        { "exponent too long to read (fuzz)", R"({"settings": {"Trim": 6E20166619619}})", false },
        { "a pipe named like a preset", "", false, Special::fifo },
        { "a link to /dev/zero", "", false, Special::devZero },
    };
    PatchBrowser pane (*processor, false);
    int index = 0;
    for (const auto& c : cases)
        for (const bool imported : { false, true })
        {
            set ("Trim", 0.25f);
            pane.presetInfo["patch_name"] = "before";
            pane.presetLoaded = false;
            const auto file = root.getChildFile ("case" + juce::String (index++) + ".Corvex_Preset");
            if (c.special == Special::fifo)
                ASSERT_EQ (mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);
            else if (c.special == Special::devZero)
                ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (file, true));
            else
                ASSERT_TRUE (file.replaceWithData (c.bytes.data(), c.bytes.size()));

            const auto start = juce::Time::getMillisecondCounterHiRes();
            EXPECT_EQ (pane.loadFromFile (file, imported), c.accepted) << c.what;
            EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 2000.0) << c.what;
            if (c.accepted)
            {
                EXPECT_FLOAT_EQ (value ("Trim"), 0.75f) << c.what;
                continue;
            }
            EXPECT_FALSE (pane.lastRefusal.isEmpty()) << c.what;
            EXPECT_FLOAT_EQ (value ("Trim"), 0.25f) << c.what;
            EXPECT_EQ (pane.presetInfo["patch_name"], "before") << c.what;
            EXPECT_FALSE (pane.presetLoaded) << c.what;
        }
}

TEST_F (Untrusted_Input_Test, OptionsFilesAndTexts)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        bool fifo = false;
    };
    const Case cases[] = {
        { "65536 brackets (crashed the host)", std::string (65536, '[') },
        { "quote then deep nesting", quoteThenDeep.substr (0, 60000) },
        { "string then junk", "\"x\" junk" },
        { "true then junk", "true junk" },
        { "object then junk", "{} junk" },
        { "number then junk", "5 x" },
        { "over the cap", "{\"pad\": \"" + std::string (70000, 'a') + "\"}" },
        { "integer too long to read (fuzz)", std::string (64, '5') },
        { "exponent too long to read (fuzz)", "6E20166619619" },
        { "not UTF-8", "{\"Lock_Check\": \"\xff\"}" },
        { "a pipe", "", true },
    };
    auto& p = *processor;
    const auto file = Options_File::fileForWriting (SupportPaths::current());
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    for (const auto& c : cases)
    {
        // Every option away from its default, so that a reset would show.
        QM_Plugin_Template::Knob_Weight = 1.7;
        QM_Plugin_Template::Step_Comp = true;
        QM_Plugin_Template::Update_Check = false;
        p.uiScaleSaved = 1.3f;
        p.presetLoadLocks[1] = true;
        p.lockCheck = true;
        p.optionsLoaded = false;

        file.deleteFile();
        if (c.fifo)
            ASSERT_EQ (mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);
        else
            ASSERT_TRUE (file.replaceWithData (c.bytes.data(), c.bytes.size()));
        EXPECT_EQ (Options_File::read (p, SupportPaths::current()), Options_File::Read_Result::unparsable) << c.what;
        if (!c.fifo)
        {
            EXPECT_EQ (Options_File::applyText (p, juce::String::fromUTF8 (c.bytes.data(), (int) c.bytes.size())),
                       Options_File::Read_Result::unparsable)
                << c.what;
        }

        EXPECT_FALSE (p.optionsLoaded.load()) << c.what;
        EXPECT_EQ (QM_Plugin_Template::Knob_Weight.load(), 1.7) << c.what;
        EXPECT_TRUE (QM_Plugin_Template::Step_Comp.load()) << c.what;
        EXPECT_FALSE (QM_Plugin_Template::Update_Check.load()) << c.what;
        EXPECT_FLOAT_EQ (p.uiScaleSaved.load(), 1.3f) << c.what;
        EXPECT_TRUE (p.presetLoadLocks[1].load()) << c.what;
        EXPECT_TRUE (p.lockCheck.load()) << c.what;
    }
    file.deleteFile();

    // A byte-order mark before a valid file is read like the file without it.
    const auto text = bom + R"({"Option_Slider_Weight": "2.0", "Lock_Check": false})";
    ASSERT_TRUE (file.replaceWithData (text.data(), text.size()));
    EXPECT_EQ (Options_File::read (p, SupportPaths::current()), Options_File::Read_Result::loaded);
    EXPECT_EQ (QM_Plugin_Template::Knob_Weight.load(), 2.0);
    EXPECT_FALSE (p.lockCheck.load());
    Options_File::setDefaults (p);
}

TEST (Untrusted_Input, UpdateRepliesAndTypedText)
{
    const auto key = Update_ProductName;
    const juce::String refusedReplies[] = {
        juce::String::fromUTF8 (("{\"" + key.toStdString() + "\": \"9.0.0\", \"x\":'\"', \"y\": "
                                 + std::string (20000, '[') + std::string (20000, ']') + "}")
                                    .c_str()),
        "{\"" + key + "\": \"9.0.0\"} trailing",
        "{\"" + key + "\": \"\\u0007\\n\"}", // nothing printable is left of the version
        "{\"" + key + "\": " + juce::String::repeatedString ("5", 64) + "}",
    };
    for (const auto& body : refusedReplies)
        EXPECT_EQ (VersionInfo::fromReply (body), nullptr) << body.substring (0, 60);

    // The version text is cut to a short, printable form before anything shows it.
    const auto long_ = VersionInfo::fromReply ("{\"" + key + "\": \"1.0.9\\u202e\\u0007<b>"
                                               + juce::String::repeatedString ("x", 60000) + "\"}");
    ASSERT_NE (long_, nullptr);
    EXPECT_TRUE (long_->version.startsWith ("1.0.9<b>"));
    EXPECT_EQ (long_->version.length(), VersionInfo::maxVersionLength);
    EXPECT_TRUE (long_->version.containsOnly (
        "!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~"));

    // Typed into a knob: a number the framework's reader cannot take keeps the value (fuzz).
    for (const char* text : { "+.4e44444444444444", "1e99999", "nan", "inf", "-inf" })
        EXPECT_FALSE (Typed_Value::read (text).has_value()) << text;
    for (const auto& [text, expected] : std::initializer_list<std::pair<const char*, double>> {
             { "12.5 dB", 12.5 }, { "1e0004", 1.0e4 }, { "abc", 0.0 }, { "-3", -3.0 } })
        EXPECT_EQ (Typed_Value::read (text).value_or (-999.0), expected) << text;
}
