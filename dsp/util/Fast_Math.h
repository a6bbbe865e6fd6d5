#pragma once

#include <cmath>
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

// The nearest integer (ties to even) of |v| < 2^51, without a library call; needs IEEE round-to-nearest.
inline double nearestInteger (double v) noexcept
{
    constexpr double shifter = 0x1.8p52;
    return (v + shifter) - shifter;
}

constexpr double ln2High = 0x1.62e42fefa3800p-1; // 42 bits: k * ln2High is exact for |k| < 2^11
constexpr double ln2Low = 0x1.ef35793c76730p-45;
constexpr double log2Of10 = 0x1.a934f0979a371p+1;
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

    // x = m 2^e with m in [sqrt(1/2), sqrt(2)), then ln m = 2 atanh (s) with s = (m - 1) / (m + 1), |s| < 0.172.
    const std::uint64_t b = bitsOf (x);
    int e = static_cast<int> ((b >> 52) & 0x7ff) - 1023;
    double m = fromBits ((b & 0x000fffffffffffffull) | 0x3ff0000000000000ull);
    if (m > 0x1.6a09e667f3bcdp+0)
    {
        m *= 0.5;
        ++e;
    }
    const double s = (m - 1.0) / (m + 1.0);
    const double z = s * s;
    // 2 (z/3 + z^2/5 + ... + z^10/21) / z; the next term is below 2^-55 of the sum. Evaluated in
    // Estrin's scheme: the detectors feed this back into their next sample, so its latency counts.
    const double z2 = z * z, z4 = z2 * z2, z8 = z4 * z4;
    const double q01 = 2.0 / 3.0 + z * (2.0 / 5.0), q23 = 2.0 / 7.0 + z * (2.0 / 9.0);
    const double q45 = 2.0 / 11.0 + z * (2.0 / 13.0), q67 = 2.0 / 15.0 + z * (2.0 / 17.0);
    const double q89 = 2.0 / 19.0 + z * (2.0 / 21.0);
    const double q = (q01 + z2 * q23) + z4 * (q45 + z2 * q67) + z8 * q89;
    const double lnM = 2.0 * s + s * (z * q);
    const double k = static_cast<double> (e);
    return (k * ln2High + (k * ln2Low + lnM)) * reciprocalLn10;
}

// 10^y, the same as std::pow (10.0, y). Fast path for results in the normal range.
inline double exp10 (double y) noexcept
{
    using namespace Detail;
    if (!(y > -307.0 && y < 308.0))
        return std::pow (10.0, y);

    // 10^y = 2^k e^r with r = y ln10 - k ln2, |r| <= ln2 / 2. y ln10 is formed without rounding its leading
    // part: y split into 26 high bits and the rest, ln10 into 26 bits and the rest, so yHigh ln10High is exact.
    const double k = nearestInteger (y * log2Of10);
    const double yHigh = fromBits (bitsOf (y) & 0xfffffffff8000000ull), yLow = y - yHigh;
    const double r = (yHigh * ln10High - k * ln2High) + ((yLow * ln10High + y * ln10Low) - k * ln2Low);
    // e^r to r^13/13!: the next term is below 2^-56. Estrin's scheme, for the latency (see log10).
    const double r2 = r * r, r4 = r2 * r2, r8 = r4 * r4;
    const double p01 = 1.0 + r, p23 = 0.5 + r * (1.0 / 6.0), p45 = 1.0 / 24.0 + r * (1.0 / 120.0);
    const double p67 = 1.0 / 720.0 + r * (1.0 / 5040.0), p89 = 1.0 / 40320.0 + r * (1.0 / 362880.0);
    const double p1011 = 1.0 / 3628800.0 + r * (1.0 / 39916800.0), p1213 = 1.0 / 479001600.0 + r * (1.0 / 6227020800.0);
    const double p = (p01 + r2 * p23) + r4 * (p45 + r2 * p67) + r8 * ((p89 + r2 * p1011) + r4 * p1213);
    return p * fromBits (static_cast<std::uint64_t> (static_cast<std::int64_t> (k) + 1023) << 52);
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
