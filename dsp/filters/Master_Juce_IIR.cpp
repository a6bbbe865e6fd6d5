/*
 * Keeps one framework IIR filter per channel, all pointing at a single shared coefficient object.
 * prepare() sizes that filter list. setParameter() designs a biquad at the prepared rate and
 * writes it into the shared object. process() then runs each channel through its own filter, so a
 * new design reaches every channel without resetting their states.
 */
#include "dsp/filters/Master_Juce_IIR.h"

#include <cmath>

Master_Juce_IIR::Master_Juce_IIR()
    : coefficients (new juce::dsp::IIR::Coefficients<double>())
{
}

// Extra filters are dropped and missing ones are built on the shared coefficients, so each filter
// reads the same design; the reset then clears every state, old or new.
void Master_Juce_IIR::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    spec = newSpec;
    const auto wanted = (size_t) spec.numChannels;
    if (filters.size() > wanted)
        filters.resize (wanted);
    while (filters.size() < wanted)
        filters.push_back (std::make_unique<juce::dsp::IIR::Filter<double>> (coefficients));
    reset();
}

void Master_Juce_IIR::reset() noexcept
{
    for (auto& f : filters)
        f->reset();
}

bool Master_Juce_IIR::setParameter (float frequency, float q, float gainDb, Juce_EQ_Type type)
{
    // Every rejection happens before the shared coefficients are touched, so a false return leaves
    // the running design as it was.
    if (!std::isfinite (frequency) || !std::isfinite (q) || !std::isfinite (gainDb) || q <= 0.0f)
        return false;

    const double fs = spec.sampleRate;
    const double F = frequency, Q = q;
    const double pi = juce::MathConstants<double>::pi;
    double b0, b1, b2, a0, a1, a2;

    switch (type)
    {
    case Juce_EQ_Type::LowPass:
    {
        // n is the prewarped cotangent. For F = fs/4 and Q = 0.7071: tan(pi/4) = 1 and n = 1, so c
        // = 1/(1 + 1.4142 + 1) = 0.2929, giving b0 = 0.2929, b1 = 0.5858, a1 = 0 and a2 = 0.1716.
        const double n = 1.0 / std::tan (pi * F / fs);
        const double c = 1.0 / (1.0 + n / Q + n * n);
        b0 = c;
        b1 = 2.0 * c;
        b2 = c;
        a0 = 1.0;
        a1 = 2.0 * c * (1.0 - n * n);
        a2 = c * (1.0 - n / Q + n * n);
        break;
    }
    case Juce_EQ_Type::HighPass:
    {
        // Here n is the tangent itself, not its reciprocal, which is why a1 has the sign flipped
        // against the low-pass.
        const double n = std::tan (pi * F / fs);
        const double c = 1.0 / (1.0 + n / Q + n * n);
        b0 = c;
        b1 = -2.0 * c;
        b2 = c;
        a0 = 1.0;
        a1 = 2.0 * c * (n * n - 1.0);
        a2 = c * (1.0 - n / Q + n * n);
        break;
    }
    case Juce_EQ_Type::BandPass:
    {
        const double n = 1.0 / std::tan (pi * F / fs);
        const double c = 1.0 / (1.0 + n / Q + n * n);
        b0 = c * n / Q;
        b1 = 0.0;
        b2 = -c * n / Q;
        a0 = 1.0;
        a1 = 2.0 * c * (1.0 - n * n);
        a2 = c * (1.0 - n / Q + n * n);
        break;
    }
    case Juce_EQ_Type::Notch:
    {
        const double n = 1.0 / std::tan (pi * F / fs);
        const double c = 1.0 / (1.0 + n / Q + n * n);
        b0 = c * (1.0 + n * n);
        b1 = 2.0 * c * (1.0 - n * n);
        b2 = b0;
        a0 = 1.0;
        a1 = b1;
        a2 = c * (1.0 + n * n - n / Q);
        break;
    }
    case Juce_EQ_Type::Peak:
    {
        // The power is taken in float. At or below -100 dB the factor is 0, and the clamp to 1e-15
        // keeps A above zero so alpha / A stays finite; F is also held at 2 Hz or more.
        const double gainFactor = gainDb > -100.0f ? (double) std::pow (10.0f, 0.05f * gainDb) : 0.0;
        const double A = std::sqrt (std::max (gainFactor, 1e-15));
        const double w = 2.0 * pi * std::max (F, 2.0) / fs;
        const double alpha = std::sin (w) / (2.0 * Q);
        b0 = 1.0 + alpha * A;
        b1 = -2.0 * std::cos (w);
        b2 = 1.0 - alpha * A;
        a0 = 1.0 + alpha / A;
        a1 = -2.0 * std::cos (w);
        a2 = 1.0 - alpha / A;
        break;
    }
    default:
        return false;
    }

    // Only the peak case gives an a0 other than 1.
    if (a0 == 0.0)
        return false;

    // A frequency of 0 makes n infinite in the low-pass case, and c * (1 - n*n) then turns NaN;
    // this check rejects such designs.
    const double values[5] = { b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0 };
    for (double v : values)
        if (!std::isfinite (v))
            return false;

    // In place: the filters hold this same object, so their states carry on.
    auto* raw = coefficients->getRawCoefficients();
    for (int i = 0; i < 5; ++i)
        raw[i] = values[i];
    return true;
}

void Master_Juce_IIR::process (juce::AudioBuffer<double>& buffer) noexcept
{
    // Channels past the prepared filter count pass through unchanged.
    const int numChannels = juce::jmin (buffer.getNumChannels(), (int) filters.size());
    const int numSamples = buffer.getNumSamples();
    if (numSamples <= 0)
        return;

    for (int ch = 0; ch < numChannels; ++ch)
    {
        double* channelData[1] = { buffer.getWritePointer (ch) };
        juce::dsp::AudioBlock<double> block (channelData, 1, (size_t) numSamples);
        filters[(size_t) ch]->process (juce::dsp::ProcessContextReplacing<double> (block));
    }
}
