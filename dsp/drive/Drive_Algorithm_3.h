/*
 * Declares the state for a sine shaper with a tapped delay. It holds per-channel filter,
 * feedforward and feedback accumulators, each split into two states used on alternate samples. It
 * also holds the coefficients that prepare() derives from width and the rate.
 */
#pragma once

// Sine shaper with a tapped feedback delay.
class Drive_Algorithm_3
{
public:
    Drive_Algorithm_3();

    void prepare (double sampleRate);
    void processMono (double* samples, int numSamples);
    void processStereo (double* left, double* right, int numSamples);

    // This is twice positionLimit plus one, so the second, mirrored write always lands inside the
    // array.
    static constexpr int delayLength = 263;
    static constexpr int positionLimit = 131;

    double sampleRate = 44100.0;
    double lowPass[2][2] = {}; // [channel][state]
    double delayLine[2][delayLength] = {};
    double feedforward[2][2] = {};
    double feedback[2][2] = {};
    int writePosition = 0;
    bool alternate = true;
    double width = 0.51;
    double inputDrive = 0.8128305161640992;
    double outputLevel = 0.36982817978026616;
    double rateRatio = 1.0;
    double lowPassCoefficient = 0.0;
    double feedforwardCoefficient = 0.0;
    double feedbackCoefficient = 0.0;
    double outputScale = 0.0;
    bool sineVariant = false;
    double lastOutput[2] = {};

    // Weighted sum of the taps at the current write position (without the 1/128 scale).
    double tapSum (int channel) const;

private:
    double sine (double u) const;
    double shape (int channel, int state, double x);
};
