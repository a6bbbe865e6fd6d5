#pragma once

#include "dsp/util/Lanes.h"

#include <array>
#include <cstddef>

namespace F_Math
{
// Gain factors for -128..+128 dB in 1 dB steps, kept at single-precision accuracy.
extern const std::array<double, 257> dbtovolTable;

namespace Detail
{
// The table's entries on either side of a position in 0..256 (256 reads from the last step at its top end), and the
// position's whole part.
inline double entriesAround (double position, double& low, double& high) noexcept
{
    const int i = position < 256.0 ? static_cast<int> (position) : 255;
    const auto index = static_cast<std::size_t> (i);
    low = dbtovolTable[index];
    high = dbtovolTable[index + 1];
    return static_cast<double> (i);
}

// The same for both lanes: the position held below 255 truncates to the index the one-value form picks, and each
// lane's two neighbouring entries are read as one pair.
inline Lanes::Doubles<2> entriesAround (const Lanes::Doubles<2>& position, Lanes::Doubles<2>& low,
                                        Lanes::Doubles<2>& high) noexcept
{
    using Lanes::Doubles;
    int i0, i1;
    const Doubles<2> whole = Lanes::truncated (Lanes::min (position, Doubles<2>::expand (255.0)), i0, i1);
    const Doubles<2> p0 = Lanes::loadAt<2> (dbtovolTable.data() + i0), p1 = Lanes::loadAt<2> (dbtovolTable.data() + i1);
    low = Lanes::firstLanes (p0, p1);
    high = Lanes::secondLanes (p0, p1);
    return whole;
}
} // namespace Detail

// Linear gain of a dB value read from the table with linear interpolation, of one value or of each of two lanes (the
// one-value bits). The argument is clamped to -128..+128 dB first (NaN reads as -128), so nothing outside the table
// wraps round. Inlined as the compiler chooses (two lanes cross a call in any clone's encoding): forced inline, it
// lengthens the detector loops that call it.
template <typename Value> inline Value dbtovol (const Value& db) noexcept
{
    using Lanes::constant;
    // Written so that NaN, failing the first comparison, falls to the bottom of the table.
    const Value y = Lanes::choose (
        db > constant<Value> (-128.0),
        [&]() LANES_LAMBDA_INLINE
        { return Lanes::select (db < constant<Value> (128.0), db + constant<Value> (128.0), constant<Value> (256.0)); },
        [&]() LANES_LAMBDA_INLINE { return constant<Value> (0.0); });
    Value low, high;
    const Value f = y - Detail::entriesAround (y, low, high);
    return low + f * (high - low);
}
} // namespace F_Math
