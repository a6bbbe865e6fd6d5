#pragma once

#include "dsp/filters/All_EQ_Component.h"

// High band: a high shelf (slope from Q) and a peak, placed by the model's
// formulas. Both bands always run, also at "OFF".
class Cx_EQ_Shelf_2_Hi
{
public:
    Cx_EQ_Shelf_2_Hi();

    // Stores the working rate, prepares the bands and re-applies their settings.
    void prepareToPlay (double sampleRate, int blockSize, int numChannels);

    // Model 0..2, index 0 ("OFF") .. 3, drive value in dB as the processor's high
    // band control computes it. Refused (false) outside the tables or for a
    // non-finite drive: stored values are kept and only re-applied.
    bool updateParam_H_Shelf (const int& eqModel, const int& freqIndex, const float& driveDb);

    // Band 1, then band 2.
    void processAudio (juce::AudioBuffer<double>& buffer) noexcept;
    // The bands processAudio runs this block, in order; at most maxBands.
    static constexpr int maxBands = 2;
    int activeBands (All_EQ_Component** out) noexcept;

    float getHighBoost() const noexcept { return highBoost; }
    float getFrequencyOffset() const noexcept { return frequencyOffset; }

    double sampleRate = 48000.0;
    bool measurementOn = false;
    float stereoOffsets[6] = { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f };

    int frequencyIndex = 0;
    EQ_Band_Setting band1Setting, band2Setting;
    All_EQ_Component band1; // high shelf, slope from Q
    All_EQ_Component band2; // Orfanidis peak

private:
    void applyBands();

    float frequencyOffset = 0.0f;
    float highBoost = 0.0f;
};
