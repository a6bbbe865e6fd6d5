#pragma once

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
namespace Fast_Math
{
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
} // namespace Detail

// log10 (x). Fast path for normal positive finite x.
inline double log10 (double x) noexcept
{
    using namespace Detail;
    if (!(x >= 0x1p-1022 && x <= 0x1.fffffffffffffp+1023))
        return std::log10 (x);

    // x = m 2^e with m in [0.7, 1.42); c, the centre of m's 1/128 interval (1 for the two intervals at 1), is
    // a short number, so m - c is exact and t = (m - c) / c small: ln x = e ln2 + ln c + ln (1 + t).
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
    return ((k * ln2High + entry.logCentre) + (k * ln2Low + lnOnePlusT)) * reciprocalLn10;
}

// 10^y, the same as std::pow (10.0, y). Fast path for results in the normal range.
inline double exp10 (double y) noexcept
{
    using namespace Detail;
    if (!(y > -307.0 && y < 308.0))
        return std::pow (10.0, y);

    // 10^y = 2^(n/64) e^r with r = y ln10 - n ln2/64, |r| <= ln2/128; 2^(n/64) = 2^(n div 64) times a table
    // entry. y ln10 is formed without rounding its leading part: y split into 26 high bits and the rest,
    // ln10 into 26 bits and the rest, so yHigh ln10High is exact, as is n times the 36-bit part of ln2/64.
    const double n = nearestInteger (y * log2Of10Times64);
    const double yHigh = fromBits (bitsOf (y) & 0xfffffffff8000000ull), yLow = y - yHigh;
    const double r = (yHigh * ln10High - n * ln2Over64High) + ((yLow * ln10High + y * ln10Low) - n * ln2Over64Low);
    // e^r - 1 to r^5/5!: the next term is below 2^-54.
    const double r2 = r * r;
    const double q = r + r2 * (0.5 + r * (1.0 / 6.0)) + (r2 * r2) * (1.0 / 24.0 + r * (1.0 / 120.0));
    const auto ni = static_cast<std::int64_t> (n);
    const double entry = exp2Table[static_cast<std::size_t> (ni & 63)];
    const double scale = fromBits (static_cast<std::uint64_t> ((ni >> 6) + 1023) << 52);
    return (entry + entry * q) * scale;
}

// sin (x). Fast path for 2^-26 <= |x| <= 2^17; below, sin x rounds to x.
inline double sin (double x) noexcept
{
    using namespace Detail;
    if (!(std::abs (x) <= 0x1p17))
        return std::sin (x);
    if (std::abs (x) < 0x1p-26)
        return x;

    // x = k pi/2 + r, |r| <= pi/4; pi/2 in three parts, the first two short enough that k times them is exact.
    constexpr double twoOverPi = 0x1.45f306dc9c883p-1;
    constexpr double halfPi1 = 0x1.921fb54400000p+0, halfPi2 = 0x1.0b4611a600000p-34, halfPi3 = 0x1.3198a2e037073p-69;
    const double k = nearestInteger (x * twoOverPi);
    const double r = ((x - k * halfPi1) - k * halfPi2) - k * halfPi3;
    const double z = r * r;
    const auto quadrant = static_cast<std::int64_t> (k) & 3;

    double v;
    if ((quadrant & 1) == 0)
    {
        // sin r to r^17/17!.
        double p = 1.0 / 355687428096000.0;
        p = p * z - 1.0 / 1307674368000.0;
        p = p * z + 1.0 / 6227020800.0;
        p = p * z - 1.0 / 39916800.0;
        p = p * z + 1.0 / 362880.0;
        p = p * z - 1.0 / 5040.0;
        p = p * z + 1.0 / 120.0;
        p = p * z - 1.0 / 6.0;
        v = r + r * (z * p);
    }
    else
    {
        // cos r to r^18/18!.
        double p = 1.0 / 6402373705728000.0;
        p = p * z - 1.0 / 20922789888000.0;
        p = p * z + 1.0 / 87178291200.0;
        p = p * z - 1.0 / 479001600.0;
        p = p * z + 1.0 / 3628800.0;
        p = p * z - 1.0 / 40320.0;
        p = p * z + 1.0 / 720.0;
        p = p * z - 1.0 / 24.0;
        v = 1.0 - (0.5 * z + z * (z * p));
    }
    return quadrant >= 2 ? -v : v;
}

} // namespace Fast_Math
