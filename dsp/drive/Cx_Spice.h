#pragma once

#include "dsp/drive/All_Dist_Component.h"
#include "dsp/filters/All_EQ_Component.h"

#include <juce_audio_basics/juce_audio_basics.h>

// Console colouration: a parallel saturation whose drive follows the compressor's gain reduction,
// "Condition" and the equaliser settings, between a pre-emphasis and a de-emphasis peak.
//
// Plain class: the processor writes the public settings and calls everything on the audio thread
// (or while no block runs); nothing here locks, and only prepareToPlay allocates.
class Cx_Spice
{
public:
    Cx_Spice();

    // maxBlockSize is the largest working block (twice the host block when oversampled). Refuses
    // (returns false, changes nothing) a rate that is not positive and finite, a channel count other
    // than 1 or 2, or a negative block size.
    bool prepareToPlay (double sampleRate, int numChannels, int maxBlockSize);

    // The colouration of one block, in place.
    void processAudio (juce::AudioBuffer<double>& buffer);

    // Equaliser voicing: model 0 "84", 1 "31", 2 "MOD"; eqOn false voices the equaliser-off case.
    // Writes eqSelect, emphasisGainDb, emphasisFrequency, emphasisQ, model and mixFloor, then
    // updateEmphasis. A model outside 0..2 with the equaliser on is refused.
    bool setEqualiserVoicing (int eqModel, bool eqOn);

    // Both emphasis peaks from emphasisFrequency, emphasisQ and emphasisGainDb (+ before, - after).
    void updateEmphasis();

    // The five condition terms from the condition amount c (not finite: refused).
    bool setConditionAmount (double c);

    int numChannels = 2;
    juce::AudioBuffer<double> wetCopy;
    All_Dist_Component drive;
    double reductionDrive = 1.0;
    double inputGain = 0.0;
    double mix = 0.0;
    double mixOffset = 0.0;
    double gainBias = 0.0;
    double mixBias = 0.0;
    double driveBase = 0.0;
    double mixAdd = 0.0;
    double blend = 0.5;
    double mixFloor = 0.04;
    double mixFloorAdd = 0.1;
    int model = -10;
    int reductionSource = 1; // 1: the main compressor engine, 0: its first stage
    int eqSelect = 0; // 3 with the equaliser off
    int emphasisMode = 0; // preamp model, 3 with the preamp off; the emphasis runs for 0 and 1
    double mainReductionLeft = 1.0;
    double mainReductionRight = 1.0;
    double firstReductionLeft = 1.0;
    double firstReductionRight = 1.0;
    All_EQ_Component preEmphasis;
    All_EQ_Component deEmphasis;
    int emphasisFrequency = 1100;
    double emphasisQ = 1.0;
    double emphasisGainDb = 1.0;

    static constexpr double minimumReductionDrive = 0.0001;
    static constexpr double maximumReductionDrive = 0.16;

private:
    void updateDriveSettings();
    void processChunk (juce::AudioBuffer<double>& buffer, bool emphasis);

    int maxBlock = 0;
};
