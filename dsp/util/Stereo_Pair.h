#pragma once

#include <juce_dsp/juce_dsp.h>

// Left and right of a stereo recursion in one SIMD register (two doubles: SSE2 on x86-64, NEON on arm64),
// for stages whose channels run the same recursion with their own state. Each lane computes exactly what
// the scalar code would: the same operations in the same order.
// The hottest pair loops are compiled twice on x86-64 Linux with GCC: for the baseline (SSE2) and with the
// VEX encoding of AVX, whose three-operand forms save the register copies the two-operand SSE forms need.
// The loader picks the clone the processor runs. AVX brings no fused multiply-add (that is a separate
// feature, never enabled here), so both clones round every operation alike and give the same samples.
// Not under ThreadSanitizer: the loader runs the clone resolver before the sanitizer's runtime is ready.
// Not under AddressSanitizer either, so that the sanitizer test run plays the baseline code of every pair
// loop while the normal test run plays the AVX clones on a processor that has AVX.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__) && !defined(__AVX__) \
    && !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
    #define STEREO_PAIR_CLONES __attribute__ ((target_clones ("avx", "default")))
#else
    #define STEREO_PAIR_CLONES
#endif

namespace Stereo_Pair
{
using Pair = juce::dsp::SIMDRegister<double>;
using Mask = Pair::vMaskType; // all bits set in a lane where a comparison holds
static_assert (Pair::SIMDNumElements == 2, "a pair is two doubles");

// Per lane: a where the mask is set, b elsewhere.
inline Pair select (Mask m, Pair a, Pair b) noexcept
{
    return { Pair::NativeOps::bit_or ((a & m).value, (b & ~m).value) };
}

// Building and taking apart go through registers, not memory: two scalar stores read back as one vector
// would stall the store forwarding on every sample.
inline Pair make (double left, double right) noexcept
{
#if JUCE_USE_SIMD && defined(__SSE2__)
    return { _mm_set_pd (right, left) };
#elif JUCE_USE_SIMD && defined(__aarch64__)
    return { vcombine_f64 (vdup_n_f64 (left), vdup_n_f64 (right)) };
#else
    alignas (16) const double v[2] { left, right };
    return Pair::fromRawArray (v);
#endif
}

inline Pair load (const double* left, const double* right, int index) noexcept
{
    return make (left[index], right[index]);
}

inline void split (Pair p, double& left, double& right) noexcept
{
#if JUCE_USE_SIMD && defined(__SSE2__)
    left = _mm_cvtsd_f64 (p.value);
    right = _mm_cvtsd_f64 (_mm_unpackhi_pd (p.value, p.value));
#elif JUCE_USE_SIMD && defined(__aarch64__)
    left = vgetq_lane_f64 (p.value, 0);
    right = vgetq_lane_f64 (p.value, 1);
#else
    alignas (16) double v[2];
    p.copyToRawArray (v);
    left = v[0];
    right = v[1];
#endif
}

inline void store (Pair p, double* left, double* right, int index) noexcept
{
    split (p, left[index], right[index]);
}

// One sample of both channels through the first N of four filters, in order (inlined into the caller, so an AVX
// clone keeps its encoding).
template <int N, typename X, typename A, typename B, typename C, typename D>
#if defined(__GNUC__)
__attribute__ ((always_inline))
#endif
inline X tickThrough (X x, A& a, B& b, C& c, D& d) noexcept
{
    static_assert (N >= 0 && N <= 4, "up to four filters");
    if constexpr (N > 0)
        x = a.tick (x);
    if constexpr (N > 1)
        x = b.tick (x);
    if constexpr (N > 2)
        x = c.tick (x);
    if constexpr (N > 3)
        x = d.tick (x);
    return x;
}
} // namespace Stereo_Pair
