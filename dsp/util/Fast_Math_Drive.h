#pragma once

#include "dsp/util/Fast_Math.h"
#include "dsp/util/Fast_Math_Pair.h"
#include "dsp/util/Stereo_Pair.h"

#include <cstddef>
#include <cstring>
#include <limits>

// The drive stages' per-sample maths for left and right in one register. Each lane computes exactly what
// the scalar Fast_Math function gives for that lane's argument: the same operations in the same order, the
// scalar branches turned into selections (the table entries are fetched per lane).
namespace Fast_Math_Drive
{
using Stereo_Pair::divide;
using Stereo_Pair::Mask;
using Stereo_Pair::Pair;

// atan of each lane, equal to Fast_Math::atan lane by lane.
inline Pair atan (Pair x) noexcept
{
    using namespace Fast_Math::Detail;

    const Pair a = Pair::abs (x);
    // A lane outside the reduced range (or NaN) takes the scalar function for both lanes.
    if (Fast_Math::referenceMath || !Stereo_Pair::bothSet (Pair::lessThanOrEqual (a, Pair::expand (0x1p60))))
    {
        double left, right;
        Stereo_Pair::split (x, left, right);
        return Stereo_Pair::make (Fast_Math::atan (left), Fast_Math::atan (right));
    }

    const Pair one = Pair::expand (1.0);
    const Mask reciprocal = Pair::greaterThan (a, Pair::expand (4.0));
    const Pair v = Stereo_Pair::select (reciprocal, divide (one, a), a);
    const Pair j = (v * Pair::expand (16.0) + Pair::expand (integerShifter)) - Pair::expand (integerShifter);
    const Pair c = j * Pair::expand (0.0625);
    const Pair t = divide (v - c, one + v * c);
    const Pair p = Fast_Math::Detail::atanSeriesTail (t);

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

// Four consecutive samples of one channel in one vector (GCC/Clang vector extensions: two SSE2 or NEON
// registers, or one AVX register in the functions compiled with that encoding), for curves without memory.
// Use them only inside functions, never as arguments or results of calls that are not inlined.
// Always inlined: a call that passed a vector between code compiled with and without AVX would pass it in
// different places (the two encodings' calling conventions differ for 32-byte vectors).
#if defined(__GNUC__)
#define FAST_MATH_DRIVE_QUAD_INLINE inline __attribute__ ((always_inline))
#else
#define FAST_MATH_DRIVE_QUAD_INLINE inline
#endif
#if defined(__GNUC__)
#define FAST_MATH_DRIVE_QUADS 1
// The note that such calls would change the ABI does not apply: every one is inlined.
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
#endif
typedef double Quad __attribute__ ((vector_size (32)));
typedef std::int64_t Quad_Bits __attribute__ ((vector_size (32)));

// Left and right of one sample, for recursions whose selections should become blends where the encoding has them.
typedef double Duo __attribute__ ((vector_size (16)));
typedef std::int64_t Duo_Bits __attribute__ ((vector_size (16)));

FAST_MATH_DRIVE_QUAD_INLINE Duo loadDuo (const double* samples) noexcept
{
    Duo d;
    std::memcpy (&d, samples, sizeof d);
    return d;
}

FAST_MATH_DRIVE_QUAD_INLINE Quad loadQuad (const double* samples) noexcept
{
    Quad q;
    std::memcpy (&q, samples, sizeof q);
    return q;
}

FAST_MATH_DRIVE_QUAD_INLINE void storeQuad (Quad q, double* samples) noexcept
{
    std::memcpy (samples, &q, sizeof q);
}

FAST_MATH_DRIVE_QUAD_INLINE Quad splat (double v) noexcept
{
    // v - 0 is v for every v (signed zeros and NaNs included); written this way the compiler broadcasts
    // straight from the scalar instead of building the vector lane by lane.
    return v - Quad {};
}

} // namespace Fast_Math_Drive

namespace Fast_Math::Detail
{
template <> struct Lane_Constant<Fast_Math_Drive::Quad>
{
    static FAST_MATH_DRIVE_QUAD_INLINE Fast_Math_Drive::Quad of (double c) noexcept
    {
        return Fast_Math_Drive::splat (c);
    }
};
} // namespace Fast_Math::Detail

namespace Fast_Math_Drive
{
FAST_MATH_DRIVE_QUAD_INLINE Quad_Bits bitsOf (Quad q) noexcept
{
    return reinterpret_cast<Quad_Bits> (q);
}

FAST_MATH_DRIVE_QUAD_INLINE Quad fromBits (Quad_Bits b) noexcept
{
    return reinterpret_cast<Quad> (b);
}

// Per lane: a where the mask (all bits set or none, as comparisons give) is set, b elsewhere. Written as a
// selection, so the compiler may use a blend, or a max or min where a and b are the compared values.
FAST_MATH_DRIVE_QUAD_INLINE Quad select (Quad_Bits mask, Quad a, Quad b) noexcept
{
    return mask ? a : b;
}

// Lanes moved between the two halves of a Quad (lanes 0-1 and 2-3, one stereo sample each).
// {a's low half, b's low half} and {a's high half, b's high half}.
FAST_MATH_DRIVE_QUAD_INLINE Quad lowHalves (Quad a, Quad b) noexcept
{
    return __builtin_shufflevector (a, b, 0, 1, 4, 5);
}

FAST_MATH_DRIVE_QUAD_INLINE Quad highHalves (Quad a, Quad b) noexcept
{
    return __builtin_shufflevector (a, b, 2, 3, 6, 7);
}

// {a's high half, 0} and {0, a's low half}.
FAST_MATH_DRIVE_QUAD_INLINE Quad highHalfDown (Quad a) noexcept
{
    return __builtin_shufflevector (a, Quad {}, 2, 3, 4, 5);
}

FAST_MATH_DRIVE_QUAD_INLINE Quad lowHalfUp (Quad a) noexcept
{
    return __builtin_shufflevector (a, Quad {}, 4, 5, 0, 1);
}

FAST_MATH_DRIVE_QUAD_INLINE Duo lowHalf (Quad a) noexcept
{
    return __builtin_shufflevector (a, a, 0, 1);
}

FAST_MATH_DRIVE_QUAD_INLINE Duo highHalf (Quad a) noexcept
{
    return __builtin_shufflevector (a, a, 2, 3);
}

FAST_MATH_DRIVE_QUAD_INLINE Quad abs (Quad x) noexcept
{
    return fromBits (bitsOf (x) & std::numeric_limits<std::int64_t>::max());
}

// The plain form of a four-lane function: the library function lane by lane.
template <typename Function> FAST_MATH_DRIVE_QUAD_INLINE Quad eachLane (Quad x, Function f) noexcept
{
    return Quad { f (x[0]), f (x[1]), f (x[2]), f (x[3]) };
}

// True when every sample of the block has |x| >= threshold (so none is NaN); four at a time.
FAST_MATH_DRIVE_QUAD_INLINE bool noneBelow (const double* x, int n, double threshold) noexcept
{
    Quad_Bits below = {};
    int j = 0;
    for (; j + 4 <= n; j += 4)
        below |= ~(abs (loadQuad (x + j)) >= splat (threshold));
    bool any = (below[0] | below[1] | below[2] | below[3]) != 0;
    for (; j < n; ++j)
        any |= !(std::abs (x[j]) >= threshold);
    return !any;
}

// sin of each lane, equal to Fast_Math::sin lane by lane for lanes with |x| <= 2^17 (the caller keeps NaN and
// larger arguments away).
FAST_MATH_DRIVE_QUAD_INLINE Quad sin (Quad x) noexcept
{
    if constexpr (Fast_Math::referenceMath)
        return eachLane (x, [] (double v) { return std::sin (v); });
    using namespace Fast_Math::Detail;
    const Quad shifted = quarterTurnsShifted (x);
    const Quad k = shifted - splat (integerShifter);
    const Quad r = quarterTurnRemainder (x, k);
    const Quad z = r * r;
    const Quad sine = sinSeries (r, z);
    const Quad cosine = cosSeries (z);

    // The low bits of the shifted value hold k (two's complement): odd k takes the cosine, bit 1 the sign.
    const Quad_Bits kBits = bitsOf (shifted);
    const Quad_Bits odd = -(kBits & 1);
    const Quad_Bits negate = (kBits & 2) << 62;
    const Quad v = fromBits (bitsOf (select (odd, cosine, sine)) ^ negate);
    // Below 2^-26 sin x rounds to x.
    const Quad magnitude = fromBits (bitsOf (x) & std::numeric_limits<std::int64_t>::max());
    return select (magnitude < splat (0x1p-26), x, v);
}

// True when every lane lies within Fast_Math::atan's reduced range (no NaN, |x| <= 2^60).
FAST_MATH_DRIVE_QUAD_INLINE bool atanInRange (Quad x) noexcept
{
    const Quad_Bits inside = fromBits (bitsOf (x) & std::numeric_limits<std::int64_t>::max()) <= splat (0x1p60);
    return (inside[0] & inside[1] & inside[2] & inside[3]) != 0;
}

// atan of each lane, equal to Fast_Math::atan lane by lane, for lanes that pass atanInRange.
FAST_MATH_DRIVE_QUAD_INLINE Quad atan (Quad x) noexcept
{
    using namespace Fast_Math::Detail;
    if constexpr (Fast_Math::referenceMath)
        return eachLane (x, [] (double v) { return std::atan (v); });
    const Quad a = fromBits (bitsOf (x) & std::numeric_limits<std::int64_t>::max());
    const Quad one = splat (1.0);
    const Quad_Bits reciprocal = a > splat (4.0);
    const Quad v = select (reciprocal, one / a, a);
    const Quad shifted = v * splat (16.0) + splat (integerShifter);
    const Quad j = shifted - splat (integerShifter);
    const Quad c = j * splat (0.0625);
    const Quad t = (v - c) / (one + v * c);
    const Quad p = atanSeriesTail (t);
    // The low bits of the shifted value hold the table index j (0..64).
    const Quad_Bits index = bitsOf (shifted) & 127;
    const Quad high = { atanHigh[index[0]], atanHigh[index[1]], atanHigh[index[2]], atanHigh[index[3]] };
    const Quad low = { atanLow[index[0]], atanLow[index[1]], atanLow[index[2]], atanLow[index[3]] };
    Quad r = high + (low + (t + p));
    r = select (reciprocal, (splat (halfPiHigh) - r) + splat (halfPiLow), r);
    // Negative lanes: -r (the sign bit flipped). Below 2^-27 atan x rounds to x.
    const Quad_Bits negate = (x < splat (0.0)) & std::numeric_limits<std::int64_t>::min();
    return select (a < splat (0x1p-27), x, fromBits (bitsOf (r) ^ negate));
}

// atan of each lane within about 7e-13 of its value (relative), for every argument (NaN stays NaN, the
// infinities give +-pi/2): for curves whose result is only scaled and summed, never compared against a
// threshold. No table: |x| above 1 goes over its reciprocal (pi/2 - atan (1/|x|)); v in 0..1 is moved by the
// nearest quarter T = k/4 (k = 0..4, found by rounding 4 v) into t = (v - T) / (1 + v T), |t| <= 1/8, where
// atan t is t plus t^3 times a cubic in t^2 fitted to the series over that range. The angles atan (k/4) come
// from the quartic through them (within 6e-17). Arguments near 0 take k = 0, so a tiny one comes back as itself.
FAST_MATH_DRIVE_QUAD_INLINE Quad atanClose (Quad x) noexcept
{
    if constexpr (Fast_Math::referenceMath)
        return eachLane (x, [] (double v) { return std::atan (v); });
    const Quad a = abs (x);
    const Quad one = splat (1.0);
    const Quad_Bits reciprocal = a > one;
    const Quad v = select (reciprocal, one / a, a);
    // Adding and taking away 1.5 * 2^50 rounds v to the nearest quarter.
    constexpr double shifter = 0x1.8p50;
    const Quad tangent = (v + splat (shifter)) - splat (shifter);
    const Quad k = tangent * splat (4.0);
    const Quad centre = k
                        * (splat (0x1.00a384078b643p-2)
                           + k
                                 * (splat (-0x1.971b236888072p-11)
                                    + k * (splat (-0x1.63904aa83c890p-8) + k * splat (0x1.23f4fc5bb1b6dp-11))));
    // A lane over the reciprocal takes pi/2 less the centre as its base and -t (the sign of the quotient
    // flipped, the series being odd): the subtraction from pi/2 happens beside the quotient, not after the sum.
    const Quad base = select (reciprocal, splat (0x1.921fb54442d18p+0) - centre, centre);
    const Quad_Bits flip = reciprocal & std::numeric_limits<std::int64_t>::min();
    const Quad t = fromBits (bitsOf ((v - tangent) / (one + v * tangent)) ^ flip);
    // The cubic in two halves side by side.
    const Quad t2 = t * t;
    const Quad t4 = t2 * t2;
    const Quad series = (t * t2)
                        * ((splat (-0x1.555555549ffc0p-2) + t2 * splat (0x1.99998e42d1a6ep-3))
                           + t4 * (splat (-0x1.248414935ae76p-3) + t2 * splat (0x1.bbaed5dda569fp-4)));
    const Quad r = base + (t + series);
    // Negative lanes: -r (the sign bit of x copied).
    return fromBits (bitsOf (r) | (bitsOf (x) & std::numeric_limits<std::int64_t>::min()));
}

// sin of each lane within about 4e-13 of its value (relative, or 1e-18 absolute where the sine is smaller than
// 1e-3), for lanes with |x| <= 4.5 (the caller keeps NaN and larger arguments away): for curves whose result
// is only scaled and summed. |x| beyond a quarter wave is mirrored (sin a = sin (pi - a), pi in two parts so the
// mirrored argument keeps its digits near the zero crossing; the smaller of a and pi - a is the one within the
// quarter wave); there sin r is r - r z p (z), z = r^2, p of degree 5 (to r^13) fitted to (1 - sin r / r) / z
// over the quarter wave. The sign of x is put back last (pi - a below 0 beyond pi carries its own).
FAST_MATH_DRIVE_QUAD_INLINE Quad sinClose (Quad x) noexcept
{
    if constexpr (Fast_Math::referenceMath)
        return eachLane (x, [] (double v) { return std::sin (v); });
    constexpr double piHigh = 0x1.921fb54442d18p+1, piLow = 0x1.1a62633145c07p-53;
    const Quad a = abs (x);
    const Quad mirrored = (splat (piHigh) - a) + splat (piLow);
    const Quad r = select (mirrored < a, mirrored, a);
    // p in three pairs of terms formed side by side, joined over z^2: a shorter chain than term by term.
    const Quad z = r * r;
    const Quad z2 = z * z;
    const Quad p01 = splat (0x1.55555555549cbp-3) + z * splat (-0x1.1111110fc0495p-7);
    const Quad p23 = splat (0x1.a01a0011bd436p-13) + z * splat (-0x1.71dd8de2f9bb7p-19);
    const Quad p45 = splat (0x1.ae20c4df64cebp-26) + z * splat (-0x1.54e75e0ac660ep-33);
    const Quad y = r - (r * z) * (p01 + z2 * (p23 + z2 * p45)); // a zero stays a zero
    return fromBits (bitsOf (y) ^ (bitsOf (x) & std::numeric_limits<std::int64_t>::min()));
}
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif
} // namespace Fast_Math_Drive
