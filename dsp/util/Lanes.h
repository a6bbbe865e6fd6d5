#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Two or four doubles worked on together: left and right of a stereo recursion, or four samples of a curve
// without memory. Every lane computes exactly what the scalar code computes for it, the same operations in the
// same order (no fused multiply-add is ever enabled, so products and sums round alike), so a fast path built
// from these gives the samples of its plain form.
//
// With GCC or Clang the lanes are the compiler's vector types: SSE2 registers on x86-64 (one AVX register for
// four lanes in the AVX clones below), NEON registers on arm64. Elsewhere, or built with CORVEX_SCALAR_LANES,
// they are plain arrays worked lane by lane, which give the same samples more slowly. The few operations the
// vector types have no form for use the instruction set directly; this is the only file that does.
#if (defined(__GNUC__) || defined(__clang__)) && !defined(CORVEX_SCALAR_LANES)
#define LANES_VECTORS 1
#else
#define LANES_VECTORS 0
#endif

#if LANES_VECTORS && defined(__SSE2__)
#include <emmintrin.h>
#define LANES_SSE2 1
#else
#define LANES_SSE2 0
#endif
#if LANES_VECTORS && defined(__aarch64__)
#include <arm_neon.h>
#define LANES_NEON 1
#else
#define LANES_NEON 0
#endif

// The hottest lane loops are compiled twice on x86-64 Linux with GCC: for the baseline (SSE2) and with the VEX
// encoding of AVX, whose three-operand forms save the register copies the two-operand SSE forms need. The loader
// picks the clone the processor runs. AVX brings no fused multiply-add (that is a separate feature, never enabled
// here), so both clones round every operation alike and give the same samples.
// Not under ThreadSanitizer: the loader runs the clone resolver before the sanitizer's runtime is ready.
// Not under AddressSanitizer either, so that the sanitizer test run plays the baseline code of every lane loop
// while the normal test run plays the AVX clones on a processor that has AVX.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__) && !defined(__AVX__)         \
    && !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__) && LANES_VECTORS
#define LANES_CLONES __attribute__ ((target_clones ("avx", "default")))
#else
#define LANES_CLONES
#endif

// Always inlined, so a helper takes the encoding of the clone that calls it, and a four-lane value never crosses
// a call between code compiled with and without AVX (whose calling conventions differ for 32-byte vectors).
#if defined(__GNUC__) || defined(__clang__)
#define LANES_INLINE inline __attribute__ ((always_inline))
#define LANES_LAMBDA_INLINE __attribute__ ((always_inline))
#else
#define LANES_INLINE inline
#define LANES_LAMBDA_INLINE
#endif

// The note that passing four lanes by value would change the ABI does not apply: every such call is inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace Lanes
{
#if LANES_VECTORS
template <int N> struct Raw;
template <> struct Raw<2>
{
    typedef double Values __attribute__ ((vector_size (16)));
    typedef std::int64_t Bits __attribute__ ((vector_size (16)));
    typedef std::uint64_t Unsigned __attribute__ ((vector_size (16)));
};
template <> struct Raw<4>
{
    typedef double Values __attribute__ ((vector_size (32)));
    typedef std::int64_t Bits __attribute__ ((vector_size (32)));
    typedef std::uint64_t Unsigned __attribute__ ((vector_size (32)));
};
#else
template <typename T, int N> struct Array
{
    T e[static_cast<std::size_t> (N)];
    T& operator[] (int i) noexcept { return e[i]; }
    const T& operator[] (int i) const noexcept { return e[i]; }
};
template <int N> struct Raw
{
    using Values = Array<double, N>;
    using Bits = Array<std::int64_t, N>;
};
#endif

// Per lane a 64-bit pattern: all bits set where a comparison holds, none where it does not (or a sign bit, an
// index and the like where the caller forms one).
template <int N> struct Bits
{
    static_assert (N == 2 || N == 4, "two or four lanes");
    typename Raw<N>::Bits v;

    static LANES_INLINE Bits expand (std::uint64_t pattern) noexcept
    {
        Bits b;
        for (int i = 0; i < N; ++i)
            b.v[i] = static_cast<std::int64_t> (pattern);
        return b;
    }
    LANES_INLINE std::int64_t operator[] (int i) const noexcept { return v[i]; }
};

template <int N> struct Doubles
{
    static_assert (N == 2 || N == 4, "two or four lanes");
    typename Raw<N>::Values v;

    // Every lane c. Written as c - 0 (c for every c, signed zeros and NaNs included) where the vector types allow,
    // so the compiler broadcasts straight from the scalar instead of building the vector lane by lane.
    static LANES_INLINE Doubles expand (double c) noexcept
    {
#if LANES_VECTORS
        return { c - typename Raw<N>::Values {} };
#else
        Doubles d;
        for (int i = 0; i < N; ++i)
            d.v[i] = c;
        return d;
#endif
    }
    LANES_INLINE double operator[] (int i) const noexcept
    {
        return v[i];
    }
};

// Lane-wise operations, each the scalar operation per lane.
#if LANES_VECTORS
#define LANES_LANEWISE(Result, expression)                                                                             \
    Result r_;                                                                                                         \
    r_.v = (expression);                                                                                               \
    return r_
#define LANES_AT(x) (x)
#else
#define LANES_LANEWISE(Result, expression)                                                                             \
    Result r_;                                                                                                         \
    for (int i_ = 0; i_ < N; ++i_)                                                                                     \
        r_.v[i_] = (expression);                                                                                       \
    return r_
#define LANES_AT(x) (x)[i_]
#endif

#define LANES_DOUBLE_OPERATOR(op)                                                                                      \
    template <int N> LANES_INLINE Doubles<N> operator op (const Doubles<N>& a, const Doubles<N>& b) noexcept           \
    {                                                                                                                  \
        LANES_LANEWISE (Doubles<N>, LANES_AT (a.v) op LANES_AT (b.v));                                                 \
    }                                                                                                                  \
    template <int N> LANES_INLINE Doubles<N> operator op (const Doubles<N>& a, double b) noexcept                      \
    {                                                                                                                  \
        return a op Doubles<N>::expand (b);                                                                            \
    }                                                                                                                  \
    template <int N> LANES_INLINE Doubles<N> operator op (double a, const Doubles<N>& b) noexcept                      \
    {                                                                                                                  \
        return Doubles<N>::expand (a) op b;                                                                            \
    }                                                                                                                  \
    template <int N> LANES_INLINE Doubles<N>& operator op##= (Doubles<N>& a, const Doubles<N>& b) noexcept             \
    {                                                                                                                  \
        return a = a op b;                                                                                             \
    }
LANES_DOUBLE_OPERATOR (+)
LANES_DOUBLE_OPERATOR (-)
LANES_DOUBLE_OPERATOR (*)
LANES_DOUBLE_OPERATOR (/) // correctly rounded, like the scalar division
#undef LANES_DOUBLE_OPERATOR

template <int N> LANES_INLINE Doubles<N> operator- (const Doubles<N>& a) noexcept
{
    LANES_LANEWISE (Doubles<N>, -LANES_AT (a.v));
}

#if LANES_VECTORS
#define LANES_COMPARISON(op)                                                                                           \
    template <int N> LANES_INLINE Bits<N> operator op (const Doubles<N>& a, const Doubles<N>& b) noexcept              \
    {                                                                                                                  \
        LANES_LANEWISE (Bits<N>, a.v op b.v);                                                                          \
    }
#else
#define LANES_COMPARISON(op)                                                                                           \
    template <int N> LANES_INLINE Bits<N> operator op (const Doubles<N>& a, const Doubles<N>& b) noexcept              \
    {                                                                                                                  \
        LANES_LANEWISE (Bits<N>, a.v[i_] op b.v[i_] ? std::int64_t { -1 } : std::int64_t { 0 });                       \
    }
#endif
LANES_COMPARISON (<)
LANES_COMPARISON (<=)
LANES_COMPARISON (>)
LANES_COMPARISON (>=)
LANES_COMPARISON (==)
#undef LANES_COMPARISON

#define LANES_BITS_OPERATOR(op)                                                                                        \
    template <int N> LANES_INLINE Bits<N> operator op (const Bits<N>& a, const Bits<N>& b) noexcept                    \
    {                                                                                                                  \
        LANES_LANEWISE (Bits<N>, LANES_AT (a.v) op LANES_AT (b.v));                                                    \
    }                                                                                                                  \
    template <int N> LANES_INLINE Bits<N> operator op (const Bits<N>& a, std::int64_t b) noexcept                      \
    {                                                                                                                  \
        LANES_LANEWISE (Bits<N>, LANES_AT (a.v) op b);                                                                 \
    }                                                                                                                  \
    template <int N> LANES_INLINE Bits<N>& operator op##= (Bits<N>& a, const Bits<N>& b) noexcept                      \
    {                                                                                                                  \
        return a = a op b;                                                                                             \
    }
LANES_BITS_OPERATOR (&)
LANES_BITS_OPERATOR (|)
LANES_BITS_OPERATOR (^)
#undef LANES_BITS_OPERATOR

template <int N> LANES_INLINE Bits<N> operator~(const Bits<N>& a) noexcept
{
    LANES_LANEWISE (Bits<N>, ~LANES_AT (a.v));
}

// Two's complement negation: 0 or 1 per lane becomes no bits or all bits.
template <int N> LANES_INLINE Bits<N> operator- (const Bits<N>& a) noexcept
{
    LANES_LANEWISE (Bits<N>, -LANES_AT (a.v));
}

template <int N> LANES_INLINE Bits<N> operator<< (const Bits<N>& a, int shift) noexcept
{
    LANES_LANEWISE (Bits<N>, LANES_AT (a.v) << shift);
}

// A logical shift: zeros come in from the top.
template <int N> LANES_INLINE Bits<N> operator>> (const Bits<N>& a, int shift) noexcept
{
#if LANES_VECTORS
    LANES_LANEWISE (
        Bits<N>, reinterpret_cast<typename Raw<N>::Bits> (reinterpret_cast<typename Raw<N>::Unsigned> (a.v) >> shift));
#else
    LANES_LANEWISE (Bits<N>, static_cast<std::int64_t> (static_cast<std::uint64_t> (a.v[i_]) >> shift));
#endif
}

// The same bits as another type of as many lanes.
template <typename To, typename From> LANES_INLINE To reinterpreted (const From& from) noexcept
{
    static_assert (sizeof (To) == sizeof (From), "as many lanes");
    To to;
#if LANES_VECTORS
    to.v = reinterpret_cast<decltype (to.v)> (from.v);
#else
    std::memcpy (&to.v, &from.v, sizeof to.v);
#endif
    return to;
}

// The bits of each lane, and the lanes made of given bits.
template <int N> LANES_INLINE Bits<N> bitsOf (const Doubles<N>& d) noexcept
{
    return reinterpreted<Bits<N>> (d);
}

template <int N> LANES_INLINE Doubles<N> fromBits (const Bits<N>& b) noexcept
{
    return reinterpreted<Doubles<N>> (b);
}

// A value's bits combined with a pattern (masking, flipping or setting bits: the sign, the exponent).
template <int N> LANES_INLINE Doubles<N> operator& (const Doubles<N>& a, const Bits<N>& m) noexcept
{
    return fromBits (bitsOf (a) & m);
}
template <int N> LANES_INLINE Doubles<N> operator| (const Doubles<N>& a, const Bits<N>& m) noexcept
{
    return fromBits (bitsOf (a) | m);
}
template <int N> LANES_INLINE Doubles<N> operator^ (const Doubles<N>& a, const Bits<N>& m) noexcept
{
    return fromBits (bitsOf (a) ^ m);
}

// Per lane: a where the mask is set, b elsewhere (the mask all bits set or none, as comparisons give). Written as
// a selection, so the compiler may use a blend, or a max or min where a and b are the compared values.
template <int N> LANES_INLINE Doubles<N> select (const Bits<N>& m, const Doubles<N>& a, const Doubles<N>& b) noexcept
{
#if LANES_SSE2
    if constexpr (N == 2)
    {
        const __m128d bits = reinterpret_cast<__m128d> (m.v);
        Doubles<N> r;
        r.v = reinterpret_cast<typename Raw<N>::Values> (_mm_or_pd (
            _mm_and_pd (bits, reinterpret_cast<__m128d> (a.v)), _mm_andnot_pd (bits, reinterpret_cast<__m128d> (b.v))));
        return r;
    }
    else
#endif
    {
#if LANES_VECTORS
        LANES_LANEWISE (Doubles<N>, m.v ? a.v : b.v);
#else
        LANES_LANEWISE (Doubles<N>, m.v[i_] != 0 ? a.v[i_] : b.v[i_]);
#endif
    }
}

// Each lane with its sign bit cleared.
template <int N> LANES_INLINE Doubles<N> abs (const Doubles<N>& x) noexcept
{
    return x & Bits<N>::expand (~(std::uint64_t { 1 } << 63));
}

#if LANES_SSE2
// An SSE2 operation on two lanes of each of a and b.
template <typename Operation>
LANES_INLINE Doubles<2> onSse2 (Operation operation, const Doubles<2>& a, const Doubles<2>& b) noexcept
{
    Doubles<2> r;
    r.v = reinterpret_cast<Raw<2>::Values> (
        operation (reinterpret_cast<__m128d> (a.v), reinterpret_cast<__m128d> (b.v)));
    return r;
}
#endif

// std::min (a, b) and std::max (a, b) per lane: b where the comparison fails, so also where a lane is NaN.
template <int N> LANES_INLINE Doubles<N> min (const Doubles<N>& a, const Doubles<N>& b) noexcept
{
#if LANES_SSE2
    if constexpr (N == 2)
        return onSse2 ([] (__m128d x, __m128d y) { return _mm_min_pd (x, y); }, a, b);
    else
#endif
        return select (a < b, a, b);
}

template <int N> LANES_INLINE Doubles<N> max (const Doubles<N>& a, const Doubles<N>& b) noexcept
{
#if LANES_SSE2
    if constexpr (N == 2)
        return onSse2 ([] (__m128d x, __m128d y) { return _mm_max_pd (x, y); }, a, b);
    else
#endif
        return select (a > b, a, b);
}

// True where the mask is set in every lane, in any lane.
template <int N> LANES_INLINE bool allSet (const Bits<N>& m) noexcept
{
#if LANES_SSE2
    if constexpr (N == 2)
        return _mm_movemask_pd (reinterpret_cast<__m128d> (m.v)) == 3;
#endif
    if constexpr (N == 2)
        return (m.v[0] & m.v[1]) == -1;
    else
        return (m.v[0] & m.v[1] & m.v[2] & m.v[3]) == -1;
}

template <int N> LANES_INLINE bool anySet (const Bits<N>& m) noexcept
{
    if constexpr (N == 2)
        return (m.v[0] | m.v[1]) != 0;
    else
        return (m.v[0] | m.v[1] | m.v[2] | m.v[3]) != 0;
}

// Building and taking apart go through registers, not memory: scalar stores read back as one vector would stall
// the store forwarding on every sample.
LANES_INLINE Doubles<2> make (double first, double second) noexcept
{
    Doubles<2> d;
#if LANES_SSE2
    d.v = reinterpret_cast<Raw<2>::Values> (_mm_set_pd (second, first));
#elif LANES_NEON
    d.v = reinterpret_cast<Raw<2>::Values> (vcombine_f64 (vdup_n_f64 (first), vdup_n_f64 (second)));
#else
    d.v[0] = first;
    d.v[1] = second;
#endif
    return d;
}

LANES_INLINE Doubles<4> make (double a, double b, double c, double d) noexcept
{
#if LANES_VECTORS
    return { Raw<4>::Values { a, b, c, d } };
#else
    return { { { a, b, c, d } } };
#endif
}

// Lanes picked from a and b: index i < N is a's lane i, N + i is b's lane i.
template <int... I, int N>
LANES_INLINE Doubles<static_cast<int> (sizeof...(I))> pick (const Doubles<N>& a, const Doubles<N>& b) noexcept
{
    Doubles<static_cast<int> (sizeof...(I))> r;
#if LANES_VECTORS
    r.v = __builtin_shufflevector (a.v, b.v, I...);
#else
    int k = 0;
    ((r.v[k++] = I < N ? a.v[I] : b.v[I - N]), ...);
#endif
    return r;
}

// Two lanes side by side as four: {low's lanes, high's lanes}.
LANES_INLINE Doubles<4> join (const Doubles<2>& low, const Doubles<2>& high) noexcept
{
    return pick<0, 1, 2, 3> (low, high);
}

LANES_INLINE void split (const Doubles<2>& p, double& first, double& second) noexcept
{
#if LANES_SSE2
    const __m128d raw = reinterpret_cast<__m128d> (p.v);
    first = _mm_cvtsd_f64 (raw);
    second = _mm_cvtsd_f64 (_mm_unpackhi_pd (raw, raw));
#else
    first = p.v[0];
    second = p.v[1];
#endif
}

// Sample i of two channels, and back.
LANES_INLINE Doubles<2> load (const double* left, const double* right, int i) noexcept
{
    return make (left[i], right[i]);
}

LANES_INLINE void store (const Doubles<2>& p, double* left, double* right, int i) noexcept
{
    split (p, left[i], right[i]);
}

// N neighbouring doubles of one array (no alignment needed), and back.
template <int N> LANES_INLINE Doubles<N> loadAt (const double* p) noexcept
{
    Doubles<N> d;
    std::memcpy (&d.v, p, sizeof d.v);
    return d;
}

template <int N> LANES_INLINE void storeAt (const Doubles<N>& d, double* p) noexcept
{
    std::memcpy (p, &d.v, sizeof d.v);
}

// The second lane.
LANES_INLINE double secondLane (const Doubles<2>& p) noexcept
{
    double first, second;
    split (p, first, second);
    return second;
}

// Lanes moved between values. Two lanes: {a's first, b's first} and {a's second, b's second}.
LANES_INLINE Doubles<2> firstLanes (const Doubles<2>& a, const Doubles<2>& b) noexcept
{
    return pick<0, 2> (a, b);
}

LANES_INLINE Doubles<2> secondLanes (const Doubles<2>& a, const Doubles<2>& b) noexcept
{
    return pick<1, 3> (a, b);
}

// Four lanes as two halves (lanes 0-1 and 2-3, one stereo sample each).
LANES_INLINE Doubles<2> lowHalf (const Doubles<4>& a) noexcept
{
    return pick<0, 1> (a, a);
}

LANES_INLINE Doubles<2> highHalf (const Doubles<4>& a) noexcept
{
    return pick<2, 3> (a, a);
}

// {a's low half, b's low half}, {a's high half, b's high half} and {a's high half, b's low half}.
LANES_INLINE Doubles<4> lowHalves (const Doubles<4>& a, const Doubles<4>& b) noexcept
{
    return pick<0, 1, 4, 5> (a, b);
}

LANES_INLINE Doubles<4> highHalves (const Doubles<4>& a, const Doubles<4>& b) noexcept
{
    return pick<2, 3, 6, 7> (a, b);
}

LANES_INLINE Doubles<4> highThenLow (const Doubles<4>& a, const Doubles<4>& b) noexcept
{
    return pick<2, 3, 4, 5> (a, b);
}

// {a's high half, a's low half}, {a's low half twice}, {a's high half, 0} and {0, a's low half}.
LANES_INLINE Doubles<4> halvesSwapped (const Doubles<4>& a) noexcept
{
    return highThenLow (a, a);
}

LANES_INLINE Doubles<4> lowHalfTwice (const Doubles<4>& a) noexcept
{
    return lowHalves (a, a);
}

LANES_INLINE Doubles<4> highHalfDown (const Doubles<4>& a) noexcept
{
    return highThenLow (a, Doubles<4> {});
}

LANES_INLINE Doubles<4> lowHalfUp (const Doubles<4>& a) noexcept
{
    return highThenLow (Doubles<4> {}, a);
}

// Each lane rounded toward zero (lanes within the int range), as doubles and as the integers themselves.
LANES_INLINE Doubles<2> truncated (const Doubles<2>& v, int& first, int& second) noexcept
{
#if LANES_SSE2
    const __m128i whole = _mm_cvttpd_epi32 (reinterpret_cast<__m128d> (v.v));
    first = _mm_cvtsi128_si32 (whole);
    second = _mm_cvtsi128_si32 (_mm_shuffle_epi32 (whole, 1));
    return { reinterpret_cast<Raw<2>::Values> (_mm_cvtepi32_pd (whole)) };
#else
    double a, b;
    split (v, a, b);
    first = static_cast<int> (a);
    second = static_cast<int> (b);
    return make (static_cast<double> (first), static_cast<double> (second));
#endif
}

// The biased exponent of each lane as a double, for positive lanes (no sign bit above the exponent): the exponent
// bits put under those of 2^52, which is then taken away.
template <int N> LANES_INLINE Doubles<N> biasedExponents (const Doubles<N>& v) noexcept
{
    const Doubles<N> twoTo52 = Doubles<N>::expand (0x1p52);
    return fromBits ((bitsOf (v) >> 52) | bitsOf (twoTo52)) - twoTo52;
}

// From v + 1.5 * 2^52 (whose low mantissa bits hold the nearest integer of v, two's complement), per lane: a mask
// of the lanes whose integer is odd, and one with the sign bit set in the lanes whose integer has bit 1 set.
template <int N> LANES_INLINE void quadrantBits (const Doubles<N>& shifted, Bits<N>& odd, Bits<N>& negate) noexcept
{
    const Bits<N> bits = bitsOf (shifted);
#if LANES_SSE2
    if constexpr (N == 2)
    {
        const __m128i raw = reinterpret_cast<__m128i> (bits.v);
        const __m128i lowBit = _mm_and_si128 (raw, _mm_set1_epi64x (1));
        // Equal in the low half of a lane when the bit is set (the high halves are equal anyway): spread it.
        const __m128i halves = _mm_cmpeq_epi32 (lowBit, _mm_set1_epi64x (1));
        odd.v = reinterpret_cast<Raw<2>::Bits> (_mm_shuffle_epi32 (halves, _MM_SHUFFLE (2, 2, 0, 0)));
        negate.v = reinterpret_cast<Raw<2>::Bits> (_mm_slli_epi64 (_mm_and_si128 (raw, _mm_set1_epi64x (2)), 62));
        return;
    }
#endif
    odd = -(bits & 1);
    negate = (bits & 2) << 62;
}

// table[index] for each lane's index.
template <int N> LANES_INLINE Doubles<N> gather (const double* table, const Bits<N>& index) noexcept
{
    if constexpr (N == 2)
        return make (table[index.v[0]], table[index.v[1]]);
    else
        return make (table[index.v[0]], table[index.v[1]], table[index.v[2]], table[index.v[3]]);
}

// The plain form of a lane function: the scalar function lane by lane.
template <int N, typename Function> LANES_INLINE Doubles<N> eachLane (const Doubles<N>& x, Function f) noexcept
{
    Doubles<N> r;
    for (int i = 0; i < N; ++i)
        r.v[i] = f (x.v[i]);
    return r;
}

// c in every lane of a value type: double itself, or Doubles. For code written once over both.
template <typename Value> struct Constant
{
    static LANES_INLINE Value of (double c) noexcept { return c; }
};
template <int N> struct Constant<Doubles<N>>
{
    static LANES_INLINE Doubles<N> of (double c) noexcept { return Doubles<N>::expand (c); }
};
template <typename Value> LANES_INLINE Value constant (double c) noexcept
{
    return Constant<Value>::of (c);
}

// The lane operations above for one double, so a pipeline written once over the value type also serves a single
// sample: a comparison gives a bool, the bits are one std::int64_t.
LANES_INLINE std::int64_t bitsOf (double d) noexcept
{
    std::int64_t b;
    std::memcpy (&b, &d, sizeof b);
    return b;
}

LANES_INLINE double fromBits (std::int64_t b) noexcept
{
    double d;
    std::memcpy (&d, &b, sizeof d);
    return d;
}

LANES_INLINE double abs (double x) noexcept
{
    return fromBits (bitsOf (x) & ~(std::int64_t { 1 } << 63));
}

LANES_INLINE double select (bool m, double a, double b) noexcept
{
    return m ? a : b;
}

LANES_INLINE bool allSet (bool m) noexcept
{
    return m;
}

LANES_INLINE double biasedExponents (double v) noexcept
{
    return static_cast<double> (static_cast<int> ((bitsOf (v) >> 52) & 0x7ff));
}

LANES_INLINE double gather (const double* table, std::int64_t index) noexcept
{
    return table[index];
}

// From v + 1.5 * 2^52 for one value: whether its integer is odd, and the sign bit where its bit 1 is set.
LANES_INLINE void quadrantBits (double shifted, bool& odd, std::int64_t& negate) noexcept
{
    const auto bits = static_cast<std::uint64_t> (bitsOf (shifted));
    odd = (bits & 1) != 0;
    negate = static_cast<std::int64_t> ((bits & 2) << 62);
}

// select (m, whereSet(), elsewhere()), for one value without working out the side not taken.
template <typename WhereSet, typename Elsewhere>
LANES_INLINE double choose (bool m, WhereSet whereSet, Elsewhere elsewhere) noexcept
{
    return m ? whereSet() : elsewhere();
}
template <int N, typename WhereSet, typename Elsewhere>
LANES_INLINE Doubles<N> choose (const Bits<N>& m, WhereSet whereSet, Elsewhere elsewhere) noexcept
{
    return select (m, whereSet(), elsewhere());
}

// True when every value of x[0..n) has |x| >= threshold (so none is NaN); four at a time.
LANES_INLINE bool noneBelow (const double* x, int n, double threshold) noexcept
{
    Bits<4> below = {};
    int j = 0;
    for (; j + 4 <= n; j += 4)
        below |= ~(abs (loadAt<4> (x + j)) >= Doubles<4>::expand (threshold));
    bool any = anySet (below);
    for (; j < n; ++j)
        any |= !(abs (x[j]) >= threshold);
    return !any;
}

// eachLane for one value: f itself.
template <typename Function> LANES_INLINE double eachLane (double x, Function f) noexcept
{
    return f (x);
}

// A comparison's result as a mask of every bit (where it holds) or none.
LANES_INLINE std::int64_t maskOf (bool m) noexcept
{
    return -static_cast<std::int64_t> (m);
}
template <int N> LANES_INLINE Bits<N> maskOf (const Bits<N>& m) noexcept
{
    return m;
}

// v with the bits of a pattern flipped (the sign bit, to negate).
template <typename Value, typename Pattern> LANES_INLINE Value flipped (const Value& v, const Pattern& bits) noexcept
{
    return fromBits (bitsOf (v) ^ bits);
}

// One lane's selections without a branch: a where x > y (or x >= y), else b (also where either is NaN). In the
// detectors' loops the comparison flips with the waveform, and a mispredicted branch there costs more than the
// whole selection. On arm64 the plain form compiles to a conditional select.
inline double whereGreater (double x, double y, double a, double b) noexcept
{
#if LANES_SSE2
    const __m128d m = _mm_cmpgt_sd (_mm_set_sd (x), _mm_set_sd (y));
    return _mm_cvtsd_f64 (_mm_or_pd (_mm_and_pd (m, _mm_set_sd (a)), _mm_andnot_pd (m, _mm_set_sd (b))));
#else
    return x > y ? a : b;
#endif
}

inline double whereGreaterOrEqual (double x, double y, double a, double b) noexcept
{
#if LANES_SSE2
    const __m128d m = _mm_cmpge_sd (_mm_set_sd (x), _mm_set_sd (y));
    return _mm_cvtsd_f64 (_mm_or_pd (_mm_and_pd (m, _mm_set_sd (a)), _mm_andnot_pd (m, _mm_set_sd (b))));
#else
    return x >= y ? a : b;
#endif
}

// One sample through the first N of four filters, in order (inlined into the caller, so an AVX clone keeps its
// encoding).
template <int N, typename X, typename A, typename B, typename C, typename D>
LANES_INLINE X tickThrough (X x, A& a, B& b, C& c, D& d) noexcept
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

#undef LANES_LANEWISE
#undef LANES_AT
} // namespace Lanes

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
