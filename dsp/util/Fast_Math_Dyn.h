#pragma once

#include "dsp/util/Fast_Math.h"
#include "dsp/util/Lanes.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

// Natural logarithm and exponential for the compressor detectors, which work in nepers or feed a gain back
// into the next sample's threshold. Built on Fast_Math's tables and reductions, so they differ from libm by a
// few units in the last place; the worst relative errors over the whole input domains are recorded in
// tests/dsp/util/Fast_Math_DynTest.cpp. Arguments outside the reduced range go to libm, so the special cases
// behave exactly as libm's.
namespace Fast_Math_Dyn
{
// ln (x). Fast path for normal positive finite x: Fast_Math::log10 without its final scaling.
inline double log (double x) noexcept
{
    if constexpr (Fast_Math::referenceMath)
        return std::log (x);
    if (!(x >= 0x1p-1022 && x <= 0x1.fffffffffffffp+1023))
        return std::log (x);
    return Fast_Math::Detail::naturalLogOfNormal (x);
}

namespace Detail
{
// One interval of the mantissa for decibelsOfHalf: Fast_Math's log intervals with the halving of the mantissa
// and the centre folded into one factor, and the centre's logarithm in dB.
struct Decibel_Entry
{
    double mantissaFactor; // mantissaScale / centre
    double exponentOffset; // exponentAdd - 1023, less 1 for the halving of s
    double centreDb; // 20 log10 (centre)
};

inline std::array<Decibel_Entry, 128> makeDecibelTable()
{
    // The intervals of Fast_Math's log table (built here from them again, so no order of start-up matters).
    std::array<Decibel_Entry, 128> table {};
    for (int i = 0; i < 128; ++i)
    {
        const bool halved = Fast_Math::Detail::logIntervalHalved (i);
        const double scale = halved ? 0.5 : 1.0;
        const double centre = Fast_Math::Detail::logIntervalCentre (i);
        table[static_cast<std::size_t> (i)]
            = { scale / centre, halved ? -1023.0 : -1024.0, 20.0 * std::log10 (centre) };
    }
    return table;
}

inline const std::array<Decibel_Entry, 128> decibelTable = makeDecibelTable();
} // namespace Detail

// 20 log10 (s / 2), the level in dB of half of s (the mean of two magnitudes whose sum is s). The detectors'
// feedback loops wait for it, so it is built for few dependent operations: the mantissa against its interval's
// centre in one product, the series in dB. Its error is absolute (about 1e-15 dB near 0 dB) rather than
// relative to a vanishing value. Fast path for normal positive finite s / 2.
inline double decibelsOfHalf (double s) noexcept
{
    using namespace Fast_Math::Detail;
    if constexpr (Fast_Math::referenceMath)
        return 20.0 * std::log10 (0.5 * s);
    if (!(s >= 0x1p-1021 && s <= 0x1.fffffffffffffp+1023))
        return 20.0 * std::log10 (0.5 * s);

    constexpr double d = 0x1.15f2ced384f29p+3; // 20 / ln (10): dB per neper
    constexpr double ln2Db = 0x1.8151824c7587fp+2; // 20 log10 (2)
    const std::uint64_t b = bitsOf (s);
    const auto& entry = Detail::decibelTable[static_cast<std::size_t> ((b >> 45) & 127)];
    const double m = fromBits ((b & 0x000fffffffffffffull) | 0x3ff0000000000000ull);
    const double k = static_cast<double> (static_cast<int> ((b >> 52) & 0x7ff)) + entry.exponentOffset;
    const double t = m * entry.mantissaFactor - 1.0;
    // 20 log10 (1 + t) = d ln (1 + t) to t^8/8, in Estrin's scheme.
    const double t2 = t * t, t4 = t2 * t2;
    const double p12 = d * t - (0.5 * d) * t2, p34 = d / 3.0 - t * (0.25 * d), p56 = 0.2 * d - t * (d / 6.0),
                 p78 = d / 7.0 - t * (0.125 * d);
    const double series = p12 + (t2 * t) * (p34 + t2 * p56 + t4 * p78);
    return (k * ln2Db + entry.centreDb) + series;
}

// 10^(db / 20), the gain of a level in dB, with the scaling folded into the exponential's reduction (Fast_Math's
// exp10 with db / 20 in place of y). Fast path for gains in the normal range.
inline double gainOfDecibels (double db) noexcept
{
    using namespace Fast_Math::Detail;
    if constexpr (Fast_Math::referenceMath)
        return std::pow (10.0, 0.05 * db);
    if (!(db > -6000.0 && db < 6000.0))
        return std::pow (10.0, 0.05 * db);

    // db ln10/20 formed without rounding its leading part: db split into 26 high bits and the rest, ln10/20
    // into 26 bits and the rest, so dbHigh times the leading part is exact, as is n times the 36-bit part of
    // ln2/64.
    constexpr double log2Of10Over20Times64 = 0x1.542a5a12e1c5bp+3;
    constexpr double nepersPerDbHigh = 0x1.d791c58000000p-4, nepersPerDbLow = 0x1.e222089abeeacp-30;
    const double n = nearestInteger (db * log2Of10Over20Times64);
    const double dbHigh = fromBits (bitsOf (db) & 0xfffffffff8000000ull), dbLow = db - dbHigh;
    const double r = (dbHigh * nepersPerDbHigh - n * ln2Over64High)
                     + ((dbLow * nepersPerDbHigh + db * nepersPerDbLow) - n * ln2Over64Low);
    return exp2Scaled (n, r);
}

// e^y. Fast path for results in the normal range.
inline double exp (double y) noexcept
{
    using namespace Fast_Math::Detail;
    if constexpr (Fast_Math::referenceMath)
        return std::exp (y);
    if (!(y > -708.0 && y < 709.0))
        return std::exp (y);

    // e^y = 2^(n/64) e^r with r = y - n ln2/64, |r| <= ln2/128; n times the 36-bit part of ln2/64 is exact
    // (|n| < 2^17), so r carries no rounding beyond its last step.
    constexpr double sixtyFourOverLn2 = 0x1.71547652b82fep+6;
    const double n = nearestInteger (y * sixtyFourOverLn2);
    const double r = (y - n * ln2Over64High) - n * ln2Over64Low;
    return exp2Scaled (n, r);
}

// Shorter forms of decibelsOfHalf and gainOfDecibels for the detectors' per-sample feedback loops, where every
// operation from one sample's gain to the next one's waits: fewer terms of the series and no split of the
// argument into exact parts. They give up accuracy the loops cannot hear (worst errors 5e-11 dB and 1e-13, recorded
// in tests/dsp/util/Fast_Math_DynTest.cpp); arguments outside the fast range behave exactly as libm's.
namespace Short
{
namespace Detail
{
// The short form's last step, written once for one value and for lanes: from the octave k (with the interval's
// offset), the mantissa against its interval's centre t = m / centre - 1 and the centre's level in dB, the level
// less the reference, 20 log10 (1 + t) = d ln (1 + t) taken to t^4/4.
template <typename Value>
LANES_INLINE Value shortDecibels (const Value& k, const Value& t, const Value& centreDb, double reference) noexcept
{
    constexpr double d = 0x1.15f2ced384f29p+3; // 20 / ln (10): dB per neper
    constexpr double ln2Db = 0x1.8151824c7587fp+2; // 20 log10 (2)
    const Value t2 = t * t;
    const Value series = (t * d - t2 * (0.5 * d)) + (t2 * t) * ((d / 3.0) - t * (0.25 * d));
    return ((k * ln2Db + centreDb) - reference) + series;
}
} // namespace Detail

// 20 log10 (s / 2) - reference: the level in dB of half of s above a reference level, as
// Fast_Math_Dyn::decibelsOfHalf less the reference, with the series to t^4/4 (5e-11 dB worst in the interval
// just above 1, where |t| reaches 2^-7; 1.6e-12 dB in the others). The reference is taken from the part that does
// not wait for the series, so a threshold costs the feedback loops no operation.
inline double decibelsOfHalfAbove (double s, double reference) noexcept
{
    using namespace Fast_Math::Detail;
    if constexpr (Fast_Math::referenceMath)
        return 20.0 * std::log10 (0.5 * s) - reference;
    if (!(s >= 0x1p-1021 && s <= 0x1.fffffffffffffp+1023))
        return 20.0 * std::log10 (0.5 * s) - reference;

    const std::uint64_t b = bitsOf (s);
    const auto& entry = Fast_Math_Dyn::Detail::decibelTable[static_cast<std::size_t> ((b >> 45) & 127)];
    const double m = fromBits ((b & 0x000fffffffffffffull) | 0x3ff0000000000000ull);
    const double k = static_cast<double> (static_cast<int> ((b >> 52) & 0x7ff)) + entry.exponentOffset;
    const double t = m * entry.mantissaFactor - 1.0;
    return Detail::shortDecibels (k, t, entry.centreDb, reference);
}

namespace Detail
{
// One interval of the mantissa for decibelsOfHalfAboveParallel: every interval centred on its midpoint (no
// halving near 2 and no interval centred on 1, so |t| <= 2^-8 everywhere), with the products of the mantissa
// m the series' terms take prepared per interval.
struct Parallel_Decibel_Entry
{
    double factor; // 1 / centre: t = m factor - 1
    double squareFactor; // sqrt (d/2) / centre: (d/2) t^2 = (m squareFactor - sqrt (d/2))^2
    double linearFactor; // d / centre: d t = m linearFactor - d
    double base; // 20 log10 (centre) - d
    double highLinear, highSquare; // (d/3) t - (d/4) t^2 = -(d/3 + d/4) + highLinear m + highSquare m^2
};

constexpr double parallelD = 0x1.15f2ced384f29p+3; // 20 / ln (10): dB per neper
constexpr double parallelRootHalfD = 0x1.0abfa34e29738p+1; // sqrt (d / 2)

inline std::array<Parallel_Decibel_Entry, 128> makeParallelDecibelTable()
{
    std::array<Parallel_Decibel_Entry, 128> table {};
    constexpr double c3 = parallelD / 3.0, c4 = -0.25 * parallelD;
    for (int i = 0; i < 128; ++i)
    {
        const double centre = 1.0 + (i + 0.5) / 128.0, f = 1.0 / centre;
        table[static_cast<std::size_t> (i)] = { f,
                                                parallelRootHalfD * f,
                                                parallelD * f,
                                                20.0 * std::log10 (centre) - parallelD,
                                                f * (c3 - 2.0 * c4),
                                                c4 * f * f };
    }
    return table;
}

inline const std::array<Parallel_Decibel_Entry, 128> parallelDecibelTable = makeParallelDecibelTable();
} // namespace Detail

// 20 log10 (s / 2) - reference, as decibelsOfHalfAbove with the series to t^4 formed side by side: the linear
// term from the mantissa in one product, the square as the square of one product, and the two highest terms'
// factor (d/3) t - (d/4) t^2 as a quadratic in the mantissa itself, so it does not wait for t (it multiplies
// t^2 <= 2^-16, so the rounding of its larger coefficients stays far below the series' error). For the
// detectors' feedback loops, whose next sample waits for this level; 1.6e-12 dB worst (the next term at
// |t| = 2^-8), recorded in tests/dsp/util/Fast_Math_DynTest.cpp. Arguments outside the fast range behave
// exactly as libm's.
inline double decibelsOfHalfAboveParallel (double s, double reference) noexcept
{
    using namespace Fast_Math::Detail;
    if constexpr (Fast_Math::referenceMath)
        return 20.0 * std::log10 (0.5 * s) - reference;
    if (!(s >= 0x1p-1021 && s <= 0x1.fffffffffffffp+1023))
        return 20.0 * std::log10 (0.5 * s) - reference;

    constexpr double ln2Db = 0x1.8151824c7587fp+2; // 20 log10 (2)
    constexpr double highConstant = -(Detail::parallelD / 3.0 + 0.25 * Detail::parallelD);
    const std::uint64_t b = bitsOf (s);
    const auto& entry = Detail::parallelDecibelTable[static_cast<std::size_t> ((b >> 45) & 127)];
    const double m = fromBits ((b & 0x000fffffffffffffull) | 0x3ff0000000000000ull);
    const double k = static_cast<double> (static_cast<int> (b >> 52) - 1024); // s is positive: no sign bit
    const double t = m * entry.factor - 1.0;
    const double u = m * entry.squareFactor - Detail::parallelRootHalfD;
    const double high = (highConstant + m * entry.highLinear) + (m * m) * entry.highSquare;
    const double leading = (k * ln2Db + m * entry.linearFactor) + (entry.base - reference);
    return (leading - u * u) + (t * t) * high;
}

// 20 log10 (s / 2) with the short series.
inline double decibelsOfHalf (double s) noexcept
{
    return decibelsOfHalfAbove (s, 0.0);
}

// decibelsOfHalf of the two lanes of s at once, each lane through the same operations as the scalar form (the
// same values). Both lanes must lie in the fast range: normal, positive, finite s / 2.
inline Lanes::Doubles<2> decibelsOfHalfTwo (Lanes::Doubles<2> s) noexcept
{
    using Lanes::Bits;
    using Lanes::Doubles;
    const Bits<2> bits = Lanes::bitsOf (s);
    const auto& e0 = Fast_Math_Dyn::Detail::decibelTable[static_cast<std::size_t> ((bits[0] >> 45) & 127)];
    const auto& e1 = Fast_Math_Dyn::Detail::decibelTable[static_cast<std::size_t> ((bits[1] >> 45) & 127)];
    const Doubles<2> m = (s & Bits<2>::expand (0x000fffffffffffffull)) | Bits<2>::expand (0x3ff0000000000000ull);
    const Doubles<2> k = Lanes::biasedExponents (s) + Lanes::make (e0.exponentOffset, e1.exponentOffset);
    const Doubles<2> t = m * Lanes::make (e0.mantissaFactor, e1.mantissaFactor) - 1.0;
    return Detail::shortDecibels (k, t, Lanes::make (e0.centreDb, e1.centreDb), 0.0);
}

// 2^(y/64) for |y| < 6000 * 64 log2 (10) / 20, the range gainOfDecibels below serves (a loop that forms y from
// terms scaled beforehand saves gainOfDecibels' product): y's nearest integer n from its bits, 2^(f/64) - 1 for
// the remainder |f| <= 1/2 to the fourth power, the table entry for n's 64ths with its exponent raised in its
// bits; 3.9e-14 relative worst. Outside the range, libm's 2^(y/64).
inline double exp2Of64ths (double y) noexcept
{
    using namespace Fast_Math::Detail;
    if constexpr (Fast_Math::referenceMath)
        return std::exp2 (y * 0.015625);
    constexpr double limit = 6000.0 * 0x1.542a5a12e1c5bp+3;
    if (!(y > -limit && y < limit))
        return std::exp2 (y * 0.015625);

    constexpr double shifter = 0x1.8p52;
    const double shifted = y + shifter; // the low bits hold the nearest integer n of y
    const double f = y - (shifted - shifter);
    // 2^(f/64) - 1 = u + u^2/2 + u^3/6 + u^4/24 with u = f ln2/64, in f; the next term is below 4e-14.
    constexpr double u = 0x1.62e42fefa39efp-7; // ln 2 / 64
    constexpr double c1 = u, c2 = u * u / 2.0, c3 = u * u * u / 6.0, c4 = u * u * u * u / 24.0;
    const double f2 = f * f;
    const double q = (c1 * f + c2 * f2) + (f2 * f) * (c3 + c4 * f);
    const auto n = static_cast<std::int64_t> (bitsOf (shifted) & 0x000fffffffffffffull) - (std::int64_t { 1 } << 51);
    const std::uint64_t exponent = static_cast<std::uint64_t> (n >> 6) << 52;
    const double scaled = fromBits (bitsOf (exp2Table[static_cast<std::size_t> (n & 63)]) + exponent);
    return scaled + scaled * q;
}

namespace Detail
{
inline std::array<double, 1024> makeExp2Table1024()
{
    std::array<double, 1024> table {};
    for (int j = 0; j < 1024; ++j)
        table[static_cast<std::size_t> (j)] = std::exp2 (j / 1024.0);
    return table;
}

inline const std::array<double, 1024> exp2Table1024 = makeExp2Table1024(); // 2^(j/1024)
} // namespace Detail

// 2^(y/1024) for |y| < 6000 * 1024 log2 (10) / 20, for the per-sample feedback loops: with 1024 table entries
// the remainder |f| <= 1/2 needs a polynomial only to its square, so the loops wait less for it (1.6e-12 relative
// worst, the polynomial's own error; recorded in
// tests/dsp/util/Fast_Math_DynTest.cpp). Outside the range, libm's 2^(y/1024).
inline double exp2Of1024ths (double y) noexcept
{
    using namespace Fast_Math::Detail;
    if constexpr (Fast_Math::referenceMath)
        return std::exp2 (y * 0x1p-10);
    constexpr double limit = 6000.0 * 0x1.542a5a12e1c5bp+7;
    if (!(y > -limit && y < limit))
        return std::exp2 (y * 0x1p-10);

    constexpr double shifter = 0x1.8p52;
    const double shifted = y + shifter; // the low bits hold the nearest integer n of y
    const double f = y - (shifted - shifter);
    // 2^(f/1024) by the polynomial 1 + c1 f + c2 f^2 of least largest relative error over |f| <= 1/2 (1.6e-12,
    // a quarter of the series' error at the same degree; c1 and c2 lie within 1e-7 of ln2/1024 and its square's
    // half).
    constexpr double c1 = 0x1.62e43044e4b97p-11, c2 = 0x1.ebfbdfbd1456bp-23;
    const double p = (1.0 + c1 * f) + c2 * (f * f);
    const auto n = static_cast<std::int64_t> (bitsOf (shifted) & 0x000fffffffffffffull) - (std::int64_t { 1 } << 51);
    const std::uint64_t exponent = static_cast<std::uint64_t> (n >> 10) << 52;
    const double scaled = fromBits (bitsOf (Detail::exp2Table1024[static_cast<std::size_t> (n & 1023)]) + exponent);
    return scaled * p;
}

// 10^(db / 20) as Fast_Math_Dyn::gainOfDecibels, through exp2Of64ths: db in 64ths of an octave rounded once.
// 1.1e-13 relative worst near +-6000 dB (the rounding of the scaled argument grows with |db|); within +-200 dB
// the series' 3.9e-14.
inline double gainOfDecibels (double db) noexcept
{
    if (!(db > -6000.0 && db < 6000.0))
        return std::pow (10.0, 0.05 * db);
    constexpr double sixtyFourthsPerDb = 0x1.542a5a12e1c5bp+3; // 64 log2 (10) / 20
    return exp2Of64ths (db * sixtyFourthsPerDb);
}
} // namespace Short

// A level in dB in nepers, ln (10^(db/20)), without the round trip through the power.
inline double dbToNepers (double db) noexcept
{
    constexpr double nepersPerDb = 0x1.d791c5f888822p-4; // ln (10) / 20
    return db * nepersPerDb;
}
} // namespace Fast_Math_Dyn
