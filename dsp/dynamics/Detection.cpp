/*
 * Each reset overwrites the detector's smoothing state with the given value; the optical
 * detector's destructor also releases its tables.
 */
#include "dsp/dynamics/Detection.h"

Detection::~Detection() = default;

void No_Opto_Detection::reset (double value)
{
    detectorState = value;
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
