/*
 * Runs a sine shaper after a one-pole high-pass whose step changes with the input. Each channel
 * has two filter states, used on alternate samples. setAmount() derives the step, the dry mix and
 * the sine blend. prepare() clears the state and then calls setAmount().
 */
#include "dsp/drive/Drive_Algorithm_9.h"
#include "dsp/util/Fast_Math_Sine.h"
#include "dsp/util/Math_Constants.h"

#include <algorithm>
#include <cmath>

bool Drive_Algorithm_9::setAmount (double v)
{
    if (!std::isfinite (v))
        return false;
    amount = v;
    // coefficientSelector picks one of three base coefficients. Any other value keeps the current
    // one.
    const int t = static_cast<int> (coefficientSelector * 2.999f);
    if (t == 0)
        baseCoefficient = 0.005832;
    else if (t == 1)
        baseCoefficient = 0.004096;
    else if (t == 2)
        baseCoefficient = 0.004913;
    smoothing = baseCoefficient / (sampleRate * 2.2675736961451248e-05);
    // Amounts of zero or more give full wet and a sine blend equal to the amount. An amount of
    // −0.4 gives wet 0.6 and no blend.
    wet = std::min (v + 1.0, 1.0);
    sineBlend = v >= 0.0 ? v : 0.0;
    S = 5.0 - wet;
    R = 1.0 / S;
    return true;
}

void Drive_Algorithm_9::prepare (double fs)
{
    sampleRate = fs;
    for (auto& channel : filterState)
        channel[0] = channel[1] = 0.0;
    alternate = false;
    coefficientSelector = 0.0f;
    baseCoefficient = 0.005832;
    smoothing = 257.19120000000004 / fs;
    setAmount (amount);
}

double Drive_Algorithm_9::shape (int channel, int state, double x)
{
    const double xs = 0.67 * x;
    // With wet 1, S = 4 and R = 0.25, so d = |1 − xs/4|. That is 1 at silence and about 0.83 for x
    // = 1.
    const double d = std::abs (2.0 - (S + xs) * R);
    // Kept a convex step: a huge input would otherwise push the one-pole past stability
    // and leave it stuck at NaN; ordinary signals never reach the limit.
    const double kd = std::min (smoothing * d, 1.0);
    double& st = filterState[channel][state];
    st = (1.0 - kd) * st + kd * xs;
    const double h = xs - st;

    const double c = std::clamp (h, -1.0, 1.0);
    const double u = c * Math_Constants::driveRootHalfPi;
    double y = Fast_Math::Coarse::sin (std::abs (u) * u) / (u == 0.0 ? 1.0 : std::abs (u));
    if (wet < 1.0)
        y = (y - h) * wet + h;
    // At amount 0.5, wet stays 1 and this moves y halfway to the plain sine of c.
    if (sineBlend > 0.0)
        y = y + (Fast_Math::Coarse::sin (c * Math_Constants::driveHalfPi) - y) * sineBlend;
    lastOutput[channel] = y;
    return y;
}

void Drive_Algorithm_9::processMono (double* samples, int numSamples)
{
    for (int j = 0; j < numSamples; ++j)
    {
        samples[j] = shape (0, alternate ? 0 : 1, samples[j]);
        alternate = !alternate;
    }
}

void Drive_Algorithm_9::processStereo (double* left, double* right, int numSamples)
{
    for (int j = 0; j < numSamples; ++j)
    {
        const int state = alternate ? 0 : 1;
        left[j] = shape (0, state, left[j]);
        right[j] = shape (1, state, right[j]);
        alternate = !alternate;
    }
}
