#pragma once

#include "dsp/stereo/Stereo_Imager.h"

#include <juce_audio_basics/juce_audio_basics.h>

// The strip's stereo-width stage: imager A narrows before the equaliser and
// compressor, imager B (or the simple side gain in mode 1) widens after them.
// The mode follows the preamp model (0..2, 3 with the preamp off).
class Cx_Imager
{
public:
    Cx_Imager();

    void prepareToPlay (double newSampleRate, int numChannels);

    // Turns one amount and two compressor-dependent factors into the imager
    // settings of the current mode.
    void Set_Imager_Amount (const double& newAmount, const double& a, const double& b);

    // First pass: imager A, when prepared for two channels and the amount is above 0.
    void processPassOne (juce::AudioBuffer<double>& buffer);
    // Second pass: imager B (modes 0, 2), the simple side gain (mode 1), nothing (mode 3), when prepared for
    // two channels and the buffer has them; widen false leaves the pass out (the stage is off). Then the gain
    // stage that follows, over every channel of the buffer: gainFrom to gainTo across the block, Block_Ramp's
    // products. A gain that stays put rides on imager B's pass, which scales its output once.
    void processPassTwo (juce::AudioBuffer<double>& buffer, double gainFrom = 1.0, double gainTo = 1.0,
                         bool widen = true);

    // Written by the preamp model selection before Set_Imager_Amount.
    int mode = 0;

    double getAmount() const { return amount; }
    double getSampleRate() const { return sampleRate; }
    int getNumChannels() const { return channelCount; }
    double getSimpleSideGain() const { return simple.sideGain; }

    Stereo_Imager imagerA;
    Stereo_Imager imagerB;

    static constexpr double inputGain = 0.001;
    static constexpr double outputGain = 1000.0;

private:
    // Plain side gain: mid unchanged, side x (1 + 2 g).
    struct Simple_Width
    {
        void process (juce::AudioBuffer<double>& buffer, int channels) const;

        double sampleRate = 44100.0;
        int channelCount = 2;
        double sideGain = 0.0;
        double correctionWeight = 0.0;
        double correctionSlope = -0.33333333333333;
        double rateRatio = 1.0;
    };

    void runImager (Stereo_Imager& imager, juce::AudioBuffer<double>& buffer, double afterGain = 1.0);
    int usableChannels (const juce::AudioBuffer<double>& buffer) const;

    int channelCount = 1;
    double sampleRate = 48000.0;
    Simple_Width simple;
    double amount = 0.5;
};
