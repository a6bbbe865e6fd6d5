#pragma once

#include "dsp/drive/Drive_Math.h"

// Shaper whose curve follows a running level, followed by slew limiting and a leaky integrator.
class Drive_Algorithm_11
{
public:
    static constexpr int ringLength = 5000;
    static constexpr int ringOffset = 2450;
    static constexpr int maxWindow = 2440;

    Drive_Algorithm_11();

    void setBalance (double width);
    void prepare (double sampleRate, const Drive_Seed_Source& seedSource);
    void processMono (double* samples, int numSamples);
    void processStereo (double* left, double* right, int numSamples);

    double sampleRate = 44100.0;
    double levelScale = 0.4384938;
    double windowBasis = 549.0;
    // Set at construction as at 44100 Hz, so an unprepared model never divides by zero.
    int windowLength = 549;
    double outputDrive = 0.5;
    double slewScale = 0.02;
    double feedbackScale = 0.105;
    double integratorLeak = 1.0;
    double integratorInput = 0.0001;
    Drive_Dither dither[2];
    int writePosition = 0;
    double ring[2][ringLength] = {};
    double levelSum[2] = {};
    double previousShaped[2] = {};
    double integrator[2] = {};
    double previousSlew[2] = {};
    double balanceGain[2] = { 1.0, 1.0 };
    double lastOutput[2] = {};

private:
    double shape (int channel, double x, double gain);
};
