#pragma once

#include "dsp/util/Fast_Math.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

// The exponential family: e^y, 10^y and the gain of a level in dB. One pipeline for all: the argument in units
// of a table step of an octave (1/64 or 1/1024), its nearest integer n from the bits of the argument plus the
// rounding shifter, the remainder's exponential from a short series, and 2^(n / steps) as the table entry for
// n's last bits with n's octaves added to its exponent. The tiers differ in the table and the series.
namespace Fast_Math
{
namespace Detail
{
// Filled from libm when the program starts (Fast_Math.cpp).
extern const std::array<double, 64> exp2Table; // 2^(j/64)
extern const std::array<double, 1024> exp2Table1024; // 2^(j/1024)

constexpr double ln2Over64High = 0x1.62e42fefa0000p-7; // 36 bits: n * ln2Over64High is exact for |n| < 2^17
constexpr double ln2Over64Low = 0x1.cf79abc9e3b3ap-46;

// 2^(n / 2^tableBits), n the nearest integer held in the low bits of shifted (a value plus the rounding
// shifter), from table[j] = 2^(j / 2^tableBits); the result must lie in the normal range.
template <int tableBits, std::size_t size>
inline double exp2OfShifted (double shifted, const std::array<double, size>& table) noexcept
{
    static_assert (size == std::size_t { 1 } << tableBits, "one entry a step of the octave");
    const auto n = static_cast<std::int64_t> (unsignedBitsOf (shifted) & Math_Constants::mantissaMask)
                   - (std::int64_t { 1 } << 51);
    const std::uint64_t octaves = static_cast<std::uint64_t> (n >> tableBits) << 52;
    return fromUnsignedBits (unsignedBitsOf (table[static_cast<std::size_t> (n & static_cast<std::int64_t> (size - 1))])
                             + octaves);
}

// 2^(n/64) e^r for n held in shifted and |r| <= ln2/128, with e^r - 1 to r^5/5! (the next term is below
// 2^-54); the result must lie in the normal range. The fine tier ends here.
inline double fineExp2Scaled (double shifted, double r) noexcept
{
    const double r2 = r * r;
    const double q = r + r2 * (0.5 + r * (1.0 / 6.0)) + (r2 * r2) * (1.0 / 24.0 + r * (1.0 / 120.0));
    // The table entry scaled first, off the path that waits for q.
    const double scaled = exp2OfShifted<6> (shifted, exp2Table);
    return scaled + scaled * q;
}

// e^(y ln10 c) for c the scale of y (1 for 10^y, 1/20 for a level in dB) with y ln10 c formed without rounding its
// leading part: y split into 26 high bits and the rest, ln10 c into 26 bits and the rest, so yHigh times the
// leading part is exact, as is n times the 36-bit part of ln2/64.
inline double fineExp10Scaled (double y, double stepsPerUnit, double unitHigh, double unitLow) noexcept
{
    const double shifted = y * stepsPerUnit + Math_Constants::roundingShifter;
    const double n = shifted - Math_Constants::roundingShifter;
    const double yHigh = fromUnsignedBits (unsignedBitsOf (y) & 0xfffffffff8000000ull), yLow = y - yHigh;
    const double r = (yHigh * unitHigh - n * ln2Over64High) + ((yLow * unitHigh + y * unitLow) - n * ln2Over64Low);
    return fineExp2Scaled (shifted, r);
}
} // namespace Detail

namespace Fine
{
// e^y. Fast path for results in the normal range. Worst relative error against libm 2.3e-16 (recorded in
// tests/dsp/util/Fast_Math_Log_ExpTest.cpp).
inline double exp (double y) noexcept
{
    using namespace Detail;
    // r = y - n ln2/64, |r| <= ln2/128; n times the 36-bit part of ln2/64 is exact (|n| < 2^17), so r carries no
    // rounding beyond its last step.
    const auto inRange = [] (double v) LANES_LAMBDA_INLINE
    {
        constexpr double sixtyFourOverLn2 = 0x1.71547652b82fep+6;
        const double shifted = v * sixtyFourOverLn2 + Math_Constants::roundingShifter;
        const double n = shifted - Math_Constants::roundingShifter;
        const double r = (v - n * ln2Over64High) - n * ln2Over64Low;
        return fineExp2Scaled (shifted, r);
    };
    return fineOf (y, y > -708.0 && y < 709.0, inRange, [] (double v) { return std::exp (v); });
}

// 10^y, the same as std::pow (10.0, y). Fast path for results in the normal range. Worst relative error against
// libm 5e-16.
inline double exp10 (double y) noexcept
{
    constexpr double log2Of10Times64 = 0x1.a934f0979a371p+7;
    constexpr double ln10High = 0x1.26bb1b8000000p+1, ln10Low = 0x1.daaa8ac16ea57p-26; // 26 bits and the rest
    return Detail::fineOf (
        y, y > -307.0 && y < 308.0,
        [] (double v) LANES_LAMBDA_INLINE { return Detail::fineExp10Scaled (v, log2Of10Times64, ln10High, ln10Low); },
        [] (double v) { return std::pow (10.0, v); });
}

// 10^(db / 20), the gain of a level in dB: exp10 with the scaling folded into the reduction. Fast path for gains
// in the normal range. Worst relative error against libm 5e-16.
inline double gainOfDecibels (double db) noexcept
{
    constexpr double nepersPerDbHigh = 0x1.d791c58000000p-4, nepersPerDbLow = 0x1.e222089abeeacp-30;
    return Detail::fineOf (
        db, db > -6000.0 && db < 6000.0,
        [] (double v) LANES_LAMBDA_INLINE
        { return Detail::fineExp10Scaled (v, Math_Constants::sixtyFourthsPerDb, nepersPerDbHigh, nepersPerDbLow); },
        [] (double v) { return std::pow (10.0, 0.05 * v); });
}
} // namespace Fine

// For the detectors' per-sample feedback loops: the argument taken in table steps as it comes (or scaled to them in
// one rounded product), not split into exact parts as the fine tier splits it, and fewer terms.
namespace Unsplit
{
// The largest level in dB whose gain the unsplit tier serves.
constexpr double gainRangeDb = 6000.0;

// 2^(y/64) for |y| < 6000 dB in 64ths of an octave (a loop that forms y from terms scaled beforehand saves
// gainOfDecibels' product): 2^(f/64) - 1 for the remainder |f| <= 1/2 to the fourth power; 3.9e-14 relative worst.
// Outside the range, libm's 2^(y/64).
inline double exp2Of64ths (double y) noexcept
{
    using namespace Detail;
    if constexpr (referenceMath)
        return std::exp2 (y * 0.015625);
    constexpr double limit = gainRangeDb * Math_Constants::sixtyFourthsPerDb;
    if (!(y > -limit && y < limit))
        return std::exp2 (y * 0.015625);

    const double shifted = y + Math_Constants::roundingShifter;
    const double f = y - (shifted - Math_Constants::roundingShifter);
    // 2^(f/64) - 1 = u + u^2/2 + u^3/6 + u^4/24 with u = f ln2/64, in f; the next term is below 4e-14.
    constexpr double u = 0x1.62e42fefa39efp-7; // ln 2 / 64
    constexpr double c1 = u, c2 = u * u / 2.0, c3 = u * u * u / 6.0, c4 = u * u * u * u / 24.0;
    const double f2 = f * f;
    const double q = (c1 * f + c2 * f2) + (f2 * f) * (c3 + c4 * f);
    const double scaled = exp2OfShifted<6> (shifted, exp2Table);
    return scaled + scaled * q;
}

// 2^(y/1024) for |y| < 6000 dB in 1024ths of an octave: with 1024 table entries the remainder |f| <= 1/2 needs
// a polynomial only to its square, so the loops wait less for it; 1.6e-12 relative worst, the polynomial's own
// error. Outside the range, libm's 2^(y/1024).
inline double exp2Of1024ths (double y) noexcept
{
    using namespace Detail;
    if constexpr (referenceMath)
        return std::exp2 (y * 0x1p-10);
    constexpr double limit = gainRangeDb * (Math_Constants::sixtyFourthsPerDb * 16.0);
    if (!(y > -limit && y < limit))
        return std::exp2 (y * 0x1p-10);

    const double shifted = y + Math_Constants::roundingShifter;
    const double f = y - (shifted - Math_Constants::roundingShifter);
    // 2^(f/1024) by the polynomial 1 + c1 f + c2 f^2 of least largest relative error over |f| <= 1/2 (1.6e-12,
    // a quarter of the series' error at the same degree; c1 and c2 lie within 1e-7 of ln2/1024 and its square's
    // half).
    constexpr double c1 = 0x1.62e43044e4b97p-11, c2 = 0x1.ebfbdfbd1456bp-23;
    const double p = (1.0 + c1 * f) + c2 * (f * f);
    return exp2OfShifted<10> (shifted, exp2Table1024) * p;
}

// 10^(db / 20) through exp2Of64ths: db in 64ths of an octave rounded once. 1.1e-13 relative worst near +-6000 dB
// (the rounding of the scaled argument grows with |db|); within +-200 dB the series' 3.9e-14.
inline double gainOfDecibels (double db) noexcept
{
    if (!(db > -gainRangeDb && db < gainRangeDb))
        return std::pow (10.0, 0.05 * db);
    return exp2Of64ths (db * Math_Constants::sixtyFourthsPerDb);
}
} // namespace Unsplit
} // namespace Fast_Math
