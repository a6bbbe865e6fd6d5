#pragma once

#include "dsp/util/Fast_Math.h"
#include "dsp/util/Stereo_Pair.h"

// Fast_Math's functions for left and right in one register. Each lane computes exactly what the scalar
// function gives for that lane's argument: the same operations in the same order, with the scalar
// function's branches turned into selections.
namespace Fast_Math
{
namespace Detail
{
// From v + 1.5 * 2^52 (whose low mantissa bits hold the nearest integer of v, two's complement), per lane:
// a mask of the lanes whose integer is odd, and one with the sign bit set in the lanes whose integer has bit 1
// set.
inline void quadrantBits (Stereo_Pair::Pair shifted, Stereo_Pair::Mask& odd, Stereo_Pair::Mask& negate) noexcept
{
    using Stereo_Pair::Pair;
    using Stereo_Pair::Mask;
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
    double left, right;
    Stereo_Pair::split (shifted, left, right);
    std::uint64_t laneBits[2] = { bitsOf (left), bitsOf (right) };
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
} // namespace Detail

// sin of each lane, equal to Fast_Math::sin lane by lane.
inline Stereo_Pair::Pair sin (Stereo_Pair::Pair x) noexcept
{
    using namespace Detail;
    using Stereo_Pair::Pair;

    const Pair magnitude = Pair::abs (x);
    // A lane outside the reduced range (or NaN) takes the scalar function for both lanes.
    using Stereo_Pair::Mask;
    if (Fast_Math::referenceMath
        || !(Pair::lessThanOrEqual (magnitude, Pair::expand (0x1p17)) == Mask::expand (~std::uint64_t { 0 })))
    {
        double left, right;
        Stereo_Pair::split (x, left, right);
        return Stereo_Pair::make (Fast_Math::sin (left), Fast_Math::sin (right));
    }

    constexpr double twoOverPi = 0x1.45f306dc9c883p-1;
    constexpr double halfPi1 = 0x1.921fb54400000p+0, halfPi2 = 0x1.0b4611a600000p-34, halfPi3 = 0x1.3198a2e037073p-69;
    constexpr double shifter = 0x1.8p52;
    const Pair shifted = x * Pair::expand (twoOverPi) + Pair::expand (shifter);
    const Pair k = shifted - Pair::expand (shifter);
    const Pair r = ((x - k * Pair::expand (halfPi1)) - k * Pair::expand (halfPi2)) - k * Pair::expand (halfPi3);
    const Pair z = r * r;

    Pair p = Pair::expand (1.0 / 355687428096000.0);
    p = p * z - Pair::expand (1.0 / 1307674368000.0);
    p = p * z + Pair::expand (1.0 / 6227020800.0);
    p = p * z - Pair::expand (1.0 / 39916800.0);
    p = p * z + Pair::expand (1.0 / 362880.0);
    p = p * z - Pair::expand (1.0 / 5040.0);
    p = p * z + Pair::expand (1.0 / 120.0);
    p = p * z - Pair::expand (1.0 / 6.0);
    const Pair sine = r + r * (z * p);

    Pair q = Pair::expand (1.0 / 6402373705728000.0);
    q = q * z - Pair::expand (1.0 / 20922789888000.0);
    q = q * z + Pair::expand (1.0 / 87178291200.0);
    q = q * z - Pair::expand (1.0 / 479001600.0);
    q = q * z + Pair::expand (1.0 / 3628800.0);
    q = q * z - Pair::expand (1.0 / 40320.0);
    q = q * z + Pair::expand (1.0 / 720.0);
    q = q * z - Pair::expand (1.0 / 24.0);
    const Pair cosine = Pair::expand (1.0) - (Pair::expand (0.5) * z + z * (z * q));

    Mask odd, negate;
    quadrantBits (shifted, odd, negate);
    const Pair v = Stereo_Pair::select (odd, cosine, sine) ^ negate;
    // Below 2^-26 sin x rounds to x.
    return Stereo_Pair::select (Pair::lessThan (magnitude, Pair::expand (0x1p-26)), x, v);
}
} // namespace Fast_Math
