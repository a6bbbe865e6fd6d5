/*
 * Designs one peaking biquad from frequency, quality and gain and filters a channel in place with
 * it. design computes the six coefficients in single precision from the sampleRate field, which
 * must be set first. It leaves the history in record untouched, so a new design takes effect from
 * the next sample.
 */
#include "dsp/filters/Master_ParametricEQ.h"
#include "dsp/util/Math_Constants.h"

#include <cmath>

void Master_ParametricEQ::design (float frequency, float quality, float gainDb)
{
    const float w = frequency * (2.0f * Math_Constants::piFloat) / sampleRate;
    const float sinW = std::sin (w);
    const float cosW = std::cos (w);
    // A is 10 to the power gainDb/40; 0 dB gives A = 1, which makes every b equal to its a and
    // leaves the section flat.
    const float A = (float) std::pow (10.0, (double) gainDb * 0.025);
    const float alpha = sinW / (2.0f * quality);

    Q = quality;
    record.a0 = (double) (1.0f + alpha / A);
    record.a1 = (double) (-2.0f * cosW);
    record.a2 = (double) (1.0f - alpha / A);
    record.b0 = (double) (1.0f + alpha * A);
    record.b1 = (double) (-2.0f * cosW);
    record.b2 = (double) (1.0f - alpha * A);
}

void Master_ParametricEQ::processSamples (double* samples, int count) noexcept
{
    if (samples == nullptr)
        return;
    auto& r = record;
    for (int i = 0; i < count; ++i)
    {
        const double x = samples[i];
        const double y = (r.b0 * x + r.b1 * r.x1 + r.b2 * r.x2 - r.a1 * r.y1 - r.a2 * r.y2) / r.a0;
        r.x2 = r.x1;
        r.x1 = x;
        r.y2 = r.y1;
        r.y1 = y;
        samples[i] = y;
    }
}

void Master_ParametricEQ::process (juce::AudioBuffer<double>& buffer, int channel) noexcept
{
    if (channel < 0 || channel >= buffer.getNumChannels())
        return;
    processSamples (buffer.getWritePointer (channel), buffer.getNumSamples());
}
