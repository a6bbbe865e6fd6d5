#pragma once

#include "dsp/drive/Drive_Sine_Clipper.h"

// Double sine clipper: the limited input shaped by a sine twice.
class Drive_Algorithm_13 : public Drive_Sine_Clipper
{
public:
    void processMono (double* samples, int numSamples);
    void processStereo (double* left, double* right, int numSamples);

private:
    double shape (int channel, double x, double gain);
};
