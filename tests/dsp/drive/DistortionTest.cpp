/*
 * Checks the Distortion waveshaper, whose integer curve field selects the transfer function that
 * processSample applies. Each value comes from a fresh default instance through shape(), so no
 * state links one call to the next. The tests compare a table of outputs at four inputs and the
 * points each curve is built to pass. They also check the input and output balances, continuity at
 * the joins between pieces, the deliberate steps in some curves, finiteness over a wide input
 * range, and the overflow-free form of curve 6.
 */
#include "dsp/drive/Distortion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// A new default-built Distortion for every call, so results never depend on what an earlier call
// recorded.
double shape (int curve, double x)
{
    Distortion d;
    d.curve = curve;
    return d.processSample (x);
}

struct Curve_Row
{
    int curve;
    double outputs[4];
};
} // namespace

// Outputs at x = -2, -0.7, 0.3, 1.5 worked out from each curve's formula (shape 1.0, balance 1.0).
TEST (Distortion, TableOfCurvesAtFourInputs)
{
    const double inputs[4] = { -2.0, -0.7, 0.3, 1.5 };
    // Curves −3 and 32 pass their input unchanged, as curve 0 does. Curve 18 returns 0 at −2, and
    // curve 30 is even-shaped, giving 7.2 at −2 and 4.05 at 1.5.
    const std::vector<Curve_Row> table = {
        { 0, { -2, -0.69999999999999996, 0.29999999999999999, 1.5 } },
        { 1, { -0.40000001789457201, -0.35140001464938148, 0.17460000699198064, 0.40000001789457201 } },
        { 2, { -0.70483276469913347, -0.3888002244284296, 0.1855471581554847, 0.6256659163780024 } },
        { 3, { -0.55000001192092896, -0.38500000834465026, 0.16500000357627867, 0.55000001192092896 } },
        { 4, { -0.37440000557899478, -0.23718240353429318, 0.1068336015919447, 0.39420000587403781 } },
        { 5, { -0.97999998331069937, -0.50543500061333169, 0.19771499951183794, 0.45937497653067111 } },
        { 6, { -1.2525259141544056, -0.8404995130737315, 0.31357046223339458, 0.50848032061093307 } },
        { 7, { -0.68000000715255737, -0.47600000500679013, 0.20400000214576722, 0.68000000715255737 } },
        { 8, { -0.88571898743351352, -0.56000000834465025, 0.24000000357627868, 0.78623499031367738 } },
        { 9, { -0.81836768414311356, -0.57979591851392198, 0.26596818599520561, 0.89774548794364906 } },
        { 10, { -0.86762482206823521, -0.54393099940544709, 0.26218135120643182, 0.81463342828037988 } },
        { 11, { -0.85, -0.595, 0.255, 0.85 } },
        { 12, { -0.74586521733963651, -0.45371139026762114, 0.21647055323219336, 0.69469714514313241 } },
        { 13, { -0.8, -0.5489853644799999, 0.23984074752000001, 0.8 } },
        { 14, { -0.92, -0.59725037041712004, 0.27232000000368001, 0.92 } },
        { 15, { -0.8770580193070292, -0.53846153846153844, 0.26413527189768715, 0.80757285308724824 } },
        { 16, { -0.76624987749531281, -0.47002438185204082, 0.2367309290869862, 0.69833687002463118 } },
        { 17, { -0.52999997138977051, -0.48229997396469115, 0.27029998540878292, 0.52999997138977051 } },
        { 18, { 0.0, -0.52779998481273649, 0.2957999914884567, 0.4349999874830246 } },
        { 19, { -0.7349650092488792, -0.42790249177730189, 0.22030451242053981, 0.66033936387383463 } },
        { 20, { -0.18620689655172412, -0.42663656884875845, 0.49693251533742339, 0.2417910447761194 } },
        { 21, { -0.8, -0.8, 0.48000000000000009, 0.8 } },
        { 22, { -0.045814129705443678, -0.025272014587847922, 0.12060565280106506, 0.40668284564570156 } },
        { 23, { -0.69999998807907104, -0.33387871481001025, 0.2499499907423767, 0.52499999105930328 } },
        { 24, { -0.1600000023841858, -0.1600000023841858, 0.24000000357627868, 0.78623499031367738 } },
        { 25, { -0.32000000476837143, -0.080000001192092884, 0.24000000357627868, -0.080000001192092884 } },
        { 26, { -0.20397023121627078, -0.31813081300617374, 0.22494048828161939, 0.24943105181557187 } },
        { 27, { -0.34999999925494185, -0.34999999925494185, 0.29166666604578489, 0.34999999925494185 } },
        { 28, { -0.34000000357627869, -0.34000000357627869, 0.30600000321865078, 0.34000000357627869 } },
        { 29, { -0.60915962535629198, -0.43936408864588522, 0.27953478721208669, 0.56964656831226235 } },
        { 30, { 7.2000000000000011, 0.882, 0.162, 4.0500000000000007 } },
        { 31, { 2.2000000476837158, -0.23100000500679019, 0.4290000092983246, 4.1250000894069672 } },
        { 32, { -2, -0.7, 0.3, 1.5 } },
        { -3, { -2, -0.7, 0.3, 1.5 } },
    };

    for (const auto& row : table)
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR (shape (row.curve, inputs[i]), row.outputs[i], 1e-12)
                << "curve " << row.curve << " at " << inputs[i];
}

TEST (Distortion, CurvesPassThroughTheirDesignPoints)
{
    struct Point
    {
        int curve;
        double x, y, tolerance;
    };
    const std::vector<Point> points = {
        { 1, 1.0, 0.400000017894572, 1e-15 },
        { 1, 5.0, 0.400000017894572, 0.0 },
        { 8, 1.0, 0.800000011920929, 0.0 },
        { 8, 1.0000001, 0.6283186, 1e-6 },
        { 9, 3.0, 0.9 * std::sin (3.0), 1e-15 },
        { 9, 3.2, 0.9, 0.0 },
        { 21, 0.25, 0.4, 1e-15 },
        { 21, 2.0, 0.8, 1e-15 },
        { 22, 1.0, 0.32499999, 1e-7 },
        { 22, -1.0, -0.032499999, 1e-8 },
        { 25, 1.2, -0.32, 1e-8 },
        { 25, 2.0, 0.32, 1e-8 },
        { 30, 1.0, 1.8000000000000003, 0.0 },
        { 30, -1.0, 1.8000000000000003, 0.0 },
        { 0, 0.123, 0.123, 0.0 },
        { 32, -0.456, -0.456, 0.0 },
        { 16, 1.0, std::atan (1.3) * 0.636619772367581, 0.0 },
    };
    for (const auto& p : points)
        EXPECT_NEAR (shape (p.curve, p.x), p.y, p.tolerance) << "curve " << p.curve << " at " << p.x;

    EXPECT_NEAR (shape (16, 1.0), 0.5826, 1e-4);
}

// inputBalance scales x inside the atan and outputBalance scales the factor outside it, giving
// atan (0.8 × 1.3 × 0.5) × 2 × 0.6366…. lastInput keeps the unscaled 0.8, and lastOutput keeps the
// returned value.
TEST (Distortion, BalanceScalesCurve16AndCallRecordsInputOutput)
{
    Distortion d;
    d.curve = 16;
    d.inputBalance = 0.5;
    d.outputBalance = 2.0;
    const double y = d.processSample (0.8);
    EXPECT_DOUBLE_EQ (y, std::atan (0.8 * 1.3 * 0.5) * (2.0 * 0.636619772367581));
    EXPECT_EQ (d.lastInput, 0.8);
    EXPECT_EQ (d.lastOutput, y);
}

// Samples taken 1e-9 either side of each join must agree to within 1e-6.
TEST (Distortion, ContinuousAtItsJoins)
{
    struct Join
    {
        int curve;
        double at;
    };
    const std::vector<Join> joins = {
        { 1, 1.0 },   { 1, -1.0 },   { 3, 1.0 },    { 3, -1.0 },       { 7, 1.0 },   { 11, 1.0 },  { 11, -1.0 },
        { 13, 1.25 }, { 13, -1.25 }, { 14, 1.5 },   { 14, -1.5 },      { 17, 1.0 },  { 17, -1.0 }, { 19, 0.0 },
        { 21, 0.5 },  { 21, -0.5 },  { 23, 0.0 },   { 23, 1.0 },       { 23, -1.0 }, { 24, -0.2 }, { 25, 0.4 },
        { 25, -0.4 }, { 27, 0.36 },  { 27, -0.36 }, { 28, 1.0 / 3.0 }, { 6, 0.0 },
    };
    for (const auto& j : joins)
    {
        // The quarter circles of curve 23 meet at 0 with vertical slope.
        const double eps = (j.curve == 23 && j.at == 0.0) ? 1e-14 : 1e-9;
        EXPECT_NEAR (shape (j.curve, j.at - eps), shape (j.curve, j.at + eps), 1e-6)
            << "curve " << j.curve << " at " << j.at;
    }
}

TEST (Distortion, StepsThatBelongToTheCurves)
{
    // Curve 8 drops from 0.8 to about 0.628 just above 1; curve 9 jumps to 0.9 at pi; curve 24 at 1.
    EXPECT_GT (shape (8, 1.0) - shape (8, 1.0 + 1e-9), 0.17);
    EXPECT_GT (shape (9, 3.141592653589793) - shape (9, 3.141592653589793 - 1e-9), 0.89);
    EXPECT_GT (shape (24, 1.0) - shape (24, 1.0 + 1e-9), 0.17);
}

TEST (Distortion, EveryCurveStaysFiniteFarOutside)
{
    // Uses 2001 inputs from −10 to 10 in steps of 0.01, large values up to 1e30 of both signs, and
    // the smallest denormal, for every curve from −1 through 32.
    std::vector<double> inputs;
    for (int i = -1000; i <= 1000; ++i)
        inputs.push_back (i * 0.01);
    for (double big : { 50.0, 344.0, 346.0, 1000.0, 1.0e6, 1.0e30 })
    {
        inputs.push_back (big);
        inputs.push_back (-big);
    }
    inputs.push_back (std::numeric_limits<double>::denorm_min());

    for (int curve = -1; curve <= 32; ++curve)
        for (double x : inputs)
            EXPECT_TRUE (std::isfinite (shape (curve, x))) << "curve " << curve << " at " << x;
}

TEST (Distortion, AsymmetricCurveKeepsItsValuesAndLimits)
{
    // Where the textbook quotient is finite the stable form must agree with it.
    auto direct = [] (double x)
    {
        const double u = 2.058918 * x;
        const double k = std::exp (-0.75 * std::sqrt (std::abs (u)));
        return 0.51 * (std::exp (u) - std::exp ((-1.0 - k) * u)) / (std::exp (-u) + std::exp (u));
    };
    for (double x = -300.0; x <= 300.0; x += 0.37)
        EXPECT_NEAR (shape (6, x), direct (x), 1e-12 * std::max (1.0, std::abs (direct (x)))) << x;

    // Beyond the overflow point the curve settles at +/-0.51 instead of NaN.
    EXPECT_NEAR (shape (6, 1.0e4), 0.51, 1e-12);
    // The large negative input is allowed a looser tolerance of 1e-6, unlike the other three
    // limits.
    EXPECT_NEAR (shape (6, -1.0e4), -0.51, 1e-6);
    EXPECT_NEAR (shape (6, 1.0e300), 0.51, 1e-12);
    EXPECT_NEAR (shape (6, -1.0e300), -0.51, 1e-12);
}
