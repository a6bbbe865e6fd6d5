#pragma once

#include "dsp/util/Stereo_Pair.h"

#include <cstdint>
#include <cstring>

// Four doubles in one value for loops whose samples do not depend on each other (a shaper without
// state). Written with the compiler's generic vector types, so
// the same source becomes one AVX register in the AVX clones, two SSE2 registers on baseline x86-64 and
// two NEON registers on arm64. Every lane computes exactly what the scalar code would: the same
// operations in the same order, element by element (no fused multiply-add is ever enabled for these
// files, so products and sums round alike). The raw vector sits inside a struct, so passing one by value
// means the same on every encoding.
#if defined(__GNUC__)
#define FAST_MATH_FILTER_VECTORS 1
#else
#define FAST_MATH_FILTER_VECTORS 0
#endif

// Always inlined, so the helpers take the encoding of the clone that calls them.
#if defined(__GNUC__)
#define FAST_MATH_FILTER_INLINE inline __attribute__ ((always_inline))
#define FAST_MATH_FILTER_LAMBDA_INLINE __attribute__ ((always_inline))
#else
#define FAST_MATH_FILTER_INLINE inline
#define FAST_MATH_FILTER_LAMBDA_INLINE
#endif

#if FAST_MATH_FILTER_VECTORS
namespace Fast_Math_Filter
{
typedef double Quad_Raw __attribute__ ((vector_size (32)));
typedef std::int64_t Quad_Bits __attribute__ ((vector_size (32)));

struct Quad
{
    Quad_Raw v;
};

// All bits set in a lane where a comparison holds.
struct Quad_Mask
{
    Quad_Bits v;
};

FAST_MATH_FILTER_INLINE Quad splat (double x) noexcept
{
    // x - 0 is x for every x (signed zeros and NaNs included); written this way the compiler broadcasts
    // straight from the scalar instead of building the vector lane by lane.
    return { x - Quad_Raw {} };
}

FAST_MATH_FILTER_INLINE Quad load (const double* p) noexcept
{
    Quad q;
    std::memcpy (&q.v, p, sizeof (q.v));
    return q;
}

FAST_MATH_FILTER_INLINE void store (const Quad& q, double* p) noexcept
{
    std::memcpy (p, &q.v, sizeof (q.v));
}

FAST_MATH_FILTER_INLINE Quad operator+ (const Quad& a, const Quad& b) noexcept
{
    return { a.v + b.v };
}
FAST_MATH_FILTER_INLINE Quad operator- (const Quad& a, const Quad& b) noexcept
{
    return { a.v - b.v };
}
FAST_MATH_FILTER_INLINE Quad operator* (const Quad& a, const Quad& b) noexcept
{
    return { a.v * b.v };
}
FAST_MATH_FILTER_INLINE Quad operator+ (double a, const Quad& b) noexcept
{
    return splat (a) + b;
}
FAST_MATH_FILTER_INLINE Quad operator- (double a, const Quad& b) noexcept
{
    return splat (a) - b;
}
FAST_MATH_FILTER_INLINE Quad operator* (double a, const Quad& b) noexcept
{
    return splat (a) * b;
}
FAST_MATH_FILTER_INLINE Quad operator* (const Quad& a, double b) noexcept
{
    return a * splat (b);
}
FAST_MATH_FILTER_INLINE Quad operator- (const Quad& a) noexcept
{
    return { -a.v };
}

FAST_MATH_FILTER_INLINE Quad_Mask greaterThan (const Quad& a, const Quad& b) noexcept
{
    return { (Quad_Bits) (a.v > b.v) };
}

FAST_MATH_FILTER_INLINE Quad_Mask lessThan (const Quad& a, const Quad& b) noexcept
{
    return { (Quad_Bits) (a.v < b.v) };
}

// Per lane: a where the mask is set, b elsewhere.
FAST_MATH_FILTER_INLINE Quad select (const Quad_Mask& m, const Quad& a, const Quad& b) noexcept
{
    return { (Quad_Raw) (((Quad_Bits) a.v & m.v) | ((Quad_Bits) b.v & ~m.v)) };
}

FAST_MATH_FILTER_INLINE Quad abs (const Quad& q) noexcept
{
    const Quad_Bits magnitude = Quad_Bits {} + (std::int64_t) ~(std::uint64_t { 1 } << 63);
    return { (Quad_Raw) ((Quad_Bits) q.v & magnitude) };
}

// std::min (v, limit) per lane: the limit only where it is below v, so a NaN in v stays.
FAST_MATH_FILTER_INLINE Quad belowLimit (const Quad& v, const Quad& limit) noexcept
{
    return select (lessThan (limit, v), limit, v);
}
// A stereo pair as the compiler's two-lane vector, and back.
typedef double Duo __attribute__ ((vector_size (16)));

FAST_MATH_FILTER_INLINE Duo duoOf (Stereo_Pair::Pair p) noexcept
{
    double l, r;
    Stereo_Pair::split (p, l, r);
    return Duo { l, r };
}

FAST_MATH_FILTER_INLINE Stereo_Pair::Pair pairOf (Duo d) noexcept
{
    return Stereo_Pair::make (d[0], d[1]);
}
} // namespace Fast_Math_Filter
#endif
