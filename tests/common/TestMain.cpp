// Runs every test with the framework initialised (message manager, fonts, images),
// so GUI classes can be built and rendered headless.
// Programs that link the plug-in's core (not the host tests, which load the built plug-in) reach its update check.
#if __has_include("editor/Update_Checker.h")
#include "editor/Update_Checker.h"
#define CORVEX_HAS_CORE 1
#endif

#include "Render_Reference.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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

// GoogleTest's own filter wildcards: '*' any run of characters, '?' any one.
bool matchesPattern (const char* pattern, const char* name)
{
    if (*pattern == '\0')
        return *name == '\0';
    if (*pattern == '*')
        return matchesPattern (pattern + 1, name) || (*name != '\0' && matchesPattern (pattern, name + 1));
    return *name != '\0' && (*pattern == '?' || *pattern == *name) && matchesPattern (pattern + 1, name + 1);
}

// GoogleTest passes a filter that selects nothing, and a run whose every test skipped. The CTest entries written by
// hand that pick their tests by a filter set CORVEX_REQUIRE_TESTS=1 (tests/CMakeLists.txt): each positive pattern of
// the filter must then have selected at least one test that ran and did not skip, or the program fails, so a renamed
// suite or a missing precondition cannot pass as a run.
bool everyPatternRanATest()
{
    const std::string filter = ::testing::GTEST_FLAG (filter);
    const std::string positive = filter.substr (0, filter.find ('-'));
    std::vector<std::string> patterns;
    for (size_t start = 0; start <= positive.size();)
    {
        const size_t end = std::min (positive.find (':', start), positive.size());
        if (end > start)
            patterns.push_back (positive.substr (start, end - start));
        start = end + 1;
    }
    if (patterns.empty())
        patterns.push_back ("*");

    const auto& unit = *::testing::UnitTest::GetInstance();
    bool ok = true;
    for (const auto& pattern : patterns)
    {
        int selected = 0, ran = 0;
        for (int s = 0; s < unit.total_test_suite_count(); ++s)
        {
            const auto& suite = *unit.GetTestSuite (s);
            for (int t = 0; t < suite.total_test_count(); ++t)
            {
                const auto& test = *suite.GetTestInfo (t);
                const std::string name = std::string (test.test_suite_name()) + "." + test.name();
                if (!test.should_run() || !matchesPattern (pattern.c_str(), name.c_str()))
                    continue;
                ++selected;
                if (!test.result()->Skipped())
                    ++ran;
            }
        }
        if (ran == 0)
        {
            std::fprintf (stderr, "CORVEX_REQUIRE_TESTS: filter pattern '%s' selected %d test(s) and none ran\n",
                          pattern.c_str(), selected);
            ok = false;
        }
    }
    return ok;
}
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    // GoogleTest has taken its own flags; the one argument left that this program knows is the renders it must make.
    const char* renderRequire = nullptr;
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument (argv[i]), flag (Render_Reference::requireArgument);
        if (argument.compare (0, flag.size(), flag) != 0)
        {
            std::fprintf (stderr, "unknown argument '%s'\n", argv[i]);
            return 1;
        }
        renderRequire = argv[i] + flag.size();
    }
    const Temporary_Home home;
    juce::ScopedJuceInitialiser_GUI framework;
#if CORVEX_HAS_CORE
    // Tests never ask the real update server; those that check talk to their own loopback server.
    LatestVersionCheckerAndUpdater::setServerBase ({});
#endif
    const int result = RUN_ALL_TESTS();
    const char* require = std::getenv ("CORVEX_REQUIRE_TESTS");
    const bool testsRan = require == nullptr || std::string (require) != "1" || everyPatternRanATest();
    // The renders a run must write or compare (--corvex_render_require), counted whatever the filter selected.
    const bool rendersMade = Render_Reference::requiredRendersMade (renderRequire);
    return testsRan && rendersMade ? result : 1;
}
