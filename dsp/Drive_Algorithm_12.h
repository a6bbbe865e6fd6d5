/*
 * Declares a clipper whose per-channel state sits in two-element arrays (dither, balance gain,
 * last output). prepare takes the sample rate and a seed source, and processing works on raw mono
 * or stereo arrays.
 */
#pragma once

#include "dsp/Drive_Math.h"

// Parabolic soft clipper.
class Drive_Algorithm_12
{
public:
    void setBalance (double width);
    void prepare (double sampleRate, const Drive_Seed_Source& seedSource);
    void processMono (double* samples, int numSamples);
    void processStereo (double* left, double* right, int numSamples);

    static double curve (double a);

    double sampleRate = 44100.0;
    Drive_Dither dither[2];
    double balanceGain[2] = { 1.0, 1.0 };
    double lastOutput[2] = {};
};
