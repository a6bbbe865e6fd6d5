#pragma once

#include "dsp/filters/All_EQ_Component.h"

// Mid band: one peak, always processed, with a normal and a high-Q voicing per
// model. Also works out the level compensation the master gain applies.
class Cx_EQ_Mid_PEQ
{
public:
    Cx_EQ_Mid_PEQ();

    // Stores the working rate, prepares the band and re-applies its setting.
    void prepareToPlay (double sampleRate, int blockSize, int numChannels);

    // Model 0..2, index 0 ("OFF") .. 6, "Mid HiQ" 0/1, gain in dB. Refused (false)
    // outside the tables or for a non-finite gain: stored values are kept and
    // only re-applied.
    bool updateParam_Mid (const int& eqModel, const int& freqIndex, const int& hiQ, const double& gainDb);

    void processAudio (juce::AudioBuffer<double>& buffer) noexcept;
    // The bands processAudio runs this block, in order; at most maxBands.
    static constexpr int maxBands = 1;
    int activeBands (All_EQ_Component** out) noexcept;

    double getMidBoost() const noexcept { return midBoost; }
    double getMidCompensation() const noexcept { return midCompensation; }
    double getNormalisedGain() const noexcept { return normalisedGain; }

    double sampleRate = 48000.0;
    bool measurementOn = false;
    float stereoOffsets[6] = { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f };

    int frequencyIndex = 0;
    EQ_Band_Setting bandSetting;
    All_EQ_Component band; // Orfanidis peak

private:
    void applyBand();

    double midBoost = 0.0;
    double midCompensation = 0.0;
    double normalisedGain = 0.0;
    double boostCompensationFactor = 0.0;
    double cutCompensationFactor = 0.0;
};
