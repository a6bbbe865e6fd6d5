#include "F_Math.h"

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

double dbtovol (const double& db)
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
