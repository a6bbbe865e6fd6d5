#include "dsp/drive/Drive_Algorithm_14.h"
#include "dsp/util/Fast_Math.h"
#include "dsp/util/Fast_Math_Pair.h"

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

STEREO_PAIR_CLONES void Drive_Algorithm_14::processStereo (double* left, double* right, int numSamples)
{
    if (sineVariant && numSamples > 0)
    {
        // Left and right in one register: the dither stays per channel, the rest is the same arithmetic.
        using Stereo_Pair::Pair;
        const Pair gain = Stereo_Pair::make (balanceGain[0], balanceGain[1]);
        const Pair upper = Pair::expand (limit), lower = Pair::expand (-limit);
        Pair y;
        for (int j = 0; j < numSamples; ++j)
        {
            const Pair x = Stereo_Pair::make (dither[0].substitute (left[j], 1.18e-23, 1.18e-17),
                                              dither[1].substitute (right[j], 1.18e-23, 1.18e-17));
            // max then min leaves a NaN as it is, like std::clamp.
            y = Fast_Math::sin (Pair::min (upper, Pair::max (lower, x * gain)));
            Stereo_Pair::store (y, left, right, j);
        }
        Stereo_Pair::split (y, lastOutput[0], lastOutput[1]);
        return;
    }
    for (int j = 0; j < numSamples; ++j)
    {
        left[j] = shape (0, left[j], balanceGain[0]);
        right[j] = shape (1, right[j], balanceGain[1]);
    }
}
