/*
 * Fills the shared table once during static initialisation: entry i is 10^((i - 128) / 20), so
 * entry 128 is unity gain.
 */
#include "dsp/dynamics/F_Math.h"

#include <cmath>

namespace F_Math
{
namespace
{
std::array<double, 257> makeDbToVolTable()
{
    std::array<double, 257> table {};
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i]
            = static_cast<double> (std::pow (10.0f, (static_cast<float> (i) - 128.0f) / 20.0f)); // single precision
    return table;
}
} // namespace

const std::array<double, 257> dbtovolTable = makeDbToVolTable();
} // namespace F_Math
