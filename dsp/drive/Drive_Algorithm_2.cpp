/*
 * Runs each channel through a one-pole high-pass, an odd saturating curve and a per-sample slew
 * limit. Two filter states per channel take alternate samples, and the toggle carries across
 * blocks.
 */
#include "dsp/drive/Drive_Algorithm_2.h"
#include "dsp/util/Fast_Math_Sine.h"
#include "dsp/util/Math_Constants.h"

#include <cmath>

void Drive_Algorithm_2::prepare (double fs)
{
    sampleRate = fs;
    // Scales the filter coefficient to the rate: at 88200 Hz it halves.
    rateRatio = 44100.0 / fs;
}

void Drive_Algorithm_2::startBlock()
{
    outputScale = 0.54;
}

double Drive_Algorithm_2::shape (int channel, int state, double x)
{
    double& lp = lowPass[channel][state];
    lp = lp + (x - lp) * (0.005832 * rateRatio);
    const double h = x - lp;
    const double a = std::abs (h) * Math_Constants::driveHalfPi;
    const double s = a > Math_Constants::driveHalfPi
                         ? 1.0
                         : (sineVariant ? Fast_Math::Coarse::sin (a) : Fast_Math::Coarse::sinToEleventh (a));
    // Both branches give 2.56 s - 1.56 |h| with h's sign, and s depends only on |h|, so the curve
    // is odd.
    double y = h > 0.0 ? (s - h) * 2.5600000000000005 + h : s * -2.5600000000000005 + h * -1.5600000000000005;

    double& p = previousOutput[channel];
    // Caps each step at 0.33362176 before outputScale: from 0, a target of 1 becomes 0.33362176.
    if (y - p > 0.33362176)
        y = p + 0.33362176;
    else if (y - p < -0.33362176)
        y = p - 0.33362176;
    p = y;

    y *= outputScale;
    lastOutput[channel] = y;
    return y;
}

void Drive_Algorithm_2::processMono (double* samples, int numSamples)
{
    for (int j = 0; j < numSamples; ++j)
    {
        samples[j] = shape (0, alternate ? 0 : 1, samples[j]);
        alternate = !alternate;
    }
}

void Drive_Algorithm_2::processStereo (double* left, double* right, int numSamples)
{
    for (int j = 0; j < numSamples; ++j)
    {
        const int state = alternate ? 0 : 1;
        left[j] = shape (0, state, left[j]);
        right[j] = shape (1, state, right[j]);
        alternate = !alternate;
    }
}
