#pragma once

#include "dsp/util/Block_Ramp.h"
#include "dsp/util/Lanes.h"

#include <algorithm>

// Block_Ramp's gains written as plain loops that inline into their caller, so a caller compiled with the AVX
// encoding as well (LANES_CLONES) also gets these loops four samples wide. Same products as Block_Ramp.
namespace Drive_Gain
{
#if defined(__GNUC__)
#define DRIVE_GAIN_INLINE inline __attribute__ ((always_inline))
#else
#define DRIVE_GAIN_INLINE inline
#endif

#if defined(__GNUC__) && !defined(__clang__)
// Vectors passed between inlined helpers only: the calling-convention note does not apply.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
#endif
// The ramp from `from` by `step` per sample over `in`, written to `out` (which may be `in`); with Copy each product
// also goes to `copy`.
template <bool Copy>
DRIVE_GAIN_INLINE void rampInto (const double* in, double* out, double* copy, int numSamples, double from,
                                 double step) noexcept
{
    int j = 0;
    // Four samples at a time, their positions j .. j + 3 counted in a vector (exact integers).
    using namespace Lanes;
    const Doubles<4> fromQuad = Doubles<4>::expand (from), stepQuad = Doubles<4>::expand (step),
                     four = Doubles<4>::expand (4.0);
    Doubles<4> position = make (0.0, 1.0, 2.0, 3.0);
    for (; j + 4 <= numSamples; j += 4)
    {
        const Doubles<4> ramped = loadAt<4> (in + j) * (fromQuad + position * stepQuad);
        storeAt (ramped, out + j);
        if constexpr (Copy)
            storeAt (ramped, copy + j);
        position = position + four;
    }
    for (; j < numSamples; ++j)
    {
        out[j] = in[j] * (from + j * step);
        if constexpr (Copy)
            copy[j] = out[j];
    }
}

// The same in place.
template <bool Copy>
DRIVE_GAIN_INLINE void ramp (double* samples, double* copy, int numSamples, double from, double step) noexcept
{
    rampInto<Copy> (samples, samples, copy, numSamples, from, step);
}

// `in` times the gain going from `from` to `to` over the block, written to `out`.
DRIVE_GAIN_INLINE void applyInto (const double* in, double* out, int numSamples, double from, double to) noexcept
{
    if (from == to)
    {
        if (to == 1.0)
            std::copy (in, in + numSamples, out);
        else
            for (int j = 0; j < numSamples; ++j)
                out[j] = in[j] * to;
        return;
    }
    rampInto<false> (in, out, nullptr, numSamples, from, Block_Ramp::step (from, to, numSamples));
}

DRIVE_GAIN_INLINE void apply (double* samples, int numSamples, double from, double to) noexcept
{
    if (from == to)
    {
        if (to != 1.0)
            for (int j = 0; j < numSamples; ++j)
                samples[j] *= to;
        return;
    }
    ramp<false> (samples, nullptr, numSamples, from, Block_Ramp::step (from, to, numSamples));
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

DRIVE_GAIN_INLINE void apply (juce::AudioBuffer<double>& buffer, int numChannels, int numSamples, double from,
                              double to) noexcept
{
    for (int c = 0; c < numChannels; ++c)
        apply (buffer.getWritePointer (c), numSamples, from, to);
}
} // namespace Drive_Gain
