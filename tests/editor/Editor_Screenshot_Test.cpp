// Screenshots of the whole editor, rendered headless, for looking at. Written only when CORVEX_SCREENSHOT_DIR names
// a folder (see the README).
#include "tests/editor/Editor_Fixture.h"
#include "widgets/Knob_QM_Mod.h"

namespace
{
// Shows every knob's value read-out at once, as hovering shows it one knob at a time.
void showAllReadOuts (juce::Component& c)
{
    // dynamic_cast gives null for every component that is not a Knob_QM_Mod, so only knobs are
    // changed, but the walk below still descends into every child, knobs included.
    if (auto* knob = dynamic_cast<Knob_QM_Mod*> (&c))
    {
        // The C-style casts give both entries one type, so the braced list becomes an
        // initializer_list of Component pointers the loop can run over.
        for (juce::Component* part :
             { (juce::Component*) knob->labelBackground.get(), (juce::Component*) knob->valueLabel.get() })
        {
            // Alpha is forced to 1 so a faded-out read-out shows fully, and addAndMakeVisible
            // makes each part a visible child of the knob.
            part->setAlpha (1.0f);
            knob->addAndMakeVisible (part);
        }
        // Every read-out gets the same sample text, so each one covers the width of a typical
        // value.
        knob->valueLabel->setText ("+0.0dB", juce::dontSendNotification);
    }
    for (auto* child : c.getChildren())
        showAllReadOuts (*child);
}
} // namespace

using Editor_Screenshot = Editor_Fixture;

TEST_F (Editor_Screenshot, Window)
{
    // Without the variable the test skips rather than fails, so normal runs write nothing.
    const auto dir = juce::SystemStats::getEnvironmentVariable ("CORVEX_SCREENSHOT_DIR", {});
    if (dir.isEmpty())
        GTEST_SKIP() << "set CORVEX_SCREENSHOT_DIR to write the screenshots";
    const juce::File out (dir);
    out.createDirectory();

    // setValueNotifyingHost takes a normalised 0..1 value, so the plain value goes through the
    // parameter's own range first.
    auto set = [this] (const char* id, float plain)
    {
        auto* p = processor->parameterState.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    };
    // comp, eq and mic are plain choice indices handed to set below; readOuts defaults to false,
    // so only the three rows that name true show read-outs.
    const struct
    {
        const char* name;
        float scale, condition, comp, eq, mic;
        bool readOuts = false;
    } shots[] = {
        { "editor_1.0x_condition50", 1.0f, 50.0f, 0, 0, 0 },
        { "editor_0.5x_condition50", 0.5f, 50.0f, 0, 0, 0 },
        { "editor_1.0x_condition0", 1.0f, 0.0f, 0, 0, 0 },
        { "editor_1.0x_condition100", 1.0f, 100.0f, 0, 0, 0 },
        { "editor_1.0x_comp32_eqMOD_mic", 1.0f, 50.0f, 1, 2, 1 },
        { "editor_2.0x_comp32_eq31", 2.0f, 50.0f, 1, 1, 0 },
        // Every value read-out shown, for checking that nothing printed on the panels lies under one.
        { "editor_1.0x_readouts_comp25_eq84", 1.0f, 50.0f, 0, 0, 0, true },
        { "editor_1.0x_readouts_comp32_eq31", 1.0f, 50.0f, 1, 1, 0, true },
        { "editor_1.0x_readouts_comp25_eqMOD", 1.0f, 50.0f, 0, 2, 0, true },
    };
    // Each shot sets its parameters first and only then takes a new editor at its scale.
    for (const auto& shot : shots)
    {
        set ("Condition", shot.condition);
        set ("Comp Select", shot.comp);
        set ("EQ Select", shot.eq);
        set ("LINE MIC", shot.mic);
        auto editor = editorAt (shot.scale);
        // This first snapshot is discarded; only the one taken after Line_Mic_SetUP and the
        // read-outs is saved.
        editor->createComponentSnapshot (editor->getLocalBounds()); // first paint serves the requests
        editor->bgLayer->Line_Mic_SetUP();
        if (shot.readOuts)
            showAllReadOuts (*editor);
        const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
        juce::PNGImageFormat png;
        juce::FileOutputStream stream (out.getChildFile (juce::String (shot.name) + ".png"));
        // The stream is rewound and cut, so an older, longer file under the same name leaves no
        // trailing bytes.
        stream.setPosition (0);
        stream.truncate();
        // A failed write ends the whole test here, so the shots after it are not written.
        ASSERT_TRUE (png.writeImageToStream (image, stream));
    }
}

// Meters with a signal on them, and the "Analog Flavor" panel open (static grid) with "Console1" chosen.
TEST_F (Editor_Screenshot, MetersAndFlavorPanel)
{
    const auto dir = juce::SystemStats::getEnvironmentVariable ("CORVEX_SCREENSHOT_DIR", {});
    if (dir.isEmpty())
        GTEST_SKIP() << "set CORVEX_SCREENSHOT_DIR to write the screenshots";
    const juce::File out (dir);
    out.createDirectory();
    // ASSERT_TRUE inside this lambda returns only from the lambda, so a failed write does not stop
    // the rest of the test.
    auto write = [&] (juce::Component& c, const char* name)
    {
        juce::PNGImageFormat png;
        juce::FileOutputStream stream (out.getChildFile (juce::String (name) + ".png"));
        stream.setPosition (0);
        stream.truncate();
        ASSERT_TRUE (png.writeImageToStream (c.createComponentSnapshot (c.getLocalBounds()), stream));
    };

    auto editor = editorAt (1.0f);
    const double levels[5] = { 0.3, 0.5, 0.25, 0.8, 0.6 };
    // Meters 1 to 4 take the table value on the left channel and 70% of it on the right, e.g.
    // meter 3 gets 0.8 and 0.56; levels[0] is unused because meter 0 is set to 0.6 on both
    // channels below.
    for (int m = 1; m < 5; ++m)
    {
        processor->meterManagers[(size_t) m]->displayLevel[0] = levels[m];
        processor->meterManagers[(size_t) m]->displayLevel[1] = levels[m] * 0.7;
    }
    processor->meterManagers[0]->displayLevel[0] = 0.6;
    processor->meterManagers[0]->displayLevel[1] = 0.6;
    processor->driveLevel->displayLevel = 0.2;
    editor->meterMaster->tick();
    editor->meterMaster->tick();
    write (*editor, "meters_1.0x_levels");

    QM_Plugin_Template::Def_Anime_Off = true;
    auto& km = *editor->browser->knobMaster;
    km.openFlavorPanel();
    km.flavorPanel->flavorButtons[3]->triggerClick();
    // Running the message loop lets the work queued by the click be handled before the snapshot.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    // Calling the callback by hand updates the tube meter once, without waiting for its timer.
    km.flavorPanel->tubeMeter->timerCallback();
    write (*editor, "flavor_panel_1.0x_console1");
}
