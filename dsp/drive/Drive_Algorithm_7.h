/*
 * Declares per-channel state for an asymmetric clipper. It holds fixed upper and lower thresholds,
 * followers that hold the eased value while a threshold is crossed, and the easing weight that
 * setAmount() derives from amount and the rate.
 */
#pragma once

// Asymmetric clipper that eases towards its thresholds.
class Drive_Algorithm_7
{
public:
    bool setAmount (double amount);
    void prepare (double sampleRate);
    void processMono (double* samples, int numSamples);
    void processStereo (double* left, double* right, int numSamples);

    double sampleRate = 44100.0;
    double amount = 0.5;
    double upperThreshold = 0.766;
    double upperFollower[2] = { 0.766, 0.766 };
    double lowerThreshold = -0.966;
    double lowerFollower[2] = { -0.966, -0.966 };
    double previousOutput[2] = {};
    double easing = 0.0;
    double easingComplement = 1.0;

private:
    double shape (int channel, double x);
};
