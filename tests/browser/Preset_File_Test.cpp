// The preset file: exact bytes, a round trip, and what the reader does with damaged or hostile files.
#include "browser/PatchBrowser.h"
#include "browser/Preset_File.h"
#include "tests/browser/Browser_Fixture.h"

using Preset_File_Test = Browser_Fixture;

TEST_F (Preset_File_Test, GoldenBytes)
{
    const Preset_File::Settings settings { { "Preamp Select", 1.0f }, { "Trim", 0.5f }, { "Threshold", 0.115f } };
    const auto file = root.getChildFile ("golden.Corvex_Preset");
    ASSERT_TRUE (
        file.replaceWithText (Preset_File::toText ("Drum2 Snare Tight", settings, "1.0.7"), false, false, "\r\n"));
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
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
    juce::Random random (7);
    for (auto* p : processor->getParameters())
        p->setValueNotifyingHost (random.nextFloat());
    const auto written = Preset_File::currentSettings (*processor);
    const auto file = root.getChildFile ("User/round.Corvex_Preset");
    ASSERT_TRUE (Preset_File::write (file, *processor, "round"));
    EXPECT_TRUE (file.loadFileAsString().startsWith (
        "{\r\n  \"Info\": \"Preset Nameround\",\r\n  \"Corvex Channel\": \"Version "));
    EXPECT_FALSE (file.loadFileAsString().endsWith ("\n"));

    for (auto* p : processor->getParameters())
        p->setValueNotifyingHost (0.0f);
    PatchBrowser pane (*processor, false);
    ASSERT_TRUE (pane.loadFromFile (file, false));
    for (const auto& [id, v] : written)
        EXPECT_FLOAT_EQ (processor->parameterState.getParameter (id) != nullptr
                             ? processor->parameterState.getParameter (id)->getValue()
                             : v,
                         v)
            << id;
    EXPECT_EQ (pane.presetInfo["patch_name"], "round");
    EXPECT_EQ (pane.presetInfo["folder_name"], "User");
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
    const std::string deep (200000, '[');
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
        set ("Trim", 0.25f);
        pane.presetInfo["patch_name"] = "before";
        pane.presetLoaded = false;
        const auto file = root.getChildFile (juce::String (c.what).replace (" ", "_") + ".Corvex_Preset");
        file.replaceWithText (c.text);
        EXPECT_EQ (pane.loadFromFile (file, true), c.accepted) << c.what;
        EXPECT_FLOAT_EQ (value ("Trim"), c.trim) << c.what;
        if (!c.accepted)
        {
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
    EXPECT_FALSE (pane.loadFromFile (folder, false));
    EXPECT_FALSE (pane.loadFromFile (juce::File(), false));

    const auto big = root.getChildFile ("big.Corvex_Preset");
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
    processor->presetLoadLocks[2] = true;
    PatchBrowser pane (*processor, false);
    ASSERT_TRUE (pane.loadFromFile (file, false));
    EXPECT_FLOAT_EQ (value ("Threshold"), 0.6f);
    EXPECT_FLOAT_EQ (value ("Trim"), 0.9f);
}
