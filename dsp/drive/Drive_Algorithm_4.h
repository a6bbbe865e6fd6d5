/*
 * Declares a per-channel shaper driven by slew. Its pass count, spread and partial-pass weight are
 * public fields that startBlock() resets. previousInput keeps each channel's last clamped sample.
 */
#pragma once

// Slew-modulated multi-pass shaper.
class Drive_Algorithm_4
{
public:
    void prepare (double sampleRate);
    void startBlock();
    void processMono (double* samples, int numSamples);
    void processStereo (double* left, double* right, int numSamples);

    double sampleRate = 44100.0;
    double passCount = 1.4884;
    double spread = 0.0254647908;
    double partialPass = 0.96;
    double previousInput[2] = {};
    bool sineVariant = false;
    double lastOutput[2] = {};

private:
    double sine (double u) const;
    double shape (int channel, double x);
};
