/*
 * Tests that options text is read into the processor's fields and the template's static flags,
 * with values out of range, not finite or absent replaced by defaults. Text that does not parse
 * changes nothing at all. Writing produces one fixed byte layout that reads back and writes again
 * identically. Reading falls back to a copy under the app-data folder, while writing only ever
 * targets the documents folder. The `processor`, `paths` and `optionsFile()` used here come from
 * `Editor_Fixture`.
 */
#include "editor/Options_File.h"
#include "tests/editor/Editor_Fixture.h"

#include <cmath>

using Options_File_Test = Editor_Fixture;

namespace
{
// Wraps a member list in braces to make JSON object text, so the padded text below is still a
// well-formed object.
juce::String object (const juce::String& members)
{
    return "{" + members + "}";
}
} // namespace

TEST_F (Options_File_Test, ReadsAndLimitsValues)
{
    // Every case whose scale is refused or absent expects 0.8, so the scale falls back to
    // `uiScaleDefault` rather than keeping the stored value; for example 0.25 and 6 are both
    // refused, while 0.3 and 5 are kept.
    processor->uiScaleDefault = 0.8f;
    const struct
    {
        const char* text;
        Options_File::Read_Result result;
        float scale;
        double weight;
        float meter;
        bool updateCheck;
    } cases[] = {
        { "{\"Option_Resize_Scale\": 0.25}", Options_File::Read_Result::loaded, 0.8f, 1.0, 0.0f, true },
        { "{\"Option_Resize_Scale\": 6}", Options_File::Read_Result::loaded, 0.8f, 1.0, 0.0f, true },
        { "{\"Option_Resize_Scale\": 0.3, \"Option_Slider_Weight\": \"2.2\"}", Options_File::Read_Result::loaded, 0.3f,
          2.2, 0.0f, true },
        { "{\"Option_Resize_Scale\": 5, \"Option_Slider_Weight\": \"0.39\"}", Options_File::Read_Result::loaded, 5.0f,
          1.0, 0.0f, true },
        { "{\"Option_Meter_Scale\": \"-21\"}", Options_File::Read_Result::loaded, 0.8f, 1.0, 0.0f, true },
        { "{\"Option_Meter_Scale\": \"-20\", \"Option_Update_Check_OnOff\": false}", Options_File::Read_Result::loaded,
          0.8f, 1.0, -20.0f, false },
        { "{\"Option_Resize_Scale\": \"nan\", \"Option_Slider_Weight\": \"nan\", \"Option_Meter_Scale\": \"nan\"}",
          Options_File::Read_Result::loaded, 0.8f, 1.0, 0.0f, true },
        { "{\"Option_Resize_Scale\": \"inf\", \"Option_Meter_Scale\": \"-inf\"}", Options_File::Read_Result::loaded,
          0.8f, 1.0, 0.0f, true },
        // An exponent too long for the framework's number reader (found by the fuzz target) is refused, not read.
        { "{\"Option_Slider_Weight\": \"1e000000000000100000000040992764\", \"Option_Meter_Scale\": "
          "\"-0000e00000100000000040992764\"}",
          Options_File::Read_Result::loaded, 0.8f, 1.0, 0.0f, true },
        { "[]", Options_File::Read_Result::notObject, 0.8f, 1.0, 0.0f, true },
        { "5", Options_File::Read_Result::notObject, 0.8f, 1.0, 0.0f, true },
        { " \"text\" ", Options_File::Read_Result::notObject, 0.8f, 1.0, 0.0f, true },
    };
    // Before each case the state is set to values no case expects (scale 2, weight 1.7, meter 7,
    // update check off), so every expectation shows a value that `applyText` wrote.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // Cleared so the check below proves this call set it; any text that parses, even a
        // non-object such as `[]` or `5`, marks the options as loaded.
        processor->optionsLoaded = false;
        processor->uiScaleSaved = 2.0f;
        QM_Plugin_Template::Knob_Weight = 1.7;
        QM_Plugin_Template::Meter_Scale_Change = 7.0f;
        QM_Plugin_Template::Update_Check = false;
        EXPECT_EQ (Options_File::applyText (*processor, c.text), c.result);
        EXPECT_TRUE (processor->optionsLoaded.load());
        EXPECT_EQ (processor->uiScaleSaved.load(), c.scale);
        EXPECT_EQ (QM_Plugin_Template::Knob_Weight.load(), c.weight);
        EXPECT_EQ (QM_Plugin_Template::Meter_Scale_Change.load(), c.meter);
        EXPECT_EQ (QM_Plugin_Template::Update_Check.load(), c.updateCheck);
        // A refused or non-finite scale never reaches `uiScaleSaved`; "nan" and "inf" given as
        // strings fall back to the default like any other refused value.
        EXPECT_TRUE (std::isfinite (processor->uiScaleSaved.load()));
    }
}

TEST_F (Options_File_Test, BadTextChangesNothing)
{
    // Each text fails to parse: empty input, an unclosed brace, a bare `nan`, trailing junk after
    // a number, an unterminated array.
    for (const char* text : { "", "{", "{\"Option_Resize_Scale\": nan}", "not json", "5 junk", "[1, 2" })
    {
        SCOPED_TRACE (text);
        processor->optionsLoaded = false;
        processor->uiScaleSaved = 2.0f;
        // These flags are set beforehand so that any reset to defaults during a failed read would
        // show up.
        QM_Plugin_Template::Step_Comp = true;
        processor->presetLoadLocks[2] = true;
        EXPECT_EQ (Options_File::applyText (*processor, text), Options_File::Read_Result::unparsable);
        EXPECT_FALSE (processor->optionsLoaded.load());
        EXPECT_EQ (processor->uiScaleSaved.load(), 2.0f);
        EXPECT_TRUE (QM_Plugin_Template::Step_Comp.load());
        EXPECT_TRUE (processor->presetLoadLocks[2].load());
    }
    // An oversized file is refused unread.
    const auto big
        = object ("\"Option_Resize_Scale\": 2, \"pad\": \"" + juce::String::repeatedString ("x", 70000) + "\"");
    // The text is valid JSON of about 70000 characters, so the refusal comes from its size alone.
    EXPECT_EQ (Options_File::applyText (*processor, big), Options_File::Read_Result::unparsable);
}

TEST_F (Options_File_Test, MissingKeysTakeDefaults)
{
    QM_Plugin_Template::Def_Anime_Off = true;
    processor->lockCheck = true;
    processor->presetLoadLocks[6] = true;
    processor->presetLoadLocks[9] = true;
    // An empty object is still `loaded`, and every key the file owns takes its default.
    EXPECT_EQ (Options_File::applyText (*processor, "{}"), Options_File::Read_Result::loaded);
    EXPECT_FALSE (QM_Plugin_Template::Def_Anime_Off.load());
    EXPECT_FALSE (processor->lockCheck.load());
    EXPECT_FALSE (processor->presetLoadLocks[6].load());
    EXPECT_TRUE (processor->presetLoadLocks[9].load()); // locks 8-13 are not the file's
    EXPECT_EQ (QM_Plugin_Template::Knob_Weight.load(), 1.0);
}

TEST_F (Options_File_Test, ByteExactRoundTrip)
{
    // 0.74054f is not exactly representable; it is written as the float widened to double with all
    // its digits (0.7405400276184082), so reading it back gives the identical float.
    processor->uiScaleSaved = 0.74054f;
    QM_Plugin_Template::Step_Comp = true;
    processor->presetLoadLocks[0] = true;
    processor->lockCheck = true;
    // Weight and meter are passed as text and stored as JSON strings exactly as given, so "-3.0"
    // keeps its trailing zero.
    ASSERT_TRUE (Options_File::write (*processor, paths, "1.25", "-3.0"));
    const auto file = optionsFile();
    juce::MemoryBlock first;
    ASSERT_TRUE (file.loadFileAsData (first));

    // The layout is fixed: CRLF line ends, two-space indent and a set key order. Lock 0 appears as
    // `No_Tri_Load: true`, the first of the seven lock keys.
    const juce::String expected
        = "{\r\n  \"Option_Resize_Scale\": 0.7405400276184082,\r\n  \"Option_Slider_Weight\": \"1.25\",\r\n  "
          "\"Option_Meter_Scale\": \"-3.0\",\r\n"
          "  \"Option_Material_Click\": false,\r\n  \"Option_Anime_OnOff\": false,\r\n"
          "  \"Option_Step1_OnOff\": false,\r\n  \"Option_Step2_OnOff\": true,\r\n"
          "  \"Option_Update_Check_OnOff\": true,\r\n  \"Option_Change_Meter\": false,\r\n"
          "  \"No_Tri_Load\": true,\r\n  \"No_Pre_Load\": false,\r\n  \"No_The_Load\": false,\r\n"
          "  \"No_Mix_Load\": false,\r\n  \"No_Ovs_Load\": false,\r\n  \"No_Afv_Load\": false,\r\n"
          "  \"No_Mas_Load\": false,\r\n  \"Lock_Check\": true\r\n}";
    EXPECT_EQ (first.toString(), expected);

    // Read back into a fresh processor and write again: the same bytes.
    Editor_Fixture::resetStatics();
    // Statics were reset first, so `Step_Comp` being true after the read can only come from the
    // file.
    auto other = std::make_unique<QM_Plugin_Template>();
    ASSERT_EQ (Options_File::read (*other, paths), Options_File::Read_Result::loaded);
    EXPECT_EQ (other->uiScaleSaved.load(), 0.74054f);
    EXPECT_TRUE (QM_Plugin_Template::Step_Comp.load());
    ASSERT_TRUE (Options_File::write (*other, paths, "1.25", "-3.0"));
    juce::MemoryBlock second;
    ASSERT_TRUE (file.loadFileAsData (second));
    // The bytes compare equal, so a read followed by a write changes nothing.
    EXPECT_EQ (first, second);
}

TEST_F (Options_File_Test, ReadsAppDataCopyAndWritesDocuments)
{
    // `fileIn` names the options file inside the given folder.
    const auto appCopy = Options_File::fileIn (paths.appData.getChildFile ("Halvern/Corvex Channel/Preference"));
    ASSERT_TRUE (appCopy.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (appCopy.replaceWithText ("{\"Option_Resize_Scale\": 1.5}"));
    // With only the app-data copy present, it is the file chosen for reading.
    EXPECT_EQ (Options_File::fileForReading (paths), appCopy);
    EXPECT_EQ (Options_File::read (*processor, paths), Options_File::Read_Result::loaded);
    EXPECT_EQ (processor->uiScaleSaved.load(), 1.5f);

    ASSERT_TRUE (Options_File::write (*processor, paths, "1.0", "0.0"));
    EXPECT_TRUE (optionsFile().existsAsFile());
    // Once the documents copy exists, it takes precedence over the app-data copy.
    EXPECT_EQ (Options_File::fileForReading (paths), optionsFile());
    EXPECT_EQ (appCopy.loadFileAsString(), "{\"Option_Resize_Scale\": 1.5}"); // the fallback is never written
}

TEST_F (Options_File_Test, ReadOnlyFolderLeavesEditorWorking)
{
    ASSERT_TRUE (paths.documents.createDirectory().wasOk());
    ASSERT_TRUE (paths.documents.setReadOnly (true, false));
    // If a file can still be created in the read-only folder, the permission is not enforced for
    // this process, and the test could prove nothing.
    if (paths.documents.getChildFile ("probe").create().wasOk())
        GTEST_SKIP() << "running with rights that ignore read-only folders";

    processor->uiScaleDefault = 1.0f;
    {
        auto editor = std::make_unique<QM_Plugin_Template_Editor> (*processor);
        editor->optionsSettleMs = 0; // write at the first paint after the change
        auto snapshot = editor->createComponentSnapshot (editor->getLocalBounds());
        EXPECT_TRUE (snapshot.isValid());
        // The failed write still clears `optionsDirty`, and painting goes on regardless.
        EXPECT_TRUE (editor->lastWriteFailed);
        EXPECT_FALSE (editor->optionsDirty);
    }
    EXPECT_FALSE (optionsFile().exists());
    // Write permission is restored so the folder can be changed and removed after the test.
    paths.documents.setReadOnly (false, false);
}
