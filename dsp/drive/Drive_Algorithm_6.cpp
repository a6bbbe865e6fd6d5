#include "dsp/drive/Drive_Algorithm_6.h"

#include "dsp/drive/Drive_Math.h"

#include <algorithm>
#include <cmath>

namespace
{
double signedP (double v, double scale)
{
    const double y = Drive_Math::P (std::min (std::abs (v) * scale, 1.57079633));
    return v > 0.0 ? y : -y;
}
} // namespace

Drive_Algorithm_6::Drive_Algorithm_6()
{
    updateCoefficient();
}

void Drive_Algorithm_6::updateCoefficient()
{
    coefficient = sampleRate * 4.536e-7 * amount + (0.5 * amount + 0.01) / (2.268e-5 * sampleRate);
}

bool Drive_Algorithm_6::setAmount (double v)
{
    if (!std::isfinite (v))
        return false;
    amount = v;
    updateCoefficient();
    return true;
}

void Drive_Algorithm_6::setBalance (double w)
{
    inputGain[0] = 1.0 + 0.3 * w;
    outputGain[0] = 1.0 - 0.24 * w;
    finalInputGain[0] = 1.0 + 0.03 * w;
    finalOutputGain[0] = 1.0 - 0.03 * w;
    inputGain[1] = 1.0 - 0.3 * w;
    outputGain[1] = 1.0 + 0.24 * w;
    finalInputGain[1] = 1.0 - 0.03 * w;
    finalOutputGain[1] = 1.0 + 0.03 * w;
}

void Drive_Algorithm_6::prepare (double fs)
{
    sampleRate = fs;
    for (auto& channel : lowPass)
        channel[0] = channel[1] = 0.0;
    alternate = false;
    updateCoefficient();
}

double Drive_Algorithm_6::shape (int channel, int state, double x, bool stereo)
{
    double& lp = lowPass[channel][state];
    lp = lp + (x - lp) * coefficient;
    const double h = x - lp;
    double y;
    if (stereo)
    {
        const double a = outputGain[channel] * signedP (lp, inputGain[channel]);
        const double b = outputGain[channel] * signedP (h, inputGain[channel]);
        y = finalOutputGain[channel] * signedP (a + b, finalInputGain[channel]);
    }
    else
    {
        y = signedP (signedP (lp, 1.0) + signedP (h, 1.0), 1.0);
    }
    lastOutput[channel] = y;
    return y;
}

void Drive_Algorithm_6::processMono (double* samples, int numSamples)
{
    for (int j = 0; j < numSamples; ++j)
    {
        alternate = !alternate;
        samples[j] = shape (0, alternate ? 1 : 0, samples[j], false);
    }
}

void Drive_Algorithm_6::processStereo (double* left, double* right, int numSamples)
{
    for (int j = 0; j < numSamples; ++j)
    {
        alternate = !alternate;
        const int state = alternate ? 1 : 0;
        left[j] = shape (0, state, left[j], true);
        right[j] = shape (1, state, right[j], true);
    }
}
