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

private:
    double shape (int channel, double x, double gain);
};
