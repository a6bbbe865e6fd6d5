#include "dsp/drive/Drive_Algorithm_14.h"
#include "dsp/util/Fast_Math.h"

#include <algorithm>
#include <cmath>

double Drive_Algorithm_14::shape (int channel, double x, double gain)
{
    const double u = std::clamp (dither[channel].substitute (x, 1.18e-23, 1.18e-17) * gain, -limit, limit);
    const double y = sineVariant ? Fast_Math::sin (u) : Drive_Math::P (u);
    lastOutput[channel] = y;
    return y;
}

void Drive_Algorithm_14::processMono (double* samples, int numSamples)
{
    for (int j = 0; j < numSamples; ++j)
        samples[j] = shape (0, samples[j], 1.0);
}

void Drive_Algorithm_14::processStereo (double* left, double* right, int numSamples)
{
    for (int j = 0; j < numSamples; ++j)
    {
        left[j] = shape (0, left[j], balanceGain[0]);
        right[j] = shape (1, right[j], balanceGain[1]);
    }
}
