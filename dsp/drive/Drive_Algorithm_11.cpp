/*
 * Shapes each sample with a curve steered by a running mean of the input level, then limits the
 * sample-to-sample change and feeds a leaky integrator ending in a sine limit. prepare must run
 * first; in stereo both channels share one write position, moved once per frame.
 */
#include "dsp/drive/Drive_Algorithm_11.h"
#include "dsp/util/Math_Constants.h"

#include <algorithm>
#include <cmath>

Drive_Algorithm_11::Drive_Algorithm_11() = default;

void Drive_Algorithm_11::setBalance (double w)
{
    balanceGain[0] = 1.0 + w;
    balanceGain[1] = 1.0 - w;
}

void Drive_Algorithm_11::prepare (double fs, const Drive_Seed_Source& seedSource)
{
    sampleRate = fs;
    // At 44100 Hz this yields 549; the clamp keeps reads at p + windowLength inside the ring.
    windowLength = std::clamp (static_cast<int> (std::min (fs * 0.012448979591836735, 1.0e6)), 1, maxWindow);
    slewScale = fs * 4.53514739229025e-07;
    feedbackScale = fs * 2.3809523809523808e-06;
    integratorInput = 4.41 / fs;
    integratorLeak = 1.0 - 4.41 / fs;
    outputDrive = 0.5;
    levelScale = 0.4384938;
    for (auto& channel : ring)
        std::fill (std::begin (channel), std::end (channel), 0.0);
    writePosition = 0;
    for (auto& d : dither)
        d.seed (seedSource);
}

double Drive_Algorithm_11::shape (int channel, double input, double gain)
{
    const double x
        = dither[channel].substitute (input, Math_Constants::ditherBelow, Math_Constants::ditherScale) * gain * 1.35;
    const int p = writePosition;
    const double n = static_cast<double> (windowLength);

    const double a = std::abs (x) * levelScale;
    double* r = ring[channel];
    // Each level is written twice, ringOffset apart, so the read below never has to wrap.
    r[p] = a;
    r[p + ringOffset] = a;

    const double L = levelSum[channel] + a / n - r[p + windowLength] / n;
    levelSum[channel] = L - 1e-06;

    double g = 1.0;
    double level;
    if (levelSum[channel] < 0.0)
    {
        levelSum[channel] = 0.0;
        level = 0.0;
    }
    else if (levelSum[channel] > 1.0)
    {
        // Over 1 the mean is held at 1 and the gain drops: L = 1.2 gives 0.800001.
        g = std::max (2.000001 - L, 0.5);
        levelSum[channel] = 1.0;
        level = 1.0;
    }
    else
    {
        level = levelSum[channel];
    }

    // Level 0 gives t = 1 and the sine curve; level 0.5 gives y = x; level 1 gives the 1 - cos
    // curve with x's sign.
    const double t = 1.0 - 2.0 * level;
    const double at = std::abs (t);
    const double xa = std::min (std::abs (x), Math_Constants::driveHalfPi);
    const double sh = t > 0.0 ? std::sin (xa) : 1.0 - std::cos (xa);
    double y = x > 0.0 ? (sh - x) * at + x : (1.0 - at) * x - sh * at;
    y *= g;

    const double dy = y - previousShaped[channel];
    previousShaped[channel] = y;
    const double K = slewScale;
    const double kd = std::abs (K * dy);
    const double s2 = kd <= Math_Constants::driveHalfPi ? std::sin (kd) : 1.0;
    // Each step is bent through a sine and capped at 1 / K, which is 50 at 44100 Hz.
    const double v = (dy > 0.0 ? s2 : -s2) / K;

    integrator[channel] = integrator[channel] * integratorLeak + y * integratorInput + v;
    const double q = std::min (std::abs (x * y), 1.0);
    const double z = (integrator[channel] - feedbackScale * previousSlew[channel] * q) * outputDrive;
    previousSlew[channel] = v;

    const double s3 = std::abs (z) <= Math_Constants::driveHalfPi ? std::sin (std::abs (z)) : 1.0;
    // Dividing by outputDrive after the sine bounds the output at 0.7 / outputDrive, which is 1.4
    // here.
    const double out = (z > 0.0 ? s3 : -s3) / outputDrive * 0.7;
    lastOutput[channel] = out;
    return out;
}

void Drive_Algorithm_11::processMono (double* samples, int numSamples)
{
    for (int j = 0; j < numSamples; ++j)
    {
        // The position counts down; at -1, read as a huge unsigned value, it restarts at
        // ringOffset.
        if (static_cast<unsigned> (writePosition) > 2449u)
            writePosition = ringOffset;
        samples[j] = shape (0, samples[j], 1.0);
        --writePosition;
    }
}

void Drive_Algorithm_11::processStereo (double* left, double* right, int numSamples)
{
    for (int j = 0; j < numSamples; ++j)
    {
        if (static_cast<unsigned> (writePosition) > 2449u)
            writePosition = ringOffset;
        left[j] = shape (0, left[j], balanceGain[0]);
        right[j] = shape (1, right[j], balanceGain[1]);
        --writePosition;
    }
}
