#include "dsp/util/Fast_Math.h"

#include <array>
#include <cmath>

namespace Fast_Math::Detail
{
namespace
{
std::array<Log_Entry, 128> makeLogTable()
{
    std::array<Log_Entry, 128> table {};
    for (int i = 0; i < 128; ++i)
    {
        auto& e = table[static_cast<size_t> (i)];
        const bool halved = logIntervalHalved (i);
        e.mantissaScale = halved ? 0.5 : 1.0;
        e.exponentAdd = halved ? 1 : 0;
        e.centre = logIntervalCentre (i);
        e.reciprocalCentre = 1.0 / e.centre;
        e.logCentre = std::log (e.centre);
    }
    return table;
}

std::array<double, 64> makeExp2Table()
{
    std::array<double, 64> table {};
    for (int j = 0; j < 64; ++j)
        table[static_cast<size_t> (j)] = std::exp2 (j / 64.0);
    return table;
}

} // namespace

const std::array<Log_Entry, 128> logTable = makeLogTable();
const std::array<double, 64> exp2Table = makeExp2Table();
} // namespace Fast_Math::Detail
