#pragma once

#include "dsp/util/Fast_Math.h"

#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
    #include <emmintrin.h>
#endif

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
    using namespace Fast_Math::Detail;
    if (!(x >= 0x1p-1022 && x <= 0x1.fffffffffffffp+1023))
        return std::log (x);

    const std::uint64_t b = bitsOf (x);
    const auto index = static_cast<int> ((b >> 45) & 127);
    const auto& entry = logTable[static_cast<std::size_t> (index)];
    const double m = fromBits ((b & 0x000fffffffffffffull) | 0x3ff0000000000000ull) * entry.mantissaScale;
    const double k = static_cast<double> (static_cast<int> ((b >> 52) & 0x7ff) - 1023 + entry.exponentAdd);
    const double t = (m - entry.centre) * entry.reciprocalCentre;
    const double t2 = t * t, t4 = t2 * t2;
    const double p12 = t - 0.5 * t2, p34 = 1.0 / 3.0 - t * 0.25, p56 = 0.2 - t * (1.0 / 6.0),
                 p78 = 1.0 / 7.0 - t * 0.125;
    const double lnOnePlusT = p12 + (t2 * t) * (p34 + t2 * p56 + t4 * p78);
    return (k * ln2High + entry.logCentre) + (k * ln2Low + lnOnePlusT);
}

// 20 log10 (s / 2), the level in dB of half of s (the mean of two magnitudes whose sum is s): the halving and
// the scaling to dB are folded into the logarithm, which the detectors' feedback loops wait for. Fast path for
// normal positive finite s / 2.
inline double decibelsOfHalf (double s) noexcept
{
    using namespace Fast_Math::Detail;
    if (!(s >= 0x1p-1021 && s <= 0x1.fffffffffffffp+1023))
        return 20.0 * std::log10 (0.5 * s);

    const std::uint64_t b = bitsOf (s);
    const auto index = static_cast<int> ((b >> 45) & 127);
    const auto& entry = logTable[static_cast<std::size_t> (index)];
    // As Fast_Math::log10, with the exponent one lower for the halving.
    const double m = fromBits ((b & 0x000fffffffffffffull) | 0x3ff0000000000000ull);
    const double k = static_cast<double> (static_cast<int> ((b >> 52) & 0x7ff) - 1024 + entry.exponentAdd);
    const double t = (m * entry.mantissaScale - entry.centre) * entry.reciprocalCentre;
    const double t2 = t * t, t4 = t2 * t2;
    const double p12 = t - 0.5 * t2, p34 = 1.0 / 3.0 - t * 0.25, p56 = 0.2 - t * (1.0 / 6.0),
                 p78 = 1.0 / 7.0 - t * 0.125;
    const double lnOnePlusT = p12 + (t2 * t) * (p34 + t2 * p56 + t4 * p78);
    constexpr double decibelsPerNeper = 0x1.15f2ced384f29p+3; // 20 / ln (10)
    return ((k * ln2High + entry.logCentre) + (k * ln2Low + lnOnePlusT)) * decibelsPerNeper;
}

// 10^(db / 20), the gain of a level in dB, with the scaling folded into the exponential's reduction (Fast_Math's
// exp10 with db / 20 in place of y). Fast path for gains in the normal range.
inline double gainOfDecibels (double db) noexcept
{
    using namespace Fast_Math::Detail;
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
    const double r2 = r * r;
    const double q = r + r2 * (0.5 + r * (1.0 / 6.0)) + (r2 * r2) * (1.0 / 24.0 + r * (1.0 / 120.0));
    const auto ni = static_cast<std::int64_t> (n);
    const double entry = exp2Table[static_cast<std::size_t> (ni & 63)];
    const double scale = fromBits (static_cast<std::uint64_t> ((ni >> 6) + 1023) << 52);
    return (entry + entry * q) * scale;
}

// e^y. Fast path for results in the normal range.
inline double exp (double y) noexcept
{
    using namespace Fast_Math::Detail;
    if (!(y > -708.0 && y < 709.0))
        return std::exp (y);

    // e^y = 2^(n/64) e^r with r = y - n ln2/64, |r| <= ln2/128; n times the 36-bit part of ln2/64 is exact
    // (|n| < 2^17), so r carries no rounding beyond its last step.
    constexpr double sixtyFourOverLn2 = 0x1.71547652b82fep+6;
    const double n = nearestInteger (y * sixtyFourOverLn2);
    const double r = (y - n * ln2Over64High) - n * ln2Over64Low;
    // e^r - 1 to r^5/5!: the next term is below 2^-54.
    const double r2 = r * r;
    const double q = r + r2 * (0.5 + r * (1.0 / 6.0)) + (r2 * r2) * (1.0 / 24.0 + r * (1.0 / 120.0));
    const auto ni = static_cast<std::int64_t> (n);
    const double entry = exp2Table[static_cast<std::size_t> (ni & 63)];
    const double scale = fromBits (static_cast<std::uint64_t> ((ni >> 6) + 1023) << 52);
    return (entry + entry * q) * scale;
}

// a where x > y, else b (also where either is NaN), without a branch: in the detectors' loops the comparison
// flips with the waveform, and a mispredicted branch there costs more than the whole selection. On arm64 the
// plain form compiles to a conditional select.
inline double whereGreater (double x, double y, double a, double b) noexcept
{
#if defined(__SSE2__)
    const __m128d m = _mm_cmpgt_sd (_mm_set_sd (x), _mm_set_sd (y));
    return _mm_cvtsd_f64 (_mm_or_pd (_mm_and_pd (m, _mm_set_sd (a)), _mm_andnot_pd (m, _mm_set_sd (b))));
#else
    return x > y ? a : b;
#endif
}

// a where x >= y, else b (also where either is NaN), without a branch.
inline double whereGreaterOrEqual (double x, double y, double a, double b) noexcept
{
#if defined(__SSE2__)
    const __m128d m = _mm_cmpge_sd (_mm_set_sd (x), _mm_set_sd (y));
    return _mm_cvtsd_f64 (_mm_or_pd (_mm_and_pd (m, _mm_set_sd (a)), _mm_andnot_pd (m, _mm_set_sd (b))));
#else
    return x >= y ? a : b;
#endif
}

// A level in dB in nepers, ln (10^(db/20)), without the round trip through the power.
inline double dbToNepers (double db) noexcept
{
    constexpr double nepersPerDb = 0x1.d791c5f888822p-4; // ln (10) / 20
    return db * nepersPerDb;
}
} // namespace Fast_Math_Dyn
