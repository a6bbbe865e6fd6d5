/*
 * Runs a parallel saturation between a pre-emphasis peak and a mirrored de-emphasis peak.
 * prepareToPlay sizes wetCopy and prepares the drive engine and both peaks. setEqualiserVoicing
 * and setConditionAmount store terms that updateDriveSettings turns into the engine's input gain
 * and mix once per block. processAudio glides the emphasis gain, refreshes those settings, then
 * hands processChunk the block whole or in maxBlock pieces. Until prepareToPlay succeeds, maxBlock
 * is 0, so any non-empty block is left untouched.
 */
#include "dsp/drive/Cx_Spice.h"
#include "dsp/util/Lanes.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int peakBand = Band_Type::orfanidisPeak;
constexpr double emphasisGlideFactor = 1.3;
constexpr double emphasisGlideCeiling = 1.5;

// One voicing per equaliser model. setEqualiserVoicing copies the peak frequency and Q, the engine
// model number passed to set_Param, and the mix floor.
struct Voicing
{
    int frequency;
    double q;
    int model;
    double mixFloor;
};

// "84", "31", "MOD"
constexpr Voicing voicings[3] = { { 1100, 1.0, -10, 0.04 }, { 660, 1.0, -9, 0.05 }, { 4400, 1.0, -6, 0.03 } };
// Used with the equaliser off. Frequency and Q keep the last voicing's values, but the gain is 0
// dB, so both peaks are flat.
constexpr int equaliserOffModel = -6;
constexpr double equaliserOffMixFloor = 0.02;
} // namespace

// The peaks are configured from the member defaults so they are valid before any voicing call.
Cx_Spice::Cx_Spice()
{
    drive.setSineVariant (true);
    updateEmphasis();
}

bool Cx_Spice::prepareToPlay (double sampleRate, int channels, int maxBlockSize)
{
    // Any refusal returns before a member is written.
    if (!std::isfinite (sampleRate) || sampleRate <= 0.0 || (channels != 1 && channels != 2) || maxBlockSize < 0)
        return false;

    numChannels = channels;
    maxBlock = maxBlockSize;
    wetCopy.setSize (channels, maxBlockSize);
    drive.prepareToPlay (sampleRate, channels, maxBlockSize);
    preEmphasis.prepareToPlay (sampleRate, maxBlockSize, channels);
    deEmphasis.prepareToPlay (sampleRate, maxBlockSize, channels);

    // The peaks' coefficients belong to the rate: re-design them here, since an oversampling switch
    // re-prepares without re-voicing.
    preEmphasis.updateParameter();
    deEmphasis.updateParameter();
    return true;
}

bool Cx_Spice::setEqualiserVoicing (int eqModel, bool eqOn)
{
    // Resetting the gain to 1 dB restarts the glide in processAudio. Off sets 0 dB, which the
    // glide skips.
    if (eqOn)
    {
        if (eqModel < 0 || eqModel > 2)
            return false;
        const auto& v = voicings[eqModel];
        eqSelect = eqModel;
        emphasisGainDb = 1.0;
        emphasisFrequency = v.frequency;
        emphasisQ = v.q;
        model = v.model;
        mixFloor = v.mixFloor;
    }
    else
    {
        eqSelect = 3;
        emphasisGainDb = 0.0;
        model = equaliserOffModel;
        mixFloor = equaliserOffMixFloor;
    }
    updateEmphasis();
    return true;
}

void Cx_Spice::updateEmphasis()
{
    const auto f = static_cast<float> (emphasisFrequency);
    const auto q = static_cast<float> (emphasisQ);
    const auto g = static_cast<float> (emphasisGainDb);
    preEmphasis.configure (peakBand, 0, f, q, g);
    // The negated gain makes the de-emphasis peak cancel the pre-emphasis one at the same
    // frequency and Q.
    deEmphasis.configure (peakBand, 0, f, q, -g);
}

bool Cx_Spice::setConditionAmount (double c)
{
    if (!std::isfinite (c))
        return false;
    // For example, c = 0 gives driveBase 0.7, blend 0.2 and the rest 0. c = 1 gives driveBase
    // min(1.3, 1.25) = 1.25, mixAdd 0.15, blend 0.5, mixOffset 0.5 and mixFloorAdd 0.1.
    driveBase = std::min (0.6 * c + 0.7, 1.25);
    mixAdd = 0.15 * c;
    blend = 0.3 * c + 0.2;
    mixOffset = 0.5 * c;
    mixFloorAdd = 0.1 * c;
    return true;
}

void Cx_Spice::updateDriveSettings()
{
    // Takes the quieter channel's reduction, scaled by 0.04 for the first stage or 0.18 for the
    // main engine. Any other source keeps the previous value. A NaN falls to the minimum, and then
    // the value is clamped to [0.0001, 0.16].
    if (reductionSource == 0)
        reductionDrive = std::min (firstReductionLeft, firstReductionRight) * 0.04;
    else if (reductionSource == 1)
        reductionDrive = std::min (mainReductionLeft, mainReductionRight) * 0.18;
    if (!std::isfinite (reductionDrive))
        reductionDrive = minimumReductionDrive;
    reductionDrive = std::clamp (reductionDrive, minimumReductionDrive, maximumReductionDrive);

    const double a = reductionDrive;
    // Example: gainBias 0, driveBase 0.7 and a = 0.16 give 0.86 × 0.86 = 0.7396.
    inputGain = std::clamp ((gainBias + 1.0) * (driveBase + a) * (driveBase + a), 0.0001, 2.0);
    // Example for voicing "84" at c = 0: the floor is 0 + 0.04. The capped term is min(0.16 + 0 +
    // 0, 0.5) = 0.16, so mix = max(0.04, 0.16) + 0 = 0.16.
    mix = std::max (mixFloorAdd + mixFloor, std::min (a + mixBias + mixAdd, 0.5)) + mixOffset;

    drive.set_Param (model, 1.0, inputGain, mix, 0.0, false);
}

void Cx_Spice::processAudio (juce::AudioBuffer<double>& buffer)
{
    // The emphasis glides up over the first blocks after a voicing: 1.0, 1.3, 1.69 dB, then holds.
    // Only a positive gain glides; a negative one would grow without bound.
    if (emphasisGainDb > 0.0 && emphasisGainDb < emphasisGlideCeiling)
    {
        emphasisGainDb *= emphasisGlideFactor;
        preEmphasis.gain = static_cast<float> (emphasisGainDb);
        preEmphasis.update_Gain();
        deEmphasis.gain = static_cast<float> (-emphasisGainDb);
        deEmphasis.update_Gain();
    }

    updateDriveSettings();

    // Decided once per block so every piece of a split block agrees.
    const bool emphasis = emphasisMode == 0 || emphasisMode == 1;
    const int total = buffer.getNumSamples();
    if (total <= maxBlock)
    {
        processChunk (buffer, emphasis);
        return;
    }

    // Longer than prepared: the wet copy holds maxBlock samples, so work in pieces.
    if (maxBlock <= 0)
        return;
    for (int start = 0; start < total; start += maxBlock)
    {
        const int n = std::min (maxBlock, total - start);
        // Each piece views the buffer's own channels at offset start, so processing writes
        // straight into the buffer. For example, 1000 samples with maxBlock 512 run as 512 then
        // 488.
        juce::AudioBuffer<double> piece (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, n);
        processChunk (piece, emphasis);
    }
}

LANES_CLONES void Cx_Spice::processChunk (juce::AudioBuffer<double>& buffer, bool emphasis)
{
    const int n = buffer.getNumSamples();
    const int channels = std::min (buffer.getNumChannels(), wetCopy.getNumChannels());
    if (n == 0 || channels == 0)
        return;

    if (emphasis)
        preEmphasis.processAudio (buffer);

    // wet views wetCopy's storage. n never exceeds maxBlock here, which is the size prepareToPlay
    // gave it.
    juce::AudioBuffer<double> wet (wetCopy.getArrayOfWritePointers(), channels, n);
    // Read after the pre-emphasis, so a cleared block skips the engine's copy path below.
    const bool silent = buffer.hasBeenCleared();
    const double keep = 1.0 - blend;
    if (!silent && n <= drive.getMaxBlockSize())
    {
        // The engine's dry share comes straight from the block (the same samples its own copy would hold).
        const juce::AudioBuffer<double> source (buffer.getArrayOfWritePointers(), channels, n);
        drive.processCopyOf (source, wet);
        juce::AudioBuffer<double> dry (buffer.getArrayOfWritePointers(), channels, n);
        // Both shares are nonzero and the channel counts agree, so the engine blends wet into dry
        // itself, leaving only the de-emphasis.
        if (keep != 0.0 && blend != 0.0 && buffer.getNumChannels() == channels && channels <= numChannels)
        {
            drive.processAudio_PostBlend (wet, dry, keep, blend);
            if (emphasis)
                deEmphasis.processAudio (buffer);
            return;
        }
        // Leaves the blend to the code below.
        drive.processAudio_Post (wet, dry);
    }
    else
    {
        for (int c = 0; c < channels; ++c)
            wet.copyFrom (c, 0, buffer, c, 0, n);
        // Silent or oversized block: the engine drives a copy in place.
        drive.processAudio (wet, false);
    }

    // Example with blend 0.2: out = 0.8 × dry + 0.2 × wet.
    if (!silent && !wet.hasBeenCleared() && keep != 0.0 && blend != 0.0 && buffer.getNumChannels() == channels
        && channels <= numChannels)
    {
        // Both shares and their sum in one pass: per sample the same products and sum as separate passes.
        for (int c = 0; c < channels; ++c)
        {
            double* out = buffer.getWritePointer (c);
            const double* in = wet.getReadPointer (c);
            for (int j = 0; j < n; ++j)
                out[j] = out[j] * keep + in[j] * blend;
        }
        if (emphasis)
            deEmphasis.processAudio (buffer);
        return;
    }
    // Fallback: both shares are scaled. A cleared buffer takes the wet share by copy rather than
    // by addition, for at most numChannels channels.
    buffer.applyGain (static_cast<double> (1.0 - blend));
    wet.applyGain (blend);
    for (int c = 0; c < std::min (channels, numChannels); ++c)
    {
        if (silent)
            buffer.copyFrom (c, 0, wet, c, 0, n);
        else
            buffer.addFrom (c, 0, wet, c, 0, n);
    }

    // Last, so it undoes the pre-emphasis on the blended sum.
    if (emphasis)
        deEmphasis.processAudio (buffer);
}
