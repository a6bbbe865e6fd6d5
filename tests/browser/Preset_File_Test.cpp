// The preset file: exact bytes, a round trip, and what the reader does with damaged or hostile files.
#include "browser/PatchBrowser.h"
#include "browser/Preset_File.h"
#include "processor/Json_Reader.h"
#include "tests/browser/Browser_Fixture.h"

using Preset_File_Test = Browser_Fixture;

TEST_F (Preset_File_Test, GoldenBytes)
{
    // 0.115f has no exact binary form. The writer prints the float widened to double, giving
    // 0.1150000020861626, while 1.0 and 0.5 print exactly.
    const Preset_File::Settings settings { { "Preamp Select", 1.0f }, { "Trim", 0.5f }, { "Threshold", 0.115f } };
    const auto file = root.getChildFile ("golden.Corvex_Preset");
    // replaceWithText turns each line break of toText's output into CR LF, which is what the
    // expected bytes hold, with no break after the closing brace.
    ASSERT_TRUE (
        file.replaceWithText (Preset_File::toText ("Drum2 Snare Tight", settings, "1.0.7"), false, false, "\r\n"));
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    // The name follows the "Preset Name" prefix with no space, the version follows "Version ", and
    // the settings keep the order in which they were given.
    const std::string expected = "{\r\n"
                                 "  \"Info\": \"Preset NameDrum2 Snare Tight\",\r\n"
                                 "  \"Corvex Channel\": \"Version 1.0.7\",\r\n"
                                 "  \"settings\": {\r\n"
                                 "    \"Preamp Select\": 1.0,\r\n"
                                 "    \"Trim\": 0.5,\r\n"
                                 "    \"Threshold\": 0.1150000020861626\r\n"
                                 "  }\r\n"
                                 "}";
    EXPECT_EQ (bytes.toString().toStdString(), expected);
}

TEST_F (Preset_File_Test, WriteThenLoadRestoresEveryParameter)
{
    // The fixed seed 7 gives the same random parameter values on every run.
    juce::Random random (7);
    for (auto* p : processor->getParameters())
        p->setValueNotifyingHost (random.nextFloat());
    // Read after the parameters have stored the random values, so the comparison below uses what
    // they actually hold.
    const auto written = Preset_File::currentSettings (*processor);
    const auto file = root.getChildFile ("User/round.Corvex_Preset");
    // The "User" folder in this path is what loading later reports as folder_name.
    ASSERT_TRUE (Preset_File::write (file, *processor, "round"));
    EXPECT_TRUE (file.loadFileAsString().startsWith (
        "{\r\n  \"Info\": \"Preset Nameround\",\r\n  \"Corvex Channel\": \"Version "));
    // The written file ends at the closing brace, with no trailing line break.
    EXPECT_FALSE (file.loadFileAsString().endsWith ("\n"));

    // Zeroing every parameter first means a value that loading failed to set shows up as 0 instead
    // of already matching.
    for (auto* p : processor->getParameters())
        p->setValueNotifyingHost (0.0f);
    PatchBrowser pane (*processor, false);
    ASSERT_TRUE (pane.loadFromFile (file, false));
    // A setting whose ID names no parameter is compared with itself, so only real parameters are
    // checked.
    for (const auto& [id, v] : written)
        EXPECT_FLOAT_EQ (processor->parameterState.getParameter (id) != nullptr
                             ? processor->parameterState.getParameter (id)->getValue()
                             : v,
                         v)
            << id;
    // patch_name comes from the name stored in the file, and folder_name from the file's parent
    // directory.
    EXPECT_EQ (pane.presetInfo["patch_name"], "round");
    EXPECT_EQ (pane.presetInfo["folder_name"], "User");
}

// Whatever name the writer is given, every escape it writes (and a character outside the first plane, which it writes
// as two escaped halves) reads back as the same name.
TEST_F (Preset_File_Test, EveryCharacterOfANameReadsBackAsWritten)
{
    // Each control character from 1 to 0x1F sits between "a" and "b", so its escape is tested
    // mid-string rather than at either end.
    juce::StringArray names;
    for (juce::juce_wchar c = 1; c < 0x20; ++c)
        names.add ("a" + juce::String::charToString (c) + "b");
    // Characters from 0x10000 upward lie outside the first plane and are written as two escaped
    // halves.
    for (const juce::juce_wchar c : { 0x7F, 0x80, 0xE9, 0x200F, 0xFEFF, 0xFFFF, 0x10000, 0x1F3B5, 0x10FFFF })
        names.add ("a" + juce::String::charToString (c) + "b");
    // One name packs control characters, a quote, backslashes, a slash, multibyte characters and a
    // literal backslash-u text side by side.
    names.add (juce::CharPointer_UTF8 ("\x01\x07\"\\/\xf0\x9f\x8e\xb5\xf0\x9f\x8e\xb5\xe2\x80\x8f\\ud83c"));
    const Preset_File::Settings settings { { "Trim", 0.5f } };
    for (const auto& name : names)
    {
        const auto text = Preset_File::toText (name, settings, "1.0.7");
        // The reader gets the preset reader's own byte and nesting limits, so a name that passes
        // here also fits a real load.
        const auto read = Json_Reader::parse (text, (size_t) Preset_File::maxFileBytes, Preset_File::maxNesting);
        ASSERT_TRUE (read.ok()) << text;
        EXPECT_EQ (read.value.getProperty ("Info", {}).toString(), "Preset Name" + name) << text;
        // The text must pass the full preset check as well, not only the raw JSON parse.
        EXPECT_TRUE (Preset_File::parse (text).ok) << text;
    }

    // Escapes that only look like a pair stay as they are.
    const struct
    {
        const char* json;
        juce::String info;
    } near[] = {
        { R"({"Info": "\\ud83c\\udfb5"})", R"(\ud83c\udfb5)" }, // escaped backslashes, no escapes
        { R"({"Info": "\ud83c\u0041"})", juce::String::charToString (0xD83C) + "A" }, // a high half alone
        { R"({"Info": "\udfb5\ud83c"})", juce::String::charToString (0xDFB5) + juce::String::charToString (0xD83C) },
    };
    // Case one has escaped backslashes, so it is plain text. In case two a high half is followed
    // by a non-low escape. In case three a low half comes before a high half. Neither of the last
    // two forms a pair, so each half is kept as its own character.
    for (const auto& c : near)
    {
        const auto read = Json_Reader::parse (juce::String (c.json), 1000, 4);
        ASSERT_TRUE (read.ok()) << c.json;
        EXPECT_EQ (read.value.getProperty ("Info", {}).toString(), c.info) << c.json;
    }
}

// The reader takes one JSON value at any level and refuses, at every level, a string the framework cannot hold.
TEST (Json_Reader, ScalarsAndObjectsAlike)
{
    const struct
    {
        const char* json;
        bool ok;
        juce::var value;
    } cases[] = {
        { R"("\u0000")", false, {} },
        { R"( "a\u0000b" )", false, {} },
        { R"({"x": "\u0000"})", false, {} },
        { R"(["\u0000"])", false, {} },
        { R"("\u0041")", true, "A" },
        { " 2.5 ", true, 2.5 },
        { "true", true, true },
        { "null", true, {} },
        { "1 2", false, {} },
    };
    for (const auto& c : cases)
    {
        const auto read = Json_Reader::parse (juce::String (c.json), 1000, 4);
        EXPECT_EQ (read.ok(), c.ok) << c.json;
        if (c.ok)
        {
            EXPECT_EQ (read.value, c.value) << c.json;
        }
    }
}

// Each damaged file either changes nothing (refused) or sets only what it validly holds.
TEST_F (Preset_File_Test, ToleranceTable)
{
    struct Case
    {
        const char* what;
        std::string text;
        bool accepted;
        float trim; // "Trim" afterwards (it starts at 0.25)
    };
    // 200000 opening brackets reach far past any nesting limit.
    const std::string deep (200000, '[');
    // Accepted files set only valid members. A string Trim is skipped, 1e308 ends up as 1 and -4
    // ends up as 0. Nan or inf refuses the whole file.
    const Case cases[] = {
        { "missing members", R"({"settings": {"Preamp": 0.3}})", true, 0.25f },
        { "extra members", R"({"settings": {"Trim": 0.75, "Debug 1": 5, "Bogus": "x"}, "More": 1})", true, 0.75f },
        { "wrong type", R"({"settings": {"Trim": "0.9"}})", true, 0.25f },
        { "settings not an object", R"({"settings": [0.1, 0.2]})", false, 0.25f },
        { "no settings", R"({"Info": "Preset Namex"})", false, 0.25f },
        { "nan and inf", R"({"settings": {"Trim": nan, "Preamp": inf}})", false, 0.25f },
        { "huge number", R"({"settings": {"Trim": 1e308}})", true, 1.0f },
        { "negative", R"({"settings": {"Trim": -4}})", true, 0.0f },
        { "deep nesting", deep, false, 0.25f },
        { "nested settings deep", "{\"settings\": {\"Trim\": 0.5, \"x\": " + std::string (100, '[') + "}}", false,
          0.25f },
        { "empty file", "", false, 0.25f },
        { "broken json", R"({"settings": {"Trim": 0.5)", false, 0.25f },
        { "not json", "hello", false, 0.25f },
    };
    PatchBrowser pane (*processor, false);
    for (const auto& c : cases)
    {
        // Trim, the shown name and presetLoaded are reset for each case, so a refusal can be seen
        // to leave all three untouched.
        set ("Trim", 0.25f);
        pane.presetInfo["patch_name"] = "before";
        pane.presetLoaded = false;
        // Spaces in the case label become underscores in the file name.
        const auto file = root.getChildFile (juce::String (c.what).replace (" ", "_") + ".Corvex_Preset");
        file.replaceWithText (c.text);
        EXPECT_EQ (pane.loadFromFile (file, true), c.accepted) << c.what;
        EXPECT_FLOAT_EQ (value ("Trim"), c.trim) << c.what;
        if (!c.accepted)
        {
            // A refused load must leave a non-empty reason in lastRefusal.
            EXPECT_FALSE (pane.lastRefusal.isEmpty()) << c.what;
            EXPECT_EQ (pane.presetInfo["patch_name"], "before") << c.what;
            EXPECT_FALSE (pane.presetLoaded) << c.what;
        }
    }
}

TEST_F (Preset_File_Test, RefusesDirectoriesAndOversizedFiles)
{
    PatchBrowser pane (*processor, false);
    const auto folder = root.getChildFile ("Folder.Corvex_Preset");
    folder.createDirectory();
    // A directory named like a preset and a default-constructed File are both refused.
    EXPECT_FALSE (pane.loadFromFile (folder, false));
    EXPECT_FALSE (pane.loadFromFile (juce::File(), false));

    const auto big = root.getChildFile ("big.Corvex_Preset");
    // The padding of 1 << 20 (1048576) characters makes the file oversized, so even its valid Trim
    // must never be applied.
    big.replaceWithText ("{\"settings\": {\"Trim\": 0.9}, \"pad\": \"" + juce::String::repeatedString ("x", 1 << 20)
                         + "\"}");
    set ("Trim", 0.25f);
    EXPECT_FALSE (pane.loadFromFile (big, false));
    EXPECT_FLOAT_EQ (value ("Trim"), 0.25f);
}

TEST_F (Preset_File_Test, LockedParametersKeepTheirValue)
{
    const auto file = root.getChildFile ("locks.Corvex_Preset");
    file.replaceWithText (R"({"settings": {"Threshold": 0.1, "Trim": 0.9, "reduction": 0.3}})");
    set ("Threshold", 0.6f);
    // With entry 2 of presetLoadLocks set, Threshold is expected to keep 0.6, while the unlocked
    // Trim takes the file's 0.9.
    processor->presetLoadLocks[2] = true;
    PatchBrowser pane (*processor, false);
    ASSERT_TRUE (pane.loadFromFile (file, false));
    EXPECT_FLOAT_EQ (value ("Threshold"), 0.6f);
    EXPECT_FLOAT_EQ (value ("Trim"), 0.9f);
}
