#pragma once

// Gain-riding clipper: a gain state that rises on quiet input and falls on loud input.
class Drive_Algorithm_1
{
public:
    void setAmount (double amount);
    void prepare (double sampleRate);
    void processMono (double* samples, int numSamples);
    void processStereo (double* left, double* right, int numSamples);

    int tinyFactor = 17;
    double gainState = 1.0;
    double incrementLeft = 0.0;
    double incrementRight = 0.0;
    double lastOutputLeft = 0.0;
    double lastOutputRight = 0.0;
    double lowerLimit = 0.3;
    double upperLimit = 2.0;

private:
    double substitute (double x) const;
};
