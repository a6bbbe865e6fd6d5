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
template <> struct Lane_Constant<Stereo_Pair::Pair>
{
    static Stereo_Pair::Pair of (double c) noexcept { return Stereo_Pair::Pair::expand (c); }
};
} // namespace Detail

// sin of each lane, equal to Fast_Math::sin lane by lane.
inline Stereo_Pair::Pair sin (Stereo_Pair::Pair x) noexcept
{
    using Stereo_Pair::Pair;

    const Pair magnitude = Pair::abs (x);
    // A lane outside the reduced range (or NaN) takes the scalar function for both lanes.
    using Stereo_Pair::Mask;
    if (Fast_Math::referenceMath || !Stereo_Pair::bothSet (Pair::lessThanOrEqual (magnitude, Pair::expand (0x1p17))))
    {
        double left, right;
        Stereo_Pair::split (x, left, right);
        return Stereo_Pair::make (Fast_Math::sin (left), Fast_Math::sin (right));
    }

    const Pair shifted = Detail::quarterTurnsShifted (x);
    const Pair k = shifted - Pair::expand (Detail::integerShifter);
    const Pair r = Detail::quarterTurnRemainder (x, k);
    const Pair z = r * r;
    const Pair sine = Detail::sinSeries (r, z);
    const Pair cosine = Detail::cosSeries (z);

    Mask odd, negate;
    Stereo_Pair::quadrantBits (shifted, odd, negate);
    const Pair v = Stereo_Pair::select (odd, cosine, sine) ^ negate;
    // Below 2^-26 sin x rounds to x.
    return Stereo_Pair::select (Pair::lessThan (magnitude, Pair::expand (0x1p-26)), x, v);
}
} // namespace Fast_Math
