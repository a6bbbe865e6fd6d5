// Nothing reaches the user's folders before the editor shows on a real display: a processor listed and saved, and an
// editor built, painted and dropped the way a plug-in scan or a manifest tool does it, leave a fresh home empty; the
// editor on screen writes its options file at its first paint.
#include "tests/editor/Editor_Fixture.h"

#include <cstdlib>
#include <string>

namespace
{
void pump (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

// A fresh, empty home for the test's lifetime, with the system's folders and display in force.
struct Fresh_Home
{
    Fresh_Home()
    {
        previous = juce::SystemStats::getEnvironmentVariable ("HOME", {});
        auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getChildFile ("corvex_fresh_home_XXXXXX")
                           .getFullPathName()
                           .toStdString();
        if (mkdtemp (pattern.data()) != nullptr)
            folder = juce::File (pattern);
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        SupportPaths::setOverride ({});
        Display_Provider::setOverride (nullptr);
    }
    ~Fresh_Home()
    {
        setenv ("HOME", previous.toRawUTF8(), 1);
        folder.deleteRecursively();
    }
    // What the plug-in wrote; the desktop libraries of the process may keep their caches in ~/.cache.
    juce::StringArray written() const
    {
        juce::StringArray paths;
        const auto caches = folder.getChildFile (".cache");
        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, true))
            if (f != caches && !f.isAChildOf (caches))
                paths.add (f.getFullPathName());
        return paths;
    }
    juce::String previous;
    juce::File folder;
};
} // namespace

TEST (Options_Without_Display, ProcessorAndAnUnshownEditorWriteNothing)
{
    const Fresh_Home home;
    ASSERT_TRUE (home.folder.isDirectory());
    ASSERT_EQ (SupportPaths::current().documents.getParentDirectory(), home.folder);
    {
        QM_Plugin_Template processor;
        for (auto* parameter : processor.getParameters())
            EXPECT_TRUE (parameter->getName (100).isNotEmpty());
        juce::MemoryBlock state;
        processor.getStateInformation (state);

        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->setSize (editor->getWidth() + 40, editor->getHeight() + 40); // a change that is kept once shown
        for (int i = 0; i < 2; ++i)
        {
            editor->createComponentSnapshot (editor->getLocalBounds(), true, 0.25f);
            pump (300); // the start timer has run, and a held write would be due now
        }
        // No first-start scale is taken away from a display either.
        EXPECT_FALSE (processor.optionsLoaded.load());
    }
    EXPECT_TRUE (home.written().isEmpty()) << home.written().joinIntoString (", ");
}

// With the real-window tests: the editor needs a window on a display.
using Editor_Window_Test_Options = Editor_Fixture;

TEST_F (Editor_Window_Test_Options, OptionsFileWrittenOnceTheEditorShows)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display (run under xvfb-run)";
    Display_Provider::setOverride (nullptr); // the virtual display itself
    auto editor = editorAt (0.6f);
    editor->createComponentSnapshot (editor->getLocalBounds(), true, 0.25f);
    EXPECT_FALSE (optionsFile().exists());

    editor->setTopLeftPosition (10, 10);
    editor->addToDesktop (0);
    editor->setVisible (true);
    for (int i = 0; i < 40 && !optionsFile().existsAsFile(); ++i)
        pump (25);
    ASSERT_TRUE (optionsFile().existsAsFile());
    const auto stored = juce::JSON::parse (optionsFile().loadFileAsString());
    EXPECT_NEAR ((double) stored.getProperty ("Option_Resize_Scale", {}), 0.6, 0.01);
    editor.reset();

    // A first start without a file: the scale kept is the display's default, not the design-size fallback's.
    ASSERT_TRUE (optionsFile().deleteFile());
    processor->optionsLoaded = false;
    editor = std::make_unique<QM_Plugin_Template_Editor> (*processor);
    editor->setTopLeftPosition (10, 10);
    editor->addToDesktop (0);
    editor->setVisible (true);
    for (int i = 0; i < 40 && !optionsFile().existsAsFile(); ++i)
        pump (25);
    pump (300);
    const auto area = Display_Provider::current().userArea (*editor);
    const float expected = Display_Class::classify (area.getWidth(), area.getHeight()).defaultScale;
    EXPECT_NE (
        expected,
        Display_Class::classify (Display_Provider::fallbackWidth, Display_Provider::fallbackHeight).defaultScale);
    EXPECT_EQ (editor->getWidth(), (int) (1456.0f * expected));
    const auto first = juce::JSON::parse (optionsFile().loadFileAsString());
    EXPECT_NEAR ((double) first.getProperty ("Option_Resize_Scale", {}), expected, 0.002);
}
