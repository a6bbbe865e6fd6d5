#pragma once

#include "dsp/util/Lanes.h"

#include <array>
#include <cstddef>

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

// dbtovol of both lanes at once, each lane through the same operations as the one-lane form (the same values, NaN
// included): the clamp as selections, the index from the position held below 255 (which truncates to what the
// one-lane form's choice gives), the two neighbouring entries of each lane read as one pair.
inline Lanes::Doubles<2> dbtovolTwo (Lanes::Doubles<2> db)
{
    using Lanes::Doubles;
    const auto above = (db > Doubles<2>::expand (-128.0)); // false for NaN
    const auto below = (db < Doubles<2>::expand (128.0));
    const Doubles<2> y = Lanes::select (below, db + 128.0, Doubles<2>::expand (256.0)) & above;
    int i0, i1;
    const Doubles<2> f = y - Lanes::truncated (Lanes::min (y, Doubles<2>::expand (255.0)), i0, i1);
    const Doubles<2> p0 = Lanes::loadAt<2> (dbtovolTable.data() + i0), p1 = Lanes::loadAt<2> (dbtovolTable.data() + i1);
    const Doubles<2> low = Lanes::firstLanes (p0, p1), high = Lanes::secondLanes (p0, p1);
    return low + f * (high - low);
}
} // namespace F_Math
