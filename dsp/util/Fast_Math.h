#pragma once

#include "dsp/util/Lanes.h"
#include "dsp/util/Math_Constants.h"

#include <cmath>
#include <cstdint>

// Replacements for the libm functions the detectors and curves call on every sample, one header per family:
// Fast_Math_Log.h (logarithms and levels in dB), Fast_Math_Exp.h (exponentials and gains of levels),
// Fast_Math_Sine.h and Fast_Math_Atan.h. Each family comes in precision tiers, each a namespace of its own, with
// its worst error stated beside each function and recorded in the tests (tests/dsp/util):
// - Fine: reduced exactly (or to within a rounding of the result), series complete to double precision; a few
//   units in the last place from libm, and libm's own results outside the reduced range (NaN, infinities, zero,
//   subnormal or huge arguments), so the special cases behave exactly as libm's;
// - Parallel, Short, Unsplit and Close: fewer terms for loops that wait on every operation, or for curves whose
//   result is only scaled and summed (Unsplit also takes its argument without the fine tier's exact split); errors
//   between 1e-14 and 5e-11;
// - Coarse: the drive curves' own polynomials with single-precision coefficients, part of their sound.
// This header holds what the families share. Everything is defined in the headers so it inlines into the loops;
// the tables are built once, when the program starts (Fast_Math.cpp).
//
// Built with CORVEX_REFERENCE_MATH the code that includes this header takes its plain forms instead: the libm
// function for each approximation here, the per-sample step for the block and fused loops written both ways. A test
// build renders the chain and the engines both ways and holds the two together, so a change to a fast form shows as
// a change of the sound. Code that does not include it (dsp/filters/, drive models -5, -7, -11 and -12) has no plain
// form and is compared elsewhere (tests/CMakeLists.txt lists which).
namespace Fast_Math
{
#if defined(CORVEX_REFERENCE_MATH)
inline constexpr bool referenceMath = true;
#else
inline constexpr bool referenceMath = false;
#endif

namespace Detail
{
// A double's bits as an unsigned number, and back (Lanes::bitsOf gives them signed).
inline std::uint64_t unsignedBitsOf (double x) noexcept
{
    return static_cast<std::uint64_t> (Lanes::bitsOf (x));
}

inline double fromUnsignedBits (std::uint64_t b) noexcept
{
    return Lanes::fromBits (static_cast<std::int64_t> (b));
}

// The note that passing four lanes by value would change the ABI does not apply: every one is inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

// The polynomial whose coefficients are p, then the rest from the next power down, in z by Horner's rule, over
// a value type: double, or Lanes::Doubles (a coefficient fills every lane). Always inlined, so a lane form keeps
// its caller's encoding.
template <typename Value> LANES_INLINE Value horner (Value p, Value) noexcept
{
    return p;
}

template <typename Value, typename... Rest>
LANES_INLINE Value horner (Value p, Value z, double next, Rest... rest) noexcept
{
    return horner (p * z + Lanes::constant<Value> (next), z, rest...);
}

// A fine tier's function of one value or of each lane: inRange (x) where its fast path serves x (inFastRange, or the
// reduced range |x| <= limit), libm's function elsewhere (NaN included) and everywhere in a reference build; a lane
// out of range sends every lane to the one-value form.
template <typename InRange, typename Libm>
LANES_INLINE double fineOf (double x, bool inFastRange, InRange inRange, Libm libm) noexcept
{
    if (referenceMath || !inFastRange)
        return libm (x);
    return inRange (x);
}

template <typename InRange, typename Libm>
LANES_INLINE double fineOf (double x, double limit, InRange inRange, Libm libm) noexcept
{
    return fineOf (x, std::abs (x) <= limit, inRange, libm);
}

template <int N, typename InRange, typename Libm>
LANES_INLINE Lanes::Doubles<N> fineOf (Lanes::Doubles<N> x, double limit, InRange inRange, Libm libm) noexcept
{
    if (referenceMath || !Lanes::allSet (Lanes::abs (x) <= Lanes::Doubles<N>::expand (limit)))
        return Lanes::eachLane (x, [&] (double v) { return fineOf (v, limit, inRange, libm); });
    return inRange (x);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
} // namespace Detail
} // namespace Fast_Math
