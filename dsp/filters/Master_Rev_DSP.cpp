/*
 * Runs a first-order DC-blocking high-pass in place on one channel, with coefficients derived from
 * the cutoff and sample rate and history kept between blocks.
 */
#include "dsp/filters/Master_Rev_DSP.h"
#include "dsp/util/Math_Constants.h"

#include <cmath>

void Master_Rev_DSP::setCutoff (double newCutoff)
{
    cutoff = (double) (int) newCutoff;
    // At 44100 Hz and 20 Hz the pole is exp(-0.00285), about 0.99715, the header's default. b0 =
    // (1 + a)/2 and b1 = -b0 give zero gain at DC and unit gain at Nyquist.
    a = (double) std::exp (-2.0f * Math_Constants::piFloat * (float) cutoff / (float) sampleRate);
    b0 = 0.5 * a + 0.5;
    b1 = -b0;
}

void Master_Rev_DSP::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    reciprocalSampleRate = 1.0 / newSampleRate;
    setCutoff (cutoff);
    lastInput = lastOutput = x1 = y1 = 0.0;
}

void Master_Rev_DSP::processSamples (double* samples, int count) noexcept
{
    if (samples == nullptr)
        return;
    for (int i = 0; i < count; ++i)
    {
        const double x = samples[i];
        const double y = b0 * x + b1 * x1 + a * y1;
        x1 = x;
        y1 = y;
        samples[i] = y;
    }
    lastInput = x1;
    lastOutput = y1;
}

void Master_Rev_DSP::process (juce::AudioBuffer<double>& buffer, int channel) noexcept
{
    if (channel < 0 || channel >= buffer.getNumChannels())
        return;
    processSamples (buffer.getWritePointer (channel), buffer.getNumSamples());
}
