#pragma once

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
} // namespace F_Math
