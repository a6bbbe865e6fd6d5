/*
 * Drives samples through a clipper whose gain rides on the signal. Each sample clamps gainState to
 * [lowerLimit, upperLimit], scales the input, and adds x⁴·sinToEleventh(q) back to the gain. The
 * output is 0.67·clamp(2x, ±0.9999). In stereo, one gain state takes both channels' increments, so
 * the channels stay gain-linked.
 */
#include "dsp/drive/Drive_Algorithm_1.h"
#include "dsp/util/Fast_Math_Sine.h"

#include <algorithm>
#include <cmath>

void Drive_Algorithm_1::setAmount (double amount)
{
    // The range check comes before the int cast, which could not hold larger values. Truncation
    // means 0.9 selects 0 (upper 2.0), and any result other than 0 or 1 leaves the limits
    // unchanged.
    if (!std::isfinite (amount) || std::abs (amount) > 1.0e9)
        return;
    const int t = static_cast<int> (amount);
    if (t == 0)
        upperLimit = 2.0;
    else if (t == 1)
        upperLimit = 1.0;
    else
        return;
    lowerLimit = 0.3;
}

// The sample rate is unused.
void Drive_Algorithm_1::prepare (double) { }

double Drive_Algorithm_1::substitute (double x) const
{
    // Magnitudes below 1.18e-43, zero included, become tinyFactor × 1.18e-43.
    return std::abs (x) < 1.18e-43 ? tinyFactor * 1.18e-43 : x;
}

void Drive_Algorithm_1::processMono (double* samples, int numSamples)
{
    for (int j = 0; j < numSamples; ++j)
    {
        const double g = std::min (std::max (gainState, lowerLimit), upperLimit);
        const double x = substitute (samples[j]) * g;
        double q = std::abs (4.0 * x);
        // Any |4x| above 1 jumps to 4, so q is either in [0, 1] or exactly 4.
        if (q > 1.0)
            q = 4.0;
        const double x2 = x * x;
        incrementLeft = x2 * x2 * Fast_Math::Coarse::sinToEleventh (q);
        gainState = g + incrementLeft;
        const double y = std::clamp (2.0 * x, -0.9999, 0.9999) * 0.67;
        lastOutputLeft = y;
        samples[j] = y;
    }
}

void Drive_Algorithm_1::processStereo (double* left, double* right, int numSamples)
{
    for (int j = 0; j < numSamples; ++j)
    {
        const double g = std::min (std::max (gainState, lowerLimit), upperLimit);
        const double xl = substitute (left[j]) * g;
        const double xr = substitute (right[j]) * g;
        double ql = std::abs (4.0 * xl);
        double qr = std::abs (4.0 * xr);
        if (ql > 1.0)
            ql = 4.0;
        if (qr > 1.0)
            qr = 4.0;
        incrementLeft = xl * xl * xl * xl * Fast_Math::Coarse::sinToEleventh (ql);
        incrementRight = xr * xr * xr * xr * Fast_Math::Coarse::sinToEleventh (qr);
        // Both channels' increments feed the shared gain for the next sample.
        gainState = g + incrementLeft + incrementRight;
        lastOutputLeft = std::clamp (2.0 * xl, -0.9999, 0.9999) * 0.67;
        lastOutputRight = std::clamp (2.0 * xr, -0.9999, 0.9999) * 0.67;
        left[j] = lastOutputLeft;
        right[j] = lastOutputRight;
    }
}
