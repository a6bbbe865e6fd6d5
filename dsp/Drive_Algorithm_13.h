#pragma once

#include "dsp/Drive_Math.h"

// Double sine clipper: the limited input shaped by a sine twice.
class Drive_Algorithm_13
{
public:
    // Refuses amounts that would give a negative or non-finite limit.
    bool setAmount (double amount);
    void setBalance (double width);
    void prepare (double sampleRate, const Drive_Seed_Source& seedSource);
    void processMono (double* samples, int numSamples);
    void processStereo (double* left, double* right, int numSamples);

    double sampleRate = 44100.0;
    Drive_Dither dither[2];
    double limit = 0.0;
    double balanceGain[2] = { 1.0, 1.0 };
    // True: library sine; false: the short approximation.
    bool sineVariant = false;
    double lastOutput[2] = {};

private:
    double shape (int channel, double x, double gain);
};
