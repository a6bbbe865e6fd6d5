#pragma once

// Whole renders held to the renders of the plain forms. With CORVEX_RENDER_DUMP set to a folder, each render is
// written there (raw doubles, channel after channel); with CORVEX_RENDER_REFERENCE set to a folder of such files,
// each render is held to its file within the bound on any change of the sound. The reference program (built with
// CORVEX_REFERENCE_MATH: the library functions for the approximations, the per-sample steps for the block and fused
// loops that have them) dumps, the normal test programs compare. Code without a plain form (the equaliser's filters,
// the oversampler, most numbered drive models) renders the same in both: tests/CMakeLists.txt names those cases and
// where they are compared instead.
#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace Render_Reference
{
// The bound on any change of the sound: the difference stays below -120 dB RMS relative to the reference's RMS,
// and no sample moves by more than 1e-5.
constexpr double maxRelativeRmsDeviation = 1e-6;
constexpr double maxSampleDeviation = 1e-5;

inline std::string renderFile (const char* folder, const char* name, const char* what)
{
    return std::string (folder) + "/" + name + "_" + what + ".f64";
}

inline void checkWholeRender (const juce::AudioBuffer<double>& b, const char* name, const char* what)
{
    if (const char* dump = std::getenv ("CORVEX_RENDER_DUMP"))
    {
        std::ofstream out (renderFile (dump, name, what), std::ios::binary);
        for (int c = 0; c < b.getNumChannels(); ++c)
            out.write (reinterpret_cast<const char*> (b.getReadPointer (c)),
                       static_cast<std::streamsize> (sizeof (double) * static_cast<size_t> (b.getNumSamples())));
        ASSERT_TRUE (out.good()) << renderFile (dump, name, what);
    }
    const char* reference = std::getenv ("CORVEX_RENDER_REFERENCE");
    if (reference == nullptr)
        return;
    std::ifstream in (renderFile (reference, name, what), std::ios::binary);
    ASSERT_TRUE (in.good()) << renderFile (reference, name, what);
    double errorSquares = 0.0, signalSquares = 0.0, worst = 0.0;
    std::vector<double> expected (static_cast<size_t> (b.getNumSamples()));
    for (int c = 0; c < b.getNumChannels(); ++c)
    {
        in.read (reinterpret_cast<char*> (expected.data()),
                 static_cast<std::streamsize> (sizeof (double) * expected.size()));
        ASSERT_TRUE (in.good());
        for (int i = 0; i < b.getNumSamples(); ++i)
        {
            const double x = expected[static_cast<size_t> (i)], e = b.getSample (c, i) - x;
            errorSquares += e * e;
            signalSquares += x * x;
            worst = std::max (worst, std::abs (e));
        }
    }
    const double relative = std::sqrt (errorSquares / signalSquares);
    if (errorSquares == 0.0)
        std::printf ("%s %s: identical\n", name, what);
    else
        std::printf ("%s %s: difference %.1f dB RMS relative, worst sample %.3g\n", name, what,
                     20.0 * std::log10 (relative), worst);
    EXPECT_LT (relative, maxRelativeRmsDeviation) << name << " " << what;
    EXPECT_LE (worst, maxSampleDeviation) << name << " " << what;
}
} // namespace Render_Reference
