#pragma once

#include "dsp/util/Fast_Math.h"
#include "dsp/util/Lanes.h"

#include <cmath>
#include <cstdint>
#include <limits>

// Curves of the drive stages that are only scaled and summed, never compared against a threshold, four samples
// at a time: close to the library functions rather than equal to Fast_Math's, and cheaper.
namespace Fast_Math_Drive
{
using Lanes::Bits;
using Lanes::Doubles;

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

// True when every sample of the block has |x| >= threshold (so none is NaN); four at a time.
LANES_INLINE bool noneBelow (const double* x, int n, double threshold) noexcept
{
    Bits<4> below = {};
    int j = 0;
    for (; j + 4 <= n; j += 4)
        below |= ~(Lanes::abs (Lanes::loadAt<4> (x + j)) >= Doubles<4>::expand (threshold));
    bool any = Lanes::anySet (below);
    for (; j < n; ++j)
        any |= !(std::abs (x[j]) >= threshold);
    return !any;
}

// atan of each lane within about 7e-13 of its value (relative), for every argument (NaN stays NaN, the
// infinities give +-pi/2): for curves whose result is only scaled and summed, never compared against a
// threshold. No table: |x| above 1 goes over its reciprocal (pi/2 - atan (1/|x|)); v in 0..1 is moved by the
// nearest quarter T = k/4 (k = 0..4, found by rounding 4 v) into t = (v - T) / (1 + v T), |t| <= 1/8, where
// atan t is t plus t^3 times a cubic in t^2 fitted to the series over that range. The angles atan (k/4) come
// from the quartic through them (within 6e-17). Arguments near 0 take k = 0, so a tiny one comes back as itself.
LANES_INLINE Doubles<4> atanClose (Doubles<4> x) noexcept
{
    if constexpr (Fast_Math::referenceMath)
        return Lanes::eachLane (x, [] (double v) { return std::atan (v); });
    const Doubles<4> a = Lanes::abs (x);
    const Doubles<4> one = Doubles<4>::expand (1.0);
    const Bits<4> reciprocal = a > one;
    const Doubles<4> v = Lanes::select (reciprocal, one / a, a);
    // Adding and taking away 1.5 * 2^50 rounds v to the nearest quarter.
    constexpr double shifter = 0x1.8p50;
    const Doubles<4> tangent = (v + Doubles<4>::expand (shifter)) - Doubles<4>::expand (shifter);
    const Doubles<4> k = tangent * Doubles<4>::expand (4.0);
    const Doubles<4> centre = k
                              * (Doubles<4>::expand (0x1.00a384078b643p-2)
                                 + k
                                       * (Doubles<4>::expand (-0x1.971b236888072p-11)
                                          + k
                                                * (Doubles<4>::expand (-0x1.63904aa83c890p-8)
                                                   + k * Doubles<4>::expand (0x1.23f4fc5bb1b6dp-11))));
    // A lane over the reciprocal takes pi/2 less the centre as its base and -t (the sign of the quotient
    // flipped, the series being odd): the subtraction from pi/2 happens beside the quotient, not after the sum.
    const Doubles<4> base = Lanes::select (reciprocal, Doubles<4>::expand (0x1.921fb54442d18p+0) - centre, centre);
    const Bits<4> flip = reciprocal & std::numeric_limits<std::int64_t>::min();
    const Doubles<4> t = Lanes::fromBits (Lanes::bitsOf ((v - tangent) / (one + v * tangent)) ^ flip);
    // The cubic in two halves side by side.
    const Doubles<4> t2 = t * t;
    const Doubles<4> t4 = t2 * t2;
    const Doubles<4> series
        = (t * t2)
          * ((Doubles<4>::expand (-0x1.555555549ffc0p-2) + t2 * Doubles<4>::expand (0x1.99998e42d1a6ep-3))
             + t4 * (Doubles<4>::expand (-0x1.248414935ae76p-3) + t2 * Doubles<4>::expand (0x1.bbaed5dda569fp-4)));
    const Doubles<4> r = base + (t + series);
    // Negative lanes: -r (the sign bit of x copied).
    return Lanes::fromBits (Lanes::bitsOf (r) | (Lanes::bitsOf (x) & std::numeric_limits<std::int64_t>::min()));
}

// sin of each lane within about 4e-13 of its value (relative, or 1e-18 absolute where the sine is smaller than
// 1e-3), for lanes with |x| <= 4.5 (the caller keeps NaN and larger arguments away): for curves whose result
// is only scaled and summed. |x| beyond a quarter wave is mirrored (sin a = sin (pi - a), pi in two parts so the
// mirrored argument keeps its digits near the zero crossing; the smaller of a and pi - a is the one within the
// quarter wave); there sin r is r - r z p (z), z = r^2, p of degree 5 (to r^13) fitted to (1 - sin r / r) / z
// over the quarter wave. The sign of x is put back last (pi - a below 0 beyond pi carries its own).
LANES_INLINE Doubles<4> sinClose (Doubles<4> x) noexcept
{
    if constexpr (Fast_Math::referenceMath)
        return Lanes::eachLane (x, [] (double v) { return std::sin (v); });
    constexpr double piHigh = 0x1.921fb54442d18p+1, piLow = 0x1.1a62633145c07p-53;
    const Doubles<4> a = Lanes::abs (x);
    const Doubles<4> mirrored = (Doubles<4>::expand (piHigh) - a) + Doubles<4>::expand (piLow);
    const Doubles<4> r = Lanes::select (mirrored < a, mirrored, a);
    // p in three pairs of terms joined over z^2; the recorded error is that of this order of evaluation.
    const Doubles<4> z = r * r;
    const Doubles<4> z2 = z * z;
    const Doubles<4> p01 = Doubles<4>::expand (0x1.55555555549cbp-3) + z * Doubles<4>::expand (-0x1.1111110fc0495p-7);
    const Doubles<4> p23 = Doubles<4>::expand (0x1.a01a0011bd436p-13) + z * Doubles<4>::expand (-0x1.71dd8de2f9bb7p-19);
    const Doubles<4> p45 = Doubles<4>::expand (0x1.ae20c4df64cebp-26) + z * Doubles<4>::expand (-0x1.54e75e0ac660ep-33);
    const Doubles<4> y = r - (r * z) * (p01 + z2 * (p23 + z2 * p45)); // a zero stays a zero
    return Lanes::fromBits (Lanes::bitsOf (y) ^ (Lanes::bitsOf (x) & std::numeric_limits<std::int64_t>::min()));
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
} // namespace Fast_Math_Drive
