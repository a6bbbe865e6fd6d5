/*
 * Applies the parabolic curve to each dithered sample scaled by 0.52, and keeps each channel's
 * last output.
 */
#include "dsp/drive/Drive_Algorithm_12.h"
#include "dsp/util/Math_Constants.h"

// Uses 2a - a² on (0, 1] and its mirror below zero, meeting ±1 with zero slope: a = 0.5 gives
// 0.75. A NaN fails every test and returns 0.
double Drive_Algorithm_12::curve (double a)
{
    if (a > 1.0)
        return 1.0;
    if (a > 0.0)
        return 1.0 - (1.0 - a) * (1.0 - a);
    if (a < -1.0)
        return -1.0;
    if (a < 0.0)
        return (a + 1.0) * (a + 1.0) - 1.0;
    return 0.0;
}

void Drive_Algorithm_12::processMono (double* samples, int numSamples)
{
    for (int j = 0; j < numSamples; ++j)
        samples[j] = lastOutput[0] = curve (
            dither[0].substitute (samples[j], Math_Constants::ditherBelow, Math_Constants::ditherScale) * 0.52);
}

void Drive_Algorithm_12::processStereo (double* left, double* right, int numSamples)
{
    for (int j = 0; j < numSamples; ++j)
    {
        left[j] = lastOutput[0]
            = curve (dither[0].substitute (left[j], Math_Constants::ditherBelow, Math_Constants::ditherScale)
                     * balanceGain[0] * 0.52);
        right[j] = lastOutput[1]
            = curve (dither[1].substitute (right[j], Math_Constants::ditherBelow, Math_Constants::ditherScale)
                     * balanceGain[1] * 0.52);
    }
}
