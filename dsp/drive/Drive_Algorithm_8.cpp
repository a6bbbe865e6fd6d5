/*
 * A memoryless clipper: setAmount() picks one of three curves, and both paths shape each sample
 * with it alone. The stereo path adds per-channel gains from setBalance(). gain3 scales the input
 * before the clamp, gain1 scales the curve's argument and gain2 scales its output.
 */
#include "dsp/drive/Drive_Algorithm_8.h"
#include "dsp/util/Fast_Math_Sine.h"
#include "dsp/util/Math_Constants.h"

#include <algorithm>
#include <cmath>

namespace
{
// Where the first curve's sine stops: the model's own pi/2, two units in the last place above the double nearest it.
constexpr double sineLimit = 1.570796326794897;
using Math_Constants::driveRootHalfPi;

double divisor (double c)
{
    // Keeps the division in case 2 defined at zero, where the divisor becomes 1.
    return c == 0.0 ? 1.0 : std::abs (c);
}
} // namespace

bool Drive_Algorithm_8::setAmount (double v)
{
    if (!std::isfinite (v) || std::abs (v) > 1.0e6)
        return false;
    // The cast truncates toward zero: v in 0..0.333 gives 0, 0.334..0.666 gives 1 and 0.667..1
    // gives 2. Above about 1.0004 the result is 3, and at or below −0.334 it is negative. Both of
    // those fall to the default case, which does no shaping.
    curveType = static_cast<int> (v * 2.999);
    return true;
}

void Drive_Algorithm_8::setBalance (double w)
{
    gain1[0] = 1.0 + 0.3 * w;
    gain1[1] = 1.0 - 0.3 * w;
    gain2[0] = 1.0 - 0.04 * w;
    gain2[1] = 1.0 + 0.04 * w;
    gain3[0] = 1.0 - 0.23 * w;
    gain3[1] = 1.0 + 0.23 * w;
}

void Drive_Algorithm_8::prepare (double fs)
{
    sampleRate = fs;
}

double Drive_Algorithm_8::shapeMono (double x) const
{
    switch (curveType)
    {
    case 0:
        return Fast_Math::Coarse::sin (std::clamp (x, -sineLimit, sineLimit));
    case 1:
    {
        const double c = std::clamp (x, -1.0, 1.0);
        // At c = 1: (1 − 0.36) × 1.5 = 0.96.
        return (c - (0.6 * std::abs (c)) * (0.6 * std::abs (c)) * c) * 1.5;
    }
    case 2:
    {
        const double c = std::clamp (x, -driveRootHalfPi, driveRootHalfPi);
        return Fast_Math::Coarse::sin (std::abs (c) * c) / divisor (c);
    }
    default:
        return x;
    }
}

double Drive_Algorithm_8::shapeStereo (int channel, double x) const
{
    const double g1 = gain1[channel];
    const double g2 = gain2[channel];
    const double g3 = gain3[channel];
    const double scaled = x * g3;
    switch (curveType)
    {
    case 0:
    {
        const double c = std::clamp (scaled, -sineLimit, sineLimit);
        return g2 * Fast_Math::Coarse::sin (g1 * c);
    }
    case 1:
    {
        const double c = std::clamp (scaled, -1.0, 1.0);
        return (c - 0.36 * std::abs (g2 * c) * std::abs (g1 * c) * c) * 1.5;
    }
    case 2:
    {
        const double c = std::clamp (scaled, -driveRootHalfPi, driveRootHalfPi);
        const double u = std::abs (g1 * c) * c;
        return g2 * Fast_Math::Coarse::sin (u) / divisor (c);
    }
    default:
        // Types outside 0..2 still apply the gain3 balance.
        return scaled;
    }
}

void Drive_Algorithm_8::processMono (double* samples, int numSamples)
{
    for (int j = 0; j < numSamples; ++j)
        samples[j] = lastOutput[0] = shapeMono (samples[j]);
}

void Drive_Algorithm_8::processStereo (double* left, double* right, int numSamples)
{
    for (int j = 0; j < numSamples; ++j)
    {
        left[j] = lastOutput[0] = shapeStereo (0, left[j]);
        right[j] = lastOutput[1] = shapeStereo (1, right[j]);
    }
}
