#pragma once

#include <array>
#include <cstddef>

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace F_Math
{
// Gain factors for -128..+128 dB in 1 dB steps, kept at single-precision accuracy.
extern const std::array<double, 257> dbtovolTable;

// Linear gain of a dB value read from the table with linear interpolation. The argument is
// clamped to -128..+128 dB first (NaN reads as -128), so nothing outside the table wraps round.
inline double dbtovol (const double& db)
{
    // Written so that NaN falls to the bottom of the table.
    double y = 0.0;
    if (db > -128.0)
        y = db < 128.0 ? db + 128.0 : 256.0;

    const int i = y < 256.0 ? static_cast<int> (y) : 255;
    const double f = y - static_cast<double> (i);
    const auto index = static_cast<std::size_t> (i);
    return dbtovolTable[index] + f * (dbtovolTable[index + 1] - dbtovolTable[index]);
}

#if defined(__SSE2__) && defined(__x86_64__)
// dbtovol of both lanes at once, each lane through the same operations as the one-lane form (the same values,
// NaN included): the clamp as selections, the index from the position held below 255 (which truncates to what
// the one-lane form's choice gives), the two neighbouring entries of each lane read as one pair.
inline __m128d dbtovolTwo (__m128d db)
{
    const __m128d above = _mm_cmpgt_pd (db, _mm_set1_pd (-128.0)); // false for NaN
    const __m128d below = _mm_cmplt_pd (db, _mm_set1_pd (128.0));
    const __m128d inside = _mm_add_pd (db, _mm_set1_pd (128.0));
    const __m128d y = _mm_and_pd (
        above, _mm_or_pd (_mm_and_pd (below, inside), _mm_andnot_pd (below, _mm_set1_pd (256.0))));
    const __m128i i = _mm_cvttpd_epi32 (_mm_min_pd (y, _mm_set1_pd (255.0)));
    const __m128d f = _mm_sub_pd (y, _mm_cvtepi32_pd (i));
    const auto i0 = static_cast<std::size_t> (_mm_cvtsi128_si32 (i));
    const auto i1 = static_cast<std::size_t> (_mm_cvtsi128_si32 (_mm_shuffle_epi32 (i, 1)));
    const __m128d p0 = _mm_loadu_pd (dbtovolTable.data() + i0), p1 = _mm_loadu_pd (dbtovolTable.data() + i1);
    const __m128d low = _mm_unpacklo_pd (p0, p1), high = _mm_unpackhi_pd (p0, p1);
    return _mm_add_pd (low, _mm_mul_pd (f, _mm_sub_pd (high, low)));
}
#endif
} // namespace F_Math
