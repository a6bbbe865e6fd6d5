/*
 * Voices and runs the preamp. Set_Preamp maps the Preamp value, model and mode through the voicing
 * table to the drive, both stages' parameters, the tone-filter gains, the trim and the output
 * gain, and Set_Stereo_Balance derives the first stage's skew from the clamped drive. processAudio
 * splits blocks longer than the prepared size into chunks. Each chunk is trimmed with a dry copy
 * kept, run through stage one and the two tone filters, and mixed with the dry copy; models 0 and
 * 1 then pass through stage two before the output gain. Trim and output gain glide from the
 * previous block's values, and processAudio does nothing until prepareToPlay has set a positive
 * block size.
 */
#include "dsp/drive/Cx_Preamp.h"
#include "dsp/drive/Drive_Gain.h"
#include "dsp/util/Block_Ramp.h"
#include "dsp/util/Decibels.h"
#include "dsp/util/Lanes.h"

#include <algorithm>
#include <cmath>

#if defined(__GNUC__) && !defined(__clang__)
// Vectors passed between inlined helpers only: the calling-convention note does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace
{
// Gains, level compensation and stage settings of one model in one input mode.
struct Preamp_Voicing
{
    double trimOffsetDb; // MIC "31" adds the measurement trim offset on top
    // D is the drive Set_Preamp derives, after any measurement scaling.
    double inputSlope, inputBase; // stage input gain = slope * D + base
    double a1, a0; // A = a1 * x + a0 while v < 0.5
    double b1; // B = b1 * x while v < 0.2
    double c1, cMin; // C = max (c1 * u', cMin) while v > 0.5
    double t1; // drive trim = t1 * u'
    double e1, eMin; // E = max (e1 * u', eMin)
    double k1, k0; // k1 * D + k0

    // Model index and amount given to stage1.set_Param; stage two's fields below are used the same
    // way.
    int stage1Model;
    double stage1Amount;
    float stage1MixFactor; // first-stage mix = factor * level
    int stage2Model;
    double stage2Amount;
    double stage2GainFactor; // of the stage input gain
    double stage2Mix;

    // Low peak and high shelf corners and Q; the low gain is min (1.3 * level, lowLimit) and the
    // high gain max (highFactor * level, highLimit).
    float lowFrequency, lowQ, highFrequency, highQ;
    double lowLimit, highFactor, highLimit;
    // Passed in order to setLeftMultipliers and setRightMultipliers.
    float lowLeft[3], lowRight[3], highLeft[3], highRight[3]; // frequency, Q, gain multipliers
};

// [mode][model]: mode 0 LINE, 1 MIC; model 0 "84", 1 "31", 2 "Mod".
// clang-format off
const Preamp_Voicing voicings[2][3] = {
    { { -3.2, 5.6, 0.3, 0.052000000000000005, -1.56, 0.034999999999999996, -9.0, -2.5, 20.0, -20.0, -8.0, -14.5, 7.1,
        16, 0.0, 0.8f, -14, 1.0, 0.5, 0.15,
        110.0f, 0.32f, 7500.0f, 1.95f, 1.2, -2.6, -1.8,
        { 0.9f, 0.9f, 1.1f }, { 1.1f, 1.1f, 0.9f }, { 1.05f, 1.1f, 0.9f }, { 0.95f, 0.9f, 1.1f } },
      { 5.0, 3.3, 0.1, 0.048, -1.44, 0.034999999999999996, -8.0, -2.7, 12.0, -12.0, -4.8, -7.9, -1.7,
        -12, 1.0, 0.65f, -5, 1.0, 1.0, 0.11,
        175.0f, 0.29f, 5000.0f, 1.85f, 1.0, -3.2, -2.3,
        { 1.05f, 0.9f, 0.8f }, { 0.95f, 1.1f, 1.3f }, { 0.9f, 1.1f, 1.25f }, { 1.1f, 0.9f, 0.8f } },
      { 4.1, 3.5, 0.0, 0.048, -1.44, 0.034999999999999996, -6.8, -1.9, 16.0, -16.0, -6.4, -9.3, -0.5,
        -8, 0.5, 0.5f, 0, 1.0, 0.0, 0.0,
        80.0f, 0.34f, 8500.0f, 2.05f, 1.1, -3.3, -1.6,
        { 1.1f, 1.1f, 0.9f }, { 0.9f, 0.9f, 1.1f }, { 0.95f, 0.9f, 1.1f }, { 1.05f, 1.1f, 0.9f } } },
    { { 5.0, 5.3, 0.8, 0.006, -0.18, 0.0, -14.0, -4.5, 20.0, -16.0, -8.0, -7.0, -4.4,
        16, 0.0, 0.75f, -14, 1.0, 0.5, 0.15,
        110.0f, 0.32f, 7500.0f, 1.95f, 1.1, -2.4, -1.5,
        { 0.9f, 0.9f, 0.9f }, { 1.1f, 1.1f, 1.1f }, { 1.05f, 1.1f, 1.1f }, { 0.95f, 0.9f, 0.9f } },
      { 8.4, 3.5, 0.5, 0.002, -0.06, -0.055, -14.0, -4.5, 20.0, -16.0, -8.0, -3.0, -8.1,
        -12, 1.0, 0.52f, -5, 1.0, 1.0, 0.3,
        175.0f, 0.29f, 5000.0f, 1.85f, 1.1, -2.2, -1.7,
        { 1.05f, 0.9f, 0.8f }, { 0.95f, 1.1f, 1.3f }, { 0.9f, 1.1f, 1.3f }, { 1.1f, 0.9f, 0.8f } },
      { 6.7, 7.0, 0.3, 0.006, -0.18, 0.014999999999999998, -10.2, -4.1, 20.0, -17.0, -8.0, -7.1, -5.7,
        -8, 0.5, 0.45f, 0, 1.0, 0.0, 0.0,
        80.0f, 0.34f, 8500.0f, 2.05f, 0.7, -2.4, -1.6,
        { 1.1f, 1.1f, 0.95f }, { 0.9f, 0.9f, 1.05f }, { 0.95f, 0.9f, 1.05f }, { 1.05f, 1.1f, 0.95f } } },
};
// clang-format on

const Preamp_Voicing* voicingFor (bool lineMic, int model)
{
    // Callers skip every voicing-dependent update for a model outside 0..2, so stage, filter and
    // trim-offset values stay as the last valid model left them.
    if (model < 0 || model > 2)
        return nullptr;
    return &voicings[lineMic ? 1 : 0][model];
}

// For example, LINE "84" has factor 0.8, so a level of 0.5 gives a mix of 0.4.
float firstStageMix (const Preamp_Voicing& voicing, double level)
{
    return static_cast<float> (level * static_cast<double> (voicing.stage1MixFactor));
}

// Sample j of n gets previous + j * (current - previous) / n; a buffer flagged silent is left alone.
DRIVE_GAIN_INLINE void applyRampedGain (juce::AudioBuffer<double>& buffer, int n, double previous, double current)
{
    // A cleared buffer holds zeros, which no gain changes, so the pass is skipped.
    if (buffer.hasBeenCleared())
        return;
    Drive_Gain::apply (buffer, buffer.getNumChannels(), n, previous, current);
}
} // namespace

// Sets the sine-variant flag on both stages.
Cx_Preamp::Cx_Preamp()
{
    stage1.setSineVariant (true);
    stage2.setSineVariant (true);
}

bool Cx_Preamp::prepareToPlay (double rate, int channels, int maxBlockSize)
{
    // Checked before any member is written, so a refused call leaves the previous state intact.
    if (!std::isfinite (rate) || rate <= 0.0 || (channels != 1 && channels != 2) || maxBlockSize < 0)
        return false;

    sampleRate = rate;
    numChannels = channels;
    maxBlock = maxBlockSize;
    stage1.prepareToPlay (rate, channels, maxBlockSize);
    stage2.prepareToPlay (rate, channels, maxBlockSize);
    toneLow.prepareToPlay (rate, maxBlockSize, channels);
    toneHigh.prepareToPlay (rate, maxBlockSize, channels);
    // Redesign at the new rate, so a rate change (oversampling switched) keeps the tone corners.
    toneLow.updateParameter();
    toneHigh.updateParameter();
    // Sized to maxBlockSize, which is why processAudio splits longer blocks into chunks.
    dryCopy.setSize (channels, maxBlockSize);
    dryCopy.clear();
    return true;
}

void Cx_Preamp::Set_Trim (const double& trimDbValue)
{
    if (!std::isfinite (trimDbValue))
        return;
    trimDb = trimDbValue;
    // For example, trimOffsetDb -3.2 plus trimDb 2 plus driveTrimDb 0 gives -1.2 dB, a gain of
    // about 0.871.
    trimGain = Decibels::toGain (trimOffsetDb + trimDb + driveTrimDb);
}

void Cx_Preamp::Set_Preamp (const double& x)
{
    if (!std::isfinite (x))
        return;

    preampDb = x;
    // u is the value over 100; v is the drive before measurement scaling and selects which
    // compensation terms apply.
    const double u = 0.01 * x;
    const double v = u + 0.2;
    drive = v;

    // micTrimOffsetDb is written only here, for model 1, and otherwise keeps its value.
    if (measurementOffsets)
    {
        if (model == 2)
        {
            drive = 0.1 * v;
            measurementOffsetDb = -2.5;
        }
        else if (model == 1)
        {
            drive = 0.01 * v;
            micTrimOffsetDb = lineMic ? -13.0 : 0.0;
            measurementOffsetDb = lineMic ? 11.8 : -1.2;
        }
        else if (model == 0)
        {
            drive = 0.2 * v;
            measurementOffsetDb = -1.8;
        }
    }
    else
    {
        measurementOffsetDb = 0.0;
    }

    const double D = drive;
    // Floored at 0.001; used as the base level in processBlock and in the balance formulas.
    clampedDrive = std::max (D, 0.001);

    double outDb = 0.0;
    if (const auto* voicing = voicingFor (lineMic, model))
    {
        trimOffsetDb = voicing->trimOffsetDb + (lineMic && model == 1 ? micTrimOffsetDb : 0.0);
        stageInputGain = voicing->inputSlope * D + voicing->inputBase;
        // At exactly v = 0.5 neither A nor the high-drive terms apply.
        compensationA = v < 0.5 ? voicing->a1 * x + voicing->a0 : 0.0;
        compensationB = v < 0.2 ? voicing->b1 * x : 0.0;
        if (v > 0.5)
        {
            // Positive whenever v > 0.5. For example, LINE "84" at x = 50 gives u' 0.2, C = max
            // (-1.8, -2.5) = -1.8, a drive trim of 4 dB and E = max (-4, -8) = -4.
            const double uPrime = u - 0.3;
            compensationC = std::max (voicing->c1 * uPrime, voicing->cMin);
            driveTrimDb = voicing->t1 * uPrime;
            compensationE = std::max (voicing->e1 * uPrime, voicing->eMin);
        }
        else
        {
            compensationC = driveTrimDb = compensationE = 0.0;
        }
        // For example, LINE "84" at x = 20 gives D 0.4, A = 1.04 - 1.56 = -0.52, and B, C and E
        // all 0; adding -14.5 * 0.4 + 7.1 = 1.3 gives outDb 0.78.
        outDb = compensationB + compensationA + compensationC + compensationE + (voicing->k1 * D + voicing->k0);

        // currentLevel comes from the last processed block, so this mix holds only until
        // processBlock sets stage1.mix from the new level.
        const double L = currentLevel;
        stage1.set_Param (voicing->stage1Model, voicing->stage1Amount, stageInputGain,
                          static_cast<double> (firstStageMix (*voicing, L)), 1.0, false);
        stage2.set_Param (voicing->stage2Model, voicing->stage2Amount, voicing->stage2GainFactor * stageInputGain,
                          voicing->stage2Mix, 1.0, false);

        toneLowGainDb = std::min (1.3 * L, voicing->lowLimit);
        toneHighGainDb = std::max (voicing->highFactor * L, voicing->highLimit);
        toneLow.configure (Band_Type::orfanidisPeak, 0, voicing->lowFrequency, voicing->lowQ,
                           static_cast<float> (toneLowGainDb));
        toneHigh.configure (Band_Type::highShelf, 0, voicing->highFrequency, voicing->highQ,
                            static_cast<float> (toneHighGainDb));
        toneLow.setLeftMultipliers (voicing->lowLeft[0], voicing->lowLeft[1], voicing->lowLeft[2]);
        toneLow.setRightMultipliers (voicing->lowRight[0], voicing->lowRight[1], voicing->lowRight[2]);
        // Redesigns after configure and the multipliers have both been applied.
        toneLow.updateParameter();
        toneHigh.setLeftMultipliers (voicing->highLeft[0], voicing->highLeft[1], voicing->highLeft[2]);
        toneHigh.setRightMultipliers (voicing->highRight[0], voicing->highRight[1], voicing->highRight[2]);
        toneHigh.updateParameter();
    }

    // Recomputed even without a voicing; then outDb stays 0 and trimOffsetDb keeps its previous
    // value.
    trimGain = Decibels::toGain (trimOffsetDb + trimDb + driveTrimDb);
    outputGain = Decibels::toGain (outDb + measurementOffsetDb);

    // The skew depends on clampedDrive and drive, so it is re-derived with the stored amount.
    Set_Stereo_Balance (balanceAmount);
}

void Cx_Preamp::Set_Stereo_Balance (const double& c)
{
    if (!std::isfinite (c))
        return;

    balanceAmount = c;
    const double a = clampedDrive;
    // For example, a = 0.4 and c = 0.5 give m = 0.6 and cPrime = 0.5 + 0.6 = 1.1.
    const double m = std::min (std::max (1.0 - a, 0.0), 0.7);
    const double cPrime = std::clamp (c, 0.2, 0.7) + m;
    const double K = skewScale;

    double p = 0.0;
    double q = 0.0;
    switch (model)
    {
    case 0:
        if (!lineMic)
        {
            p = cPrime * 0.15 * K;
            // For example, a = 0.5 gives t = 1.8 and, with K = 1, q = max (0.0144, 0.008) =
            // 0.0144.
            const double t = a > 0.3 ? std::min (9.0 * a - 2.6999999999999997, 4.2) : 0.0;
            q = std::max (K * 0.008 * t, 0.008);
        }
        else
        {
            p = cPrime * 0.075 * K;
            q = K * 0.015;
        }
        break;
    case 1:
        if (!lineMic)
        {
            p = cPrime * 0.527 * K;
            // Above a drive of 0.5 the factor shrinks linearly toward 0 at a = 1.
            q = (1.0 - drive) * K * (a > 0.5 ? 0.272 - 0.272 * a : 0.136);
        }
        else
        {
            p = cPrime * 0.369 * K;
            q = (1.0 - drive) * K * 0.068;
        }
        break;
    case 2:
        p = cPrime * -0.1 * K;
        q = K * -0.01;
        break;
    default:
        // An unknown model stores the amount but leaves stage one's balance unchanged.
        return;
    }
    stage1.set_StereoBalance (p, q);
}

void Cx_Preamp::processAudio (juce::AudioBuffer<double>& buffer)
{
    const int total = buffer.getNumSamples();
    if (total <= 0 || maxBlock <= 0)
        return;
    if (total <= maxBlock)
    {
        processBlock (buffer);
        return;
    }
    // Longer than prepared: the dry copy holds maxBlock samples, so work in chunks.
    for (int start = 0; start < total; start += maxBlock)
    {
        // The chunk refers to the caller's samples from start onward without copying, so
        // processing it writes straight into buffer.
        juce::AudioBuffer<double> chunk (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                         std::min (maxBlock, total - start));
        processBlock (chunk);
    }
}

LANES_CLONES void Cx_Preamp::processBlock (juce::AudioBuffer<double>& buffer)
{
    const int n = buffer.getNumSamples();

    // The negated comparison also catches NaN; a negative or infinite modulation becomes 0 as
    // well.
    if (!(driveModulation >= 0.0) || !std::isfinite (driveModulation))
        driveModulation = 0.0;
    const double L = driveModulation + clampedDrive;
    // Stored so the next Set_Preamp voices the first-stage mix with the same level.
    currentLevel = L;

    if (const auto* voicing = voicingFor (lineMic, model))
    {
        stage1.mix = firstStageMix (*voicing, L);
        toneLowGainDb = std::min (1.3 * L, voicing->lowLimit);
        toneHighGainDb = std::max (voicing->highFactor * L, voicing->highLimit);
    }

    // The trim and its dry copy, then the first stage (the owner mixes it after the tone stage).
    const int dryChannels = std::min (buffer.getNumChannels(), dryCopy.getNumChannels());
    // Wraps dryCopy's storage for n samples; processAudio keeps n within maxBlock.
    juce::AudioBuffer<double> dry (dryCopy.getArrayOfWritePointers(), dryChannels, n);
    // The trim glides from the last block's gain; updating previousTrimGain afterwards makes the
    // next block start where this one ended.
    stage1.processTrimmed (buffer, dry, previousTrimGain, trimGain);
    previousTrimGain = trimGain;

    toneLow.gain = static_cast<float> (toneLowGainDb);
    // The tone gains follow the level each block, so the filter gains are refreshed before the
    // cascade.
    toneLow.update_Gain();
    toneHigh.gain = static_cast<float> (toneHighGainDb);
    toneHigh.update_Gain();
    All_EQ_Component* const tone[] = { &toneLow, &toneHigh };
    All_EQ_Component::processCascade (tone, 2, buffer);

    // The first stage's mix, the second stage and the output gain.
    if (model == 0 || model == 1)
        stage2.processAfterMix (stage1, buffer, dry, previousOutputGain, outputGain);
    else
    {
        // Model 2 mixes stage one with dry and applies only the output gain; it has no second
        // stage here.
        stage1.processAudio_Post (buffer, dry);
        applyRampedGain (buffer, n, previousOutputGain, outputGain);
    }
    // The next block's output gain glides from this value.
    previousOutputGain = outputGain;
}
