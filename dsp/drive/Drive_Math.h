#pragma once

#include <cmath>
#include <cstdint>
#include <functional>

// Numeric helpers shared by the numbered drive models of All_Dist_Component.

// Gives the raw numbers the dither states are seeded from. Injectable so tests are repeatable.
using Drive_Seed_Source = std::function<std::uint32_t()>;

struct Drive_Math
{
    static inline double sign (double v) { return v > 0.0 ? 1.0 : (v < 0.0 ? -1.0 : 0.0); }

    // The default seed source: a per-thread generator, so no shared object is touched.
    static std::uint32_t randomSeed();
};

// One channel's xorshift dither state; feeds the tiny-input substitute that keeps the
// models away from denormal-range inputs.
struct Drive_Dither
{
    std::uint32_t state = 0;

    // s = 1, then s = 2^32 - r until s >= 16386. Bounded so a source that keeps
    // returning 0 cannot hang preparation.
    void seed (const Drive_Seed_Source& source);

    // Substitute for |x| < tiny, then advance the state (once per sample, after use).
    inline double substitute (double x, double tiny, double scale)
    {
        const double out = std::abs (x) < tiny ? static_cast<double> (state) * scale : x;
        advance();
        return out;
    }

    inline void advance()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
    }
};

// A fixed number of Drive_Dither advances in one step. The xorshift step is linear over single bits, so the
// state after `length` steps is the exclusive or of the images of the state's set bits, each image worked out
// once in prepare.
struct Drive_Dither_Jump
{
    int length = 0; // 0: not prepared
    std::uint32_t images[32] = {};

    // Works out the images for `steps` advances (a negative count prepares nothing). No allocation; about
    // 200 operations per step, so for preparation only.
    void prepare (int steps);

    // The state that `length` calls of advance would leave.
    inline std::uint32_t apply (std::uint32_t state) const
    {
        std::uint32_t out = 0;
        for (int bit = 0; bit < 32; ++bit)
            out ^= images[bit] & (0u - ((state >> bit) & 1u));
        return out;
    }

    // Moves the dither on by count steps: in one jump when count is the prepared length.
    inline void advance (Drive_Dither& dither, int count) const
    {
        if (count == length && length > 0)
            dither.state = apply (dither.state);
        else
            for (int j = 0; j < count; ++j)
                dither.advance();
    }
};
