/*
 * Maps each sample through the transfer curve selected by curve. processSample also stores its
 * input and output, while shapeSample only computes. Curves 2, 4, 19, 22, 26 to 31 and 28 read
 * shape. Curve 16 reads curveDrive, inputBalance, outputBalance and curveScale. Any unlisted curve
 * number returns the input.
 */
#include "dsp/drive/Distortion.h"
#include "dsp/util/Fast_Math_Atan.h"
#include "dsp/util/Fast_Math_Sine.h"
#include "dsp/util/Math_Constants.h"

#include <algorithm>
#include <cmath>

namespace
{
double sgn (double x)
{
    // Returns 0 for zero and for NaN.
    return x > 0.0 ? 1.0 : (x < 0.0 ? -1.0 : 0.0);
}

// Curve 6 written over exp(|u|) so that neither half overflows for large inputs;
// the values equal 0.51 (e^u - e^((-1-k)u)) / (e^-u + e^u) wherever that form is finite.
double asymmetricCurve (double x)
{
    // At x = 0, k = 1 and the result is 0. For large positive u the exponentials vanish and it
    // tends to 0.51. For large negative u, k·|u| tends to 0, so it tends to −0.51.
    const double u = 2.058918 * x;
    const double k = std::exp (-0.75 * std::sqrt (std::abs (u)));
    if (u >= 0.0)
        return 0.51 * (1.0 - std::exp (-(2.0 + k) * u)) / (std::exp (-2.0 * u) + 1.0);
    return 0.51 * (std::exp (2.0 * u) - std::exp (-k * u)) / (1.0 + std::exp (2.0 * u));
}

double reciprocalFactor (double e, double slope)
{
    const double f = 1.0 - slope * e;
    // Avoids a zero factor, which would divide by zero in curves 26, 27 and 29.
    return f == 0.0 ? 0.1 : f;
}
} // namespace

double Distortion::processSample (const double& x)
{
    lastInput = x;
    lastOutput = shapeSample (x);
    return lastOutput;
}

double Distortion::shapeSample (double x) const
{
    const double a = shape;
    const double ax = std::abs (x);

    switch (curve)
    {
    case 1:
        // At x = ±1 the cubic gives about ±(2/3) × 0.6 ≈ ±0.4, which meets the constant branches.
        if (x > 1.0)
            return 0.400000017894572;
        if (x < -1.0)
            return -0.400000017894572;
        return (x - 0.33333333 * x * x * x) * 0.6000000238418579;
    case 2:
        // Scaling atan by 2/π keeps the output within ±a quarter turn's worth of 1.
        return std::atan (a * x) * 0.6366197723675814;
    case 3:
        return std::clamp (x, -1.0, 1.0) * 0.550000011920929;
    case 4:
    {
        const double e = x * 0.6 * a;
        return e * 0.4000000059604645 * (1.5 - 0.5 * e * e);
    }
    case 5:
    {
        const double q = 0.15000000596046448 * x * x;
        return (x - (q * x + q)) * 0.7;
    }
    case 6:
        return asymmetricCurve (x);
    case 7:
        return std::clamp (x, -1.0, 1.0) * 0.6800000071525574;
    case 8:
        return ax <= 1.0 ? 0.800000011920929 * x : 0.800000011920929 * std::atan (x);
    case 9:
        return ax >= Math_Constants::pi ? 0.9 * sgn (x) : 0.9 * Fast_Math::Fine::sin (x);
    case 10:
        // Equals 0.9·tanh(x).
        return 1.8 / (std::exp (-2.0 * x) + 1.0) - 0.9;
    case 11:
        return std::min (ax, 1.0) * 0.85 * sgn (x);
    case 12:
        return std::tanh (0.95 * x) * 0.78;
    case 13:
        // At |x| = 1.25, x⁵ × 0.08192 = 0.25, so the polynomial gives 1.0 × 0.8, matching the
        // clamp.
        if (ax >= 1.25)
            return 0.8 * sgn (x);
        return (x - 0.08192 * x * x * x * x * x) * 0.8;
    case 14:
        // At |x| = 1.5, x³ × 0.148148 = 0.5, so 1.0 × 0.92 meets the clamp.
        if (ax >= 1.5)
            return 0.92 * sgn (x);
        return (x - 0.148148148 * x * x * x) * 0.92;
    case 15:
        return x / std::sqrt (x * x + 1.2);
    case 16:
        return Fast_Math::Fine::atan (x * curveDrive * inputBalance) * (outputBalance * curveScale);
    case 17:
        if (x > 1.0)
            return 0.5299999713897705;
        if (x < -1.0)
            return -0.5299999713897705;
        // At x = 1 this gives 0.53 × 1, meeting the clamp branch.
        return x * 0.5299999713897705 * (2.0 - ax);
    case 18:
        return x * 1.159999966621399 * (1.0 - 0.5 * ax);
    case 19:
        return x >= 0.0 ? 0.85 * (1.0 - std::exp (-a * x)) : 0.85 * (std::exp (a * x) - 1.0);
    case 20:
        return 2.7 * x / (7.000000000000001 * x * x + 1.0);
    case 21:
        // Equals clamp(1.6x, −0.8, 0.8). For example, x = 0.1 gives (1.2 − 0.8) × 0.4 = 0.16.
        return (std::abs (2.0 * x + 1.0) - std::abs (2.0 * x - 1.0)) * 0.4;
    case 22:
    {
        const double u = a * x;
        // Negative inputs get a tenth of the positive scale.
        return std::atan (u) * 0.65 * (u < 0.0 ? 0.06366197723675814 : 0.6366197723675814);
    }
    case 23:
        if (ax > 1.0)
            return x * 0.3499999940395355;
        if (x > 0.0)
            return std::sqrt (1.0 - (x - 1.0) * (x - 1.0)) * 0.3499999940395355;
        return -std::sqrt (1.0 - (x + 1.0) * (x + 1.0)) * 0.3499999940395355;
    case 24:
        return x > 1.0 ? std::atan (x) * 0.800000011920929 : std::max (x, -0.2) * 0.800000011920929;
    case 25:
        if (ax > 0.4)
        {
            // A triangle fold continuous with the linear part: x = 0.4 gives 0.4 × 0.8, and x =
            // 1.0 gives |0.6 − 0.8| − 0.4 = −0.2, times 0.8.
            const double v = std::abs (std::abs (std::fmod (x - 0.4, 1.6)) - 0.8) - 0.4;
            return v * 0.800000011920929;
        }
        return x * 0.800000011920929;
    case 26:
    {
        const double e = 15.0 * a + 50.0;
        // With a = 1, e = 65 and f ≈ 1 − 0.474 = 0.526.
        const double f = reciprocalFactor (e, 0.00729927);
        return x * 30.000001192092896 / ((x * x + f) * e);
    }
    case 27:
    {
        const double e = 24.0 * a + 40.0;
        const double f = reciprocalFactor (e, 0.01);
        return std::clamp (x, -std::abs (f), std::abs (f)) * 22.39999995231628 / (f * e);
    }
    case 28:
        return std::clamp (a * 1.5 * x, -0.5, 0.5) * 0.6800000071525574;
    case 29:
    {
        const double e = 15.0 * a + 50.0;
        const double f = reciprocalFactor (e, 0.00729927);
        return x * 50.0 / ((ax + f) * e);
    }
    case 30:
        return x * x * (a * 1.8000000000000003);
    case 31:
        return (x * x * a + x) * 1.100000023841858;
    // Unknown curve numbers pass the sample through unchanged.
    default:
        return x;
    }
}
