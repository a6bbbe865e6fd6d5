/*
 * Clips each channel against an upper and a lower threshold. Once a sample crosses one, the output
 * is eased from the previous output towards that threshold. The follower then holds the eased
 * value, so later samples are compared against it.
 */
#include "dsp/drive/Drive_Algorithm_7.h"

#include <algorithm>
#include <cmath>

bool Drive_Algorithm_7::setAmount (double v)
{
    if (!std::isfinite (v))
        return false;
    amount = v;
    double r = sampleRate * 2.2675736961451248e-05;
    if (!(r > 0.0))
        r = 1.0;
    // r is fs over 44100, and a zero, negative or NaN rate is taken as 1. Amount 0.5 gives easing
    // 0.25 at 44100 and 0.125 at 88200.
    easing = std::clamp (0.5 * v / r, 0.0, 1.0);
    easingComplement = 1.0 - easing;
    upperThreshold = 0.766;
    lowerThreshold = -0.966;
    upperFollower[0] = upperFollower[1] = upperThreshold;
    lowerFollower[0] = lowerFollower[1] = lowerThreshold;
    return true;
}

void Drive_Algorithm_7::prepare (double fs)
{
    sampleRate = fs;
    setAmount (amount);
    previousOutput[0] = previousOutput[1] = 0.0;
}

double Drive_Algorithm_7::shape (int channel, double x)
{
    double v = 0.8 * x;
    const double o = previousOutput[channel];
    if (v > upperFollower[channel])
    {
        // With a previous output of 0 and x = 1: v = 0.8 exceeds 0.766 and becomes 0.75 × 0.766 ≈
        // 0.575. The next such sample gives ≈ 0.718.
        v = o * easing + upperThreshold * easingComplement;
        upperFollower[channel] = v;
    }
    else
    {
        upperFollower[channel] = upperThreshold;
    }
    if (v < lowerFollower[channel])
    {
        v = o * easing + lowerThreshold * easingComplement;
        lowerFollower[channel] = v;
    }
    else
    {
        lowerFollower[channel] = lowerThreshold;
    }
    previousOutput[channel] = v;
    return v;
}

void Drive_Algorithm_7::processMono (double* samples, int numSamples)
{
    for (int j = 0; j < numSamples; ++j)
        samples[j] = shape (0, samples[j]);
}

void Drive_Algorithm_7::processStereo (double* left, double* right, int numSamples)
{
    for (int j = 0; j < numSamples; ++j)
    {
        left[j] = shape (0, left[j]);
        right[j] = shape (1, right[j]);
    }
}
