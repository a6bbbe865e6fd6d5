#pragma once

#include "dsp/util/Fast_Math.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

// The logarithm family: ln x and log10 x, and the level in dB of half of s (the mean of two magnitudes whose
// sum is s), which the detectors take every sample. One pipeline for all: the argument's mantissa m in [1, 2)
// and its exponent from its bits, the interval of m (1/128 wide) from its top seven bits, t, m against the
// interval's centre, and ln (1 + t) (or 20 log10 (1 + t)) from a short series; the tiers differ in the table
// they look the interval up in and in the length of the series.
namespace Fast_Math
{
namespace Detail
{
// One interval of the mantissa. Mantissas from about sqrt (2) up are halved (and the exponent raised), so x
// near 1 from either side keeps exponent 0; the intervals next to 1 take 1 as their centre, so ln x there is
// ln (1 + t) alone.
struct Log_Entry
{
    double mantissaScale; // 1, or 1/2 for the intervals at and above sqrt (2)
    double exponentOffset; // to the biased exponent: -1023, raised by 1 with the halving
    double halfExponentOffset; // exponentOffset less 1: the exponent of s / 2
    double centre, reciprocalCentre, logCentre;
    double mantissaFactor; // mantissaScale / centre: t = m mantissaFactor - 1 in one product
    double centreDb; // 20 log10 (centre)
};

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

// One interval for the parallel tier: every interval centred on its midpoint (no halving near 2 and no
// interval centred on 1, so |t| <= 2^-8 everywhere), with the products of the mantissa m the series' terms take
// prepared per interval.
struct Parallel_Decibel_Entry
{
    double factor; // 1 / centre: t = m factor - 1
    double squareFactor; // sqrt (d/2) / centre: (d/2) t^2 = (m squareFactor - sqrt (d/2))^2
    double linearFactor; // d / centre: d t = m linearFactor - d
    double base; // 20 log10 (centre) - d
    double highLinear, highSquare; // (d/3) t - (d/4) t^2 = -(d/3 + d/4) + highLinear m + highSquare m^2
};

constexpr double parallelRootHalfD = 0x1.0abfa34e29738p+1; // sqrt (d / 2), d = 20 / ln (10)

// Filled from libm when the program starts (Fast_Math.cpp).
extern const std::array<Log_Entry, 128> logTable;
extern const std::array<Parallel_Decibel_Entry, 128> parallelDecibelTable;

constexpr double ln2High = 0x1.62e42fefa3800p-1; // 42 bits: k * ln2High is exact for |k| < 2^11
constexpr double ln2Low = 0x1.ef35793c76730p-45;
constexpr double reciprocalLn10 = 0x1.bcb7b1526e50dp-2;

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

// A positive normal x as m 2^(exponent - 1023) with m in [1, 2), and the interval of m; over a value type.
template <typename Value> struct Mantissa_Split
{
    Value m, exponent;
    decltype (Lanes::bitsOf (Value {})) interval;
};

template <typename Value> LANES_INLINE Mantissa_Split<Value> splitMantissa (Value x) noexcept
{
    constexpr auto mask = static_cast<std::int64_t> (Math_Constants::mantissaMask);
    constexpr auto one = static_cast<std::int64_t> (Math_Constants::exponentOfOne);
    const auto bits = Lanes::bitsOf (x);
    return { Lanes::fromBits ((bits & mask) | one), Lanes::biasedExponents (x), (bits >> 45) & 127 };
}

// A field of the table entries of each lane's interval.
template <typename Table, typename Field>
LANES_INLINE double entryField (const Table& table, std::int64_t interval, Field field) noexcept
{
    return table[static_cast<std::size_t> (interval)].*field;
}

template <typename Table, typename Field>
LANES_INLINE Lanes::Doubles<2> entryField (const Table& table, const Lanes::Bits<2>& interval, Field field) noexcept
{
    return Lanes::make (table[static_cast<std::size_t> (interval[0])].*field,
                        table[static_cast<std::size_t> (interval[1])].*field);
}

// ln x for normal positive finite x (the caller checks the range): x = m 2^e with m against its interval's
// centre c, a short number, so m - c is exact and t = (m - c) / c small: ln x = e ln2 + ln c + ln (1 + t).
inline double naturalLogOfNormal (double x) noexcept
{
    const auto split = splitMantissa (x);
    const auto& entry = logTable[static_cast<std::size_t> (split.interval)];
    const double m = split.m * entry.mantissaScale;
    const double k = split.exponent + entry.exponentOffset;
    const double t = (m - entry.centre) * entry.reciprocalCentre;
    // ln (1 + t) to t^8/8 (|t| < 1/128: the next term is below 2^-60 of the sum), in Estrin's scheme: the
    // detectors feed this back into their next sample, so its latency counts.
    const double t2 = t * t, t4 = t2 * t2;
    const double p12 = t - 0.5 * t2, p34 = 1.0 / 3.0 - t * 0.25, p56 = 0.2 - t * (1.0 / 6.0),
                 p78 = 1.0 / 7.0 - t * 0.125;
    const double lnOnePlusT = p12 + (t2 * t) * (p34 + t2 * p56 + t4 * p78);
    return (k * ln2High + entry.logCentre) + (k * ln2Low + lnOnePlusT);
}

// The fine logarithms' fast range (normal positive finite x).
inline bool normalPositive (double x) noexcept
{
    return x >= 0x1p-1022 && x <= Math_Constants::topOfRange;
}

// The decibel tiers' fast range (normal positive finite s / 2), and libm's level outside it.
inline bool halfInFastRange (double s) noexcept
{
    return s >= 0x1p-1021 && s <= Math_Constants::topOfRange;
}

inline double plainDecibelsOfHalf (double s, double reference) noexcept
{
    return 20.0 * std::log10 (0.5 * s) - reference;
}

// The short tier's pipeline over a value type: 20 log10 (s / 2) less the reference, with 20 log10 (1 + t) =
// d ln (1 + t) taken to t^4/4. The reference is taken from the part that does not wait for the series, so a
// threshold costs the feedback loops no operation.
template <typename Value> LANES_INLINE Value shortDecibelsOfHalfAbove (Value s, double reference) noexcept
{
    using Math_Constants::dbPerNeper;
    const auto split = splitMantissa (s);
    const Value k = split.exponent + entryField (logTable, split.interval, &Log_Entry::halfExponentOffset);
    const Value t = split.m * entryField (logTable, split.interval, &Log_Entry::mantissaFactor) - 1.0;
    const Value centreDb = entryField (logTable, split.interval, &Log_Entry::centreDb);
    const Value t2 = t * t;
    const Value series
        = (t * dbPerNeper - t2 * (0.5 * dbPerNeper)) + (t2 * t) * ((dbPerNeper / 3.0) - t * (0.25 * dbPerNeper));
    return ((k * Math_Constants::ln2Db + centreDb) - reference) + series;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
} // namespace Detail

namespace Fine
{
// ln (x). Fast path for normal positive finite x. Worst relative error against libm 4e-16 (recorded in
// tests/dsp/util/Fast_Math_Log_ExpTest.cpp).
inline double log (double x) noexcept
{
    return Detail::fineOf (
        x, Detail::normalPositive (x), [] (double v) LANES_LAMBDA_INLINE { return Detail::naturalLogOfNormal (v); },
        [] (double v) { return std::log (v); });
}

// log10 (x): ln x scaled. Fast path for normal positive finite x. Worst relative error against libm 7e-16.
inline double log10 (double x) noexcept
{
    return Detail::fineOf (
        x, Detail::normalPositive (x),
        [] (double v) LANES_LAMBDA_INLINE { return Detail::naturalLogOfNormal (v) * Detail::reciprocalLn10; },
        [] (double v) { return std::log10 (v); });
}

// 20 log10 (s / 2), built for few dependent operations: the mantissa against its interval's centre in one
// product, the series (to t^8/8, Estrin's scheme) in dB. Its error is absolute, 1e-15 dB worst near 0 dB, rather
// than relative to a vanishing value. Fast path for normal positive finite s / 2.
inline double decibelsOfHalf (double s) noexcept
{
    using namespace Detail;
    const auto inRange = [] (double v) LANES_LAMBDA_INLINE
    {
        const auto split = splitMantissa (v);
        const auto& entry = logTable[static_cast<std::size_t> (split.interval)];
        const double k = split.exponent + entry.halfExponentOffset;
        const double t = split.m * entry.mantissaFactor - 1.0;
        constexpr double d = Math_Constants::dbPerNeper;
        const double t2 = t * t, t4 = t2 * t2;
        const double p12 = d * t - (0.5 * d) * t2, p34 = d / 3.0 - t * (0.25 * d), p56 = 0.2 * d - t * (d / 6.0),
                     p78 = d / 7.0 - t * (0.125 * d);
        const double series = p12 + (t2 * t) * (p34 + t2 * p56 + t4 * p78);
        return (k * Math_Constants::ln2Db + entry.centreDb) + series;
    };
    return fineOf (s, halfInFastRange (s), inRange, [] (double v) { return plainDecibelsOfHalf (v, 0.0); });
}
} // namespace Fine

// For the detectors' per-sample feedback loops, where every operation from one sample's gain to the next one's
// waits: the fine tier's pipeline with the series to t^4/4. 5e-11 dB worst in the interval just above 1, where
// |t| reaches 2^-7; 1.6e-12 dB in the others.
namespace Short
{
// 20 log10 (s / 2) - reference. Fast path for normal positive finite s / 2.
inline double decibelsOfHalfAbove (double s, double reference) noexcept
{
    if (referenceMath || !Detail::halfInFastRange (s))
        return Detail::plainDecibelsOfHalf (s, reference);
    return Detail::shortDecibelsOfHalfAbove (s, reference);
}

inline double decibelsOfHalf (double s) noexcept
{
    return decibelsOfHalfAbove (s, 0.0);
}

// decibelsOfHalf of each lane: the one-lane values. Every lane must lie in the fast range.
inline Lanes::Doubles<2> decibelsOfHalf (Lanes::Doubles<2> s) noexcept
{
    if constexpr (referenceMath)
        return Lanes::eachLane (s, [] (double v) { return Detail::plainDecibelsOfHalf (v, 0.0); });
    return Detail::shortDecibelsOfHalfAbove (s, 0.0);
}
} // namespace Short

// The short tier's series formed side by side: the linear term from the mantissa in one product, the square as
// the square of one product, and the two highest terms' factor (d/3) t - (d/4) t^2 as a quadratic in the
// mantissa itself, so it does not wait for t (it multiplies t^2 <= 2^-16, so the rounding of its larger
// coefficients stays far below the series' error). For the detectors' loops whose next sample waits for this
// level; 1.6e-12 dB worst (the next term at |t| = 2^-8).
namespace Parallel
{
// 20 log10 (s / 2) - reference. Fast path for normal positive finite s / 2.
inline double decibelsOfHalfAbove (double s, double reference) noexcept
{
    using namespace Detail;
    using Math_Constants::dbPerNeper;
    if (referenceMath || !halfInFastRange (s))
        return plainDecibelsOfHalf (s, reference);

    constexpr double highConstant = -(dbPerNeper / 3.0 + 0.25 * dbPerNeper);
    const auto split = splitMantissa (s);
    const auto& entry = parallelDecibelTable[static_cast<std::size_t> (split.interval)];
    const double m = split.m;
    const double k = split.exponent - 1024.0;
    const double t = m * entry.factor - 1.0;
    const double u = m * entry.squareFactor - parallelRootHalfD;
    const double high = (highConstant + m * entry.highLinear) + (m * m) * entry.highSquare;
    const double leading = (k * Math_Constants::ln2Db + m * entry.linearFactor) + (entry.base - reference);
    return (leading - u * u) + (t * t) * high;
}
} // namespace Parallel

// A level in dB in nepers, ln (10^(db/20)), without the round trip through the power.
inline double dbToNepers (double db) noexcept
{
    constexpr double nepersPerDb = 0x1.d791c5f888822p-4; // ln (10) / 20
    return db * nepersPerDb;
}
} // namespace Fast_Math
