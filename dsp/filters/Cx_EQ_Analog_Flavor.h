#pragma once

#include "dsp/filters/All_EQ_Component.h"

// Low shelf that follows the "Analog Flavor" impulse response, voiced per
// equaliser model.
class Cx_EQ_Analog_Flavor
{
public:
    Cx_EQ_Analog_Flavor();

    void prepareToPlay (double sampleRate, int blockSize, int numChannels);

    // flavor = the "Analog Flavor" choice plus 1 (1..6). The model-0 row also
    // serves while the equaliser is off. Outside the table the stored values are
    // kept, re-applied, and false is returned.
    bool updateParam_AF_Shelf (const int& flavor, const int& eqModel, const bool& eqOn);

    void processAudio (juce::AudioBuffer<double>& buffer) noexcept;

    double sampleRate = 48000.0;
    EQ_Band_Setting bandSetting;
    All_EQ_Component band; // low shelf with Q
};
