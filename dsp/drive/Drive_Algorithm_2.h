/*
 * Holds per-channel state for a shaper. Two filter states per channel, indexed [channel][state],
 * are chosen by the alternate flag. The rest are previous and last outputs, a rate ratio, an
 * output scale and a sine-variant switch.
 */
#pragma once

// High-passed sine shaper with a slew limit.
class Drive_Algorithm_2
{
public:
    void prepare (double sampleRate);
    void startBlock();
    void processMono (double* samples, int numSamples);
    void processStereo (double* left, double* right, int numSamples);

    double sampleRate = 44100.0;
    bool alternate = true;
    double lowPass[2][2] = {}; // [channel][state]
    double previousOutput[2] = {};
    double rateRatio = 1.0;
    double outputScale = 0.54;
    bool sineVariant = false;
    double lastOutput[2] = {};

private:
    double shape (int channel, int state, double x);
};
