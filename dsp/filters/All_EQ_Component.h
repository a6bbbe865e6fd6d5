#pragma once

#include "dsp/filters/Biquad.h"
#include "dsp/filters/Master_Juce_IIR.h"
#include "dsp/filters/Master_OrfanidisCalc.h"
#include "dsp/filters/Master_ParametricEQ.h"
#include "dsp/filters/Master_Rev_DSP.h"
#include "dsp/filters/StateVariable_Low_Pass.h"

#include <juce_audio_basics/juce_audio_basics.h>

// A section's setting of one band: whole hertz, quality, dB.
struct EQ_Band_Setting
{
    int frequency = 1000;
    float q = 1.0f;
    float gain = 0.0f;
};

// The band types of All_EQ_Component (see the table below).
namespace Band_Type
{
enum : int
{
    parametricPeak = 0,
    orfanidisPeak,
    frameworkPeak,
    lowShelf,
    highShelf,
    lowPass,
    highPass,
    firstOrder
};
} // namespace Band_Type

// One equaliser band for one or two channels. The band type and variant pick the
// filter primitive and the coefficient recipe:
//
//   type  variant 0                    variant 1
//   0     peak (parametric)            peak, proportional Q
//   1     peak (Orfanidis)             peak (Biquad 4)
//   2     peak (framework IIR)         band-pass (framework IIR)
//   3     low shelf, slope from Q      low shelf with Q (Biquad 7)
//   4     high shelf, slope from Q     high shelf with Q (Biquad 8)
//   5     low-pass (Biquad 0)          low-pass (framework IIR)
//   6     high-pass (Biquad 1)         high-pass (framework IIR)
//   7     first-order high-pass        state-variable low-pass
//
// The owner writes the fields (or calls configure), then updateParameter; the
// audio thread calls processAudio once per block. Nothing here allocates after
// prepareToPlay.
class All_EQ_Component
{
public:
    All_EQ_Component();

    // Band settings written by the owner.
    int bandType = 0;
    int variant = 0;
    float frequency = 1000.0f; // Hz
    float q = 1.0f;
    float gain = 0.0f; // dB

    // Per-channel multipliers for a slight left/right mismatch.
    float leftFrequencyMultiplier = 1.0f, leftQMultiplier = 1.0f, leftGainMultiplier = 1.0f;
    float rightFrequencyMultiplier = 1.0f, rightQMultiplier = 1.0f, rightGainMultiplier = 1.0f;

    // Design frequencies are kept at or below this fraction of the sample rate;
    // a bilinear design above Nyquist would be unstable.
    static constexpr double maxFrequencyRatio = 0.49;

    void prepareToPlay (double sampleRate, int blockSize, int numChannels);

    // Recomputes the selected primitive for both channels. Returns false and
    // changes nothing when a field is not finite.
    bool updateParameter();

    // Cheaper update after only the gain (or a gain multiplier) changed.
    void update_Gain();

    // Writes the five band fields, then updateParameter.
    bool configure (int newType, int newVariant, float newFrequency, float newQ, float newGainDb);
    bool configure (int newType, int newVariant, const EQ_Band_Setting& setting)
    {
        return configure (newType, newVariant, (float) setting.frequency, setting.q, setting.gain);
    }

    void setLeftMultipliers (float frequencyMul, float qMul, float gainMul);
    void setRightMultipliers (float frequencyMul, float qMul, float gainMul);

    // Filters in place: channel 0 with the left instance, channel 1 with the
    // right one, never more channels than both the buffer and the preparation have.
    void processAudio (juce::AudioBuffer<double>& buffer) noexcept;

    // Runs the bands one after the other over the block, with the samples each band's processAudio would
    // give. Stereo second-order sections that follow each other run in one pass over the block, a few
    // together (gliding or settled), so their recursions overlap and the block is loaded and stored once
    // per pass.
    static void processCascade (All_EQ_Component* const* bands, int count, juce::AudioBuffer<double>& buffer) noexcept;

    // Clears every filter state (settings and coefficients stay).
    void reset() noexcept;

    int getNumChannels() const noexcept { return numChannels; }
    double getSampleRate() const noexcept { return sampleRate; }

    // Target coefficients of the selected primitive for channel 0 (left) or 1 (right),
    // normalised to a0 = 1. False when the selection is not a biquad (state-variable
    // low-pass) or selects nothing.
    bool getTargetCoefficients (int channel, Biquad_Coefficients& out) const noexcept;

    // Direct access to the primitives, for owners that need them and for measurement.
    const Master_Biquad& getBiquad (int channel) const noexcept { return channel == 1 ? biquadR : biquadL; }
    const Master_OrfanidisCalc& getOrfanidis (int channel) const noexcept
    {
        return channel == 1 ? orfanidisR : orfanidisL;
    }
    const Master_ParametricEQ& getParametric (int channel) const noexcept
    {
        return channel == 1 ? parametricR : parametricL;
    }
    const Master_Juce_IIR& getJuceIIR() const noexcept { return juceIIR; }

private:
    struct Channel_Values
    {
        float frequency;
        double q;
        float gain;
    };
    Channel_Values valuesFor (int channel) const noexcept;
    double clampFrequency (double f) const noexcept;

    void designBiquad (Master_Biquad& mb, int channel, int type);
    bool runsBiquadPair() const noexcept;
    // What processAudio would run on this buffer, as a section of a cascade pass: 0 something else (or a
    // pair whose channels glide out of step), 1 the Orfanidis pair (direct form I), 2 the biquad pair
    // (transposed form II).
    int cascadeKind (const juce::AudioBuffer<double>& buffer) const noexcept;
    bool selectsJuceIIR() const noexcept;

    int numChannels = 1;
    double sampleRate = 48000.0;

    Master_ParametricEQ parametricL, parametricR;
    Master_OrfanidisCalc orfanidisL, orfanidisR;
    Master_Biquad biquadL, biquadR;
    Master_Juce_IIR juceIIR;
    Master_Rev_DSP revL, revR;
    StateVariable_Low_Pass svfL, svfR;
    double svfSampleRateL = 48000.0, svfSampleRateR = 48000.0;
};
