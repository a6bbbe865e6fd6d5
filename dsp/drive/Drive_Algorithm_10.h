#pragma once

#include "dsp/drive/Drive_Math.h"

// Odd-harmonic generator: six Chebyshev-like terms whose weights fall on fast changes.
class Drive_Algorithm_10
{
public:
    static constexpr int numHarmonics = 6;

    bool setAmount (double amount);
    void prepare (double sampleRate);
    // The block length the dither states jump over in one step (the engine's largest block).
    void prepareBlock (int maxBlockSize) { blockJump.prepare (maxBlockSize & ~1); }
    void processMono (double* samples, int numSamples);
    void processStereo (double* left, double* right, int numSamples);

    // The six limited terms h3..h13 for a limited input x'.
    static void harmonics (double x, double* terms);
    // The six limited terms' plain sum for a limited input within +-0.99 (where no term reaches the limit),
    // as one polynomial: what the block form gives while every weight sits at 1.
    static double termSum (double x);
    // True when no limited term can change by the threshold or more between two limited inputs within
    // [-largestInput, largestInput] that lie at most widestStep apart.
    static bool termsStaySlow (double largestInput, double widestStep, double threshold);

    double sampleRate = 44100.0;
    double amount = 0.5;
    double rateRatio = 1.0;
    Drive_Dither dither[2];
    Drive_Dither_Jump blockJump;
    double changeThreshold = 1.0;
    double weightDecrement = 1.0;
    double weightIncrement = 1.0;
    double previousTerm[2][numHarmonics] = {};
    double weight[2][numHarmonics] = {};
    double lastOutput[2] = {};
};
