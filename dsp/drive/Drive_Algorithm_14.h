#pragma once

#include "dsp/drive/Drive_Sine_Clipper.h"

// Sine clipper with a limit beyond a quarter wave.
class Drive_Algorithm_14 : public Drive_Sine_Clipper
{
public:
    void processMono (double* samples, int numSamples);
    void processStereo (double* left, double* right, int numSamples);
    // The block length the dither states jump over in one step (the engine's largest block).
    void prepareBlock (int maxBlockSize) { blockJump.prepare (maxBlockSize); }

    Drive_Dither_Jump blockJump;
    // The largest limit a block without substitutes takes the short sine for (it serves arguments up to 4.5).
    static constexpr double closeSineLimit = 4.5;

private:
    double shape (int channel, double x, double gain);
};
