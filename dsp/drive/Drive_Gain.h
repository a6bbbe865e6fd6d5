#pragma once

#include "dsp/util/Block_Ramp.h"

// Block_Ramp's gains written as plain loops that inline into their caller, so a caller compiled with the AVX
// encoding as well (STEREO_PAIR_CLONES) also gets these loops four samples wide. Same products as Block_Ramp.
namespace Drive_Gain
{
#if defined(__GNUC__)
    #define DRIVE_GAIN_INLINE inline __attribute__ ((always_inline))
#else
    #define DRIVE_GAIN_INLINE inline
#endif

DRIVE_GAIN_INLINE void apply (double* samples, int numSamples, double from, double to) noexcept
{
    if (from == to)
    {
        if (to != 1.0)
            for (int j = 0; j < numSamples; ++j)
                samples[j] *= to;
        return;
    }
    const double s = Block_Ramp::step (from, to, numSamples);
    for (int j = 0; j < numSamples; ++j)
        samples[j] *= from + j * s;
}

DRIVE_GAIN_INLINE void apply (juce::AudioBuffer<double>& buffer, int numChannels, int numSamples, double from,
                              double to) noexcept
{
    for (int c = 0; c < numChannels; ++c)
        apply (buffer.getWritePointer (c), numSamples, from, to);
}
} // namespace Drive_Gain
