#pragma once

// Band-split sine shaper: low band and remainder shaped apart, then shaped together.
class Drive_Algorithm_6
{
public:
    Drive_Algorithm_6();

    bool setAmount (double amount);
    void setBalance (double width);
    void prepare (double sampleRate);
    void processMono (double* samples, int numSamples);
    void processStereo (double* left, double* right, int numSamples);

    double sampleRate = 44100.0;
    double amount = 0.5;
    double coefficient = 0.0;
    double lowPass[2][2] = {}; // [channel][state]
    bool alternate = false;
    // Balance gains per channel.
    double inputGain[2] = { 1.0, 1.0 };
    double outputGain[2] = { 1.0, 1.0 };
    double finalInputGain[2] = { 1.0, 1.0 };
    double finalOutputGain[2] = { 1.0, 1.0 };
    double lastOutput[2] = {};

private:
    double shape (int channel, int state, double x, bool stereo);
    void updateCoefficient();
};
