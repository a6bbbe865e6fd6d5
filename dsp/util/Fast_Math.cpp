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
        // Mantissas from about sqrt (2) up are halved (and the exponent raised), so x near 1 from either side
        // keeps exponent 0; the intervals next to 1 take 1 as their centre, so ln x there is ln (1 + t) alone.
        const bool halved = i >= 53;
        e.mantissaScale = halved ? 0.5 : 1.0;
        e.exponentAdd = halved ? 1 : 0;
        double centre = 1.0 + (i + 0.5) / 128.0;
        if (i == 0 || i == 127)
            centre = halved ? 2.0 : 1.0;
        e.centre = centre * e.mantissaScale;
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
