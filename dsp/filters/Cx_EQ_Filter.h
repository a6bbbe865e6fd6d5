#pragma once

#include "dsp/filters/All_EQ_Component.h"

// High-pass and low-pass controls of the equaliser. Each is a pair of bands
// voiced per equaliser model: the high-pass a peak plus a biquad high-pass,
// the low-pass a high shelf with Q plus a peak (rows per working rate).
class Cx_EQ_Filter
{
public:
    static constexpr int highPassOff = 0;
    static constexpr int lowPassOff = 5;

    Cx_EQ_Filter();

    // Stores the working rate, prepares the four bands and re-applies their settings.
    void prepareToPlay (double sampleRate, int blockSize, int numChannels);

    // Model 0..2, index 0 ("OFF") .. 4. An input outside the tables is refused
    // (false): stored values are kept and only re-applied.
    bool updateParam_HP (const int& eqModel, const int& hpIndex);
    // Model 0..2, index 0..4, 5 ("OFF"). Rates without a row keep the previous row.
    bool updateParam_LP (const int& eqModel, const int& lpIndex);

    // Gating the processor follows: a pair is processed only while it is not "OFF".
    bool isHighPassActive() const noexcept { return highPassIndex != highPassOff; }
    bool isLowPassActive() const noexcept { return lowPassIndex != lowPassOff; }

    // Run the pair (peak then high-pass; shelf then peak) when active, else nothing.
    void processHighPass (juce::AudioBuffer<double>& buffer) noexcept;
    // The bands each pass runs this block, in order (none while switched off); at most maxBands.
    static constexpr int maxBands = 2;
    int highPassBands (All_EQ_Component** out) noexcept;
    int lowPassBands (All_EQ_Component** out) noexcept;
    void processLowPass (juce::AudioBuffer<double>& buffer) noexcept;

    double sampleRate = 48000.0;
    bool measurementOn = false;
    float stereoOffsets[6] = { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f };

    int highPassIndex = 0;
    int lowPassIndex = lowPassOff;

    EQ_Band_Setting hpPeakSetting, hpFilterSetting, lpShelfSetting, lpPeakSetting;
    All_EQ_Component hpPeak; // Orfanidis peak
    All_EQ_Component hpFilter; // biquad high-pass
    All_EQ_Component lpShelf; // high shelf with Q
    All_EQ_Component lpPeak; // Orfanidis peak

private:
    void applyHighPass();
    void applyLowPass();
};
