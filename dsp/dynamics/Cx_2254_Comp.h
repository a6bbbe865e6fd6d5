#pragma once

#include "dsp/dynamics/All_Comp_Component.h"
#include "dsp/filters/All_EQ_Component.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <memory>

// The channel compressor ("25" and "32" families): a main engine, a first-stage
// engine that keeps colouring while the compressor is off, two equaliser bands
// driven by the gain reduction, a texture stage and ramped make-up and mix.
//
// The processor writes the public settings and calls the setters on the audio
// thread (or while no block runs); nothing here locks or allocates after
// prepareToPlay.
class Cx_2254_Comp
{
public:
    explicit Cx_2254_Comp (int hostKind);
    ~Cx_2254_Comp();

    // blockSize is the working block size (twice the host block when oversampled).
    void prepareToPlay (double sampleRate, int blockSize, int numChannels);

    // Recomputes every engine argument from the settings below.
    void updateParams_Comp();
    // Parameterises the first stage for "Comp Enable" Off.
    void Set_Param_For_Comp_Bypass (const double& conditionAmount);
    // Side-chain shelves of the main engine from the equaliser band controls.
    void Set_Comp_SC_EQ (const int& lowIndex, const double& lowGain, const int& midIndex, const double& midGain,
                         const int& hiIndex, const double& hiGain, const bool& preEq);
    void Add_Dist_Texture (juce::AudioBuffer<double>& block, const double& high, const double& low,
                           const double& amount);

    // One block at the working rate, with "Power" On, whatever "Comp Enable" says.
    void processAudio (juce::AudioBuffer<double>& block);

    // Sets the main engine's Modern detectors' optical mix and floor depth and
    // aligns both detection states with the envelope.
    void setMainModernDetection (double optoMix, double floorDepth);

    // Makes the next block start where the ramped values stand (after preparation).
    void resetRamps();

    // Per-thread generator for the per-block draw; tests may seed it.
    static juce::Random& threadRandom();

    // ---- Settings written by the processor ----
    bool measurementOn = false;
    int family = 0; // 0 "25", other "32"
    double thresholdDb = 1.0;
    double preampOffset = 0.0;
    float ratioIndex = 4.0f;
    double ratioWet = 1.0;
    int recoveryIndex = 117;
    bool autoRecovery = false;
    double makeupGain = 1.0;
    double mix = 0.0;
    double wet = 1.0;
    bool nuance = false;
    bool enabled = true;
    bool midSide = false;
    double routingOffset = 0.0; // the mid boost, dB
    double modelThresholdOffset = 0.0;
    double measurementSetting = 0.0;
    bool noiseEnabled = true;
    bool textureEnabled = true;
    double condition = 1.0;
    double midSideGains[4] = { 1.0, 1.0, 1.0, 1.0 };

    // ---- Derived by updateParams_Comp and Set_Comp_SC_EQ ----
    double ratioValue = 0.0;
    double ratioThresholdOffset = 0.0;
    double recoveryRelease = 0.0;
    double recoveryAmount = 0.0;
    double recoveryThresholdOffset = 0.0;
    double rmsBase = 0.0;
    double glueScale = 0.0;
    double modelOffset = 0.0;
    double sidechainHighPassBase = 0.0;
    double nuanceParallel = 0.0;
    double sidechainMidFactor = 0.0;

    // ---- Per block ----
    double reductionAmount = 0.0;
    float eqLowGain = 0.0f;
    float eqHighGain = 0.0f;
    double previousMakeupGain = 1.0;
    double previousWet = 1.0;

    std::unique_ptr<All_Comp_Component> mainEngine;
    std::unique_ptr<All_Comp_Component> firstStage;
    std::unique_ptr<All_EQ_Component> eqLow;
    std::unique_ptr<All_EQ_Component> eqHigh;

private:

    int channelCount = 2;
    double sampleRate = 48000.0;
    juce::AudioBuffer<double> sidechainCopy;
};

