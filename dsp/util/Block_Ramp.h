#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Gains that change between blocks move linearly across the block: sample j of an n-sample block
// gets from + j * (to - from) / n, with n taken in single precision. A gain that stays put is a
// plain multiply (none at all when it is 1).
namespace Block_Ramp
{
inline double step (double from, double to, int numSamples) noexcept
{
    return (to - from) / static_cast<double> (static_cast<float> (numSamples));
}

inline void apply (double* samples, int numSamples, double from, double to) noexcept
{
    if (from == to)
    {
        // A unity gain leaves every sample as it is: no pass over the block.
        if (to != 1.0)
            juce::FloatVectorOperations::multiply (samples, to, numSamples);
        return;
    }
    const double s = step (from, to, numSamples);
    for (int j = 0; j < numSamples; ++j)
        samples[j] *= from + j * s;
}

inline void apply (juce::AudioBuffer<double>& buffer, int numChannels, int numSamples, double from, double to) noexcept
{
    for (int c = 0; c < numChannels; ++c)
        apply (buffer.getWritePointer (c), numSamples, from, to);
}

inline void apply (double* const* channels, int numChannels, int numSamples, double from, double to) noexcept
{
    for (int c = 0; c < numChannels; ++c)
        apply (channels[c], numSamples, from, to);
}
} // namespace Block_Ramp
