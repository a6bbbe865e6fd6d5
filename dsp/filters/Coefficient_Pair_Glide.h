#pragma once

#include "dsp/filters/Biquad.h"
#include "dsp/util/Lanes.h"

#include <algorithm>

// The five coefficients of two sections side by side, one section in each lane.
struct Coefficient_Lanes
{
    Lanes::Doubles<2> b0, b1, b2, a1, a2;

    static LANES_INLINE Coefficient_Lanes of (const Biquad_Coefficients& a, const Biquad_Coefficients& b) noexcept
    {
        return { Lanes::make (a.b0, b.b0), Lanes::make (a.b1, b.b1), Lanes::make (a.b2, b.b2), Lanes::make (a.a1, b.a1),
                 Lanes::make (a.a2, b.a2) };
    }

    LANES_INLINE void splitInto (Biquad_Coefficients& a, Biquad_Coefficients& b) const noexcept
    {
        Lanes::split (b0, a.b0, b.b0);
        Lanes::split (b1, a.b1, b.b1);
        Lanes::split (b2, a.b2, b.b2);
        Lanes::split (a1, a.a1, b.a1);
        Lanes::split (a2, a.a2, b.a2);
    }

    LANES_INLINE void stepBy (const Coefficient_Lanes& d) noexcept
    {
        b0 += d.b0;
        b1 += d.b1;
        b2 += d.b2;
        a1 += d.a1;
        a2 += d.a2;
    }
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

// The loop of two sections whose glides stand at the same place: while the glide lasts, the coefficients take a step
// towards the targets before each sample, then they stand on the targets. `sample (coefficients, i)` runs sample i.
// Each lane's coefficients and glide end as that section's own loop would leave them.
template <typename Sample>
LANES_INLINE void runPairWithGlide (Coefficient_Glide a, Coefficient_Glide b, int count, int glideLength,
                                    Sample&& sample) noexcept
{
    int i = 0;
    if (a.gliding)
    {
        const int startPosition = a.glidePosition;
        const int glideSamples = std::max (1, glideLength - startPosition);
        const int glideEnd = std::min (count, glideSamples);
        auto c = Coefficient_Lanes::of (a.current, b.current);
        const auto d = Coefficient_Lanes::of (a.increment, b.increment);
        for (; i < glideEnd; ++i)
        {
            c.stepBy (d);
            sample (c, i);
        }
        c.splitInto (a.current, b.current);
        if (glideEnd == glideSamples)
        {
            a.current = a.target;
            a.gliding = false;
            b.current = b.target;
            b.gliding = false;
        }
        a.glidePosition = startPosition + count;
        b.glidePosition = startPosition + count;
    }

    const auto c = Coefficient_Lanes::of (a.target, b.target);
    for (; i < count; ++i)
        sample (c, i);
}
