/*
 * A static, memoryless curve; the block forms add dither, balance gain and last-output tracking.
 */
#pragma once

#include "dsp/drive/Drive_Balanced_Dither.h"

// Parabolic soft clipper.
class Drive_Algorithm_12 : public Drive_Balanced_Dither
{
public:
    void processMono (double* samples, int numSamples);
    void processStereo (double* left, double* right, int numSamples);

    static double curve (double a);
};
