/*
 * Clips each dithered, gain-scaled sample to ±limit, takes its sine, then clips and takes the sine
 * again. sineVariant picks the fine or coarse sine; only the fine one gets a two-lane stereo path,
 * and the coarse one runs sample by sample.
 */
#include "dsp/drive/Drive_Algorithm_13.h"
#include "dsp/util/Fast_Math_Sine.h"
#include "dsp/util/Math_Constants.h"

#include <algorithm>
#include <cmath>

double Drive_Algorithm_13::shape (int channel, double x, double gain)
{
    const double u = std::clamp (
        dither[channel].substitute (x, Math_Constants::ditherBelow, Math_Constants::ditherScale) * gain, -limit, limit);
    const double y1 = sineVariant ? Fast_Math::Fine::sin (u) : Fast_Math::Coarse::sin (u);
    // The second clamp matters only when limit is below the first sine's output.
    const double c = std::clamp (y1, -limit, limit);
    const double y = sineVariant ? Fast_Math::Fine::sin (c) : Fast_Math::Coarse::sin (c);
    lastOutput[channel] = y;
    return y;
}

void Drive_Algorithm_13::processMono (double* samples, int numSamples)
{
    for (int j = 0; j < numSamples; ++j)
        samples[j] = shape (0, samples[j], 1.0);
}

LANES_CLONES void Drive_Algorithm_13::processStereo (double* left, double* right, int numSamples)
{
    // The block needs at least one sample so y is assigned before the split below; an empty block
    // falls to the scalar loop, which does nothing.
    if (sineVariant && numSamples > 0)
    {
        // Left and right in one register: the dither stays per channel, the rest is the same arithmetic.
        using Lanes::Doubles;
        const Doubles<2> gain = Lanes::make (balanceGain[0], balanceGain[1]);
        const Doubles<2> upper = Doubles<2>::expand (limit), lower = Doubles<2>::expand (-limit);
        // max then min leaves a NaN as it is, like std::clamp.
        const auto clamp = [&] (Doubles<2> v) { return Lanes::min (upper, Lanes::max (lower, v)); };
        Doubles<2> y;
        for (int j = 0; j < numSamples; ++j)
        {
            // Each channel's dither is called once per sample, as in the scalar loop, so both
            // paths advance the dither states alike.
            const Doubles<2> x = Lanes::make (
                dither[0].substitute (left[j], Math_Constants::ditherBelow, Math_Constants::ditherScale),
                dither[1].substitute (right[j], Math_Constants::ditherBelow, Math_Constants::ditherScale));
            y = Fast_Math::Fine::sin (clamp (Fast_Math::Fine::sin (clamp (x * gain))));
            Lanes::store (y, left, right, j);
        }
        Lanes::split (y, lastOutput[0], lastOutput[1]);
        return;
    }
    for (int j = 0; j < numSamples; ++j)
    {
        left[j] = shape (0, left[j], balanceGain[0]);
        right[j] = shape (1, right[j], balanceGain[1]);
    }
}
