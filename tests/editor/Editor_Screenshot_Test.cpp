// Screenshots of the whole editor, rendered headless, for looking at. Written only when CORVEX_SCREENSHOT_DIR names
// a folder (see the README).
#include "tests/editor/Editor_Fixture.h"

using Editor_Screenshot = Editor_Fixture;

TEST_F (Editor_Screenshot, Window)
{
    const auto dir = juce::SystemStats::getEnvironmentVariable ("CORVEX_SCREENSHOT_DIR", {});
    if (dir.isEmpty())
        GTEST_SKIP() << "set CORVEX_SCREENSHOT_DIR to write the screenshots";
    const juce::File out (dir);
    out.createDirectory();

    auto set = [this] (const char* id, float plain)
    {
        auto* p = processor->parameterState.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    };
    const struct
    {
        const char* name;
        float scale, condition, comp, eq, mic;
    } shots[] = {
        { "editor_1.0x_condition50", 1.0f, 50.0f, 0, 0, 0 },      { "editor_0.5x_condition50", 0.5f, 50.0f, 0, 0, 0 },
        { "editor_1.0x_condition0", 1.0f, 0.0f, 0, 0, 0 },        { "editor_1.0x_condition100", 1.0f, 100.0f, 0, 0, 0 },
        { "editor_1.0x_comp32_eqMOD_mic", 1.0f, 50.0f, 1, 2, 1 },
    };
    for (const auto& shot : shots)
    {
        set ("Condition", shot.condition);
        set ("Comp Select", shot.comp);
        set ("EQ Select", shot.eq);
        set ("LINE MIC", shot.mic);
        auto editor = editorAt (shot.scale);
        editor->createComponentSnapshot (editor->getLocalBounds()); // first paint serves the requests
        editor->bgLayer->Line_Mic_SetUP();
        const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
        juce::PNGImageFormat png;
        juce::FileOutputStream stream (out.getChildFile (juce::String (shot.name) + ".png"));
        stream.setPosition (0);
        stream.truncate();
        ASSERT_TRUE (png.writeImageToStream (image, stream));
    }
}
