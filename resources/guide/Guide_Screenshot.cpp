// Renders the editor headless, at its design size, for the user guides. Usage: corvex_guide_screenshot <out.png>
// Built from the plug-in's own code, without the guide archive (which this picture goes into).
#include "editor/PluginEditor.h"
#include "platform/Support_Paths.h"
#include "processor/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s out.png\n", argv[0]);
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI framework;
    // Folders of its own, so no options file of the user is read or written.
    const auto root = juce::File::createTempFile ("corvex_guide_shot");
    root.createDirectory();
    SupportPaths::setOverride ({ root.getChildFile ("Documents"), root.getChildFile ("config") });
    QM_Plugin_Template::Update_Check = false;
    int result = 1;
    {
        QM_Plugin_Template processor;
        processor.optionsLoaded = true;
        processor.uiScaleSaved = 1.0f;
        QM_Plugin_Template_Editor editor (processor);
        editor.createComponentSnapshot (editor.getLocalBounds()); // the first paint serves the requests
        const auto image = editor.createComponentSnapshot (editor.getLocalBounds());
        const juce::File out (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
        out.deleteFile();
        juce::FileOutputStream stream (out);
        if (stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream))
            result = 0;
    }
    SupportPaths::setOverride ({});
    root.deleteRecursively();
    return result;
}
