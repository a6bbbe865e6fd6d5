#pragma once

// Whole renders held to the renders of the plain forms. With CORVEX_RENDER_DUMP set to a folder, each render is
// written there (raw doubles, channel after channel); with CORVEX_RENDER_REFERENCE set to a folder of such files,
// each render is held to its file within the bound on any change of the sound. The reference program (built with
// CORVEX_REFERENCE_MATH: the library functions for the approximations, the per-sample steps for the block and fused
// loops that have them) dumps, the normal test programs compare. Code without a plain form (the equaliser's filters,
// the oversampler, most numbered drive models) renders the same in both: tests/CMakeLists.txt names those cases and
// where they are compared instead.
//
// Each render is named by its case and its kind ("chain", "stages", "engine"); the test files register how many
// cases of each kind their tables hold. A run given the argument --corvex_render_require=dump:<kind>,... or
// --corvex_render_require=compare:<kind>,... fails at its end (tests/common/TestMain.cpp) unless it wrote, or compared
// with its file, every render of each kind named: a missing or empty folder variable, a filter that no longer selects
// the tests, an empty case table or a missing file cannot pass as a comparison. It is an argument, not a variable, so
// that a misspelt one is refused as an unknown argument instead of going unseen.
#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Render_Reference
{
// The bound on any change of the sound: the difference stays below -120 dB RMS relative to the reference's RMS,
// and no sample moves by more than 1e-5.
constexpr double maxRelativeRmsDeviation = 1e-6;
constexpr double maxSampleDeviation = 1e-5;

// What the run did per kind of render: the cases the tables hold, the renders written and those compared.
struct Tally
{
    size_t cases = 0;
    bool registered = false;
    std::set<std::string> written, compared;
};

inline std::map<std::string, Tally>& tallies()
{
    static std::map<std::string, Tally> kinds;
    return kinds;
}

// The test files call this with the size of their case table: every case makes one render of the kind.
inline bool expectRenders (const char* kind, size_t cases)
{
    auto& tally = tallies()[kind];
    tally.cases = cases;
    tally.registered = true;
    return true;
}

// A folder variable that is unset or empty names no folder.
inline const char* folderFrom (const char* variable)
{
    const char* folder = std::getenv (variable);
    return folder != nullptr && *folder != '\0' ? folder : nullptr;
}

inline const char* dumpFolder()
{
    return folderFrom ("CORVEX_RENDER_DUMP");
}
inline const char* referenceFolder()
{
    return folderFrom ("CORVEX_RENDER_REFERENCE");
}

inline std::string renderFile (const char* folder, const char* name, const char* what)
{
    return std::string (folder) + "/" + name + "_" + what + ".f64";
}

inline void checkWholeRender (const juce::AudioBuffer<double>& b, const char* name, const char* what)
{
    if (const char* dump = dumpFolder())
    {
        std::ofstream out (renderFile (dump, name, what), std::ios::binary);
        for (int c = 0; c < b.getNumChannels(); ++c)
            out.write (reinterpret_cast<const char*> (b.getReadPointer (c)),
                       static_cast<std::streamsize> (sizeof (double) * static_cast<size_t> (b.getNumSamples())));
        out.close();
        ASSERT_TRUE (out.good()) << renderFile (dump, name, what);
        tallies()[what].written.insert (name);
    }
    const char* reference = referenceFolder();
    if (reference == nullptr)
        return;
    std::ifstream in (renderFile (reference, name, what), std::ios::binary);
    ASSERT_TRUE (in.good()) << "no reference render " << renderFile (reference, name, what);
    double errorSquares = 0.0, signalSquares = 0.0, worst = 0.0;
    std::vector<double> expected (static_cast<size_t> (b.getNumSamples()));
    for (int c = 0; c < b.getNumChannels(); ++c)
    {
        in.read (reinterpret_cast<char*> (expected.data()),
                 static_cast<std::streamsize> (sizeof (double) * expected.size()));
        ASSERT_TRUE (in.good()) << "reference render too short: " << renderFile (reference, name, what);
        for (int i = 0; i < b.getNumSamples(); ++i)
        {
            const double x = expected[static_cast<size_t> (i)], e = b.getSample (c, i) - x;
            errorSquares += e * e;
            signalSquares += x * x;
            worst = std::max (worst, std::abs (e));
        }
    }
    ASSERT_EQ (in.peek(), std::ifstream::traits_type::eof())
        << "reference render longer than the render: " << renderFile (reference, name, what);
    tallies()[what].compared.insert (name);
    const double relative = std::sqrt (errorSquares / signalSquares);
    if (errorSquares == 0.0)
        std::printf ("%s %s: identical\n", name, what);
    else
        std::printf ("%s %s: difference %.1f dB RMS relative, worst sample %.3g\n", name, what,
                     20.0 * std::log10 (relative), worst);
    EXPECT_LT (relative, maxRelativeRmsDeviation) << name << " " << what;
    EXPECT_LE (worst, maxSampleDeviation) << name << " " << what;
}

constexpr const char* requireArgument = "--corvex_render_require=";

// Run at the program's end with the value of --corvex_render_require (nullptr when not given): true unless it names
// work this run did not do in full. Prints why.
inline bool requiredRendersMade (const char* require)
{
    if (require == nullptr)
        return true;
    const std::string value (require);
    const size_t colon = value.find (':');
    const std::string action = value.substr (0, colon);
    if (colon == std::string::npos || (action != "dump" && action != "compare") || colon + 1 == value.size())
    {
        std::fprintf (stderr, "--corvex_render_require='%s': expected dump:<kind>,... or compare:<kind>,...\n",
                      require);
        return false;
    }
    const bool dump = action == "dump";
    const char* variable = dump ? "CORVEX_RENDER_DUMP" : "CORVEX_RENDER_REFERENCE";
    if (folderFrom (variable) == nullptr)
    {
        std::fprintf (stderr, "--corvex_render_require asks to %s renders, but %s names no folder\n", action.c_str(),
                      variable);
        return false;
    }
    bool ok = true;
    for (size_t start = colon + 1; start <= value.size();)
    {
        const size_t end = std::min (value.find (',', start), value.size());
        const std::string kind = value.substr (start, end - start);
        start = end + 1;
        const auto found = tallies().find (kind);
        if (found == tallies().end() || !found->second.registered)
        {
            std::fprintf (stderr, "--corvex_render_require: no test of this program makes renders of kind '%s'\n",
                          kind.c_str());
            ok = false;
            continue;
        }
        const auto& tally = found->second;
        const size_t made = (dump ? tally.written : tally.compared).size();
        std::printf ("Renders of kind %s %s: %zu of %zu\n", kind.c_str(), dump ? "written" : "compared", made,
                     tally.cases);
        if (made != tally.cases || tally.cases == 0)
        {
            std::fprintf (stderr, "--corvex_render_require: %zu of the %zu renders of kind '%s' %s\n", made,
                          tally.cases, kind.c_str(), dump ? "written" : "compared with their reference");
            ok = false;
        }
    }
    return ok;
}
} // namespace Render_Reference
