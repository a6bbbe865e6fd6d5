#pragma once

#include <cmath>

namespace Decibels
{
// A level in dB as a linear gain, with no floor (filter designs and detectors, whose levels stay in range).
inline double toGainUnfloored (double db) noexcept
{
    return std::pow (10.0, 0.05 * db);
}

// A level in dB as a linear gain; -100 dB or less is silence.
inline double toGain (double db) noexcept
{
    return db > -100.0 ? std::pow (10.0, 0.05 * db) : 0.0;
}
} // namespace Decibels
