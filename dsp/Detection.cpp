/*
 * Smooths a target gain reduction. No_Opto_Detection stores and returns the target. Opto_Detection
 * blends the target into detectorState with a coefficient that comes from attackTable when the
 * target exceeds the state and from releaseTable otherwise, indexed by tableScale times the
 * target. Any state below limit is compressed so the result stays above limit - floorDepth.
 */
#include "Detection.h"

Detection::~Detection() = default;

void No_Opto_Detection::reset (double value)
{
    detectorState = value;
}

double No_Opto_Detection::processGainReduction (const double& target, const double&)
{
    detectorState = target;
    return target;
}

Opto_Detection::~Opto_Detection()
{
    attackTable.clear();
    attackTable.shrink_to_fit();
    releaseTable.clear();
    releaseTable.shrink_to_fit();
}

void Opto_Detection::reset (double value)
{
    detectorState = value;
}

double Opto_Detection::processGainReduction (const double& target, const double& limit)
{
    const auto& table = target > detectorState ? attackTable : releaseTable;

    // Clamp in floating point before converting: a huge or NaN target must not reach the int conversion.
    double c = 0.0;
    // With an empty table c stays 0, so the state jumps straight to the target.
    if (tableSize > 0)
    {
        const double last = static_cast<double> (tableSize - 1);
        double position = static_cast<double> (tableScale) * target;
        position = position > 0.0 ? (position < last ? position : last) : 0.0;
        const auto index = static_cast<std::size_t> (position);
        if (index < table.size())
            c = table[index];
    }

    // This is a one-pole blend: c = 0.9, target 10 and state 0 give 1.
    detectorState = (1.0 - c) * target + c * detectorState;

    // At state == limit the formula returns limit, so the two branches meet there.
    if (detectorState < limit)
        return floorDepth / ((limit - detectorState) * 0.01666667 + 1.0) + (limit - floorDepth);
    return detectorState;
}
