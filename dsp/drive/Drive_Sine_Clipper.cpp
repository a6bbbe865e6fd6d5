/*
 * Maps amount v to limit 0.59·v + 1.57; v = 0 gives 1.57.
 */
#include "dsp/drive/Drive_Sine_Clipper.h"

#include <cmath>

bool Drive_Sine_Clipper::setAmount (double v)
{
    const double k = 0.59 * v + 1.57;
    if (!std::isfinite (k) || k < 0.0)
        return false;
    limit = k;
    return true;
}
