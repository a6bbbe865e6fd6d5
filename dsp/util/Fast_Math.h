#pragma once

#include "dsp/util/Lanes.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Per-sample replacements for the libm functions the detectors and drive curves call on every sample.
// Each reduces its argument exactly (or to within a rounding of the result) and evaluates a series that
// is complete to double precision, so it differs from libm by a few units in the last place; the worst
// relative errors over the whole input domains are recorded in tests/dsp/util/Fast_MathTest.cpp.
// Arguments outside the reduced range (NaN, infinities, zero, negative, subnormal or huge) go to libm,
// so the special cases behave exactly as before. Defined here so they inline into the sample loops.
//
// Built with CORVEX_REFERENCE_MATH the code that includes this header takes its plain forms instead: the libm
// function for each approximation here, the per-sample step for the block and fused loops written both ways. A test
// build renders the chain and the engines both ways and holds the two together, so a change to a fast form shows as
// a change of the sound. Code that does not include it (dsp/filters/, most numbered drive models) has no plain form
// and is compared elsewhere (tests/CMakeLists.txt lists which).
namespace Fast_Math
{
#if defined(CORVEX_REFERENCE_MATH)
inline constexpr bool referenceMath = true;
#else
inline constexpr bool referenceMath = false;
#endif

namespace Detail
{
inline std::uint64_t bitsOf (double x) noexcept
{
    std::uint64_t b;
    std::memcpy (&b, &x, sizeof b);
    return b;
}

inline double fromBits (std::uint64_t b) noexcept
{
    double x;
    std::memcpy (&x, &b, sizeof x);
    return x;
}

// One interval of log10's mantissa table.
struct Log_Entry
{
    double mantissaScale; // 1, or 1/2 for the intervals at and above sqrt (2)
    int exponentAdd; // 0, or 1 with the halving
    double centre, reciprocalCentre, logCentre;
};

// The centre of interval i of the mantissa (1/128 wide from 1): mantissas from about sqrt (2) up are halved (and
// the exponent raised), so x near 1 from either side keeps exponent 0; the intervals next to 1 take 1 as their
// centre, so ln x there is ln (1 + t) alone. The logarithms' tables are all built on these intervals.
inline bool logIntervalHalved (int i) noexcept
{
    return i >= 53;
}

inline double logIntervalCentre (int i) noexcept
{
    const bool halved = logIntervalHalved (i);
    const double centre = (i == 0 || i == 127) ? (halved ? 2.0 : 1.0) : 1.0 + (i + 0.5) / 128.0;
    return halved ? centre * 0.5 : centre;
}

// Filled from libm when the program starts (Fast_Math.cpp).
extern const std::array<Log_Entry, 128> logTable;
extern const std::array<double, 64> exp2Table; // 2^(j/64)

// The nearest integer (ties to even) of |v| < 2^51, without a library call; needs IEEE round-to-nearest.
inline double nearestInteger (double v) noexcept
{
    constexpr double shifter = 0x1.8p52;
    return (v + shifter) - shifter;
}

constexpr double ln2High = 0x1.62e42fefa3800p-1; // 42 bits: k * ln2High is exact for |k| < 2^11
constexpr double ln2Low = 0x1.ef35793c76730p-45;
constexpr double ln2Over64High = 0x1.62e42fefa0000p-7; // 36 bits: n * ln2Over64High is exact for |n| < 2^17
constexpr double ln2Over64Low = 0x1.cf79abc9e3b3ap-46;
constexpr double log2Of10Times64 = 0x1.a934f0979a371p+7;
constexpr double ln10High = 0x1.26bb1b8000000p+1; // 26 bits
constexpr double ln10Low = 0x1.daaa8ac16ea57p-26;
constexpr double reciprocalLn10 = 0x1.bcb7b1526e50dp-2;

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
constexpr double halfPiHigh = 0x1.921fb54442d18p+0, halfPiLow = 0x1.1a62633145c07p-54;

// The series of sin and atan, written once over a value type: double, or Lanes::Doubles (a constant fills every
// lane). Always inlined, so a lane form keeps its caller's encoding.
using Lanes::constant;

// The note that passing four lanes by value would change the ABI does not apply: every one is inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

// sin's reduction: x = k pi/2 + r, |r| <= pi/4, with k the nearest integer of x 2/pi, found by adding 1.5 * 2^52
// (whose low mantissa bits then hold k, two's complement); pi/2 in three parts, the first two short enough that k
// times them is exact.
constexpr double twoOverPi = 0x1.45f306dc9c883p-1;
constexpr double integerShifter = 0x1.8p52;

template <typename Value> LANES_INLINE Value quarterTurnsShifted (Value x) noexcept
{
    return x * constant<Value> (twoOverPi) + constant<Value> (integerShifter);
}

template <typename Value> LANES_INLINE Value quarterTurnRemainder (Value x, Value k) noexcept
{
    constexpr double halfPi1 = 0x1.921fb54400000p+0, halfPi2 = 0x1.0b4611a600000p-34, halfPi3 = 0x1.3198a2e037073p-69;
    return ((x - k * constant<Value> (halfPi1)) - k * constant<Value> (halfPi2)) - k * constant<Value> (halfPi3);
}

// sin r to r^17/17!, from r and z = r^2.
template <typename Value> LANES_INLINE Value sinSeries (Value r, Value z) noexcept
{
    Value p = constant<Value> (1.0 / 355687428096000.0);
    p = p * z - constant<Value> (1.0 / 1307674368000.0);
    p = p * z + constant<Value> (1.0 / 6227020800.0);
    p = p * z - constant<Value> (1.0 / 39916800.0);
    p = p * z + constant<Value> (1.0 / 362880.0);
    p = p * z - constant<Value> (1.0 / 5040.0);
    p = p * z + constant<Value> (1.0 / 120.0);
    p = p * z - constant<Value> (1.0 / 6.0);
    return r + r * (z * p);
}

// cos r to r^18/18!, from z = r^2.
template <typename Value> LANES_INLINE Value cosSeries (Value z) noexcept
{
    Value q = constant<Value> (1.0 / 6402373705728000.0);
    q = q * z - constant<Value> (1.0 / 20922789888000.0);
    q = q * z + constant<Value> (1.0 / 87178291200.0);
    q = q * z - constant<Value> (1.0 / 479001600.0);
    q = q * z + constant<Value> (1.0 / 3628800.0);
    q = q * z - constant<Value> (1.0 / 40320.0);
    q = q * z + constant<Value> (1.0 / 720.0);
    q = q * z - constant<Value> (1.0 / 24.0);
    return constant<Value> (1.0) - (constant<Value> (0.5) * z + z * (z * q));
}

// atan t - t to t^13/13 for |t| <= 1/32 (the next term is below 2^-57 of t).
template <typename Value> LANES_INLINE Value atanSeriesTail (Value t) noexcept
{
    const Value t2 = t * t;
    return (t * t2)
           * (constant<Value> (-1.0 / 3.0)
              + t2
                    * (constant<Value> (1.0 / 5.0)
                       + t2
                             * (constant<Value> (-1.0 / 7.0)
                                + t2
                                      * (constant<Value> (1.0 / 9.0)
                                         + t2 * (constant<Value> (-1.0 / 11.0) + t2 * constant<Value> (1.0 / 13.0))))));
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
} // namespace Detail

namespace Detail
{
// ln x for normal positive finite x (the caller checks the range).
// x = m 2^e with m in [0.7, 1.42); c, the centre of m's 1/128 interval (1 for the two intervals at 1), is a
// short number, so m - c is exact and t = (m - c) / c small: ln x = e ln2 + ln c + ln (1 + t).
inline double naturalLogOfNormal (double x) noexcept
{
    const std::uint64_t b = bitsOf (x);
    const auto index = static_cast<int> ((b >> 45) & 127);
    const auto& entry = logTable[static_cast<std::size_t> (index)];
    const double m = fromBits ((b & 0x000fffffffffffffull) | 0x3ff0000000000000ull) * entry.mantissaScale;
    const double k = static_cast<double> (static_cast<int> ((b >> 52) & 0x7ff) - 1023 + entry.exponentAdd);
    const double t = (m - entry.centre) * entry.reciprocalCentre;
    // ln (1 + t) to t^8/8 (|t| < 1/128: the next term is below 2^-60 of the sum), in Estrin's scheme: the
    // detectors feed this back into their next sample, so its latency counts.
    const double t2 = t * t, t4 = t2 * t2;
    const double p12 = t - 0.5 * t2, p34 = 1.0 / 3.0 - t * 0.25, p56 = 0.2 - t * (1.0 / 6.0),
                 p78 = 1.0 / 7.0 - t * 0.125;
    const double lnOnePlusT = p12 + (t2 * t) * (p34 + t2 * p56 + t4 * p78);
    return (k * ln2High + entry.logCentre) + (k * ln2Low + lnOnePlusT);
}

// 2^(n/64) e^r for an integer n and |r| <= ln2/128, with e^r - 1 to r^5/5! (the next term is below 2^-54); the
// result must lie in the normal range. The exponentials of Fast_Math and Fast_Math_Dyn end here.
inline double exp2Scaled (double n, double r) noexcept
{
    const double r2 = r * r;
    const double q = r + r2 * (0.5 + r * (1.0 / 6.0)) + (r2 * r2) * (1.0 / 24.0 + r * (1.0 / 120.0));
    const auto ni = static_cast<std::int64_t> (n);
    const double entry = exp2Table[static_cast<std::size_t> (ni & 63)];
    // The table entry scaled first (exact in the normal range), off the path that waits for q.
    const double scaled = entry * fromBits (static_cast<std::uint64_t> ((ni >> 6) + 1023) << 52);
    return scaled + scaled * q;
}
} // namespace Detail

// log10 (x). Fast path for normal positive finite x. Worst relative error against libm 7e-16.
inline double log10 (double x) noexcept
{
    if constexpr (referenceMath)
        return std::log10 (x);
    if (!(x >= 0x1p-1022 && x <= 0x1.fffffffffffffp+1023))
        return std::log10 (x);
    return Detail::naturalLogOfNormal (x) * Detail::reciprocalLn10;
}

// 10^y, the same as std::pow (10.0, y). Fast path for results in the normal range. Worst relative error against
// libm 5e-16.
inline double exp10 (double y) noexcept
{
    using namespace Detail;
    if constexpr (referenceMath)
        return std::pow (10.0, y);
    if (!(y > -307.0 && y < 308.0))
        return std::pow (10.0, y);

    // 10^y = 2^(n/64) e^r with r = y ln10 - n ln2/64, |r| <= ln2/128; 2^(n/64) = 2^(n div 64) times a table
    // entry. y ln10 is formed without rounding its leading part: y split into 26 high bits and the rest,
    // ln10 into 26 bits and the rest, so yHigh ln10High is exact, as is n times the 36-bit part of ln2/64.
    const double n = nearestInteger (y * log2Of10Times64);
    const double yHigh = fromBits (bitsOf (y) & 0xfffffffff8000000ull), yLow = y - yHigh;
    const double r = (yHigh * ln10High - n * ln2Over64High) + ((yLow * ln10High + y * ln10Low) - n * ln2Over64Low);
    return exp2Scaled (n, r);
}

// sin (x). Fast path for 2^-26 <= |x| <= 2^17; below, sin x rounds to x. Worst relative error against libm 4e-16.
inline double sin (double x) noexcept
{
    using namespace Detail;
    if constexpr (referenceMath)
        return std::sin (x);
    if (!(std::abs (x) <= 0x1p17))
        return std::sin (x);
    if (std::abs (x) < 0x1p-26)
        return x;

    const double k = quarterTurnsShifted (x) - integerShifter;
    const double r = quarterTurnRemainder (x, k);
    const double z = r * r;
    const auto quadrant = static_cast<std::int64_t> (k) & 3;
    const double v = (quadrant & 1) == 0 ? sinSeries (r, z) : cosSeries (z);
    return quadrant >= 2 ? -v : v;
}

// atan (x). Fast path for 2^-27 <= |x| <= 2^60; below, atan x rounds to x. Worst relative error against libm
// 4.1e-16.
inline double atan (double x) noexcept
{
    using namespace Detail;
    if constexpr (referenceMath)
        return std::atan (x);
    const double a = std::abs (x);
    if (!(a <= 0x1p60))
        return std::atan (x);
    if (a < 0x1p-27)
        return x;

    // Above 4 through atan a = pi/2 - atan (1/a). Then v = c + d with c = j/16 the nearest sixteenth:
    // atan v = atan c + atan t, t = (v - c) / (1 + v c), |t| <= 1/32; v - c is exact, and for j = 0, t = v.
    const bool reciprocal = a > 4.0;
    const double v = reciprocal ? 1.0 / a : a;
    const double j = nearestInteger (v * 16.0);
    const double c = j * 0.0625;
    const double t = (v - c) / (1.0 + v * c);
    const double p = atanSeriesTail (t);
    const auto index = static_cast<std::size_t> (j);
    double r = atanHigh[index] + (atanLow[index] + (t + p));
    if (reciprocal)
        r = (halfPiHigh - r) + halfPiLow;
    return x < 0.0 ? -r : r;
}

// sin and atan of each lane, equal to the scalar functions lane by lane (so with their errors): the same operations in
// the same order, the scalar branches turned into selections. A lane outside the reduced range (or NaN) sends every
// lane to the scalar function.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
#endif
template <int N> LANES_INLINE Lanes::Doubles<N> sin (Lanes::Doubles<N> x) noexcept
{
    using Value = Lanes::Doubles<N>;
    const Value magnitude = Lanes::abs (x);
    if (referenceMath || !Lanes::allSet (magnitude <= Value::expand (0x1p17)))
        return Lanes::eachLane (x, [] (double v) { return Fast_Math::sin (v); });

    const Value shifted = Detail::quarterTurnsShifted (x);
    const Value k = shifted - Value::expand (Detail::integerShifter);
    const Value r = Detail::quarterTurnRemainder (x, k);
    const Value z = r * r;
    const Value sine = Detail::sinSeries (r, z);
    const Value cosine = Detail::cosSeries (z);

    // The low bits of the shifted value hold k (two's complement): odd k takes the cosine, bit 1 the sign.
    Lanes::Bits<N> odd, negate;
    Lanes::quadrantBits (shifted, odd, negate);
    const Value v = Lanes::select (odd, cosine, sine) ^ negate;
    return Lanes::select (magnitude < Value::expand (0x1p-26), x, v);
}

template <int N> LANES_INLINE Lanes::Doubles<N> atan (Lanes::Doubles<N> x) noexcept
{
    using namespace Detail;
    using Value = Lanes::Doubles<N>;
    const Value a = Lanes::abs (x);
    if (referenceMath || !Lanes::allSet (a <= Value::expand (0x1p60)))
        return Lanes::eachLane (x, [] (double v) { return Fast_Math::atan (v); });

    const Value one = Value::expand (1.0);
    const Lanes::Bits<N> reciprocal = a > Value::expand (4.0);
    const Value v = Lanes::select (reciprocal, one / a, a);
    const Value shifted = v * Value::expand (16.0) + Value::expand (integerShifter);
    const Value j = shifted - Value::expand (integerShifter);
    const Value c = j * Value::expand (0.0625);
    const Value t = (v - c) / (one + v * c);
    const Value p = atanSeriesTail (t);
    // The low bits of the shifted value hold the table index j (0..64).
    const Lanes::Bits<N> index = Lanes::bitsOf (shifted) & 127;
    const Value high = Lanes::gather (atanHigh, index), low = Lanes::gather (atanLow, index);
    Value r = high + (low + (t + p));
    r = Lanes::select (reciprocal, (Value::expand (halfPiHigh) - r) + Value::expand (halfPiLow), r);
    // Negative lanes: -r (the sign bit flipped).
    const Lanes::Bits<N> negate = (x < Value::expand (0.0)) & Lanes::Bits<N>::expand (std::uint64_t { 1 } << 63);
    return Lanes::select (a < Value::expand (0x1p-27), x, r ^ negate);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

} // namespace Fast_Math
