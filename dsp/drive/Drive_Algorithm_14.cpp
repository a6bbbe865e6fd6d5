#include "dsp/drive/Drive_Algorithm_14.h"
#include "dsp/util/Fast_Math_Sine.h"

#include <algorithm>
#include <cmath>

#if defined(__GNUC__) && !defined(__clang__)
// Vectors passed between inlined helpers only: the calling-convention note does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace
{
constexpr double tiny = Drive_Algorithm_14::tiny;
constexpr double tinyScale = Math_Constants::ditherScale;

#if defined(__GNUC__)
#define DRIVE_INLINE inline __attribute__ ((always_inline))
#else
#define DRIVE_INLINE inline
#endif

// True when no sample of the block takes the dither's substitute (none is tiny or NaN).
DRIVE_INLINE bool noneTiny (const double* x, int n)
{
    return Lanes::noneBelow (x, n, tiny);
}

// sin (clamp (gain x, -limit, limit)) over a block in place, four samples at a time; for blocks with no
// substitute and a limit within the sine's reduced range. librarySine's curve, chosen once for the block: up to
// closeSineLimit the fused step's close sine, beyond it the fine sine; the last samples take it one at a time.
DRIVE_INLINE void clipBlock (double* x, int n, double gain, double limit)
{
    int j = 0;
    using namespace Lanes;
    const auto clip = Drive_Algorithm_14::fusedStep (gain, limit);
    if (limit <= Drive_Algorithm_14::closeSineLimit)
        for (; j + 4 <= n; j += 4)
            storeAt (clip (loadAt<4> (x + j)), x + j);
    else
        for (; j + 4 <= n; j += 4)
        {
            Doubles<4> u = loadAt<4> (x + j) * clip.gain;
            u = select (u < clip.lower, clip.lower, u);
            u = select (clip.upper < u, clip.upper, u);
            storeAt (Fast_Math::Fine::sin (u), x + j);
        }
    for (; j < n; ++j)
        x[j] = Drive_Algorithm_14::librarySine (std::clamp (x[j] * gain, -limit, limit), limit);
}

} // namespace

double Drive_Algorithm_14::shape (int channel, double x, double gain)
{
    const double u = std::clamp (dither[channel].substitute (x, tiny, tinyScale) * gain, -limit, limit);
    const double y = sineVariant ? librarySine (u, limit) : Fast_Math::Coarse::sin (u);
    lastOutput[channel] = y;
    return y;
}

LANES_CLONES void Drive_Algorithm_14::processMono (double* samples, int numSamples)
{
    if (sineVariant && numSamples > 0 && limit <= 0x1p17 && noneTiny (samples, numSamples))
    {
        blockJump.advance (dither[0], numSamples);
        clipBlock (samples, numSamples, 1.0, limit);
        lastOutput[0] = samples[numSamples - 1];
        return;
    }
    for (int j = 0; j < numSamples; ++j)
        samples[j] = shape (0, samples[j], 1.0);
}

LANES_CLONES void Drive_Algorithm_14::processStereo (double* left, double* right, int numSamples)
{
    if (sineVariant && numSamples > 0 && limit <= 0x1p17 && noneTiny (left, numSamples) && noneTiny (right, numSamples))
    {
        // Without a substitute in the block the channels are memoryless curves: each runs on its own,
        // four samples at a time, and the dither states just move on.
        blockJump.advance (dither[0], numSamples);
        blockJump.advance (dither[1], numSamples);
        clipBlock (left, numSamples, balanceGain[0], limit);
        clipBlock (right, numSamples, balanceGain[1], limit);
        lastOutput[0] = left[numSamples - 1];
        lastOutput[1] = right[numSamples - 1];
        return;
    }
    if (sineVariant && numSamples > 0)
    {
        // Left and right in one register: the dither stays per channel, the rest is the same arithmetic.
        using Lanes::Doubles;
        const Doubles<2> gain = Lanes::make (balanceGain[0], balanceGain[1]);
        const Doubles<2> upper = Doubles<2>::expand (limit), lower = Doubles<2>::expand (-limit);
        Doubles<2> y;
        for (int j = 0; j < numSamples; ++j)
        {
            const Doubles<2> x = Lanes::make (dither[0].substitute (left[j], tiny, tinyScale),
                                              dither[1].substitute (right[j], tiny, tinyScale));
            // max then min leaves a NaN as it is, like std::clamp.
            y = librarySine (Lanes::min (upper, Lanes::max (lower, x * gain)), limit);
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
