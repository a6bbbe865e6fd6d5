/*
 * Runs a compressor with two All_Comp_Component engines and two EQ bands as one unit, choosing the
 * engines' settings from a family, ratio, recovery, condition and nuance setting.
 * updateParams_Comp turns those choices into table values and the main engine's Parameter call,
 * and Set_Comp_SC_EQ sets the main engine's side-chain shelves. prepareToPlay has to run first,
 * because sidechainCopy's length sets the chunk size in processAudio and a zero length makes it
 * return at once. Each chunk in processAudio reads reductionAmount from the gains the main engine
 * left behind. That value then drives the glue filter, the colour EQ gains and the texture depth.
 */
#include "dsp/dynamics/Cx_2254_Comp.h"
#include "dsp/util/Block_Ramp.h"
#include "dsp/util/Juce_Compat.h"
#include "dsp/util/Lanes.h"

#include <algorithm>
#include <cmath>

namespace
{
// Holds one family's lookup rows, each indexed 0 to 4 by the ratio or recovery choice;
// updateParams_Comp reads family25 when family is 0 and family32 otherwise.
struct Family_Tables
{
    double ratioValue[5];
    double ratioThresholdOffset[5];
    double ratioWet[5];
    double recoveryRelease[5];
    double recoveryAmount[5];
    double recoveryThresholdOffset[5];
};

constexpr Family_Tables family25 {
    { 1.7, 2.3, 3.3, 4.8, 7.5 },           { -3.0, -1.4, 0.0, 0.1, 0.2 },       { 0.992, 0.9935, 0.995, 0.9965, 0.998 },
    { 75.0, 330.0, 640.0, 1075.0, 117.0 }, { 25.0, 100.0, 200.0, 375.0, 30.0 }, { 1.2, 0.0, -0.6, -2.0, -1.3 },
};

constexpr Family_Tables family32 {
    { 1.8, 2.5, 3.4, 4.6, 7.4 },           { -4.0, -1.5, 0.0, 0.1, 0.2 },       { 0.961, 0.963, 0.965, 0.967, 0.969 },
    { 102.0, 400.0, 700.0, 1500.0, 82.0 }, { 25.0, 100.0, 200.0, 375.0, 30.0 }, { 1.6, 0.0, -1.3, -2.5, -2.5 },
};

// Indexed by midIndex in Set_Comp_SC_EQ; index 0 gives a factor of 0, so midGain then has no
// effect on the high shelf.
constexpr double midFactors[7] = { 0.0, 0.8, 0.75, 0.75, 0.8, 0.82, 0.85 };

// Gives the tan of the normalized angle, with the angle clamped below 0.49π so tan stays finite;
// at sampleRateInv 1/48000 and angularFrequency 5026.548 the angle is about 0.1047 and the result
// about 0.1051.
double shelfTerm (double sampleRateInv, double angularFrequency)
{
    return std::tan (juce::jmin (sampleRateInv * angularFrequency, 0.49 * juce::MathConstants<double>::pi));
}

void configureEngine (All_Comp_Component& engine)
{
    engine.setDbTableLookup (true);
    engine.imager.fastApproximation = true;
}
} // namespace

juce::Random& Cx_2254_Comp::threadRandom()
{
    return Juce_Compat::threadRandom();
}

// The main engine uses feedback detection only (feedback weight 1, feedforward 0) with no master
// parallel, and its modern detection is set before Parameter. Set_Param_For_Comp_Bypass later
// changes only the first stage's threshold and ratio; all its other arguments match the ones here.
Cx_2254_Comp::Cx_2254_Comp (int hostKind)
    : mainEngine (std::make_unique<All_Comp_Component> (hostKind))
    , firstStage (std::make_unique<All_Comp_Component> (hostKind))
    , eqLow (std::make_unique<All_EQ_Component>())
    , eqHigh (std::make_unique<All_EQ_Component>())
{
    configureEngine (*mainEngine);
    mainEngine->glueForced = true;
    mainEngine->glueMakeupEnable = false;
    mainEngine->masterParallel = 0.0;
    mainEngine->feedbackAmount = 18.0;
    mainEngine->feedbackWeight = 1.0;
    mainEngine->feedforwardWeight = 0.0;
    setMainModernDetection (0.5, 62.0);
    mainEngine->Parameter (-20.0f, 4.0f, 1.0f, 400.0f, 25.0f, 0.0f, -60.0f, 0, 0.0f, 0.0f, false, 20, false, 2, false,
                           true, 3, 100.0f, 0.0f, 100.0f, false, false, autoRecovery, false);

    configureEngine (*firstStage);
    firstStage->glueForced = false;
    firstStage->glueMakeupEnable = false;
    firstStage->Parameter (-30.0f, 4.3f, 0.7f, 817.0f, 0.0f, 0.0f, -60.0f, 4, 0.0f, 0.0f, false, 110, false, 1, false,
                           true, 4, 19.2f, 0.0f, 100.0f, false, false, false, false);

    mainEngine->modern[0].variableBlend = true;
    mainEngine->master[0].variableBlend = true;
}

Cx_2254_Comp::~Cx_2254_Comp() = default;

// Ignores the call if either value is not finite. Otherwise, after the new values are written,
// both detectors on each side are reset from that side's current envelope.
void Cx_2254_Comp::setMainModernDetection (double optoMix, double floorDepth)
{
    if (!std::isfinite (optoMix) || !std::isfinite (floorDepth))
        return;
    for (auto* d : { mainEngine->modern[0].left.get(), mainEngine->modern[0].right.get() })
    {
        d->optoMix = optoMix;
        d->optoDetection.floorDepth = floorDepth;
        d->directDetection.reset (d->envelope);
        d->optoDetection.reset (d->envelope);
    }
}

// Rejects rates that are not positive or not finite, block sizes of zero or less and negative
// channel counts, and then changes nothing. sidechainCopy is clamped to 1 or 2 channels (0 gives
// 1, 6 gives 2), and its blockSize length is the chunk length in processAudio.
void Cx_2254_Comp::prepareToPlay (double newSampleRate, int blockSize, int numChannels)
{
    if (!(newSampleRate > 0.0) || !std::isfinite (newSampleRate) || blockSize <= 0 || numChannels < 0)
        return;
    sampleRate = newSampleRate;
    channelCount = numChannels;
    eqLow->prepareToPlay (sampleRate, blockSize, numChannels);
    eqHigh->prepareToPlay (sampleRate, blockSize, numChannels);
    mainEngine->prepareToPlay (sampleRate, blockSize, numChannels);
    firstStage->prepareToPlay (sampleRate, blockSize, numChannels);
    sidechainCopy.setSize (juce::jmax (1, juce::jmin (numChannels, 2)), blockSize, false, true, false);
    sidechainCopy.clear();
}

// Sets the ramp start points equal to their targets, so the next chunk applies make-up and wet
// without a ramp.
void Cx_2254_Comp::resetRamps()
{
    previousMakeupGain = makeupGain;
    previousWet = wet;
    mainEngine->glueMakeupCurrent = mainEngine->glueMakeupTarget;
}

void Cx_2254_Comp::updateParams_Comp()
{
    const bool is32 = family != 0;
    const auto& table = is32 ? family32 : family25;
    const double c = condition;

    // Out-of-range indices leave the last ratio and recovery values in place; autoRecovery is
    // still recomputed and is true only at index 4.
    const int r = (int) ratioIndex;
    if (r >= 0 && r <= 4)
    {
        ratioValue = table.ratioValue[r];
        ratioThresholdOffset = table.ratioThresholdOffset[r];
        ratioWet = table.ratioWet[r];
    }

    autoRecovery = recoveryIndex == 4;
    if (recoveryIndex >= 0 && recoveryIndex <= 4)
    {
        recoveryRelease = table.recoveryRelease[recoveryIndex];
        recoveryAmount = table.recoveryAmount[recoveryIndex];
        recoveryThresholdOffset = table.recoveryThresholdOffset[recoveryIndex];
    }

    // With condition 0.5, rmsBase is 0.002 for family 32 and 20 for family 25.
    rmsBase = is32 ? 0.001 * c + 0.0015 : 20.0 * c + 10.0;
    glueScale = is32 ? 6.0 * c + 32.0 : 20.0 * c + 65.0;

    eqLow->configure (Band_Type::orfanidisPeak, 0, is32 ? 99.0f : 69.0f, is32 ? 0.29f : 0.3f, eqLowGain);
    if (nuance)
        eqHigh->configure (Band_Type::orfanidisPeak, 0, is32 ? 741.0f : 631.0f, is32 ? 0.29f : 0.31f, eqHighGain);
    else
        eqHigh->configure (Band_Type::highShelf, 0, is32 ? 6300.0f : 5300.0f, is32 ? 2.1f : 1.1f, eqHighGain);

    // Sums every threshold offset into s, which each branch below adjusts by family and nuance.
    const double s = ratioThresholdOffset + recoveryThresholdOffset + routingOffset + modelThresholdOffset
                     + measurementSetting + thresholdDb + preampOffset;

    double threshold, ratio, attack, release, knee, rms, masterParallelPercent, glueAmount;
    int highPassHz, glueType;
    if (!is32)
    {
        // With condition 0.5, base is 80, so the nuance branch gives threshold s − 20.27 and
        // highPassHz 230; in family 32 base is 60, and nuance gives highPassHz 150.
        const double base = 10.0 * c + 75.0;
        modelOffset = 0.0;
        sidechainHighPassBase = base * 2.5;
        knee = 25.0;
        glueType = 3;
        if (nuance)
        {
            threshold = s + base / 150.0 - 20.8;
            ratio = 1.6 * ratioValue;
            attack = 10.7;
            release = 0.5 * recoveryRelease;
            rms = 0.2 * rmsBase;
            highPassHz = (int) (2.5 * base + 30.0);
            masterParallelPercent = 100.0;
            glueAmount = reductionAmount * glueScale + 85.0;
        }
        else
        {
            threshold = s - 21.0;
            ratio = ratioValue;
            attack = 9.5;
            release = recoveryRelease;
            rms = rmsBase;
            highPassHz = 30;
            masterParallelPercent = 0.0;
            glueAmount = reductionAmount * glueScale + 35.0;
        }
    }
    else
    {
        const double base = 10.0 * c + 55.0;
        knee = 0.0;
        glueType = 0;
        if (nuance)
        {
            modelOffset = 1.6 * c;
            sidechainHighPassBase = base * 2.5;
            threshold = s + 1.6 * c + base / 150.0 - 14.3;
            ratio = 1.5 * ratioValue;
            attack = 1.1;
            release = 0.5 * recoveryRelease;
            rms = 1.3 * rmsBase + 0.65;
            highPassHz = (int) (2.5 * base);
            masterParallelPercent = 100.0;
            glueAmount = reductionAmount * glueScale + 85.0;
        }
        else
        {
            modelOffset = 1.5 * c;
            threshold = s + 1.5 * c - 14.0;
            ratio = ratioValue;
            attack = 1.0;
            release = recoveryRelease;
            rms = rmsBase + 0.5;
            highPassHz = 0;
            masterParallelPercent = 0.0;
            glueAmount = reductionAmount * glueScale + 35.0;
        }
    }
    // processAudio recomputes nuanceParallel only while nuance is on, so it is zeroed here when
    // nuance is off.
    if (!nuance)
        nuanceParallel = 0.0;

    mainEngine->Parameter ((float) threshold, (float) ratio, (float) attack, (float) release, (float) knee, (float) rms,
                           -60.0f, is32 ? 3 : 0, 0.0f, (float) masterParallelPercent, false, highPassHz, false, 2,
                           false, true, glueType, (float) glueAmount, 0.0f, 100.0f, false, false, autoRecovery, false);

    // These are set after Parameter so the values used here hold when the call returns.
    mainEngine->feedbackAmount = is32 ? 20.0 : 25.0;
    mainEngine->feedbackWeight = 1.0;
    mainEngine->feedforwardWeight = 0.0;
    mainEngine->set_Variable_Attack_Amount (is32 ? -0.45 : -6.0);
    // With condition 0.5 and recoveryAmount 100, family 25 gives (0.4 + 0.8) × 100 = 120, and
    // family 32 gives (0.4 − 0.65) × 100 = −25.
    mainEngine->set_Variable_Release_Amount (is32 ? (0.8 * c - 0.65) * recoveryAmount
                                                  : (0.8 * c + 0.8) * recoveryAmount);

    // processAudio ramps from previousWet to this value across the next chunk.
    wet = ratioWet * mix;
}

// The threshold follows condition, so 0.5 gives −2 dB; the ratio is 2.3 where the constructor used
// 4.3.
void Cx_2254_Comp::Set_Param_For_Comp_Bypass (const double& conditionAmount)
{
    firstStage->Parameter ((float) (20.0 * conditionAmount - 12.0), 2.3f, 0.7f, 817.0f, 0.0f, 0.0f, -60.0f, 4, 0.0f,
                           0.0f, false, 110, false, 1, false, true, 4, 19.2f, 0.0f, 100.0f, false, false, false, false);
}

void Cx_2254_Comp::Set_Comp_SC_EQ (const int& lowIndex, const double& lowGain, const int& midIndex,
                                   const double& midGain, const int& hiIndex, const double& hiGain, const bool& preEq)
{
    if (!std::isfinite (lowGain) || !std::isfinite (midGain) || !std::isfinite (hiGain))
        return;

    const bool is32 = family != 0;
    const double lowBase = is32 ? (nuance ? -5.35 : -7.35) : (nuance ? -4.5 : -9.24);
    const double highBase = is32 ? (nuance ? 5.0 : 6.0) : (nuance ? 4.5 : 5.4);

    // An out-of-range midIndex keeps the last mid factor.
    if (midIndex >= 0 && midIndex <= 6)
        sidechainMidFactor = midFactors[midIndex];
    const double m = sidechainMidFactor;

    // The user gain applies only when preEq is on, the band index is nonzero and the result is not
    // below the base. For family 25 without nuance the base is −9.24: lowGain 3 gives −8.04 and is
    // kept, while lowGain −3 gives −10.44 and falls back to −9.24.
    double gl = 0.4 * lowGain + lowBase;
    if (!(preEq && lowIndex != 0 && gl >= lowBase))
        gl = lowBase;

    double gh = m * midGain + (0.5 * hiGain + highBase);
    if (!(preEq && hiIndex != 0 && gh >= highBase))
        gh = highBase;

    // Both shelf gains are rounded to float precision before the biquads are calculated.
    const double lowShelfGain = (double) (float) gl;
    const double highShelfGain = (double) (float) gh;
    // K depends on the main engine's sample-rate inverse at this call, so the shelves pick up a
    // new rate only when this method runs again.
    const double inv = mainEngine->getSampleRateInv();

    for (auto& f : mainEngine->sidechainLowShelf)
    {
        f.filterType = Biquad_Type::lowShelfQ;
        f.reciprocalQ = 0.9523809956314903;
        f.shelfSlope = 3.676012515665401;
        f.K = shelfTerm (inv, 662.8760499074464);
        f.gainDb = lowShelfGain;
        f.calcBiquad();
    }
    for (auto& f : mainEngine->sidechainHighShelf)
    {
        f.filterType = Biquad_Type::highShelfQ;
        f.reciprocalQ = 0.8849557559467238;
        f.shelfSlope = 3.5866261450159174;
        f.K = shelfTerm (inv, 5026.548245743669);
        f.gainDb = highShelfGain;
        f.calcBiquad();
    }
    // Both shelves stay switched on even when they sit at their base gains.
    mainEngine->sidechainLowShelfOn = true;
    mainEngine->sidechainHighShelfOn = true;
}

void Cx_2254_Comp::Add_Dist_Texture (juce::AudioBuffer<double>& block, const double& high, const double& low,
                                     const double& amount)
{
    if (!textureEnabled || measurementOn)
        return;
    const int channels = juce::jmin (block.getNumChannels(), channelCount);
    const int n = block.getNumSamples();
    for (int c = 0; c < channels; ++c)
    {
        double* x = block.getWritePointer (c);
        for (int i = 0; i < n; ++i)
        {
            double y = std::min (x[i], high);
            y = std::max (y, -low);
            x[i] += y * amount;
        }
    }
}

LANES_CLONES void Cx_2254_Comp::processAudio (juce::AudioBuffer<double>& block)
{
    const int channels = juce::jmin (block.getNumChannels(), channelCount);
    const int capacity = sidechainCopy.getNumSamples();
    // Leaves the block untouched when it has no channels, more than two channels, or prepareToPlay
    // has not sized sidechainCopy.
    if (channels < 1 || channels > 2 || capacity <= 0)
        return;

    const int total = block.getNumSamples();
    // Splits the block into chunks of the capacity; with capacity 512, a block of 1200 runs as
    // 512, 512 and 176 samples.
    for (int start = 0; start < total; start += capacity)
    {
        const int n = juce::jmin (capacity, total - start);
        // chunk points into the block's own memory, so every stage below writes in place.
        double* pointers[2]
            = { block.getWritePointer (0, start), channels > 1 ? block.getWritePointer (1, start) : nullptr };
        juce::AudioBuffer<double> chunk (pointers, channels, n);
        double* copyPointers[2]
            = { sidechainCopy.getWritePointer (0), channels > 1 ? sidechainCopy.getWritePointer (1) : nullptr };
        juce::AudioBuffer<double> copy (copyPointers, channels, n);

        // A small per-block variation of the colouration depth.
        const int r = threadRandom().nextInt (100);
        // d lies between 0.99802 and 1. When noiseEnabled is false, d is 0, so reductionAmount and
        // the first-stage texture depth are both 0.
        const double d = noiseEnabled ? 1.0 - 2e-5 * r : 0.0;

        // The dry copy is taken before any processing. It serves as the dry side of the final mix,
        // and while disabled it is the first stage's only input.
        for (int c = 0; c < channels; ++c)
            copy.copyFrom (c, 0, chunk, c, 0, n);

        // While disabled, the main engine's gains move up 0.01 per chunk toward 1, so 0.9 reaches
        // 1 after ten chunks. Only texture reaches the block, and continue skips the ramp endpoint
        // updates at the bottom.
        if (!enabled)
        {
            for (double* g : { &mainEngine->gainLeft, &mainEngine->gainRight, &mainEngine->finalGainLeft,
                               &mainEngine->finalGainRight })
                *g = std::min (1.0, *g + 0.01);

            firstStage->processAudio (copy, copy);
            const double g1 = std::min (firstStage->finalGainLeft, firstStage->finalGainRight);
            const float t = (float) ((1.0 - g1) * d);
            Add_Dist_Texture (chunk, 0.1, 0.01, condition * 0.05 * t * t * t);
            continue;
        }

        // Reads the smaller final gain the main engine left after the last chunk; g 0.7 with d
        // near 1 gives reductionAmount 0.3.
        const float g = (float) std::min (mainEngine->finalGainLeft, mainEngine->finalGainRight);
        reductionAmount = juce::jlimit (0.0, 1.0, (1.0 - g) * d);

        if (nuance)
        {
            nuanceParallel = 45.0 * reductionAmount * condition + 55.0;
            mainEngine->masterParallel = nuanceParallel * 0.01;
        }
        if (mainEngine->glueType >= 0 && mainEngine->glueType <= 3)
            mainEngine->set_Glue_Filter (reductionAmount * glueScale + 35.0);

        const bool is32 = family != 0;
        // With condition 0.5 and reductionAmount 0.3, x is 0.24, eqLowGain is 0.48, and family 32
        // without nuance gives eqHighGain max(−0.192, −0.4) = −0.192.
        const double x = (condition + 0.2) * reductionAmount;
        eqLowGain = (float) std::min (2.0 * x, is32 ? 1.4 : 1.5);
        if (is32)
            eqHighGain = (float) (nuance ? std::min (1.5 * x, 0.8) : std::max (-0.8 * x, -0.4));
        else
            eqHighGain = (float) (nuance ? std::min (1.2 * x, 0.7) : std::max (-1.1 * x, -0.5));
        eqLow->gain = eqLowGain;
        eqLow->update_Gain();
        eqHigh->gain = eqHighGain;
        eqHigh->update_Gain();
        All_EQ_Component* const colour[] = { eqLow.get(), eqHigh.get() };
        All_EQ_Component::processCascade (colour, 2, chunk);

        // Mid/side runs only for stereo. midSideGains[1] and [0] scale mid and side going in, and
        // [3] and [2] scale them coming out. With all four gains at 1 the round trip returns the
        // original left and right.
        const bool encode = channels == 2 && midSide;
        if (encode)
        {
            double* l = chunk.getWritePointer (0);
            double* rr = chunk.getWritePointer (1);
            for (int i = 0; i < n; ++i)
            {
                const double mid = (l[i] + rr[i]) * 0.5 * midSideGains[1];
                const double side = (l[i] - rr[i]) * 0.5 * midSideGains[0];
                l[i] = mid;
                rr[i] = side;
            }
        }

        mainEngine->processAudio (chunk, chunk);

        if (encode)
        {
            double* l = chunk.getWritePointer (0);
            double* rr = chunk.getWritePointer (1);
            if (midSideGains[3] != 1.0)
                juce::FloatVectorOperations::multiply (l, midSideGains[3], n);
            if (midSideGains[2] != 1.0)
                juce::FloatVectorOperations::multiply (rr, midSideGains[2], n);
            for (int i = 0; i < n; ++i)
            {
                const double mid = l[i], side = rr[i];
                l[i] = mid + side;
                rr[i] = mid - side;
            }
        }

        // The texture, the make-up ramp and the wet/dry mix in one pass over each channel, each sample through
        // the same operations in the same order as one pass after the other.
        const double ra3 = reductionAmount * reductionAmount * reductionAmount;
        const bool texture = textureEnabled && !measurementOn;
        // Nuance swaps the clamp limits, so the texture leans toward negative peaks rather than
        // positive ones.
        const double high = nuance ? 0.01 : 0.1, low = nuance ? 0.1 : 0.01;
        const double amount = nuance ? ra3 * 0.0437 * condition : ra3 * 0.0456 * condition;
        const double from = previousMakeupGain, to = makeupGain;
        // A multiply happens only when the make-up gain is ramping or steady at a value other than
        // 1.
        const bool ramp = from != to, scaled = !ramp && to != 1.0;
        const double makeupStep = ramp ? Block_Ramp::step (from, to, n) : 0.0;
        // Wet and dry shares move together so the sum stays consistent while ramping.
        const double step = Block_Ramp::step (previousWet, wet, n);
        const bool wetSteady = previousWet == wet;
        for (int c = 0; c < channels; ++c)
        {
            double* y = chunk.getWritePointer (c);
            const double* dry = copy.getReadPointer (c);
            for (int i = 0; i < n; ++i)
            {
                double v = y[i];
                if (texture)
                    v += std::max (std::min (v, high), -low) * amount;
                if (ramp)
                    v *= from + i * makeupStep;
                else if (scaled)
                    v *= to;
                // The wet share moves linearly from previousWet toward wet across the chunk, and
                // the dry share is always 1 − w.
                const double w = wetSteady ? wet : previousWet + i * step;
                y[i] = v * w + dry[i] * (1.0 - w);
            }
        }
        // The ramps advance their start points, so the next chunk begins at the values this chunk
        // reached.
        previousMakeupGain = makeupGain;
        previousWet = wet;
    }
}
