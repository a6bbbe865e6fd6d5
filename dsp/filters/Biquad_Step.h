#pragma once

#include "dsp/util/Lanes.h"

#include <cmath>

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

// One sample through a second-order section in direct form I, from the last two inputs (x1 the latest) and
// outputs (y1 the latest), on any value type. The previous output's term comes last: the recursion through it
// bounds a loop's speed. The state is the caller's to move on, so a loop that takes two samples in a row can
// hand the second one the state in the order the first one left it.
template <typename V>
LANES_INLINE V directForm1Output (const V& b0, const V& b1, const V& b2, const V& a1, const V& a2, const V& x1,
                                  const V& x2, const V& y1, const V& y2, const V& x) noexcept
{
    return (b0 * x + b1 * x1 + b2 * x2 - a2 * y2) - a1 * y1;
}

// directForm1Output, then the state moved on by one sample.
template <typename V>
LANES_INLINE V directForm1Step (const V& b0, const V& b1, const V& b2, const V& a1, const V& a2, V& x1, V& x2, V& y1,
                                V& y2, const V& x) noexcept
{
    const V y = directForm1Output (b0, b1, b2, a1, a2, x1, x2, y1, y2, x);
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
}

// A state value left at a block's end, flushed to 0 at or below single-precision 1e-8 in magnitude so that decays never
// go denormal. The two forms keep their own rule for NaN: the direct form keeps it, the transposed form flushes it.
constexpr double flushThreshold = 9.99999993922529e-9;

inline double flushedDirectForm1 (double v) noexcept
{
    return std::abs (v) <= flushThreshold ? 0.0 : v;
}

inline double flushedTransposed (double v) noexcept
{
    return std::abs (v) > flushThreshold ? v : 0.0;
}

// A section's coefficients and state held as values of V (locals of a loop), stepping with biquadStep.
template <typename V> struct Biquad_Step
{
    V b0, b1, b2, a1, a2, z1, z2;

    LANES_INLINE V tick (const V& x) noexcept { return biquadStep (b0, b1, b2, a1, a2, z1, z2, x); }
};
