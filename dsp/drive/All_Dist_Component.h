#pragma once

#include "dsp/drive/Distortion.h"
#include "dsp/drive/Drive_Algorithm_1.h"
#include "dsp/drive/Drive_Algorithm_10.h"
#include "dsp/drive/Drive_Algorithm_11.h"
#include "dsp/drive/Drive_Algorithm_12.h"
#include "dsp/drive/Drive_Algorithm_13.h"
#include "dsp/drive/Drive_Algorithm_14.h"
#include "dsp/drive/Drive_Algorithm_2.h"
#include "dsp/drive/Drive_Algorithm_3.h"
#include "dsp/drive/Drive_Algorithm_4.h"
#include "dsp/drive/Drive_Algorithm_5.h"
#include "dsp/drive/Drive_Algorithm_6.h"
#include "dsp/drive/Drive_Algorithm_7.h"
#include "dsp/drive/Drive_Algorithm_8.h"
#include "dsp/drive/Drive_Algorithm_9.h"
#include "dsp/drive/Drive_Math.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <memory>

// Drive engine: ramped input gain, one selectable saturation (a waveshaper curve for positive
// model indexes, a numbered drive model for -1..-14, nothing for 0), left/right skew and an
// internal ramped wet/dry mix against a copy of its own input.
//
// Every call runs on the audio thread (or while no block runs); the engine has no locks.
class All_Dist_Component
{
public:
    All_Dist_Component();
    ~All_Dist_Component();

    // Sizes every buffer for blocks of up to maxBlockSize samples (the working block, i.e. twice
    // the host block when oversampled) and prepares every model for the rate. Refuses (returns
    // false, changes nothing) a rate that is not positive and finite, a channel count other than
    // 1 or 2, or a negative block size. The only call that allocates.
    bool prepareToPlay (double sampleRate, int numChannels, int maxBlockSize);

    // Returns false and changes nothing for a non-finite number.
    bool set_Param (const int& model, const double& amount, const double& inputGain, const double& mix,
                    const double& postGain, const bool& postGainOn);
    bool set_StereoBalance (const double& amount, const double& skew);

    // In place. callerMixes false: the engine mixes with its own copy of the input.
    void processAudio (juce::AudioBuffer<double>& buffer, const bool& callerMixes);
    // wet = wet * mix + dry * (1 - mix), both factors gliding when mix changed; works over the
    // shorter of the two buffers and the channels both have.
    void processAudio_Post (juce::AudioBuffer<double>& wet, juce::AudioBuffer<double>& dry);
    // The steps an owner runs around the engine, each in one call. Where the engine has a one-pass form for its
    // model and the buffers it takes it (the same samples, or for the atan curve within the rounding of its merged
    // factors); otherwise it runs the steps one after the other.

    // The owner's trim gliding from trimFrom to trimTo over the block (trimFrom throughout when they are equal),
    // each trimmed sample also copied to dry over the channels dry has (a silent block is only copied), then
    // processAudio (buffer, true).
    void processTrimmed (juce::AudioBuffer<double>& buffer, juce::AudioBuffer<double>& dry, double trimFrom,
                         double trimTo);

    // wet becomes a copy of source (their channels and lengths alike), then processAudio (wet, true).
    void processCopyOf (const juce::AudioBuffer<double>& source, juce::AudioBuffer<double>& wet);

    // processAudio_Post (wet, dry), then each dry sample becomes dry * keep + mixed * blend, mixed being the
    // sample processAudio_Post left in wet.
    void processAudio_PostBlend (juce::AudioBuffer<double>& wet, juce::AudioBuffer<double>& dry, double keep,
                                 double blend);

    // first.processAudio_Post (buffer, firstDry), then processAudio (buffer, false), then the owner's output gain
    // gliding from gainFrom to gainTo over the block.
    void processAfterMix (All_Dist_Component& first, juce::AudioBuffer<double>& buffer,
                          juce::AudioBuffer<double>& firstDry, double gainFrom, double gainTo);

    // Sine-variant flags of models -2, -3, -4, -13 and -14 (the owners set them to true).
    void setSineVariant (bool useVariant);

    // Where the dither states get their seeds at the next prepareToPlay (empty: random).
    void setSeedSource (Drive_Seed_Source source);

    int getMaxBlockSize() const { return maxBlock; }

    juce::AudioBuffer<double> dryCopy;
    int numChannels = 2;
    int model = 0;
    double inputGain = 0.0;
    float mix = 0.0f;
    double postGain = 1.0;
    double dcBias = 0.0;
    bool postGainOn = false;
    Distortion waveshaperLeft;
    Distortion waveshaperRight;
    std::unique_ptr<Drive_Algorithm_1> algorithm1;
    std::unique_ptr<Drive_Algorithm_2> algorithm2;
    std::unique_ptr<Drive_Algorithm_3> algorithm3;
    std::unique_ptr<Drive_Algorithm_4> algorithm4;
    std::unique_ptr<Drive_Algorithm_5> algorithm5;
    std::unique_ptr<Drive_Algorithm_6> algorithm6;
    std::unique_ptr<Drive_Algorithm_7> algorithm7;
    std::unique_ptr<Drive_Algorithm_8> algorithm8;
    std::unique_ptr<Drive_Algorithm_9> algorithm9;
    std::unique_ptr<Drive_Algorithm_10> algorithm10;
    std::unique_ptr<Drive_Algorithm_11> algorithm11;
    std::unique_ptr<Drive_Algorithm_12> algorithm12;
    std::unique_ptr<Drive_Algorithm_13> algorithm13;
    std::unique_ptr<Drive_Algorithm_14> algorithm14;
    double previousWetGain = 0.0;
    double previousDryGain = 0.0;
    double previousInputGain = 0.0;
    double balanceWidth = 0.0;
    double balanceSkew = 0.0;
    double wetLevel = 1.0;
    double dryLevel = 1.0;
    double peakLevel = 0.0;
    bool peakOn = false;
    double rmsLevel = 0.0;
    bool rmsOn = false;

private:
    // The one-pass forms of the calls above. Each does nothing and returns false where it does not apply;
    // afterMixInOnePass returns 2 when it did everything, 1 when only first's mix is done (a sample needs the
    // clipper's per-sample form), 0 when it did nothing.
    bool trimmedInOnePass (juce::AudioBuffer<double>& buffer, double* dryLeft, double* dryRight, double trimFrom,
                           double trimStep);
    bool copyInOnePass (const juce::AudioBuffer<double>& source, juce::AudioBuffer<double>& wet);
    bool postBlendInOnePass (juce::AudioBuffer<double>& wet, juce::AudioBuffer<double>& dry, double keep, double blend);
    int afterMixInOnePass (All_Dist_Component& first, juce::AudioBuffer<double>& buffer,
                           juce::AudioBuffer<double>& firstDry, double gainFrom, double gainTo);

    // Whether a block adds the DC bias (one beyond the smallest that counts).
    bool addsBias() const noexcept { return std::abs (dcBias) > 0.001; }
    // Whether a block needs the plain steps: the one-pass forms add no bias and measure no levels.
    bool needsPlainSteps() const noexcept { return addsBias() || peakOn || rmsOn; }

    void processBlock (juce::AudioBuffer<double>& buffer, bool callerMixes);
    void runModel (juce::AudioBuffer<double>& buffer, int channels, int numSamples);
    void runAtanCurveStereo (double* left, double* right, int numSamples, double skew, double width,
                             double* dryLeft = nullptr, double* dryRight = nullptr, double trimFrom = 1.0,
                             double trimStep = 0.0);

    Drive_Seed_Source seedSource;
    int maxBlock = 0;
};
