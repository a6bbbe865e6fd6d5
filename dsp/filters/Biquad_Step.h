#pragma once

#include "dsp/util/Lanes.h"

// One sample through a second-order section in transposed direct form II, on any value type: one double, or
// lanes of independent sections. Every section of this form takes its step from here, so a lane gives exactly
// the samples of the one-channel recursion.
template <typename V>
LANES_INLINE V biquadStep (const V& b0, const V& b1, const V& b2, const V& a1, const V& a2, V& z1, V& z2,
                           const V& x) noexcept
{
    const V y = b0 * x + z1;
    z1 = z2 + b1 * x - a1 * y;
    z2 = b2 * x - a2 * y;
    return y;
}

// A section's coefficients and state held as values of V (locals of a loop), stepping with biquadStep.
template <typename V> struct Biquad_Step
{
    V b0, b1, b2, a1, a2, z1, z2;

    LANES_INLINE V tick (const V& x) noexcept { return biquadStep (b0, b1, b2, a1, a2, z1, z2, x); }
};
