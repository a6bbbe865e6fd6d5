#include "dsp/util/Fast_Math_Atan.h"
#include "dsp/util/Fast_Math_Exp.h"
#include "dsp/util/Fast_Math_Log.h"
#include "dsp/util/Fast_Math_Sine.h"
#include "tests/dsp/util/Neighbours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <vector>

// Each approximation against libm over its whole input domain: dense random arguments across every
// binade (or the whole interval), the neighbourhoods where the result is small or the reduction switches,
// and the special values, which must come out exactly as libm's. The recorded worst relative errors are
// the bounds below; a few units in the last place (2^-52 = 2.2e-16).
namespace
{
using Function = std::function<double (double)>;

struct Approximation
{
    const char* name;
    Function fast, reference;
    std::function<std::vector<double>()> arguments;
    double worstRelativeError; // recorded
};

double relativeError (double fast, double reference)
{
    if (fast == reference)
        return 0.0;
    return std::abs (fast - reference) / std::abs (reference);
}

// Random doubles spread evenly over the binades from 2^lowExponent to 2^highExponent, both signs if asked.
void addBinades (std::vector<double>& out, int lowExponent, int highExponent, int perBinade, bool bothSigns)
{
    std::mt19937_64 random (12345);
    std::uniform_real_distribution<double> mantissa (1.0, 2.0);
    for (int e = lowExponent; e <= highExponent; ++e)
        for (int i = 0; i < perBinade; ++i)
        {
            const double x = std::ldexp (mantissa (random), e);
            out.push_back (x);
            if (bothSigns)
                out.push_back (-x);
        }
}

void addUniform (std::vector<double>& out, double low, double high, int count)
{
    std::mt19937_64 random (54321);
    std::uniform_real_distribution<double> u (low, high);
    for (int i = 0; i < count; ++i)
        out.push_back (u (random));
}

std::vector<double> log10Arguments()
{
    std::vector<double> x;
    addBinades (x, -1022, 1023, 2000, false);
    for (double v : { 1.0, 0x1.6a09e667f3bcdp+0, 0x1.6a09e667f3bcdp-1, 10.0, 0.1, 1e-5, 1e-6 })
        addNeighbours (x, v, 1000);
    return x;
}

std::vector<double> exp10Arguments()
{
    std::vector<double> y;
    addUniform (y, -307.0, 308.0, 2000000);
    addBinades (y, -60, 6, 2000, true);
    for (double v : { 0.0, 1.0, -1.0, 0.5 * std::log10 (2.0), -0.5 * std::log10 (2.0) })
        addNeighbours (y, v, 1000);
    return y;
}

std::vector<double> sinArguments()
{
    std::vector<double> x;
    addUniform (x, -0x1p17, 0x1p17, 2000000);
    addBinades (x, -60, 16, 5000, true);
    // Near the zeros and the quadrant changes, where the reduction matters most.
    for (int k = -20000; k <= 20000; k += 7)
        addNeighbours (x, k * (M_PI / 4.0), 3);
    return x;
}

std::vector<double> atanArguments()
{
    std::vector<double> x;
    addUniform (x, -8.0, 8.0, 2000000);
    addBinades (x, -60, 62, 5000, true);
    // Where the sixteenths and the reciprocal branch change, and the curve's pinned points.
    for (int j = -129; j <= 129; ++j)
        addNeighbours (x, j / 32.0, 50);
    for (double v : { 1.3, 0.52, 1e-5, -1e-5, 0x1p-27, 0x1p60 })
        addNeighbours (x, v, 1000);
    return x;
}

double worstOver (const Approximation& a, const std::vector<double>& arguments)
{
    double worst = 0.0;
    for (double x : arguments)
        worst = std::max (worst, relativeError (a.fast (x), a.reference (x)));
    return worst;
}

class Fast_Math_Accuracy : public ::testing::TestWithParam<Approximation>
{
};

TEST_P (Fast_Math_Accuracy, StaysWithinItsRecordedErrorOverTheWholeDomain)
{
    const auto& a = GetParam();
    const double worst = worstOver (a, a.arguments());
    std::printf ("%s: worst relative error against libm %.3g\n", a.name, worst);
    EXPECT_LE (worst, a.worstRelativeError);
}

TEST_P (Fast_Math_Accuracy, GivesLibmsSpecialValues)
{
    const auto& a = GetParam();
    const double inf = std::numeric_limits<double>::infinity();
    for (double x : { 0.0, -0.0, inf, -inf, std::numeric_limits<double>::denorm_min(),
                      -std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::quiet_NaN() })
    {
        const double fast = a.fast (x), reference = a.reference (x);
        if (std::isnan (reference))
            EXPECT_TRUE (std::isnan (fast)) << a.name << " at " << x;
        else
        {
            EXPECT_EQ (fast, reference) << a.name << " at " << x;
            EXPECT_EQ (std::signbit (fast), std::signbit (reference)) << a.name << " at " << x;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (
    Libm, Fast_Math_Accuracy,
    ::testing::Values (Approximation { "log10", [] (double x) { return Fast_Math::Fine::log10 (x); },
                                       [] (double x) { return std::log10 (x); }, log10Arguments, 7e-16 },
                       Approximation { "exp10 (pow (10, y))", [] (double y) { return Fast_Math::Fine::exp10 (y); },
                                       [] (double y) { return std::pow (10.0, y); }, exp10Arguments, 5e-16 },
                       Approximation { "sin", [] (double x) { return Fast_Math::Fine::sin (x); },
                                       [] (double x) { return std::sin (x); }, sinArguments, 4e-16 },
                       Approximation { "atan", [] (double x) { return Fast_Math::Fine::atan (x); },
                                       [] (double x) { return std::atan (x); }, atanArguments, 4.1e-16 }),
    [] (const ::testing::TestParamInfo<Approximation>& param)
    {
        std::string n = param.param.name;
        return n.substr (0, n.find (' '));
    });

// The two-lane sine gives, in each lane, the scalar sine's bits (so its error against libm is the scalar's):
// over the whole domain with every argument beside its neighbour in the other lane, and with a special or
// out-of-range value in one lane beside an ordinary one.
TEST (Fast_Math_Lanes, SineGivesTheScalarSineInEachLane)
{
    auto x = sinArguments();
    const double inf = std::numeric_limits<double>::infinity();
    for (double special : { 0.0, -0.0, inf, -inf, std::numeric_limits<double>::denorm_min(), 0x1p-27, -0x1p-26, 0x1p17,
                            std::nextafter (0x1p17, inf), -1e300, std::numeric_limits<double>::quiet_NaN() })
    {
        x.push_back (special);
        x.push_back (0.75);
        x.push_back (-2.5);
        x.push_back (special);
    }
    const auto bits = [] (double v)
    {
        std::uint64_t b;
        std::memcpy (&b, &v, sizeof b);
        return b;
    };
    int mismatches = 0;
    for (size_t i = 0; i + 1 < x.size(); i += 2)
    {
        double left, right;
        Lanes::split (Fast_Math::Fine::sin (Lanes::make (x[i], x[i + 1])), left, right);
        const double expectedLeft = Fast_Math::Fine::sin (x[i]), expectedRight = Fast_Math::Fine::sin (x[i + 1]);
        const bool same = (std::isnan (expectedLeft) ? std::isnan (left) : bits (left) == bits (expectedLeft))
                          && (std::isnan (expectedRight) ? std::isnan (right) : bits (right) == bits (expectedRight));
        if (!same && ++mismatches <= 5)
            ADD_FAILURE() << "sin pair at " << x[i] << ", " << x[i + 1] << ": " << left << ", " << right;
    }
    EXPECT_EQ (mismatches, 0);
}

} // namespace

// The coarse tier, the drive and width stages' own polynomials: their absolute error against libm over the quarter
// wave they serve (each is odd or even, so one side stands for both), densely and at its ends. The figures are printed;
// the bounds are the ones their header states.
TEST (Fast_Math_Coarse, StayWithinTheirStatedErrorsOverTheQuarterWave)
{
    const struct
    {
        const char* name;
        std::function<double (double)> fast, reference;
        double stated;
    } cases[] = {
        { "short sine", [] (double u) { return Fast_Math::Coarse::sin (u); }, [] (double u) { return std::sin (u); },
          1.7e-4 },
        { "sine to the eleventh power", [] (double u) { return Fast_Math::Coarse::sinToEleventh (u); },
          [] (double u) { return std::sin (u); }, 2e-8 },
        { "raised cosine",
          [] (double o) { return Fast_Math::Coarse::oneMinusCosineScaled (o * o, Fast_Math::Coarse::oneMinusCosine); },
          [] (double o) { return 1.0 - std::cos (o); }, 7e-9 },
    };
    const int steps = 200000;
    for (const auto& c : cases)
    {
        double worst = 0.0;
        for (int i = 0; i <= steps; ++i)
        {
            const double u = (M_PI / 2.0) * i / steps;
            worst = std::max (worst, std::abs (c.fast (u) - c.reference (u)));
        }
        std::printf ("%s: worst absolute error against libm %.3g\n", c.name, worst);
        EXPECT_LE (worst, c.stated) << c.name;
    }
}

// The short sine of an angle scaled by e, with e's powers taken into the coefficients as the width stage does,
// is the short sine of the scaled angle to within a few roundings.
TEST (Fast_Math_Coarse, ScaledShortSineIsTheShortSineOfTheScaledAngle)
{
    const double e = M_PI / 2.0, e2 = e * e;
    const double s[3] { e, e * e2 * Fast_Math::Coarse::sinCubic, e * e2 * e2 * Fast_Math::Coarse::sinFifth };
    for (double x = -1.0; x <= 1.0; x += 1.0 / 64.0)
        EXPECT_NEAR (Fast_Math::Coarse::sinScaled (x, s), Fast_Math::Coarse::sin (x * e), 1e-15) << x;
}
