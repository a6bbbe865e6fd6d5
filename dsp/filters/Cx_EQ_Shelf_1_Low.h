#pragma once

#include "dsp/filters/All_EQ_Component.h"

// Low band: a peak, a low shelf with Q and a second peak, placed by the model's
// formulas so their sum follows the modelled unit's low control.
class Cx_EQ_Shelf_1_Low
{
public:
    Cx_EQ_Shelf_1_Low();

    // Stores the working rate, prepares the bands and re-applies their settings.
    void prepareToPlay (double sampleRate, int blockSize, int numChannels);

    // Model 0..2, index 0 ("OFF") .. 4, gain in dB. Refused (false) outside the
    // tables or for a non-finite gain: stored values are kept and only re-applied.
    bool updateParam_L_Shelf (const int& eqModel, const int& freqIndex, const float& gainDb);

    // Band 1 only runs while the index is not "OFF"; bands 2 and 3 always run.
    bool isBand1Active() const noexcept { return frequencyIndex != 0; }

    // Band 2, band 3, then band 1 when active.
    void processAudio (juce::AudioBuffer<double>& buffer) noexcept;
    // The bands processAudio runs this block, in order; at most maxBands.
    static constexpr int maxBands = 3;
    int activeBands (All_EQ_Component** out) noexcept;

    float getLowBoost() const noexcept { return lowBoost; }
    float getGainOffset() const noexcept { return gainOffset; }

    double sampleRate = 48000.0;
    bool measurementOn = false;
    double measurementSetting = 0.0; // added to band 1's gain of model 0
    float stereoOffsets[6] = { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f };

    int frequencyIndex = 0;
    EQ_Band_Setting band1Setting, band2Setting, band3Setting;
    All_EQ_Component band1; // Orfanidis peak
    All_EQ_Component band2; // low shelf with Q
    All_EQ_Component band3; // Orfanidis peak

private:
    void applyBands();

    float gainOffset = 0.0f;
    float lowBoost = 0.0f;
};
