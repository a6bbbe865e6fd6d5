/*
 * A power-law soft clipper. setAmount() picks an integer order and caches its reciprocals, and
 * setBalance() fills per-channel gain pairs. shape() reads only these and keeps no state except
 * lastOutput. In stereo, each stage mixes the channel's own gains with those of the other channel.
 */
#include "dsp/drive/Drive_Algorithm_5.h"

#include "dsp/drive/Drive_Math.h"

#include <algorithm>
#include <cmath>

bool Drive_Algorithm_5::setAmount (double v)
{
    // The range check keeps 10 − 9v within int before the cast.
    if (!std::isfinite (v) || v > 1.0e6 || v < -1.0e6)
        return false;
    // The cast truncates: v = 0.5 gives 5, v = 1 gives 1 and v = 0 gives 10. A rejected value
    // leaves every field as it was.
    const int n = static_cast<int> (10.0 - 9.0 * v);
    if (n < 1 || n > 10)
        return false;
    amount = v;
    order = n;
    orderValue = static_cast<double> (n);
    inverseOrder = 1.0 / orderValue;
    inverseOrderPlusOne = 1.0 / (orderValue + 1.0);
    onePlusInverseOrder = 1.0 + inverseOrder;
    return true;
}

void Drive_Algorithm_5::setBalance (double w)
{
    gain1[0] = 1.0 + 0.05 * w;
    gain1[1] = 1.0 - 0.05 * w;
    gain2[0] = 1.0 + 0.1 * w;
    gain2[1] = 1.0 - 0.1 * w;
    // The offsets are opposite per channel. w = 1 gives gain1 1.05/0.95, gain2 1.1/0.9 and gain3
    // 0.85/1.15.
    gain3[0] = 1.0 - 0.15 * w;
    gain3[1] = 1.0 + 0.15 * w;
}

void Drive_Algorithm_5::prepare (double fs)
{
    sampleRate = fs;
    lastOutput[0] = lastOutput[1] = 0.0;
    setAmount (amount);
}

double Drive_Algorithm_5::shape (int channel, double x, bool stereo)
{
    const int other = 1 - channel;
    const double g1 = stereo ? gain1[channel] : 1.0;
    const double g1o = stereo ? gain1[other] : 1.0;
    const double g2 = stereo ? gain2[channel] : 1.0;
    const double g2o = stereo ? gain2[other] : 1.0;
    const double g3 = stereo ? gain3[channel] : 1.0;
    const double g3o = stereo ? gain3[other] : 1.0;

    const double c = std::clamp (x, -1.0, 1.0);
    const double d = stereo ? inverseOrder * g1 * c * 0.17 : c * 0.17 * inverseOrder;
    const double s = d >= 0.0 ? 1.0 - std::sqrt (d) : 1.0 + std::sqrt (-d);
    const double e = stereo ? g1o * orderValue * (d + d * -0.25 * std::abs (d) * s)
                            : (d + d * -0.25 * std::abs (d) * s) * orderValue;

    double power = 0.0;
    // power is |e| raised to order + 1, carrying the sign of e. A zero e stays zero.
    if (e != 0.0)
    {
        const double magnitude = std::abs (e);
        power = magnitude;
        for (int k = 0; k < order; ++k)
            power *= magnitude;
        power = e > 0.0 ? power : -power;
    }
    const double p = g2 * power;
    const double f = stereo ? g2o * onePlusInverseOrder * (e - p * inverseOrderPlusOne)
                            : (e - p * inverseOrderPlusOne) * onePlusInverseOrder;
    const double h = f >= 0.0 ? -0.5 * std::sqrt (f) : 0.5 * std::sqrt (-f);
    double y = f - inverseOrderPlusOne * f * std::abs (f) * g3 * (h + 1.0);
    // y is bounded to ±0.52, and the 1/0.52 factor maps that to ±1 for lastOutput. The returned
    // value is 1.5 times that. For mono, order 1 and x = 1: e ≈ 0.1658, f ≈ 0.3040, y ≈ 0.2706,
    // returned ≈ 0.780.
    y = std::clamp (y, -0.52, 0.52);

    if (stereo)
    {
        lastOutput[channel] = y * g3o * 1.923076923076923;
        return y * g3o * 1.923076923076923 * 1.5;
    }
    lastOutput[channel] = y * 1.923076923076923;
    return y * 2.884615384615384;
}

void Drive_Algorithm_5::processMono (double* samples, int numSamples)
{
    for (int j = 0; j < numSamples; ++j)
        samples[j] = shape (0, samples[j], false);
}

void Drive_Algorithm_5::processStereo (double* left, double* right, int numSamples)
{
    for (int j = 0; j < numSamples; ++j)
    {
        left[j] = shape (0, left[j], true);
        right[j] = shape (1, right[j], true);
    }
}
