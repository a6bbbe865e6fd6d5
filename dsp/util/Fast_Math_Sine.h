#pragma once

#include "dsp/util/Fast_Math.h"

#include <cmath>
#include <cstdint>

// The sine family. Each tier is written once over a value type (double, or Lanes::Doubles), so a block's last
// samples, taken one at a time, get the same values as its body, taken four at a time.
namespace Fast_Math
{
namespace Detail
{
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

using Math_Constants::signBit;

// The fine tier's reduction: x = k pi/2 + r, |r| <= pi/4, with k the nearest integer of x 2/pi held in the low bits
// of x 2/pi plus the rounding shifter; pi/2 in three parts, the first two short enough that k times them is exact.
constexpr double twoOverPi = 0x1.45f306dc9c883p-1;

template <typename Value> LANES_INLINE Value quarterTurnRemainder (Value x, Value k) noexcept
{
    using Lanes::constant;
    constexpr double halfPi1 = 0x1.921fb54400000p+0, halfPi2 = 0x1.0b4611a600000p-34, halfPi3 = 0x1.3198a2e037073p-69;
    return ((x - k * constant<Value> (halfPi1)) - k * constant<Value> (halfPi2)) - k * constant<Value> (halfPi3);
}

// sin r to r^17/17!, from r and z = r^2.
template <typename Value> LANES_INLINE Value sinSeries (Value r, Value z) noexcept
{
    const Value p
        = horner (Lanes::constant<Value> (1.0 / 355687428096000.0), z, -1.0 / 1307674368000.0, 1.0 / 6227020800.0,
                  -1.0 / 39916800.0, 1.0 / 362880.0, -1.0 / 5040.0, 1.0 / 120.0, -1.0 / 6.0);
    return r + r * (z * p);
}

// cos r to r^18/18!, from z = r^2.
template <typename Value> LANES_INLINE Value cosSeries (Value z) noexcept
{
    using Lanes::constant;
    const Value q = horner (constant<Value> (1.0 / 6402373705728000.0), z, -1.0 / 20922789888000.0, 1.0 / 87178291200.0,
                            -1.0 / 479001600.0, 1.0 / 3628800.0, -1.0 / 40320.0, 1.0 / 720.0, -1.0 / 24.0);
    return constant<Value> (1.0) - (constant<Value> (0.5) * z + z * (z * q));
}

// The fine sine for |x| <= 2^17 (every lane): the reduction, the series of the quadrant (odd k takes the cosine,
// bit 1 of k the sign), and x itself below 2^-26, where sin x rounds to x.
template <typename Value> LANES_INLINE Value fineSinInRange (Value x) noexcept
{
    using Lanes::constant;
    const Value shifted = x * constant<Value> (twoOverPi) + constant<Value> (Math_Constants::roundingShifter);
    const Value k = shifted - constant<Value> (Math_Constants::roundingShifter);
    const Value r = quarterTurnRemainder (x, k);
    const Value z = r * r;
    decltype (x < x) odd;
    decltype (Lanes::bitsOf (x)) negate;
    Lanes::quadrantBits (shifted, odd, negate);
    const Value v = Lanes::choose (
        odd, [&]() LANES_LAMBDA_INLINE { return cosSeries (z); },
        [&]() LANES_LAMBDA_INLINE { return sinSeries (r, z); });
    return Lanes::select (Lanes::abs (x) < constant<Value> (0x1p-26), x, Lanes::flipped (v, negate));
}

} // namespace Detail

// Within a few units in the last place of libm: sin (x), 4e-16 relative worst against libm (recorded in
// tests/dsp/util/Fast_MathTest.cpp), of one value or of each lane (the one-value bits). Fast path for |x| <= 2^17;
// beyond, libm's.
namespace Fine
{
template <typename Value> LANES_INLINE Value sin (Value x) noexcept
{
    return Detail::fineOf (
        x, 0x1p17, [] (auto v) LANES_LAMBDA_INLINE { return Detail::fineSinInRange (v); },
        [] (double v) { return std::sin (v); });
}
} // namespace Fine

// For curves whose result is only scaled and summed, never compared against a threshold: sin of each lane (or of
// one value) within 4e-13 of its value (relative, or 1e-18 absolute where the sine is smaller than 1e-3), for
// |x| <= 4.5 (larger arguments are the caller's to keep away; NaN gives NaN); recorded in
// tests/dsp/util/Fast_Math_Sine_AtanTest.cpp.
namespace Close
{
// |x| beyond a quarter wave is mirrored (sin a = sin (pi - a), pi in two parts so the mirrored argument keeps its
// digits near the zero crossing; the smaller of a and pi - a is the one within the quarter wave); there sin r is r - r
// z p (z), z = r^2, p of degree 5 (to r^13) fitted to (1 - sin r / r) / z over the quarter wave. The sign of x is put
// back last (pi - a below 0 beyond pi carries its own).
template <typename Value> LANES_INLINE Value sin (Value x) noexcept
{
    using Lanes::constant;
    if constexpr (referenceMath)
        return Lanes::eachLane (x, [] (double v) { return std::sin (v); });
    using Math_Constants::pi;
    using Math_Constants::piLow;
    const Value a = Lanes::abs (x);
    const Value mirrored = (constant<Value> (pi) - a) + constant<Value> (piLow);
    const Value r = Lanes::select (mirrored < a, mirrored, a);
    // p in three pairs of terms joined over z^2; the recorded error is that of this order of evaluation.
    const Value z = r * r;
    const Value z2 = z * z;
    const Value p01 = constant<Value> (0x1.55555555549cbp-3) + z * constant<Value> (-0x1.1111110fc0495p-7);
    const Value p23 = constant<Value> (0x1.a01a0011bd436p-13) + z * constant<Value> (-0x1.71dd8de2f9bb7p-19);
    const Value p45 = constant<Value> (0x1.ae20c4df64cebp-26) + z * constant<Value> (-0x1.54e75e0ac660ep-33);
    const Value y = r - (r * z) * (p01 + z2 * (p23 + z2 * p45)); // a zero stays a zero
    return Lanes::flipped (y, Lanes::bitsOf (x) & Detail::signBit);
}
} // namespace Close

// The drive and width stages' own sine polynomials, with single-precision coefficients: their shape is part of
// the sound, so their values are kept to the last bit.
namespace Coarse
{
// x (s0 + x^2 (s1 + s2 x^2)) for |x| <= 1: the short sine of x e with the powers of e taken into the coefficients,
// s = { e, e^3 sinCubic, e^5 sinFifth } (e = 1: the short sine itself).
constexpr double sinCubic = -0.1660500019788742, sinFifth = 0.00761000020429492;

template <typename Value> LANES_INLINE Value sinScaled (Value x, const Value (&s)[3]) noexcept
{
    const Value x2 = x * x;
    return x * (s[0] + x2 * (s[1] + s[2] * x2));
}

// The short sine, up to pi/2: within 1.7e-4 of sin (absolute; recorded in tests/dsp/util/Fast_MathTest.cpp).
template <typename Value> LANES_INLINE Value sin (Value u) noexcept
{
    using Lanes::constant;
    const Value s[3] = { constant<Value> (1.0), constant<Value> (sinCubic), constant<Value> (sinFifth) };
    return sinScaled (u, s);
}

// The sine series to the eleventh power, up to pi/2: within 2e-8 of sin (absolute).
inline double sinToEleventh (double u) noexcept
{
    const double u2 = u * u;
    return (((((-2.3900000201138027e-08 * u2 + 2.7526000394573202e-06) * u2 - 0.00019840900495182723) * u2
              + 0.008333331905305386)
                 * u2
             - 0.1666666716337204)
                * u2
            + 1.0)
           * u;
}

// 1 - cos o as a polynomial in q = o^2 for |o| <= pi/2, q (c0 + q (c1 + q (c2 + q (c3 + c4 q)))), with a scale and
// the powers of an angle limit e taken into the coefficients: c = scale { e^2, e^4, ... } oneMinusCosine. Within
// 7e-9 of 1 - cos o (absolute).
constexpr double oneMinusCosine[5] { 0.5, -0.04166664183139801, 0.001388839678838849, -2.476090048730839e-05,
                                     2.605000020139414e-07 };

template <typename Value> LANES_INLINE Value oneMinusCosineScaled (Value q, const Value (&c)[5]) noexcept
{
    return q * (c[0] + q * (c[1] + q * (c[2] + q * (c[3] + c[4] * q))));
}
} // namespace Coarse
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
} // namespace Fast_Math
