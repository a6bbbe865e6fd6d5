#pragma once

#include "dsp/drive/Drive_Balanced_Dither.h"

// What the sine clippers share: the limit the amount sets and the choice of sine.
class Drive_Sine_Clipper : public Drive_Balanced_Dither
{
public:
    // Refuses amounts that would give a negative or non-finite limit.
    bool setAmount (double amount);

    double limit = 0.0;
    // True: library sine; false: the short approximation.
    bool sineVariant = false;
};
