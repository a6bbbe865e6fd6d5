#include "dsp/util/Fast_Math_Exp.h"
#include "dsp/util/Fast_Math_Log.h"
#include "tests/dsp/util/Neighbours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <vector>

// The detectors' natural logarithm and exponential against libm over their whole input domains: dense random
// arguments across every binade (or the whole interval), the neighbourhoods where the reduction switches, and
// the special values, which must come out exactly as libm's. The worst relative errors found are the recorded
// bounds below (2^-52 = 2.2e-16).
namespace
{
double relativeError (double fast, double reference)
{
    if (fast == reference)
        return 0.0;
    return std::abs (fast - reference) / std::abs (reference);
}

template <typename Fast, typename Reference>
double worstError (const std::vector<double>& arguments, Fast fast, Reference reference)
{
    double worst = 0.0;
    for (double x : arguments)
    {
        const double e = relativeError (fast (x), reference (x));
        if (!(e <= worst))
            worst = e; // NaN too
    }
    return worst;
}

// The same, printed under the function's name.
template <typename Fast, typename Reference>
double printedWorstError (const char* name, const std::vector<double>& arguments, Fast fast, Reference reference)
{
    const double worst = worstError (arguments, fast, reference);
    std::printf ("%s: worst relative error %.3g\n", name, worst);
    return worst;
}

const double inf = std::numeric_limits<double>::infinity();
const double notANumber = std::numeric_limits<double>::quiet_NaN();

// 2000 random arguments in every binade from 2^firstExponent up to the largest doubles.
std::vector<double> everyBinade (std::mt19937_64& random, int firstExponent)
{
    std::vector<double> x;
    std::uniform_real_distribution<double> mantissa (1.0, 2.0);
    for (int e = firstExponent; e <= 1023; ++e)
        for (int i = 0; i < 2000; ++i)
            x.push_back (std::ldexp (mantissa (random), e));
    return x;
}

// 10^(v/20) in long double.
double gainReference (double v)
{
    return static_cast<double> (std::pow (10.0L, static_cast<long double> (v) / 20.0L));
}

// Two million random arguments, taken in turn from a wide and a narrow interval.
std::vector<double> wideAndNarrow (std::mt19937_64& random, double wideLow, double wideHigh, double narrowLow,
                                   double narrowHigh)
{
    std::vector<double> x;
    std::uniform_real_distribution<double> wide (wideLow, wideHigh), narrow (narrowLow, narrowHigh);
    for (int i = 0; i < 2000000; ++i)
        x.push_back (i % 2 == 0 ? wide (random) : narrow (random));
    return x;
}
} // namespace

TEST (Fast_Math_Log_Exp, LogStaysWithinItsRecordedErrorOverThePositiveDoubles)
{
    std::mt19937_64 random (7);
    std::vector<double> x = everyBinade (random, -1022);
    for (double v : { 1.0, 0x1.6a09e667f3bcdp+0, 0x1.6a09e667f3bcdp-1, 1e-6, 2.0, 0.5 })
        addNeighbours (x, v, 1000);

    EXPECT_LE (printedWorstError ("log", x, Fast_Math::Fine::log, [] (double v) { return std::log (v); }),
               4.0e-16); // 2.2e-16 found on x86-64
}

TEST (Fast_Math_Log_Exp, ExpStaysWithinItsRecordedErrorOverItsNormalRange)
{
    std::mt19937_64 random (8);
    std::vector<double> x = wideAndNarrow (random, -708.0, 709.0, -20.0, 20.0);
    for (int e = -60; e <= 0; ++e)
        for (double s : { 1.0, -1.0 })
            for (int i = 0; i < 200; ++i)
                x.push_back (s * std::ldexp (std::uniform_real_distribution<double> (1.0, 2.0) (random), e));
    for (double v : { 0.0, 0.0054152123481245725, -0.0054152123481245725, -707.9, 708.9 })
        addNeighbours (x, v, 1000);

    EXPECT_LE (printedWorstError ("exp", x, Fast_Math::Fine::exp, [] (double v) { return std::exp (v); }),
               4.0e-16); // 2.2e-16 found on x86-64
}

// In dB the error that matters is absolute near 0 dB, where the value itself vanishes: the error is taken
// relative to the larger of the value and 1 dB.
TEST (Fast_Math_Log_Exp, DecibelsOfHalfStayWithinTheRecordedErrorOverThePositiveDoubles)
{
    std::mt19937_64 random (9);
    std::vector<double> x = everyBinade (random, -1021);
    for (double v : { 2.0, 2.0 * 0x1.6a09e667f3bcdp+0, 2.0 * 0x1.6a09e667f3bcdp-1, 2e-5, 2e-6, 4.0, 1.0 })
        addNeighbours (x, v, 1000);

    double worst = 0.0;
    for (double v : x)
    {
        const double reference = static_cast<double> (20.0L * std::log10 (0.5L * static_cast<long double> (v)));
        const double e
            = std::abs (Fast_Math::Fine::decibelsOfHalf (v) - reference) / std::max (std::abs (reference), 1.0);
        if (!(e <= worst))
            worst = e;
    }
    std::printf ("decibelsOfHalf: worst error %.3g\n", worst);
    EXPECT_LE (worst, 4.0e-15); // 1.8e-15 found on x86-64
}

TEST (Fast_Math_Log_Exp, GainOfDecibelsStaysWithinItsRecordedErrorOverItsNormalRange)
{
    std::mt19937_64 random (10);
    // Wide, and the detector's range.
    std::vector<double> x = wideAndNarrow (random, -6000.0, 6000.0, -200.0, 200.0);
    for (double v : { 0.0, -100.0, -60.0, 0.02, -0.02 })
        addNeighbours (x, v, 1000);

    EXPECT_LE (printedWorstError ("gainOfDecibels", x, Fast_Math::Fine::gainOfDecibels, gainReference),
               4.0e-16); // 2.2e-16 found on x86-64
}

// The feedback loops' forms (the Short, Parallel and Unsplit tiers): the same arguments, their own recorded bounds.
TEST (Fast_Math_Log_Exp, LoopFormsStayWithinTheirRecordedErrors)
{
    std::mt19937_64 random (11);
    std::vector<double> x = everyBinade (random, -1021);
    for (double v : { 2.0, 2.0 + 1.0 / 64.0, 2.0 * 0x1.6a09e667f3bcdp+0, 2.0 * 0x1.6a09e667f3bcdp-1, 2e-5, 4.0, 1.0 })
        addNeighbours (x, v, 1000);
    for (int i = 0; i < 200000; ++i) // the interval above 1, where the series is longest
        x.push_back (2.0 * std::uniform_real_distribution<double> (1.0, 1.0 + 1.0 / 128.0) (random));

    for (int i = 0; i <= 128; ++i) // the parallel form's interval edges, where |t| is largest
        addNeighbours (x, 2.0 * (1.0 + i / 128.0), 200);
    double worstDb = 0.0, worstParallel = 0.0, worstParallelAbove = 0.0;
    for (double v : x)
    {
        const double reference = static_cast<double> (20.0L * std::log10 (0.5L * static_cast<long double> (v)));
        const double scale = std::max (std::abs (reference), 1.0);
        const double e = std::abs (Fast_Math::Short::decibelsOfHalf (v) - reference) / scale;
        if (!(e <= worstDb))
            worstDb = e;
        const double parallel = std::abs (Fast_Math::Parallel::decibelsOfHalfAbove (v, 0.0) - reference) / scale;
        if (!(parallel <= worstParallel))
            worstParallel = parallel;
        // The reference taken off the level: the threshold's rounding adds to the error only as its own.
        const double above = Fast_Math::Parallel::decibelsOfHalfAbove (v, -17.25) - (reference + 17.25);
        if (!(std::abs (above) / std::max (std::abs (reference + 17.25), 1.0) <= worstParallelAbove))
            worstParallelAbove = std::abs (above) / std::max (std::abs (reference + 17.25), 1.0);
    }
    std::printf ("Short::decibelsOfHalf: worst error %.3g\n", worstDb);
    EXPECT_LE (worstDb, 1.0e-10); // 5.0e-11 dB found on x86-64, in the interval above 0 dB
    std::printf ("Parallel::decibelsOfHalfAbove: worst error %.3g (%.3g above a reference)\n", worstParallel,
                 worstParallelAbove);
    EXPECT_LE (worstParallel, 4.0e-12); // 1.6e-12 dB found on x86-64, at the intervals' edges
    EXPECT_LE (worstParallelAbove, 4.0e-12);

    // Wide, and the detector's range.
    std::vector<double> db = wideAndNarrow (random, -6000.0, 6000.0, -200.0, 200.0);
    for (double v : { 0.0, -100.0, -60.0, 0.02, -0.02, -5999.0, 5999.0 })
        addNeighbours (db, v, 1000);
    EXPECT_LE (printedWorstError ("Unsplit::gainOfDecibels", db, Fast_Math::Unsplit::gainOfDecibels, gainReference),
               2.5e-13); // 1.1e-13 found on x86-64, near +-6000 dB

    // 2^(y/64) over the same range in 64ths of an octave, and over the detectors' +-200 dB.
    constexpr double sixtyFourthsPerDb = Math_Constants::sixtyFourthsPerDb;
    double worstExp2 = 0.0, worstExp2Detector = 0.0;
    for (double v : db)
    {
        const double y = v * sixtyFourthsPerDb;
        const double reference = static_cast<double> (std::exp2 (static_cast<long double> (y) / 64.0L));
        const double e = relativeError (Fast_Math::Unsplit::exp2Of64ths (y), reference);
        if (!(e <= worstExp2))
            worstExp2 = e;
        if (std::abs (v) <= 200.0 && !(e <= worstExp2Detector))
            worstExp2Detector = e;
    }
    std::printf ("Unsplit::exp2Of64ths: worst relative error %.3g (%.3g within +-200 dB)\n", worstExp2,
                 worstExp2Detector);
    EXPECT_LE (worstExp2, 8.0e-14); // 3.9e-14 found on x86-64: the series' own error, the same everywhere
    EXPECT_LE (worstExp2Detector, 8.0e-14);

    // 2^(y/1024) over the same range in 1024ths of an octave, with the remainders next to +-1/2 (where the
    // nearest integer switches and the polynomial's error peaks) and whole octaves (where the table wraps).
    std::vector<double> y1024;
    for (double v : db)
        y1024.push_back (v * (16.0 * sixtyFourthsPerDb));
    for (double v : { 0.5, -0.5, 1023.5, -1023.5, 1024.0, -1024.0, 0.0, 7.0 * 1024.0 + 0.5 })
        addNeighbours (y1024, v, 1000);
    for (int i = 0; i < 200000; ++i)
        y1024.push_back (std::uniform_real_distribution<double> (-2048.0, 2048.0) (random));
    const double worstExp2Fine = worstError (
        y1024, Fast_Math::Unsplit::exp2Of1024ths,
        [] (double y) { return static_cast<double> (std::exp2 (static_cast<long double> (y) / 1024.0L)); });
    std::printf ("Unsplit::exp2Of1024ths: worst relative error %.3g\n", worstExp2Fine);
    EXPECT_LE (worstExp2Fine, 2.5e-12); // 1.6e-12 found on x86-64: the polynomial's own error
    constexpr double fineLimit = 6000.0 * 16.0 * sixtyFourthsPerDb;
    for (double v : { -fineLimit, fineLimit, -1.1 * fineLimit, 1.1 * fineLimit, inf, -inf, notANumber })
    {
        const double fast = Fast_Math::Unsplit::exp2Of1024ths (v), reference = std::exp2 (v / 1024.0);
        EXPECT_TRUE (fast == reference || (std::isnan (fast) && std::isnan (reference))) << v;
    }

    for (double v : { 0.0, -0.0, -1.0, inf, -inf, notANumber, 0x1p-1074, 0x1p-1022 })
    {
        const double fast = Fast_Math::Short::decibelsOfHalf (v), reference = 20.0 * std::log10 (0.5 * v);
        EXPECT_TRUE (fast == reference || (std::isnan (fast) && std::isnan (reference))) << v;
    }
    for (double v : { 0.0, -0.0, -1.0, inf, -inf, notANumber, 0x1p-1074, 0x1p-1022 })
    {
        const double fast = Fast_Math::Parallel::decibelsOfHalfAbove (v, 3.0),
                     reference = 20.0 * std::log10 (0.5 * v) - 3.0;
        EXPECT_TRUE (fast == reference || (std::isnan (fast) && std::isnan (reference))) << v;
    }
    for (double v : { -6000.0, 6000.0, -7000.0, 7000.0, inf, -inf, notANumber })
    {
        const double fast = Fast_Math::Unsplit::gainOfDecibels (v), reference = std::pow (10.0, 0.05 * v);
        EXPECT_TRUE (fast == reference || (std::isnan (fast) && std::isnan (reference))) << v;
    }
}

TEST (Fast_Math_Log_Exp, ShortDecibelsOfTwoLanesEqualTheOneLaneForm)
{
    std::mt19937_64 random (12);
    std::uniform_real_distribution<double> mantissa (1.0, 2.0);
    std::uniform_int_distribution<int> exponent (-1020, 1023);
    for (int i = 0; i < 200000; ++i)
    {
        const double a = std::ldexp (mantissa (random), exponent (random)),
                     b = std::ldexp (mantissa (random), i % 2 == 0 ? exponent (random) : 1);
        double lanes[2];
        Lanes::split (Fast_Math::Short::decibelsOfHalf (Lanes::make (a, b)), lanes[0], lanes[1]);
        ASSERT_EQ (lanes[0], Fast_Math::Short::decibelsOfHalf (a)) << a;
        ASSERT_EQ (lanes[1], Fast_Math::Short::decibelsOfHalf (b)) << b;
    }
}

TEST (Fast_Math_Log_Exp, SpecialValuesComeOutAsLibmGivesThem)
{
    for (double v : { 0.0, -0.0, -1.0, inf, -inf, notANumber, 0x1p-1074, 0x1p-1030 })
    {
        const double fast = Fast_Math::Fine::log (v), reference = std::log (v);
        EXPECT_TRUE (fast == reference || (std::isnan (fast) && std::isnan (reference))) << v;
    }
    for (double v : { -708.0, 709.0, -745.0, -800.0, 710.0, inf, -inf, notANumber })
    {
        const double fast = Fast_Math::Fine::exp (v), reference = std::exp (v);
        EXPECT_TRUE (fast == reference || (std::isnan (fast) && std::isnan (reference))) << v;
    }
    for (double v : { 0.0, -0.0, -1.0, inf, -inf, notANumber, 0x1p-1074, 0x1p-1022 })
    {
        const double fast = Fast_Math::Fine::decibelsOfHalf (v), reference = 20.0 * std::log10 (0.5 * v);
        EXPECT_TRUE (fast == reference || (std::isnan (fast) && std::isnan (reference))) << v;
    }
    for (double v : { -6000.0, 6000.0, -7000.0, 7000.0, inf, -inf, notANumber })
    {
        const double fast = Fast_Math::Fine::gainOfDecibels (v), reference = std::pow (10.0, 0.05 * v);
        EXPECT_TRUE (fast == reference || (std::isnan (fast) && std::isnan (reference))) << v;
    }
}

TEST (Fast_Math_Log_Exp, DecibelsInNepersMatchTheLogarithmOfTheGain)
{
    double worst = 0.0;
    for (double db = -200.0; db <= 200.0; db += 0.0137)
    {
        const double reference = std::log (std::pow (10.0, 0.05 * db));
        worst = std::max (worst, std::abs (Fast_Math::dbToNepers (db) - reference));
    }
    std::printf ("dbToNepers: worst absolute error %.3g neper\n", worst);
    EXPECT_LE (worst, 1e-14); // 7.1e-15 found: the power and the logarithm round too
}
