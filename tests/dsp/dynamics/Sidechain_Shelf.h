#pragma once

#include "dsp/filters/Biquad.h"

#include <juce_core/juce_core.h>

#include <cmath>

// A side-chain shelf for the compressor engine's tests: the given biquad type at hz, with a fixed Q and slope.
inline void setSidechainShelf (Biquad& f, int type, double hz, double db, double rate)
{
    f.filterType = type;
    f.reciprocalQ = 0.9;
    f.shelfSlope = 3.5;
    f.K = std::tan (juce::MathConstants<double>::pi * hz / rate);
    f.gainDb = db;
    f.calcBiquad();
}
