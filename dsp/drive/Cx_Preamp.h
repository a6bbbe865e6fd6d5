#pragma once

#include "dsp/drive/All_Dist_Component.h"
#include "dsp/filters/All_EQ_Component.h"

#include <juce_audio_basics/juce_audio_basics.h>

// Preamp of the channel strip: input trim, a first drive stage followed by two tone filters and
// mixed with the trimmed dry signal, an optional second drive stage and an output gain.
// Models: 0 "84", 1 "31", 2 "Mod"; lineMic false LINE, true MIC.
//
// Every call runs on the audio thread (or while no block runs); no locks inside.
class Cx_Preamp
{
public:
    Cx_Preamp();

    // maxBlockSize is the largest working block (twice the host block when oversampled).
    // Refuses (returns false, changes nothing) a rate that is not positive and finite, a channel
    // count other than 1 or 2, or a negative block size. The only call that allocates.
    bool prepareToPlay (double sampleRate, int numChannels, int maxBlockSize);

    // Re-voices stages, filters, trim and output gain for the "Preamp" value (dB), the model
    // and the mode. Ignores a non-finite value.
    void Set_Preamp (const double& preampDb);
    // Left/right skew of the first stage; ignores a non-finite amount.
    void Set_Stereo_Balance (const double& amount);
    // "Trim" in dB: stores trimDb and recomputes trimGain with the current offsets.
    void Set_Trim (const double& trimDbValue);

    void processAudio (juce::AudioBuffer<double>& buffer);

    // 10^(dB/20), exactly 0 at -100 dB or below.

    bool lineMic = false;
    double trimDb = 0.0;
    double trimGain = 0.0;
    int model = 0;
    double preampDb = 1.0;
    double drive = 1.0;
    double balanceAmount = 0.5;
    All_Dist_Component stage1;
    double driveModulation = 0.0;
    double stageInputGain = 0.0;
    double clampedDrive = 0.0;
    double trimOffsetDb = 0.0;
    double driveTrimDb = 0.0;
    double outputGain = 0.0;
    // Terms of the output level: A (low drive), B (very low drive), C and E (high drive).
    double compensationA = 0.0;
    double compensationB = 0.0;
    double compensationC = 0.0;
    double compensationE = 0.0;
    double measurementOffsetDb = 0.0;
    All_Dist_Component stage2;
    All_EQ_Component toneLow;
    All_EQ_Component toneHigh;
    double toneLowGainDb = 0.0;
    double toneHighGainDb = 0.0;
    int numChannels = 1;
    double sampleRate = 48000.0;
    double skewScale = 1.0;
    bool measurementOffsets = false;
    double micTrimOffsetDb = 0.0;
    double currentLevel = 0.0;
    juce::AudioBuffer<double> dryCopy;
    double previousTrimGain = 0.0;
    double previousOutputGain = 0.0;

private:
    void processBlock (juce::AudioBuffer<double>& buffer);
    int maxBlock = 0;
};
