/*
 * Checks F_Math's decibel-to-gain conversion. dbtovolTable holds 257 gains, entry i being (i -
 * 128) dB, and dbtovol interpolates linearly between neighbouring whole-decibel entries. It clamps
 * to the end entries outside -128..128 dB and on NaN. A two-lane form built with Lanes::make and
 * read back with Lanes::split must give each lane exactly the one-lane result.
 */
#include "dsp/dynamics/F_Math.h"

#include <cmath>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

TEST (F_Math, TableHoldsEveryDecibelToSinglePrecision)
{
    for (int i = 0; i <= 256; ++i)
    {
        const double exact = std::pow (10.0, (i - 128) / 20.0);
        // A relative error of up to 5e-7 allows for entries stored in single precision; entry 0 is
        // 10^(-128/20), about 3.98e-7.
        EXPECT_NEAR (F_Math::dbtovolTable[static_cast<std::size_t> (i)] / exact, 1.0, 5e-7) << "entry " << i;
    }
    // Known single-precision entries, to within one float step.
    const std::pair<int, double> known[]
        = { { 0, 3.9810709e-7 }, { 1, 4.46683686e-7 }, { 127, 0.891250968 }, { 128, 1.0 },
            { 129, 1.12201846 }, { 255, 2238720.75 },  { 256, 2511887.0 } };
    for (const auto& [i, value] : known)
        EXPECT_NEAR (F_Math::dbtovolTable[static_cast<std::size_t> (i)] / value, 1.0, 1.2e-7) << "entry " << i;
}

TEST (F_Math, LookupInterpolatesBetweenWholeDecibels)
{
    const auto& t = F_Math::dbtovolTable;
    struct Case
    {
        double db, expected;
    };
    // -6.5 dB falls halfway between entries 121 (-7 dB) and 122 (-6 dB); 3.25 dB is a quarter of
    // the way from entry 131 to entry 132.
    const Case cases[] = {
        { 0.0, 1.0 },
        { -6.0, t[122] },
        { -6.5, t[121] + 0.5 * (t[122] - t[121]) },
        { 3.25, t[131] + 0.25 * (t[132] - t[131]) },
        { -127.5, t[0] + 0.5 * (t[1] - t[0]) },
        { 127.75, t[255] + 0.75 * (t[256] - t[255]) },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (F_Math::dbtovol (c.db), c.expected, 1e-12 * c.expected) << c.db << " dB";

    // Linear interpolation stays within 0.02 dB of the exact curve.
    for (double db = -120.0; db <= 120.0; db += 0.37)
        EXPECT_NEAR (20.0 * std::log10 (F_Math::dbtovol (db)), db, 0.02) << db << " dB";
}

TEST (F_Math, LookupClampsInsteadOfWrapping)
{
    const auto& t = F_Math::dbtovolTable;
    struct Case
    {
        double db, expected;
    };
    // Inputs at or beyond either end return the end entries exactly, and NaN returns the bottom
    // entry t[0].
    const Case cases[] = {
        { -128.0, t[0] },  { -130.0, t[0] },  { -1e9, t[0] },  { -HUGE_VAL, t[0] },  { std::nan (""), t[0] },
        { 128.0, t[256] }, { 130.0, t[256] }, { 1e9, t[256] }, { HUGE_VAL, t[256] },
    };
    for (const auto& c : cases)
        EXPECT_EQ (F_Math::dbtovol (c.db), c.expected) << c.db << " dB";
}

TEST (F_Math, TwoLaneLookupEqualsTheOneLaneForm)
{
    // Edges of the clamp and of the index (the top entry, whole and fractional positions), special values, and
    // a sweep with steps that do not land on whole decibels.
    std::vector<double> values { -128.0,
                                 -127.999999,
                                 -127.0,
                                 -0.0,
                                 0.0,
                                 126.5,
                                 127.0,
                                 127.999999,
                                 128.0,
                                 std::nextafter (128.0, 0.0),
                                 std::nextafter (-128.0, 0.0),
                                 -1e300,
                                 1e300,
                                 HUGE_VAL,
                                 -HUGE_VAL,
                                 std::nan (""),
                                 4.9e-324,
                                 -4.9e-324 };
    for (double db = -140.0; db <= 140.0; db += 0.0137)
        values.push_back (db);
    for (std::size_t k = 0; k < values.size(); ++k)
    {
        // Each value is paired with the one at (k * 7 + 3) mod size, so the lanes mostly hold
        // different inputs: k = 0 pairs -128 with -0.0.
        const double a = values[k], b = values[(k * 7 + 3) % values.size()];
        double lanes[2];
        Lanes::split (F_Math::dbtovol (Lanes::make (a, b)), lanes[0], lanes[1]);
        // Exact equality, not a tolerance: each lane must match the one-lane lookup.
        ASSERT_EQ (lanes[0], F_Math::dbtovol (a)) << a;
        ASSERT_EQ (lanes[1], F_Math::dbtovol (b)) << b;
    }
}
