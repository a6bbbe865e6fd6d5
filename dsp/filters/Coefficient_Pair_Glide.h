#pragma once

#include "dsp/filters/Biquad.h"
#include "dsp/util/Lanes.h"

#include <algorithm>

// The five coefficients of a section as values of V, stepping towards their targets while they glide.
template <typename V> struct Coefficient_Steps
{
    V b0, b1, b2, a1, a2;

    LANES_INLINE void stepBy (const Coefficient_Steps& d) noexcept
    {
        b0 += d.b0;
        b1 += d.b1;
        b2 += d.b2;
        a1 += d.a1;
        a2 += d.a2;
    }
};

// The five coefficients of two sections side by side, one section in each lane.
struct Coefficient_Lanes : Coefficient_Steps<Lanes::Doubles<2>>
{
    static LANES_INLINE Coefficient_Lanes of (const Biquad_Coefficients& a, const Biquad_Coefficients& b) noexcept
    {
        return { { Lanes::make (a.b0, b.b0), Lanes::make (a.b1, b.b1), Lanes::make (a.b2, b.b2),
                   Lanes::make (a.a1, b.a1), Lanes::make (a.a2, b.a2) } };
    }

    LANES_INLINE void splitInto (Biquad_Coefficients& a, Biquad_Coefficients& b) const noexcept
    {
        Lanes::split (b0, a.b0, b.b0);
        Lanes::split (b1, a.b1, b.b1);
        Lanes::split (b2, a.b2, b.b2);
        Lanes::split (a1, a.a1, b.a1);
        Lanes::split (a2, a.a2, b.a2);
    }
};

// The coefficients of one section, as runWithGlide hands them to a sample (a lone section's loop).
struct Coefficient_Values : Coefficient_Steps<double>
{
    static LANES_INLINE Coefficient_Values of (const Biquad_Coefficients& a) noexcept
    {
        return { { a.b0, a.b1, a.b2, a.a1, a.a2 } };
    }

    LANES_INLINE void splitInto (Biquad_Coefficients& a) const noexcept { a = { b0, b1, b2, a1, a2 }; }
};

// One section's coefficient glide, as its own loop keeps it.
struct Coefficient_Glide
{
    Biquad_Coefficients& current;
    const Biquad_Coefficients& increment;
    const Biquad_Coefficients& target;
    bool& gliding;
    int& glidePosition;
};

// The loop of one section, or of two whose glides stand at the same place (Coefficient_Lanes, one section in each
// lane): while the glide lasts, the coefficients take a step towards the targets before each sample, then they
// stand on the targets. `sample (coefficients, i)` runs sample i. Each section's coefficients and glide end as its
// own loop would leave them; the coefficients glide in locals, so stores to the output cannot force them through
// memory.
template <typename Coefficients, typename Sample, typename... More>
LANES_INLINE void runWithGlide (int count, int glideLength, Sample&& sample, Coefficient_Glide a, More... more) noexcept
{
    int i = 0;
    if (a.gliding)
    {
        const int startPosition = a.glidePosition;
        const int glideSamples = std::max (1, glideLength - startPosition);
        const int glideEnd = std::min (count, glideSamples);
        auto c = Coefficients::of (a.current, more.current...);
        const auto d = Coefficients::of (a.increment, more.increment...);
        for (; i < glideEnd; ++i)
        {
            c.stepBy (d);
            sample (c, i);
        }
        c.splitInto (a.current, more.current...);
        for (Coefficient_Glide* g : { &a, &more... })
        {
            if (glideEnd == glideSamples)
            {
                g->current = g->target;
                g->gliding = false;
            }
            g->glidePosition = startPosition + count;
        }
    }

    const auto c = Coefficients::of (a.target, more.target...);
    for (; i < count; ++i)
        sample (c, i);
}

template <typename Sample>
LANES_INLINE void runPairWithGlide (Coefficient_Glide a, Coefficient_Glide b, int count, int glideLength,
                                    Sample&& sample) noexcept
{
    runWithGlide<Coefficient_Lanes> (count, glideLength, sample, a, b);
}
