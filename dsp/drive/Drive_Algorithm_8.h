/*
 * Declares a curve selector with no filter state. curveType is set by setAmount(), there are three
 * balance gain pairs for stereo, and lastOutput keeps each channel's most recent result.
 */
#pragma once

// Sine clipper with three selectable curves.
class Drive_Algorithm_8
{
public:
    bool setAmount (double amount);
    void setBalance (double width);
    void prepare (double sampleRate);
    void processMono (double* samples, int numSamples);
    void processStereo (double* left, double* right, int numSamples);

    double sampleRate = 44100.0;
    int curveType = 1;
    double gain1[2] = { 1.0, 1.0 };
    double gain2[2] = { 1.0, 1.0 };
    double gain3[2] = { 1.0, 1.0 };
    double lastOutput[2] = {};

private:
    double shapeMono (double x) const;
    double shapeStereo (int channel, double x) const;
};
