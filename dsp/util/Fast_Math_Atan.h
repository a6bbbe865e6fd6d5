#pragma once

#include "dsp/util/Fast_Math.h"
#include "dsp/util/Fast_Math_Sine.h"

#include <cmath>
#include <cstdint>

// The arc tangent family. Each tier is written once over a value type (double, or Lanes::Doubles), so a block's
// last samples, taken one at a time, get the same values as its body, taken four at a time.
namespace Fast_Math
{
namespace Detail
{
// atan (j/16) for j = 0..64, each as a double and the rest beyond it (from a 200-bit evaluation).
// clang-format off
inline constexpr double atanHigh[65] = {
    0x0.0p+0,
    0x1.ff55bb72cfdeap-5,
    0x1.fd5ba9aac2f6ep-4,
    0x1.7b97b4bce5b02p-3,
    0x1.f5b75f92c80ddp-3,
    0x1.362773707ebccp-2,
    0x1.6f61941e4def1p-2,
    0x1.a64eec3cc23fdp-2,
    0x1.dac670561bb4fp-2,
    0x1.0657e94db30d0p-1,
    0x1.1e00babdefeb4p-1,
    0x1.345f01cce37bbp-1,
    0x1.4978fa3269ee1p-1,
    0x1.5d58987169b18p-1,
    0x1.700a7c5784634p-1,
    0x1.819d0b7158a4dp-1,
    0x1.921fb54442d18p-1,
    0x1.a1a25f2c82506p-1,
    0x1.b034f38649c88p-1,
    0x1.bde70ed439fe7p-1,
    0x1.cac7c57846f9ep-1,
    0x1.d6e57cf4f0acap-1,
    0x1.e24dd44c855d1p-1,
    0x1.ed0d97c9041c9p-1,
    0x1.f730bd281f69bp-1,
    0x1.006132e34d617p+0,
    0x1.04e67277a01d7p+0,
    0x1.092ce471853ccp+0,
    0x1.0d38f2c5ba09fp+0,
    0x1.110eb007f39f7p+0,
    0x1.14b1dd5f90ce1p+0,
    0x1.1825f074030d9p+0,
    0x1.1b6e192ebbe44p+0,
    0x1.1e8d473c5d5cap+0,
    0x1.21862f3fade36p+0,
    0x1.245b4faf23111p+0,
    0x1.270ef55a53a25p+0,
    0x1.29a33f97bdbeap+0,
    0x1.2c1a241d66dc3p+0,
    0x1.2e75728833a54p+0,
    0x1.30b6d796a4da8p+0,
    0x1.32dfe01c11c21p+0,
    0x1.34f1fbb19eb09p+0,
    0x1.36ee7f2a24644p+0,
    0x1.38d6a6ce13353p+0,
    0x1.3aab98641f26bp+0,
    0x1.3c6e650b38047p+0,
    0x1.3e200aea00d99p+0,
    0x1.3fc176b7a8560p+0,
    0x1.41538521b2f98p+0,
    0x1.42d70411f9ec1p+0,
    0x1.444cb3d7d780cp+0,
    0x1.45b54837351a0p+0,
    0x1.4711695fedde2p+0,
    0x1.4861b4cfbe710p+0,
    0x1.49a6be20c3a52p+0,
    0x1.4ae10fc6589a5p+0,
    0x1.4c112bb9f7c63p+0,
    0x1.4d378c1999a0dp+0,
    0x1.4e54a3b8e6cf8p+0,
    0x1.4f68dea672617p+0,
    0x1.5074a2a612ac3p+0,
    0x1.51784fa1544bap+0,
    0x1.5274400eea72bp+0,
    0x1.5368c951e9cfdp+0
};
inline constexpr double atanLow[65] = {
    0x0.0p+0,
    -0x1.c934d86d23f1dp-60,
    -0x1.cd37686760c17p-59,
    0x1.347b0b4f881cap-58,
    0x1.8ab6e3cf7afbdp-57,
    -0x1.963a544b672d8p-57,
    -0x1.c63aae6f6e918p-56,
    -0x1.24dec1b50b7ffp-56,
    0x1.a2b7f222f65e2p-56,
    -0x1.d5b495f6349e6p-56,
    -0x1.928df287a668fp-58,
    0x1.1021137c71102p-55,
    0x1.2419a87f2a458p-56,
    0x1.0028e4bc5e7cap-57,
    -0x1.8c34d25aadef6p-56,
    -0x1.bf76229d3b917p-56,
    0x1.1a62633145c07p-55,
    -0x1.8b4c3611182fcp-57,
    -0x1.be88d6936f833p-55,
    -0x1.a2b56372c05efp-56,
    0x1.0dae13ad18a6bp-55,
    -0x1.763b9456ae66ep-55,
    0x1.f7ac612ab33d8p-55,
    -0x1.2629e3b5da490p-58,
    0x1.007887af0cbbdp-56,
    0x1.b343dfa868d93p-54,
    0x1.7115496c13eb6p-57,
    0x1.269f9b3e200c2p-55,
    -0x1.bd0dc231bfd70p-54,
    -0x1.12b2ff85e5500p-54,
    -0x1.212d570a63fa2p-56,
    -0x1.9523f0af0d3b5p-58,
    0x1.b1b466a88828ep-54,
    0x1.40b5b2505c143p-54,
    0x1.4887628d68748p-54,
    -0x1.bcadba0fe318bp-54,
    -0x1.a66b1af5f84fbp-54,
    0x1.20768f82d028dp-54,
    0x1.82b2d58b6a8e9p-54,
    0x1.16e3ef7326bdap-56,
    0x1.6254cb03bb199p-54,
    0x1.cb1af39d75eb5p-54,
    0x1.80d79b4cf61d5p-55,
    -0x1.2c820975621fbp-54,
    -0x1.12c77e8a80f5cp-55,
    -0x1.dc349cc175bc7p-55,
    0x1.6b63b358e746dp-54,
    -0x1.4794dda3dc8fbp-54,
    -0x1.441a3bd3f1083p-59,
    0x1.b0a24edb2ee98p-57,
    0x1.2b08db7f10896p-55,
    0x1.84edbdae1963fp-54,
    0x1.9e4a72eedacc4p-56,
    -0x1.369e22089162cp-55,
    -0x1.567d3d25932d1p-57,
    0x1.61f86cbdae1abp-54,
    -0x1.3b03e8a27f555p-54,
    0x1.f746650006c33p-57,
    -0x1.c857a639541c8p-57,
    -0x1.546673bfb75f0p-55,
    0x1.934f9f2b0020ep-54,
    -0x1.70b6f0046b390p-55,
    -0x1.236e3c857c019p-54,
    -0x1.c8ca264844338p-54,
    -0x1.96f47948a99f1p-54
};
// clang-format on
using Math_Constants::halfPi;
using Math_Constants::halfPiLow;

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

// atan t - t to t^13/13 for |t| <= 1/32 (the next term is below 2^-57 of t).
template <typename Value> LANES_INLINE Value atanSeriesTail (Value t) noexcept
{
    const Value t2 = t * t;
    return (t * t2)
           * horner (Lanes::constant<Value> (1.0 / 13.0), t2, -1.0 / 11.0, 1.0 / 9.0, -1.0 / 7.0, 1.0 / 5.0,
                     -1.0 / 3.0);
}

// The fine arc tangent for |x| <= 2^60 (every lane). Above 4 through atan a = pi/2 - atan (1/a). Then v = c + d
// with c = j/16 the nearest sixteenth (j held in the low bits of 16 v plus the rounding shifter): atan v = atan c
// + atan t, t = (v - c) / (1 + v c), |t| <= 1/32; v - c is exact, and for j = 0, t = v. Below 2^-27, where atan x
// rounds to x, x itself.
template <typename Value> LANES_INLINE Value fineAtanInRange (Value x) noexcept
{
    using Lanes::constant;
    const Value a = Lanes::abs (x);
    const Value one = constant<Value> (1.0);
    const auto reciprocal = a > constant<Value> (4.0);
    const Value v = Lanes::choose (
        reciprocal, [&]() LANES_LAMBDA_INLINE { return one / a; }, [&]() LANES_LAMBDA_INLINE { return a; });
    const Value shifted = v * constant<Value> (16.0) + constant<Value> (Math_Constants::roundingShifter);
    const Value j = shifted - constant<Value> (Math_Constants::roundingShifter);
    const Value c = j * constant<Value> (0.0625);
    const Value t = (v - c) / (one + v * c);
    const Value p = atanSeriesTail (t);
    const auto index = Lanes::bitsOf (shifted) & 127;
    const Value high = Lanes::gather (atanHigh, index), low = Lanes::gather (atanLow, index);
    const Value sum = high + (low + (t + p));
    const Value r = Lanes::choose (
        reciprocal,
        [&]() LANES_LAMBDA_INLINE { return (constant<Value> (halfPi) - sum) + constant<Value> (halfPiLow); },
        [&]() LANES_LAMBDA_INLINE { return sum; });
    const auto negate = Lanes::maskOf (x < constant<Value> (0.0)) & signBit;
    return Lanes::select (a < constant<Value> (0x1p-27), x, Lanes::flipped (r, negate));
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
} // namespace Detail

// Within a few units in the last place of libm: atan (x), 4.1e-16 relative worst against libm (recorded in
// tests/dsp/util/Fast_MathTest.cpp), of one value or of each lane (the one-value bits). Fast path for
// |x| <= 2^60; beyond, libm's.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
#endif
namespace Fine
{
template <typename Value> LANES_INLINE Value atan (Value x) noexcept
{
    return Detail::fineOf (
        x, 0x1p60, [] (auto v) LANES_LAMBDA_INLINE { return Detail::fineAtanInRange (v); },
        [] (double v) { return std::atan (v); });
}
} // namespace Fine

// For curves whose result is only scaled and summed, never compared against a threshold: atan of each lane (or of
// one value) within 7e-13 of its value (relative), for every argument; recorded in
// tests/dsp/util/Fast_Math_Sine_AtanTest.cpp.
namespace Close
{
// NaN stays NaN, the infinities give +-pi/2. No table: |x| above 1 goes over its reciprocal (pi/2 - atan (1/|x|)); v in
// 0..1 is moved by the nearest quarter T = k/4 (k = 0..4, found by rounding 4 v) into t = (v - T) / (1 + v T), |t| <=
// 1/8, where atan t is t plus t^3 times a cubic in t^2 fitted to the series over that range. The angles atan (k/4) come
// from the quartic through them (within 6e-17). Arguments near 0 take k = 0, so a tiny one comes back as itself.
template <typename Value> LANES_INLINE Value atan (Value x) noexcept
{
    using Detail::halfPi;
    using Detail::signBit;
    using Lanes::constant;
    if constexpr (referenceMath)
        return Lanes::eachLane (x, [] (double v) { return std::atan (v); });
    const Value a = Lanes::abs (x);
    const Value one = constant<Value> (1.0);
    const auto reciprocal = a > one;
    const Value v = Lanes::select (reciprocal, one / a, a);
    // Adding and taking away 1.5 * 2^50 rounds v to the nearest quarter.
    constexpr double shifter = Math_Constants::roundingShifter * 0x1p-2;
    const Value tangent = (v + constant<Value> (shifter)) - constant<Value> (shifter);
    const Value k = tangent * constant<Value> (4.0);
    const Value centre
        = k
          * (constant<Value> (0x1.00a384078b643p-2)
             + k
                   * (constant<Value> (-0x1.971b236888072p-11)
                      + k * (constant<Value> (-0x1.63904aa83c890p-8) + k * constant<Value> (0x1.23f4fc5bb1b6dp-11))));
    // A lane over the reciprocal takes pi/2 less the centre as its base and -t (the sign of the quotient
    // flipped, the series being odd): the subtraction from pi/2 happens beside the quotient, not after the sum.
    const Value base = Lanes::select (reciprocal, constant<Value> (halfPi) - centre, centre);
    const auto flip = Lanes::maskOf (reciprocal) & signBit;
    const Value t = Lanes::flipped ((v - tangent) / (one + v * tangent), flip);
    // The cubic in two halves side by side.
    const Value t2 = t * t;
    const Value t4 = t2 * t2;
    const Value series
        = (t * t2)
          * ((constant<Value> (-0x1.555555549ffc0p-2) + t2 * constant<Value> (0x1.99998e42d1a6ep-3))
             + t4 * (constant<Value> (-0x1.248414935ae76p-3) + t2 * constant<Value> (0x1.bbaed5dda569fp-4)));
    const Value r = base + (t + series);
    // Negative arguments: -r (the sign bit of x copied).
    return Lanes::fromBits (Lanes::bitsOf (r) | (Lanes::bitsOf (x) & signBit));
}
} // namespace Close
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
} // namespace Fast_Math
