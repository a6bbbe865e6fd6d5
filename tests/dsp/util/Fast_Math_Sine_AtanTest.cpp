#include "dsp/util/Fast_Math_Atan.h"
#include "dsp/util/Fast_Math_Sine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

// The register and four-sample forms must give, lane by lane, exactly the bits of the scalar functions (whose
// errors against libm Fast_MathTest records): arguments across every binade of the fast range, the points
// where a reduction switches, and the values the scalar function hands to libm.
namespace
{
std::uint64_t bitsOf (double x)
{
    std::uint64_t b;
    std::memcpy (&b, &x, sizeof b);
    return b;
}

std::vector<double> arguments (int lowExponent, int highExponent)
{
    std::vector<double> out;
    std::mt19937_64 random (7);
    std::uniform_real_distribution<double> mantissa (1.0, 2.0);
    for (int e = lowExponent; e <= highExponent; ++e)
        for (int i = 0; i < 400; ++i)
        {
            const double v = std::ldexp (mantissa (random), e);
            out.push_back (v);
            out.push_back (-v);
        }
    // Sixteenths and the reciprocal switch of atan, quarter waves of sin, and their neighbours.
    for (int j = 0; j <= 80; ++j)
        for (double x : { j / 16.0, j / 32.0, j * 0.7853981633974483 })
            for (double v : { x, std::nextafter (x, 0.0), std::nextafter (x, 100.0) })
            {
                out.push_back (v);
                out.push_back (-v);
            }
    for (double v : { 0.0, -0.0, 0x1p-27, 0x1p-26, 0x1p-30, 4.0, 0x1p17, 0x1p60, 1e300,
                      std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN() })
    {
        out.push_back (v);
        out.push_back (-v);
    }
    return out;
}

void expectSameBits (double fast, double reference, double x, const char* what)
{
    if (std::isnan (reference))
        EXPECT_TRUE (std::isnan (fast)) << what << " at " << x;
    else
        EXPECT_EQ (bitsOf (fast), bitsOf (reference)) << what << " at " << x << ": " << fast << " vs " << reference;
}
} // namespace

// Two and four lanes alike, every lane the scalar bits, in range or not (a lane outside the reduced range or NaN
// sends the whole value to the scalar function); for the close curves, outside their range too (the same
// operations, whatever they give there).
template <int N> void expectLanesGiveScalarBits (const std::vector<double>& xs)
{
    for (size_t i = 0; i + N <= xs.size(); ++i)
    {
        Lanes::Doubles<N> x = Lanes::loadAt<N> (xs.data() + i);
        const auto atan = Fast_Math::Fine::atan (x), sin = Fast_Math::Fine::sin (x);
        const auto closeAtan = Fast_Math::Close::atan (x), closeSin = Fast_Math::Close::sin (x);
        for (int lane = 0; lane < N; ++lane)
        {
            const double v = x[lane];
            expectSameBits (atan[lane], Fast_Math::Fine::atan (v), v, N == 2 ? "two-lane atan" : "four-lane atan");
            expectSameBits (sin[lane], Fast_Math::Fine::sin (v), v, N == 2 ? "two-lane sin" : "four-lane sin");
            // The close curves' one-value form, which a block's last samples take, gives its lanes' bits too.
            expectSameBits (closeAtan[lane], Fast_Math::Close::atan (v), v, "lane and one-value close atan");
            expectSameBits (closeSin[lane], Fast_Math::Close::sin (v), v, "lane and one-value close sin");
        }
    }
}

TEST (Fast_Math_Sine_Atan, LaneAtanAndSinGiveTheScalarBitsInEachLane)
{
    const auto xs = arguments (-40, 70);
    expectLanesGiveScalarBits<2> (xs);
    expectLanesGiveScalarBits<4> (xs);
}

// The table-free atan for curves: its worst relative error against libm over every binade of the doubles
// (subnormals to the largest), the switch points of its reductions and their neighbours, zeros, infinities and
// NaN. The figure is printed; the bound holds it.
TEST (Fast_Math_Sine_Atan, CloseQuadAtanStaysWithinItsErrorOfLibm)
{
    auto xs = arguments (-1074, 1023);
    for (double p : { 0.125, 0.375, 0.625, 0.875, 1.0 })
        for (double v : { p, std::nextafter (p, 0.0), std::nextafter (p, 2.0), 1.0 / p, std::nextafter (1.0 / p, 0.0),
                          std::nextafter (1.0 / p, 100.0), 0.5 * p, 1.5 * p })
        {
            xs.push_back (v);
            xs.push_back (-v);
        }
    std::mt19937_64 random (11);
    std::uniform_real_distribution<double> near (-8.0, 8.0);
    for (int i = 0; i < 200000; ++i)
        xs.push_back (near (random));
    while (xs.size() % 4 != 0)
        xs.push_back (0.0);

    double worst = 0.0, worstAt = 0.0;
    for (size_t i = 0; i < xs.size(); i += 4)
    {
        const Lanes::Doubles<4> y = Fast_Math::Close::atan (Lanes::make (xs[i], xs[i + 1], xs[i + 2], xs[i + 3]));
        for (int lane = 0; lane < 4; ++lane)
        {
            const double x = xs[i + static_cast<size_t> (lane)], reference = std::atan (x);
            if (std::isnan (reference))
            {
                EXPECT_TRUE (std::isnan (y[lane])) << x;
                continue;
            }
            if (reference == 0.0)
            {
                EXPECT_EQ (bitsOf (y[lane]), bitsOf (reference)) << x;
                continue;
            }
            const double error = std::abs (y[lane] - reference) / std::abs (reference);
            if (error > worst)
            {
                worst = error;
                worstAt = x;
            }
        }
    }
    std::printf ("close quad atan: worst relative error %.3g (at %.17g)\n", worst, worstAt);
    EXPECT_LT (worst, 7e-13);
    // A tiny argument comes back as itself; the infinities give +-pi/2.
    const Lanes::Doubles<4> edges = Fast_Math::Close::atan (Lanes::make (
        0x1p-30, -0x1p-600, std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()));
    EXPECT_EQ (edges[0], 0x1p-30);
    EXPECT_EQ (edges[1], -0x1p-600);
    EXPECT_EQ (edges[2], std::atan (std::numeric_limits<double>::infinity()));
    EXPECT_EQ (edges[3], -std::atan (std::numeric_limits<double>::infinity()));
}

// The close sine for clippers: its worst error against libm over its whole domain (|x| <= 4.5): relative where
// the sine is at least 1e-3, absolute below. Random arguments, the mirror points and their neighbours, tiny
// arguments. The figures are printed; the bounds hold them.
TEST (Fast_Math_Sine_Atan, CloseQuadSinStaysWithinItsErrorOfLibm)
{
    std::vector<double> xs;
    std::mt19937_64 random (13);
    std::uniform_real_distribution<double> uniform (-4.5, 4.5);
    for (int i = 0; i < 400000; ++i)
        xs.push_back (uniform (random));
    for (int e = -1074; e <= 2; ++e)
        for (double m : { 1.0, 1.3, 1.7 })
        {
            const double v = std::ldexp (m, e);
            if (v <= 4.5)
            {
                xs.push_back (v);
                xs.push_back (-v);
            }
        }
    const double pi = 3.141592653589793;
    for (double p : { pi / 2.0, pi, 4.5 })
        for (double v = p, k = 0; k < 40; ++k, v = std::nextafter (v, 0.0))
        {
            xs.push_back (v);
            xs.push_back (-v);
            if (p < 4.5)
            {
                xs.push_back (std::nextafter (p, 10.0) + (p - v));
                xs.push_back (-(std::nextafter (p, 10.0) + (p - v)));
            }
        }
    xs.push_back (0.0);
    xs.push_back (-0.0);
    while (xs.size() % 4 != 0)
        xs.push_back (0.0);

    double worstRelative = 0.0, worstAbsolute = 0.0, relativeAt = 0.0;
    for (size_t i = 0; i < xs.size(); i += 4)
    {
        const Lanes::Doubles<4> y = Fast_Math::Close::sin (Lanes::make (xs[i], xs[i + 1], xs[i + 2], xs[i + 3]));
        for (int lane = 0; lane < 4; ++lane)
        {
            const double x = xs[i + static_cast<size_t> (lane)], reference = std::sin (x);
            const double error = std::abs (y[lane] - reference);
            if (std::abs (reference) >= 1e-3)
            {
                if (error / std::abs (reference) > worstRelative)
                {
                    worstRelative = error / std::abs (reference);
                    relativeAt = x;
                }
            }
            else
                worstAbsolute = std::max (worstAbsolute, error);
            if (std::abs (x) < 1e-9)
            {
                EXPECT_EQ (bitsOf (y[lane]), bitsOf (x)) << x; // tiny arguments come back as themselves
            }
        }
    }
    std::printf ("close quad sin: worst relative error %.3g (at %.17g), worst absolute below 1e-3 %.3g\n",
                 worstRelative, relativeAt, worstAbsolute);
    EXPECT_LT (worstRelative, 4e-13);
    EXPECT_LT (worstAbsolute, 1e-18);
    // The sine clipper's per-sample form hands it a NaN input as it comes.
    EXPECT_TRUE (std::isnan (Fast_Math::Close::sin (std::numeric_limits<double>::quiet_NaN())));
}
