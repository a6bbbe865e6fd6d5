/*
 * Builds the lookup tables that the fast logarithm, decibel and exponential code reads, once at
 * static initialisation. Each table is filled by a generator in an unnamed namespace and stored as
 * a const array, so later reads need no locking.
 */
#include "dsp/util/Fast_Math_Exp.h"
#include "dsp/util/Fast_Math_Log.h"

#include <array>
#include <cmath>
#include <cstddef>

namespace Fast_Math::Detail
{
namespace
{
std::array<Log_Entry, 128> makeLogTable()
{
    std::array<Log_Entry, 128> table {};
    // Each entry stores the reciprocal, natural log and dB of its centre, so the per-sample code
    // can multiply instead of divide or call libm.
    for (int i = 0; i < 128; ++i)
    {
        auto& e = table[static_cast<std::size_t> (i)];
        const bool halved = logIntervalHalved (i);
        e.mantissaScale = halved ? 0.5 : 1.0;
        // Halved intervals use a mantissa scale of 0.5 and an exponent offset one higher (-1022
        // instead of -1023).
        e.exponentOffset = halved ? -1022.0 : -1023.0;
        e.halfExponentOffset = e.exponentOffset - 1.0;
        e.centre = logIntervalCentre (i);
        e.reciprocalCentre = 1.0 / e.centre;
        e.logCentre = std::log (e.centre);
        e.mantissaFactor = e.mantissaScale / e.centre;
        e.centreDb = 20.0 * std::log10 (e.centre);
    }
    return table;
}

std::array<Parallel_Decibel_Entry, 128> makeParallelDecibelTable()
{
    std::array<Parallel_Decibel_Entry, 128> table {};
    constexpr double d = Math_Constants::dbPerNeper, c3 = d / 3.0, c4 = -0.25 * d;
    for (int i = 0; i < 128; ++i)
    {
        // Centre is the midpoint of slice i of [1, 2) cut into 128: i = 0 gives 1.00390625, and i
        // = 127 gives 1.99609375.
        const double centre = 1.0 + (i + 0.5) / 128.0, f = 1.0 / centre;
        table[static_cast<std::size_t> (i)]
            = { f, parallelRootHalfD * f, d * f, 20.0 * std::log10 (centre) - d, f * (c3 - 2.0 * c4), c4 * f * f };
    }
    return table;
}

template <std::size_t size> std::array<double, size> makeExp2Table()
{
    std::array<double, size> table {};
    for (std::size_t j = 0; j < size; ++j)
        table[j] = std::exp2 (static_cast<double> (j) / static_cast<double> (size));
    return table;
}
} // namespace

const std::array<Log_Entry, 128> logTable = makeLogTable();
const std::array<Parallel_Decibel_Entry, 128> parallelDecibelTable = makeParallelDecibelTable();
const std::array<double, 64> exp2Table = makeExp2Table<64>();
const std::array<double, 1024> exp2Table1024 = makeExp2Table<1024>();
} // namespace Fast_Math::Detail
