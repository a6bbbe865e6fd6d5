#pragma once

#include "dsp/util/Fast_Math.h"
#include "dsp/util/Stereo_Pair.h"

#include <cstddef>

// The drive stages' per-sample maths for left and right in one register. Each lane computes exactly what
// the scalar Fast_Math function gives for that lane's argument: the same operations in the same order, the
// scalar branches turned into selections (the table entries are fetched per lane).
namespace Fast_Math_Drive
{
using Stereo_Pair::Mask;
using Stereo_Pair::Pair;

// a / b lane by lane (correctly rounded, like the scalar division).
inline Pair divide (Pair a, Pair b) noexcept
{
#if JUCE_USE_SIMD && defined(__SSE2__)
    return { _mm_div_pd (a.value, b.value) };
#elif JUCE_USE_SIMD && defined(__aarch64__)
    return { vdivq_f64 (a.value, b.value) };
#else
    double aLeft, aRight, bLeft, bRight;
    Stereo_Pair::split (a, aLeft, aRight);
    Stereo_Pair::split (b, bLeft, bRight);
    return Stereo_Pair::make (aLeft / bLeft, aRight / bRight);
#endif
}

// atan of each lane, equal to Fast_Math::atan lane by lane.
inline Pair atan (Pair x) noexcept
{
    using namespace Fast_Math::Detail;

    const Pair a = Pair::abs (x);
    // A lane outside the reduced range (or NaN) takes the scalar function for both lanes.
    if (!(Pair::lessThanOrEqual (a, Pair::expand (0x1p60)) == Mask::expand (~std::uint64_t { 0 })))
    {
        double left, right;
        Stereo_Pair::split (x, left, right);
        return Stereo_Pair::make (Fast_Math::atan (left), Fast_Math::atan (right));
    }

    const Pair one = Pair::expand (1.0);
    const Mask reciprocal = Pair::greaterThan (a, Pair::expand (4.0));
    const Pair v = Stereo_Pair::select (reciprocal, divide (one, a), a);
    constexpr double shifter = 0x1.8p52;
    const Pair j = (v * Pair::expand (16.0) + Pair::expand (shifter)) - Pair::expand (shifter);
    const Pair c = j * Pair::expand (0.0625);
    const Pair t = divide (v - c, one + v * c);
    const Pair t2 = t * t;
    const Pair p = (t * t2)
                   * (Pair::expand (-1.0 / 3.0)
                      + t2
                            * (Pair::expand (1.0 / 5.0)
                               + t2
                                     * (Pair::expand (-1.0 / 7.0)
                                        + t2
                                              * (Pair::expand (1.0 / 9.0)
                                                 + t2 * (Pair::expand (-1.0 / 11.0) + t2 * Pair::expand (1.0 / 13.0))))));

    double jLeft, jRight;
    Stereo_Pair::split (j, jLeft, jRight);
    const auto iLeft = static_cast<std::size_t> (jLeft), iRight = static_cast<std::size_t> (jRight);
    const Pair high = Stereo_Pair::make (atanHigh[iLeft], atanHigh[iRight]);
    const Pair low = Stereo_Pair::make (atanLow[iLeft], atanLow[iRight]);
    Pair r = high + (low + (t + p));
    r = Stereo_Pair::select (reciprocal, (Pair::expand (halfPiHigh) - r) + Pair::expand (halfPiLow), r);
    // Negative lanes: -r (the sign bit flipped). Below 2^-27 atan x rounds to x.
    const Mask negate = Pair::lessThan (x, Pair::expand (0.0)) & Mask::expand (std::uint64_t { 1 } << 63);
    return Stereo_Pair::select (Pair::lessThan (a, Pair::expand (0x1p-27)), x, r ^ negate);
}
} // namespace Fast_Math_Drive
