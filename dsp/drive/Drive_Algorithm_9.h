/*
 * Declares per-channel state for a high-pass that follows the signal, ahead of a sine shaper.
 * There are two filter states per channel, picked by an alternating flag. It also holds the
 * smoothing, wet, sine-blend, S and R terms that setAmount() precomputes.
 */
#pragma once

// Sine shaper behind a high-pass whose corner moves with the signal.
class Drive_Algorithm_9
{
public:
    bool setAmount (double amount);
    void prepare (double sampleRate);
    void processMono (double* samples, int numSamples);
    void processStereo (double* left, double* right, int numSamples);

    double sampleRate = 44100.0;
    double amount = 0.5;
    double filterState[2][2] = {}; // [channel][state]
    bool alternate = false;
    float coefficientSelector = 0.0f;
    double baseCoefficient = 0.005832;
    double smoothing = 0.0;
    double wet = 0.0;
    double sineBlend = 0.0;
    double S = 0.0;
    double R = 0.0;
    double lastOutput[2] = {};

private:
    double shape (int channel, int state, double x);
};
