#pragma once

#include <array>

namespace F_Math
{
// Gain factors for -128..+128 dB in 1 dB steps, kept at single-precision accuracy.
extern const std::array<double, 257> dbtovolTable;

// Linear gain of a dB value read from the table with linear interpolation. The argument is
// clamped to -128..+128 dB first (NaN reads as -128), so nothing outside the table wraps round.
double dbtovol (const double& db);
} // namespace F_Math
