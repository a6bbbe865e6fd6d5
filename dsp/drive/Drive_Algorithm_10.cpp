#include "dsp/drive/Drive_Algorithm_10.h"

#include <algorithm>
#include <cmath>

bool Drive_Algorithm_10::setAmount (double v)
{
    if (!std::isfinite (v))
        return false;
    amount = v;
    changeThreshold = 0.05 * v + 0.05;
    weightDecrement = weightIncrement = changeThreshold * 8.0 * rateRatio;
    return true;
}

void Drive_Algorithm_10::prepare (double fs)
{
    sampleRate = fs;
    rateRatio = 44100.0 / fs;
    setAmount (amount);
}

namespace
{
constexpr int numTerms = Drive_Algorithm_10::numHarmonics;

inline void limitedTerms (double x, double* h)
{
    const double x2 = x * x;
    const double x3 = x2 * x;
    const double x5 = x3 * x2;
    const double x7 = x5 * x2;
    const double x9 = x7 * x2;
    const double x11 = x9 * x2;
    const double x13 = x11 * x2;
    h[0] = (4.0 * x3 - 3.0 * x) * -0.36;
    h[1] = -4.050000000000001 * x3 + 1.0125000000000002 * x + 3.24 * x5;
    h[2] = -9.2416 * x7 - 8.0864 * x3 + 1.0108 * x + 16.1728 * x5;
    h[3] = -70.56 * x7 - 14.7 * x3 + 1.1025 * x + 52.92 * x5 + 31.36 * x9;
    h[4] = 1.1264 * x - 104.8576 * x11 - 22.528000000000002 * x3 + 126.1568 * x5 - 288.3584 * (x7 - x9);
    h[5] = 0.09 * (4096.0 * x13 - 13312.0 * x11 + 16640.0 * x9 - 9984.0 * x7 + 2912.0 * x5 - 364.0 * x3 + 13.0 * x);
    for (int k = 0; k < numTerms; ++k)
        h[k] = std::clamp (h[k], -1.8, 1.8);
}

// One channel's block. The weights and previous terms are worked on in locals (the samples could alias the
// members otherwise) and written back at the end.
void runChannel (double* samples, int numSamples, Drive_Dither& dither, double* weights, double* previousTerms,
                 double& lastOutput, double changeThreshold, double weightDecrement, double weightIncrement)
{
    double w[numTerms], previous[numTerms];
    for (int k = 0; k < numTerms; ++k)
    {
        w[k] = weights[k];
        previous[k] = previousTerms[k];
    }
    double y = lastOutput;

    for (int j = 0; j < numSamples; ++j)
    {
        const double in = std::clamp (0.135 * dither.substitute (samples[j], 1.18e-43, 1.18e-43), -1.8, 1.8);
        double h[numTerms];
        limitedTerms (in, h);

        for (int k = 0; k < numTerms; ++k)
        {
            if (std::abs (h[k] - previous[k]) >= changeThreshold)
                w[k] -= weightDecrement;
            else
                w[k] += weightIncrement;
            previous[k] = h[k];
        }
        // A weight above 1 sets it and every lower one to 1: the highest such weight decides.
        for (int k = numTerms - 1; k >= 0; --k)
            if (w[k] > 1.0)
            {
                for (int i = 0; i <= k; ++i)
                    w[i] = 1.0;
                break;
            }
        for (int k = 0; k < numTerms; ++k)
            if (w[k] < 0.0)
            {
                for (int i = k; i < numTerms; ++i)
                    w[i] = 0.0;
                break;
            }

        y = 0.0;
        for (int k = 0; k < numTerms; ++k)
            y += w[k] * h[k];
        samples[j] = y;
    }

    for (int k = 0; k < numTerms; ++k)
    {
        weights[k] = w[k];
        previousTerms[k] = previous[k];
    }
    lastOutput = y;
}
} // namespace

void Drive_Algorithm_10::harmonics (double x, double* h)
{
    limitedTerms (x, h);
}

void Drive_Algorithm_10::processMono (double* samples, int numSamples)
{
    runChannel (samples, numSamples, dither[0], weight[0], previousTerm[0], lastOutput[0], changeThreshold,
                weightDecrement, weightIncrement);
}

// The channels share nothing, so each runs its whole block in turn.
void Drive_Algorithm_10::processStereo (double* left, double* right, int numSamples)
{
    runChannel (left, numSamples, dither[0], weight[0], previousTerm[0], lastOutput[0], changeThreshold,
                weightDecrement, weightIncrement);
    runChannel (right, numSamples, dither[1], weight[1], previousTerm[1], lastOutput[1], changeThreshold,
                weightDecrement, weightIncrement);
}
