/*
 * Seeds the per-channel xorshift dither from an injectable or per-thread source, and works out,
 * once, the 32 single-bit images that let a jump skip a fixed count of advances.
 */
#include "dsp/drive/Drive_Math.h"

#include <juce_core/juce_core.h>

std::uint32_t Drive_Math::randomSeed()
{
    thread_local juce::Random generator;
    return static_cast<std::uint32_t> (generator.nextInt (0x7fffffff));
}

void Drive_Dither::seed (const Drive_Seed_Source& source)
{
    state = 1u;
    for (int attempt = 0; attempt < 64 && state < 16386u; ++attempt)
        state = 0u - (source ? source() : Drive_Math::randomSeed());
    if (state < 16386u)
        state = 0x9e3779b9u;
}

void Drive_Dither_Jump::prepare (int steps)
{
    if (steps < 0)
        return;
    for (int bit = 0; bit < 32; ++bit)
    {
        Drive_Dither d;
        d.state = 1u << bit;
        for (int j = 0; j < steps; ++j)
            d.advance();
        images[bit] = d.state;
    }
    length = steps;
}
