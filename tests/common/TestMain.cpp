// Runs every test with the framework initialised (message manager, fonts, images),
// so GUI classes can be built and rendered headless.
// Programs that link the plug-in's core (not the host tests, which load the built plug-in) reach its update check.
#if __has_include("editor/Update_Checker.h")
#include "editor/Update_Checker.h"
#define CORVEX_HAS_CORE 1
#endif

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
// Everything the plug-in writes under the user's home (options file, presets, guides) lands in a temporary home
// for the run, also from tests that use the system's folders; it is removed at the end.
struct Temporary_Home
{
    Temporary_Home()
    {
        // Made atomically: test programs run side by side.
        auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getChildFile ("corvex_test_home_XXXXXX")
                           .getFullPathName()
                           .toStdString();
        if (mkdtemp (pattern.data()) == nullptr)
        {
            std::fprintf (stderr, "cannot make a temporary home\n");
            std::exit (1);
        }
        folder = juce::File (pattern);
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }
    ~Temporary_Home() { folder.deleteRecursively(); }
    juce::File folder;
};
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    const Temporary_Home home;
    juce::ScopedJuceInitialiser_GUI framework;
#if CORVEX_HAS_CORE
    // Tests never ask the real update server; those that check talk to their own loopback server.
    LatestVersionCheckerAndUpdater::setServerBase ({});
#endif
    return RUN_ALL_TESTS();
}
