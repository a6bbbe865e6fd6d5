#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Peaking section with a single-precision design, run in direct form I with
// division by a0. No glide: changes apply at once.
class Master_ParametricEQ
{
public:
    float sampleRate = 48000.0f;
    float Q = 1.0f;

    struct Record
    {
        double a0 = 1.0, a1 = 0.0, a2 = 0.0, b0 = 1.0, b1 = 0.0, b2 = 0.0;
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    };
    Record record;

    // Designs the peak for frequency (Hz), quality and gain (dB).
    void design (float frequency, float quality, float gainDb);
    void processSamples (double* samples, int count) noexcept;
    void process (juce::AudioBuffer<double>& buffer, int channel) noexcept;
};
