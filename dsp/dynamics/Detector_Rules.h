#pragma once

#include <cmath>

// Rules every compressor detector shares: the RMS pre-stage, modulated time constants and ratio.
namespace Detector_Rules
{
// ln(0.1): the mean square (or envelope) falls to a tenth over the stated time.
constexpr double lnTenth = -2.3025850929940455;

// Coefficient of the RMS pre-stage for rmsTime milliseconds; 0 switches the stage off.
inline double rmsCoefficient (double sampleRate, double rmsTime)
{
    return rmsTime > 0.0 ? std::exp (lnTenth / (sampleRate * 0.001 * rmsTime)) : 0.0;
}

// One RMS step on the shared mean-square state; returns the replacement sample.
inline double rmsStep (double& state, double coefficient, double x)
{
    const double square = x * x;
    state = (state - square) * coefficient + square;
    return 0.7 * std::sqrt (state);
}

inline bool timeModulated (double amount)
{
    return std::abs (amount) >= 0.001;
}

inline double modulatedTime (double time, double modulation, double amount)
{
    const double t = time + modulation * amount;
    return t > 0.001 ? t : 0.001;
}

// Every setting a finite number (float or double).
template <typename... Value> bool allFinite (Value... values)
{
    return (std::isfinite (values) && ...);
}

inline double modulatedRatio (double ratio, double modulation, double amount)
{
    const double r = ratio + modulation * amount;
    return r > 1.0 ? r : 1.0;
}

// Gain reduction in dB for a level `over` dB above the threshold: none below the knee, the slope above it, and
// a quadratic join across the knee of half width halfWidth (scale = 0.5 / (2 halfWidth)).
inline double softKneeReduction (double over, double slope, double halfWidth, double scale)
{
    if (over < -halfWidth)
        return 0.0;
    if (over > halfWidth)
        return slope * over;
    return slope * (over + halfWidth) * (over + halfWidth) * scale;
}
} // namespace Detector_Rules
