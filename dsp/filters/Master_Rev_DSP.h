#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// First-order high-pass used as a DC blocker.
class Master_Rev_DSP
{
public:
    double sampleRate = 44100.0;
    double reciprocalSampleRate = 1.0 / 44100.0;
    double cutoff = 20.0;
    double a = 0.9971545338630676;
    double b0 = (1.0 + 0.9971545338630676) * 0.5;
    double b1 = -(1.0 + 0.9971545338630676) * 0.5;

    // Cutoff truncated to whole hertz; the pole is designed in single precision.
    void setCutoff (double newCutoff);
    // Stores the rate, recomputes the pole from the stored cutoff and clears the state.
    void prepare (double newSampleRate);
    void processSamples (double* samples, int count) noexcept;
    void process (juce::AudioBuffer<double>& buffer, int channel) noexcept;

private:
    double lastInput = 0.0, lastOutput = 0.0;
    double x1 = 0.0, y1 = 0.0;
};
