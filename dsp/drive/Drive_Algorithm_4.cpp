/*
 * Shapes each sample through a number of sine passes, steered by how far the input moved since the
 * previous sample. prepare() only stores the rate. startBlock() restores the three pass parameters
 * to their defaults.
 */
#include "dsp/drive/Drive_Algorithm_4.h"
#include "dsp/util/Fast_Math_Sine.h"
#include "dsp/util/Math_Constants.h"

#include <algorithm>
#include <cmath>

void Drive_Algorithm_4::prepare (double fs)
{
    sampleRate = fs;
}

void Drive_Algorithm_4::startBlock()
{
    passCount = 1.4884;
    spread = 0.0254647908;
    partialPass = 0.96;
}

double Drive_Algorithm_4::sine (double u) const
{
    return sineVariant ? Fast_Math::Coarse::sin (u) : Fast_Math::Coarse::sinToEleventh (u);
}

double Drive_Algorithm_4::shape (int channel, double x)
{
    double c = std::clamp (x, -1.259, 1.259);
    const double dx = c - previousInput[channel];
    previousInput[channel] = c;

    const double slew = sine (std::min (std::abs (dx), Math_Constants::drivePi));
    // d takes the sign of the slope and grows with its sine, so rising and falling edges shift the
    // passes in opposite directions.
    const double d = c * 1.557079633 * (dx > 0.0 ? 0.1162389262 : -0.1162389262) * slew;

    // Each whole unit of passCount gives a pass with g = 2, and the fraction gives a weaker pass.
    // With 1.4884 the loop runs g = 2, then g ≈ 1.535 × 0.4884 ≈ 0.750. A passCount of zero or
    // less skips the loop and returns 0.98 times the clamped input.
    for (double v = passCount; v > 0.0; v -= 1.0)
    {
        const double g = v > 1.0 ? 2.0 : (1.0 + partialPass * 0.557079633) * v;
        const double t = std::min (std::abs (c) + d, Math_Constants::driveHalfPi);
        const double t2 = std::min (g * sine (t) + d, Math_Constants::driveHalfPi);
        const double s = sine (t2);
        const double lo = g - spread;
        const double hi = g + spread;
        if (c > 0.0)
            c = c * ((d + 1.0) - lo) + (lo + d) * s;
        else
            c = c * ((d + 1.0) - hi) - s * (hi + d);
    }

    const double y = 0.98 * c;
    lastOutput[channel] = y;
    return y;
}

void Drive_Algorithm_4::processMono (double* samples, int numSamples)
{
    for (int j = 0; j < numSamples; ++j)
        samples[j] = shape (0, samples[j]);
}

void Drive_Algorithm_4::processStereo (double* left, double* right, int numSamples)
{
    for (int j = 0; j < numSamples; ++j)
    {
        left[j] = shape (0, left[j]);
        right[j] = shape (1, right[j]);
    }
}
