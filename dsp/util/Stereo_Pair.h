#pragma once

#include <juce_dsp/juce_dsp.h>

#include <cstdint>
#include <cstring>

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
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__) && !defined(__AVX__)         \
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
#if JUCE_USE_SIMD && defined(__SSE2__)
    const __m128d bits = _mm_castsi128_pd (m.value);
    return { _mm_or_pd (_mm_and_pd (bits, a.value), _mm_andnot_pd (bits, b.value)) };
#else
    return { Pair::NativeOps::bit_or ((a & m).value, (b & ~m).value) };
#endif
}

// True where the mask is set in both lanes.
inline bool bothSet (Mask m) noexcept
{
#if JUCE_USE_SIMD && defined(__SSE2__)
    return _mm_movemask_pd (_mm_castsi128_pd (m.value)) == 3;
#else
    return m == Mask::expand (~std::uint64_t { 0 });
#endif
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

// Two neighbouring doubles of one array (no alignment needed), and back.
inline Pair loadTwo (const double* p) noexcept
{
#if JUCE_USE_SIMD && defined(__SSE2__)
    return { _mm_loadu_pd (p) };
#elif JUCE_USE_SIMD && defined(__aarch64__)
    return { vld1q_f64 (p) };
#else
    return make (p[0], p[1]);
#endif
}

inline void storeTwo (Pair v, double* p) noexcept
{
#if JUCE_USE_SIMD && defined(__SSE2__)
    _mm_storeu_pd (p, v.value);
#elif JUCE_USE_SIMD && defined(__aarch64__)
    vst1q_f64 (p, v.value);
#else
    split (v, p[0], p[1]);
#endif
}

// The second lane.
inline double secondLane (Pair p) noexcept
{
#if JUCE_USE_SIMD && defined(__SSE2__)
    return _mm_cvtsd_f64 (_mm_unpackhi_pd (p.value, p.value));
#elif JUCE_USE_SIMD && defined(__aarch64__)
    return vgetq_lane_f64 (p.value, 1);
#else
    double left, right;
    split (p, left, right);
    return right;
#endif
}

// {a's first lane, b's first lane} and {a's second lane, b's second lane}.
inline Pair firstLanes (Pair a, Pair b) noexcept
{
#if JUCE_USE_SIMD && defined(__SSE2__)
    return { _mm_unpacklo_pd (a.value, b.value) };
#elif JUCE_USE_SIMD && defined(__aarch64__)
    return { vzip1q_f64 (a.value, b.value) };
#else
    double a0, a1, b0, b1;
    split (a, a0, a1);
    split (b, b0, b1);
    return make (a0, b0);
#endif
}

inline Pair secondLanes (Pair a, Pair b) noexcept
{
#if JUCE_USE_SIMD && defined(__SSE2__)
    return { _mm_unpackhi_pd (a.value, b.value) };
#elif JUCE_USE_SIMD && defined(__aarch64__)
    return { vzip2q_f64 (a.value, b.value) };
#else
    double a0, a1, b0, b1;
    split (a, a0, a1);
    split (b, b0, b1);
    return make (a1, b1);
#endif
}

// Each lane with its sign bit cleared.
inline Pair magnitude (Pair p) noexcept
{
    return p & Mask::expand (~(std::uint64_t { 1 } << 63));
}

// a / b lane by lane (correctly rounded, like the scalar division).
inline Pair divide (Pair a, Pair b) noexcept
{
#if JUCE_USE_SIMD && defined(__SSE2__)
    return { _mm_div_pd (a.value, b.value) };
#elif JUCE_USE_SIMD && defined(__aarch64__)
    return { vdivq_f64 (a.value, b.value) };
#else
    double aLeft, aRight, bLeft, bRight;
    split (a, aLeft, aRight);
    split (b, bLeft, bRight);
    return make (aLeft / bLeft, aRight / bRight);
#endif
}

// Each lane rounded toward zero (lanes within the int range), as doubles and as the integers themselves.
inline Pair truncated (Pair v, int& first, int& second) noexcept
{
#if JUCE_USE_SIMD && defined(__SSE2__)
    const __m128i whole = _mm_cvttpd_epi32 (v.value);
    first = _mm_cvtsi128_si32 (whole);
    second = _mm_cvtsi128_si32 (_mm_shuffle_epi32 (whole, 1));
    return { _mm_cvtepi32_pd (whole) };
#else
    double left, right;
    split (v, left, right);
    first = static_cast<int> (left);
    second = static_cast<int> (right);
    return make (static_cast<double> (first), static_cast<double> (second));
#endif
}

// The bits of each lane.
inline void bitsOf (Pair v, std::uint64_t& first, std::uint64_t& second) noexcept
{
#if JUCE_USE_SIMD && defined(__SSE2__)
    const __m128i b = _mm_castpd_si128 (v.value);
    first = static_cast<std::uint64_t> (_mm_cvtsi128_si64 (b));
    second = static_cast<std::uint64_t> (_mm_cvtsi128_si64 (_mm_unpackhi_epi64 (b, b)));
#else
    double left, right;
    split (v, left, right);
    std::memcpy (&first, &left, sizeof first);
    std::memcpy (&second, &right, sizeof second);
#endif
}

// The biased exponent of each lane as a double, for positive lanes (no sign bit above the exponent).
inline Pair biasedExponents (Pair v) noexcept
{
    constexpr double twoTo52 = 0x1p52;
#if JUCE_USE_SIMD && defined(__SSE2__)
    // Put under the bits of 2^52, which is then taken away.
    const __m128i exponent = _mm_srli_epi64 (_mm_castpd_si128 (v.value), 52);
    return { _mm_sub_pd (_mm_castsi128_pd (_mm_or_si128 (exponent, _mm_castpd_si128 (_mm_set1_pd (twoTo52)))),
                         _mm_set1_pd (twoTo52)) };
#else
    std::uint64_t first, second;
    bitsOf (v, first, second);
    return make (static_cast<double> (first >> 52), static_cast<double> (second >> 52));
#endif
}

// From v + 1.5 * 2^52 (whose low mantissa bits hold the nearest integer of v, two's complement), per lane: a mask
// of the lanes whose integer is odd, and one with the sign bit set in the lanes whose integer has bit 1 set.
inline void quadrantBits (Pair shifted, Mask& odd, Mask& negate) noexcept
{
#if JUCE_USE_SIMD && defined(__SSE2__)
    const __m128i bits = _mm_castpd_si128 (shifted.value);
    const __m128i lowBit = _mm_and_si128 (bits, _mm_set1_epi64x (1));
    // Equal in the low half of a lane when the bit is set (the high halves are equal anyway): spread it.
    const __m128i halves = _mm_cmpeq_epi32 (lowBit, _mm_set1_epi64x (1));
    odd = Mask::fromNative (_mm_shuffle_epi32 (halves, _MM_SHUFFLE (2, 2, 0, 0)));
    negate = Mask::fromNative (_mm_slli_epi64 (_mm_and_si128 (bits, _mm_set1_epi64x (2)), 62));
#elif JUCE_USE_SIMD && defined(__aarch64__)
    const uint64x2_t bits = vreinterpretq_u64_f64 (shifted.value);
    odd = Mask::fromNative (vtstq_u64 (bits, vdupq_n_u64 (1)));
    negate = Mask::fromNative (vshlq_n_u64 (vandq_u64 (bits, vdupq_n_u64 (2)), 62));
#else
    std::uint64_t laneBits[2];
    bitsOf (shifted, laneBits[0], laneBits[1]);
    alignas (16) std::uint64_t oddBits[2], signBits[2];
    for (int i = 0; i < 2; ++i)
    {
        oddBits[i] = (laneBits[i] & 1u) != 0 ? ~std::uint64_t { 0 } : 0;
        signBits[i] = (laneBits[i] & 2u) << 62;
    }
    odd = Mask::fromRawArray (oddBits);
    negate = Mask::fromRawArray (signBits);
#endif
}

// One lane's selections without a branch: a where x > y (or x >= y), else b (also where either is NaN). In the
// detectors' loops the comparison flips with the waveform, and a mispredicted branch there costs more than the
// whole selection. On arm64 the plain form compiles to a conditional select.
inline double whereGreater (double x, double y, double a, double b) noexcept
{
#if defined(__SSE2__)
    const __m128d m = _mm_cmpgt_sd (_mm_set_sd (x), _mm_set_sd (y));
    return _mm_cvtsd_f64 (_mm_or_pd (_mm_and_pd (m, _mm_set_sd (a)), _mm_andnot_pd (m, _mm_set_sd (b))));
#else
    return x > y ? a : b;
#endif
}

inline double whereGreaterOrEqual (double x, double y, double a, double b) noexcept
{
#if defined(__SSE2__)
    const __m128d m = _mm_cmpge_sd (_mm_set_sd (x), _mm_set_sd (y));
    return _mm_cvtsd_f64 (_mm_or_pd (_mm_and_pd (m, _mm_set_sd (a)), _mm_andnot_pd (m, _mm_set_sd (b))));
#else
    return x >= y ? a : b;
#endif
}

// One sample of both channels through the first N of four filters, in order (inlined into the caller, so an AVX
// clone keeps its encoding).
template <int N, typename X, typename A, typename B, typename C, typename D>
#if defined(__GNUC__)
__attribute__ ((always_inline))
#endif
inline X
tickThrough (X x, A& a, B& b, C& c, D& d) noexcept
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
