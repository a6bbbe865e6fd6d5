// Screenshots of the whole strip with each preamp model and Line/Mic state, and crops of the preamp and master
// panels, rendered headless for looking at. Written only when CORVEX_SCREENSHOT_DIR names a folder.
#include "tests/editor/Editor_Fixture.h"
#include "tests/panels/Panel_Fixture.h"

using Panels_Screenshot = Editor_Fixture;

TEST_F (Panels_Screenshot, PreampModelsAndLineMic)
{
    const auto out = screenshotFolder();
    if (out == juce::File())
        GTEST_SKIP() << "set CORVEX_SCREENSHOT_DIR to write the screenshots";
    // ASSERT_TRUE inside the lambda returns only from the lambda, so a failed write records a
    // failure and the loops go on to the next screenshot.
    auto write = [&] (const juce::Image& image, const juce::String& name)
    { ASSERT_TRUE (writeScreenshot (out, image, name)); };
    auto set = [this] (const char* id, float plain) { setPlain (*processor, id, plain); };
    const char* models[] = { "84", "31", "Mod" };
    for (const bool stereo : { true, false })
        for (int model = 0; model < 3; ++model)
            for (const bool mic : { false, true })
            {
                // Mono is drawn once, with model 1, so the run writes six stereo strips and two
                // mono strips.
                if (!stereo && model != 1)
                    continue; // the mono plates do not depend on the model
                juce::AudioProcessor::BusesLayout layout;
                const auto set2 = stereo ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::mono();
                layout.inputBuses.add (set2);
                layout.outputBuses.add (set2);
                processor->setBusesLayout (layout);
                set ("Preamp Select", (float) model);
                set ("LINE MIC", mic ? 1.0f : 0.0f);
                // The knob values change with the model so each picture shows other positions:
                // model 2 gives Preamp 40 and Trim 3.
                set ("Preamp", 10.0f + 15.0f * (float) model);
                set ("Trim", -2.0f + 2.5f * (float) model);
                // OverSampling is on only for model 1, and Routing is off only for model 2.
                set ("OverSampling", (float) (model == 1));
                set ("Routing", (float) (model != 2));
                set ("Power", 1.0f);
                set ("Condition", 50.0f);
                set ("MasterGain", -1.5f);
                // A new editor for each combination is built against the layout and parameters
                // just set.
                auto editor = editorAt (1.0f);
                editor->createComponentSnapshot (editor->getLocalBounds()); // the first paint serves the requests
                editor->bgLayer->Line_Mic_SetUP();
                // This second snapshot is the one written; it is taken after the Line/Mic setup
                // has run on the state that the first paint settled.
                const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
                const auto name = juce::String ("strip_") + (stereo ? "stereo_" : "mono_") + models[model]
                                  + (mic ? "_MIC" : "_LINE");
                write (image, name);
                // Crops are written only for stereo LINE, one preamp and one master crop per
                // model, in editor coordinates at scale 1.0. createCopy gives each crop pixels of
                // its own rather than a view into the full snapshot.
                if (stereo && !mic)
                {
                    write (image.getClippedImage ({ 150, 320, 250, 512 }).createCopy(),
                           "preamp_panel_" + juce::String (models[model]));
                    write (image.getClippedImage ({ 1070, 120, 210, 712 }).createCopy(),
                           "master_panel_" + juce::String (models[model]));
                }
            }
}
