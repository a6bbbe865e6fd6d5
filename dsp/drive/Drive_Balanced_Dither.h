#pragma once

#include "dsp/drive/Drive_Math.h"

// What the dithered drive models share: a dither per channel, seeded at preparation, and a balance gain
// per channel for the stereo path.
class Drive_Balanced_Dither
{
public:
    void setBalance (double width);
    void prepare (double sampleRate, const Drive_Seed_Source& seedSource);

    double sampleRate = 44100.0;
    Drive_Dither dither[2];
    double balanceGain[2] = { 1.0, 1.0 };
    double lastOutput[2] = {};
};
