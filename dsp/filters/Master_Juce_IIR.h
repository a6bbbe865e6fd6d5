#pragma once

#include <juce_dsp/juce_dsp.h>

#include <memory>
#include <vector>

enum class Juce_EQ_Type : int
{
    LowPass = 0,
    HighPass = 1,
    BandPass = 2,
    Notch = 3,
    Peak = 4
};

// One coefficient set shared by one framework IIR filter per channel.
// New settings are written into the shared set in place, so every channel keeps
// its state and nothing is allocated when a setting changes.
class Master_Juce_IIR
{
public:
    Master_Juce_IIR();

    // Keeps exactly numChannels filters on the shared coefficients and resets them.
    void prepare (const juce::dsp::ProcessSpec& spec);

    // Designs at the prepared rate. Returns false (and changes nothing) for
    // a non-finite input or an unknown type.
    bool setParameter (float frequency, float q, float gainDb, Juce_EQ_Type type);

    // Filters channel i with filter i, for the channels both have.
    void process (juce::AudioBuffer<double>& buffer) noexcept;

    void reset() noexcept;

    // b0, b1, b2, a1, a2 normalised by a0.
    const double* getRawCoefficients() const noexcept { return coefficients->coefficients.begin(); }
    int getNumFilters() const noexcept { return (int) filters.size(); }
    const juce::dsp::ProcessSpec& getSpec() const noexcept { return spec; }

private:
    juce::dsp::IIR::Coefficients<double>::Ptr coefficients;
    std::vector<std::unique_ptr<juce::dsp::IIR::Filter<double>>> filters;
    juce::dsp::ProcessSpec spec { 48000.0, 512, 1 };
};
