#pragma once

#include <juce_dsp/juce_dsp.h>

// Left and right of a stereo recursion in one SIMD register (two doubles: SSE2 on x86-64, NEON on arm64),
// for stages whose channels run the same recursion with their own state. Each lane computes exactly what
// the scalar code would: the same operations in the same order.
namespace Stereo_Pair
{
using Pair = juce::dsp::SIMDRegister<double>;
static_assert (Pair::SIMDNumElements == 2, "a pair is two doubles");

inline Pair make (double left, double right) noexcept
{
    alignas (16) const double v[2] { left, right };
    return Pair::fromRawArray (v);
}

inline Pair load (const double* left, const double* right, int index) noexcept
{
    return make (left[index], right[index]);
}

inline void split (Pair p, double& left, double& right) noexcept
{
    alignas (16) double v[2];
    p.copyToRawArray (v);
    left = v[0];
    right = v[1];
}

inline void store (Pair p, double* left, double* right, int index) noexcept
{
    split (p, left[index], right[index]);
}
} // namespace Stereo_Pair
