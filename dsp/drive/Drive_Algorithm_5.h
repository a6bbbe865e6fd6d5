#pragma once

// Power-law soft clipper.
class Drive_Algorithm_5
{
public:
    // Refuses amounts that would give an order outside 1..10 (a zero order divides by zero).
    bool setAmount (double amount);
    void setBalance (double width);
    void prepare (double sampleRate);
    void processMono (double* samples, int numSamples);
    void processStereo (double* left, double* right, int numSamples);

    double sampleRate = 44100.0;
    double amount = 0.5;
    int order = 1;
    double orderValue = 1.0;
    double inverseOrder = 1.0;
    double inverseOrderPlusOne = 0.5;
    double onePlusInverseOrder = 2.0;
    // Balance gain pairs G1, G2, G3, [channel].
    double gain1[2] = { 1.0, 1.0 };
    double gain2[2] = { 1.0, 1.0 };
    double gain3[2] = { 1.0, 1.0 };
    double lastOutput[2] = {};

private:
    double shape (int channel, double x, bool stereo);
};
