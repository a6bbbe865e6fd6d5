// The whole strip rendered headless with each compressor family and each equaliser model, for looking at. Written
// only when CORVEX_SCREENSHOT_DIR names a folder; next to each editor picture a close-up of the two sections.
#include "tests/editor/Editor_Fixture.h"
#include "tests/panels/Panel_Fixture.h"

using Equaliser_Panel_Screenshot = Editor_Fixture;

TEST_F (Equaliser_Panel_Screenshot, StripWithEachFamilyAndModel)
{
    const auto out = screenshotFolder();
    if (out == juce::File())
        GTEST_SKIP() << "set CORVEX_SCREENSHOT_DIR to write the screenshots";

    auto set = [this] (const char* id, float plain) { setPlain (*processor, id, plain); };
    auto write = [&] (const juce::Image& image, const juce::String& name)
    { ASSERT_TRUE (writeScreenshot (out, image, name)); };
    const struct
    {
        const char* name;
        float scale;
        int comp, eq;
    } shots[] = {
        { "strip_comp25_eq84", 1.0f, 0, 0 },
        { "strip_comp32_eq31", 1.0f, 1, 1 },
        { "strip_comp25_eqMOD", 1.0f, 0, 2 },
        { "strip_comp32_eqMOD_0.75x", 0.75f, 1, 2 },
    };
    for (const auto& shot : shots)
    {
        set ("Comp Select", (float) shot.comp);
        set ("EQ Select", (float) shot.eq);
        set ("Threshold", -6.0f);
        set ("Ratio", 3.0f);
        set ("Gain Makeup", 4.5f);
        set ("Comp Mix", 70.0f);
        set ("Mid Gain", 5.0f);
        set ("Low Gain", -3.0f);
        set ("Mid Freq", 4.0f);
        set ("High Pass", 2.0f);
        auto editor = editorAt (shot.scale);
        editor->createComponentSnapshot (editor->getLocalBounds()); // the first paint serves the requests
        const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
        write (image, shot.name);
        const float s = shot.scale;
        const auto sections = juce::Rectangle<int> ((int) (370 * s), (int) (120 * s), (int) (715 * s), (int) (702 * s));
        write (image.getClippedImage (sections), juce::String (shot.name) + "_sections");
    }
}
