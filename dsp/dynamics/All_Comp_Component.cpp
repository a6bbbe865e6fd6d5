/*
 * Sets up and drives the compressor engine. The constructor and prepareToPlay prepare every
 * detector pair, both parallel paths, the imager and the side-chain and glue biquads, then push
 * the stored settings through them again. Parameter validates and stores the settings, derives the
 * floor gain, threshold and ratio shapes and glue make-up target, then rebuilds filters and the
 * active pair's parameters. processAudio cuts a buffer into chunks no longer than the prepared
 * block size; processChunk keeps a dry copy, runs the per-algorithm loop, ramps the glue make-up,
 * mixes dry and wet and widens stereo. Non-zero variable amounts are re-sent whenever coefficients
 * are rebuilt.
 */
#include "dsp/dynamics/All_Comp_Component.h"
#include "dsp/dynamics/All_Comp_Loop.h"
#include "dsp/util/Block_Ramp.h"
#include "dsp/util/Decibels.h"
#include "dsp/util/Fast_Math.h"
#include "dsp/util/Wrapper_Kind.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double pi = juce::MathConstants<double>::pi;

// Bilinear frequency terms are kept below Nyquist.
constexpr double maxNormalisedFrequency = 0.49;

// Bilinear prewarp term tan(pi·f/fs) with f/fs clamped to 0..0.49, so tan stays finite and
// non-negative; 1000 Hz at 48 kHz gives tan(pi·0.0208) ≈ 0.0655, and a negative input gives 0.
double frequencyTerm (double normalisedFrequency)
{
    return std::tan (pi * juce::jlimit (0.0, maxNormalisedFrequency, normalisedFrequency));
}

// Indexed by glueType; every read in this file checks 0..3 first.
constexpr double glueMakeupTables[4] = { 14.5, 12.5, 15.5, 5.5 };
constexpr double glueFrequencies[4] = { 2756.0, 868.0, 566.0, 101.0 };
constexpr int glueFilterTypes[4]
    = { Biquad_Type::lowShelf, Biquad_Type::highShelf, Biquad_Type::peak, Biquad_Type::peak };
constexpr double glueReciprocalQ[4] = { 0.13986013986013984, 0.2785515320334262, 5.0, 0.6711409395973155 };
constexpr double glueShelfSlopes[4] = { 1.267454350161117, 2.0521739130434784, 5.0, 3.2328767123287676 };
constexpr double glueGainScale[4] = { 0.14, 0.17, 0.17, 0.11 };
} // namespace

// Prepares everything at 48 kHz so the detectors and parallel paths hold usable coefficients
// before any prepareToPlay call; the imager's fast approximation is chosen only here.
All_Comp_Component::All_Comp_Component (int kind)
    : hostKind (kind)
{
    imager.fastApproximation = true;
    imager.prepareToPlay (48000.0, 2);
    forEveryPair (
        [] (auto& first, auto& second)
        {
            first.prepareToPlay (48000.0);
            second.prepareToPlay (48000.0);
        });
    prepareParallelPaths();
}

All_Comp_Component::~All_Comp_Component() = default;

// algorithm is truncated to int; a value outside 0..5 calls nothing.
template <typename Fn> void All_Comp_Component::forActivePair (Fn&& fn)
{
    switch ((int) algorithm)
    {
    case 0:
        fn (modern[0], modern[1]);
        break;
    case 1:
        fn (fet[0], fet[1]);
        break;
    case 2:
        fn (vca[0], vca[1]);
        break;
    case 3:
        fn (master[0], master[1]);
        break;
    case 4:
        fn (opto[0], opto[1]);
        break;
    case 5:
        fn (tube[0], tube[1]);
        break;
    default:
        break;
    }
}

// All six pairs regardless of algorithm, so switching algorithm finds its detectors already
// prepared and given the settings.
template <typename Fn> void All_Comp_Component::forEveryPair (Fn&& fn)
{
    fn (modern[0], modern[1]);
    fn (fet[0], fet[1]);
    fn (vca[0], vca[1]);
    fn (master[0], master[1]);
    fn (opto[0], opto[1]);
    fn (tube[0], tube[1]);
}

void All_Comp_Component::setDbTableLookup (bool on)
{
    for (auto* w : { &fet[0], &fet[1] })
        w->setUseDbTable (on);
    for (auto* w : { &master[0], &master[1], &parallelMaster })
        w->setUseDbTable (on);
    for (auto* w : { &opto[0], &opto[1] })
        w->setUseDbTable (on);
}

void All_Comp_Component::prepareToPlay (double newSampleRate, int blockSize, int channels)
{
    // A non-positive or non-finite rate, an empty block or a negative channel count returns at
    // once and keeps the previous preparation.
    if (!(newSampleRate > 0.0) || !std::isfinite (newSampleRate) || blockSize <= 0 || channels < 0)
        return;

    channelCount = channels;
    sampleRate = newSampleRate;
    sampleRateInv = 1.0 / newSampleRate;
    maxBlockSize = blockSize;
    // One to two channels: channels = 0 still gives a valid buffer, while processAudio refuses to
    // run with no channels.
    dryBuffer.setSize (juce::jmax (1, juce::jmin (channels, 2)), blockSize, false, true, false);
    dryBuffer.clear();
    // Rows 0 and 1 take one chunk's parallel VCA and Master gains, rows 2 and 3 the filtered side
    // chain.
    parallelGains.setSize (4, blockSize, false, true, false);
    parallelGains.clear();

    // Carried samples and filter states are cleared so nothing from the old rate feeds the first
    // chunk.
    for (int c = 0; c < 2; ++c)
    {
        previousOutput[c] = feedbackSidechain[c] = vcaOutput[c] = masterOutput[c] = 0.0;
        sidechainHighPass[c].reset();
        glueFilter[c].reset();
    }
    gainLeft = gainRight = finalGainLeft = finalGainRight = 1.0;

    forEveryPair (
        [this] (auto& first, auto& second)
        {
            first.prepareToPlay (sampleRate);
            second.prepareToPlay (sampleRate);
        });
    prepareParallelPaths();

    imager.prepareToPlay (sampleRate, channels);

    // Frequencies are stored normalised by the rate, so they must be redone before the filters are
    // rebuilt; glue type 1 at 48 kHz gives 868/48000 ≈ 0.0181.
    if (glueType >= 0 && glueType <= 3)
        glueFrequency = sampleRateInv * glueFrequencies[glueType];
    set_Glue_Filter (glueAmount);
    updateSidechainHighPass();

    // Preparing the detectors comes first; every pair, not only the active one, then gets the
    // stored settings.
    forEveryPair (
        [this] (auto& first, auto& second)
        {
            for (auto* w : { &first, &second })
                w->Parameter (threshold, ratio, attack, release, knee, rmsTime);
        });
    set_Comp_Param();
    // Blend amounts depend on the coefficients, which moved with the rate.
    applyVariableAmounts();
}

// Only each parallel path's left detector is written. Coefficients have the form 1 − exp(−x/fs):
// the VCA release at 48 kHz is 1 − exp(−1000/48000) ≈ 0.0206. The Master path sits 25 dB under the
// threshold, attack coefficient 1 follows at once, and kneeScale is kept at 0.5 / kneeWidth.
void All_Comp_Component::prepareParallelPaths()
{
    parallelVca.prepareToPlay (sampleRate);
    auto& v = *parallelVca.left;
    v.threshold = dbToNepers (threshold + parallelVcaOffset);
    v.slope = 0.95;
    v.attackTime = 120.0;
    v.attackCoefficient = 1.0 - std::exp (-8.333333333333334 / sampleRate);
    v.releaseTime = 1.0;
    v.releaseCoefficient = 1.0 - std::exp (-1000.0 / sampleRate);
    v.rmsTime = v.rmsCoefficient = v.rmsState = 0.0;

    parallelMaster.prepareToPlay (sampleRate);
    auto& m = *parallelMaster.left;
    m.threshold = threshold - 25.0 + parallelMasterOffset;
    m.ratio = 10.0;
    m.invRatio = 0.1;
    m.attackTime = 0.0;
    m.attackCoefficient = 1.0;
    m.releaseTime = 0.05;
    m.releaseCoefficient = 1.0 - std::exp (-20.0 / sampleRate);
    m.kneeWidth = 1e-6;
    m.kneeScale = 0.5 / 1e-6;
    m.rmsTime = m.rmsCoefficient = m.rmsState = 0.0;
}

bool All_Comp_Component::Parameter (const float& newThreshold, const float& newRatio, const float& newAttack,
                                    const float& newRelease, const float& newKnee, const float& newRmsTime,
                                    const float& newFloorDb, const int& newAlgorithm, const float& newVcaParallel,
                                    const float& newMasterParallel, const bool& newAnalysisOnly,
                                    const int& newSidechainHighPassHz, const bool& newAutoMakeup, const int& newRouting,
                                    const bool& newMidSide, const bool& newStereoLink, const int& newGlueType,
                                    const float& newGlueAmount, const float& newImagerAmount,
                                    const float& newMixPercent, const bool& newBypass, const bool& newAutoAttack,
                                    const bool& newAutoRelease, const bool& newExternalSidechain)
{
    // Every check runs before anything is stored, so a refused call leaves all settings as they
    // were; a negative knee or an imager amount above Stereo_Imager::maxAmount after /100 is also
    // refused. glueType is stored unchecked, and each later use tests 0..3.
    for (float v : { newThreshold, newRatio, newAttack, newRelease, newKnee, newRmsTime, newFloorDb, newVcaParallel,
                     newMasterParallel, newGlueAmount, newImagerAmount, newMixPercent })
        if (!std::isfinite (v))
            return false;
    if (newAlgorithm < 0 || newAlgorithm > 5 || newRouting < 0 || newRouting > 2 || !(newRatio > 0.0f) || newKnee < 0.0f
        || std::abs (newImagerAmount * 0.01) > Stereo_Imager::maxAmount)
        return false;

    threshold = newThreshold;
    ratio = newRatio;
    attack = newAttack;
    release = newRelease;
    knee = newKnee;
    rmsTime = newRmsTime;
    floorDb = newFloorDb;
    algorithm = (double) newAlgorithm;
    // Percentages become shares: 50 gives 0.5.
    vcaParallel = newVcaParallel * 0.01;
    masterParallel = newMasterParallel * 0.01;
    analysisOnly = newAnalysisOnly;
    sidechainHighPassHz = newSidechainHighPassHz;
    autoMakeup = newAutoMakeup;
    routing = newRouting;
    midSide = newMidSide;
    stereoLink = newStereoLink;
    glueType = newGlueType;
    glueAmount = newGlueAmount;
    imagerAmount = newImagerAmount;
    mix = newMixPercent * 0.01;
    bypass = newBypass;
    autoAttack = newAutoAttack;
    autoRelease = newAutoRelease;
    externalSidechain = newExternalSidechain;

    set_Imager_Param (newImagerAmount);

    floorGain = Decibels::toGain (floorDb);

    // Threshold mapped from -60..2 dB onto 0..1.
    thresholdNorm = newThreshold * 0.016129032f + 0.9677419f;
    const float tn = juce::jlimit (-60.0f, 2.0f, newThreshold) * 0.016129032f + 0.9677419f;
    thresholdCube = tn * tn * tn;

    // ((ratio - 1) / 19)^0.35; ratios below 1 have no shape.
    ratioShape = std::pow (std::max (0.0f, newRatio * 0.05263158f - 0.05263158f), 0.35f);

    // The table value is taken only while glue is audible or forced, and a zero amount zeroes it,
    // so forced glue at amount 0 adds 0 dB. Make-up in dB is ratioShape · amount/100 · (1 −
    // thresholdCube) · table: ratio 20, amount 100, threshold −60, type 0 gives 1 · 1 · 1 · 14.5 =
    // 14.5 dB.
    if (glueMakeupEnable)
    {
        if ((glueAmount > 0.0 || glueForced) && glueType >= 0 && glueType <= 3)
            glueMakeupTable = glueMakeupTables[glueType];
        if (glueAmount == 0.0)
            glueMakeupTable = 0.0;
        const double w = (double) ratioShape * 0.01 * glueAmount * (1.0 - (double) thresholdCube) * glueMakeupTable;
        glueMakeupTarget = Decibels::toGain (w);
    }
    else
    {
        glueMakeupTarget = 1.0;
    }

    if (glueType >= 0 && glueType <= 3)
        glueFrequency = sampleRateInv * glueFrequencies[glueType];
    set_Glue_Filter (glueAmount);

    updateSidechainHighPass();

    set_Comp_Param();
    applyVariableAmounts();
    return true;
}

// Re-sends only the non-zero amounts; ratio and attack reach the active pair's first detector
// only, release reaches both.
void All_Comp_Component::applyVariableAmounts()
{
    if (variableAttack != 0.0)
        set_Variable_Attack_Amount (variableAttack);
    if (variableRelease != 0.0)
        set_Variable_Release_Amount (variableRelease);
    if (variableRatio != 0.0)
        forActivePair ([this] (auto& first, auto&) { first.setRatioModAmount (variableRatio); });
}

// Both channels are rebuilt even below 20 Hz, where sideChainOn leaves the filter out; 0 Hz gives
// K = 0.
void All_Comp_Component::updateSidechainHighPass()
{
    for (auto& f : sidechainHighPass)
    {
        f.filterType = Biquad_Type::highPass;
        f.reciprocalQ = 1.0;
        f.shelfSlope = 3.7341772151898733;
        f.K = frequencyTerm (sidechainHighPassHz * sampleRateInv);
        f.gainDb = 0.0;
        f.calcBiquad();
    }
}

// Only the active pair receives the settings; the parallel thresholds follow the same threshold
// with their offsets, as in prepareParallelPaths.
void All_Comp_Component::set_Comp_Param()
{
    forActivePair (
        [this] (auto& first, auto& second)
        {
            first.Parameter (threshold, ratio, attack, release, knee, rmsTime);
            second.Parameter (threshold, ratio, attack, release, knee, rmsTime);
        });
    parallelVca.left->threshold = dbToNepers (threshold + parallelVcaOffset);
    parallelMaster.left->threshold = threshold - 25.0 + parallelMasterOffset;
}

// An out-of-range type or non-finite amount leaves both filters as they were. Gain in dB is amount
// times the type's scale: amount 50 on type 0 gives 7 dB.
void All_Comp_Component::set_Glue_Filter (const double& amount)
{
    if (glueType < 0 || glueType > 3 || !std::isfinite (amount))
        return;
    const int t = glueType;
    for (auto& f : glueFilter)
    {
        f.filterType = glueFilterTypes[t];
        f.reciprocalQ = glueReciprocalQ[t];
        f.shelfSlope = glueShelfSlopes[t];
        f.K = frequencyTerm (glueFrequency);
        f.gainDb = amount * glueGainScale[t];
        f.calcBiquad();
    }
}

void All_Comp_Component::set_Variable_Attack_Amount (const double& v)
{
    if (!std::isfinite (v))
        return;
    // Stored before forwarding so applyVariableAmounts can re-send it after coefficients change.
    variableAttack = v;
    forActivePair ([&v] (auto& first, auto&) { first.Add_Variable_Attack (v); });
}

void All_Comp_Component::set_Variable_Release_Amount (const double& v)
{
    if (!std::isfinite (v))
        return;
    variableRelease = v;
    forActivePair (
        [&v] (auto& first, auto& second)
        {
            first.Add_Variable_Release (v);
            second.Add_Variable_Release (v);
        });
}

// runSamples calls this after each feedback-routed chunk with its last sample's offset, so the
// second detector follows the first.
void All_Comp_Component::Add_Threshold_For_FeedBack (const double& offset)
{
    thresholdOffset = offset;
    forActivePair (
        [&offset] (auto& first, auto& second)
        {
            first.Add_Threshold_For_FeedBack (offset);
            second.Add_Threshold_For_FeedBack (offset);
        });
}

// Not stored; runSamples passes 1 minus the smaller gain of a chunk's last sample.
void All_Comp_Component::Add_At_Re_GR (const double& m)
{
    forActivePair (
        [&m] (auto& first, auto& second)
        {
            first.setModulation (m);
            second.setModulation (m);
        });
}

void All_Comp_Component::set_Imager_Param (const float& amount)
{
    // Percent becomes a share (50 gives 0.5); the second argument is always 0.2.
    imager.setAmount (amount * 0.01, 0.2);
}

void All_Comp_Component::processAudio (juce::AudioBuffer<double>& audio, juce::AudioBuffer<double>& sidechain)
{
    // Channels beyond those prepared are untouched; more than two, none, or an unprepared engine
    // processes nothing.
    const int channels = juce::jmin (audio.getNumChannels(), channelCount);
    if (channels < 1 || channels > 2 || maxBlockSize <= 0)
        return;

    // Audio passes unchanged and meters read unity; carried state is kept for when bypass ends.
    if (bypass)
    {
        gainLeft = gainRight = finalGainLeft = finalGainRight = 1.0;
        return;
    }

    const int total = audio.getNumSamples();
    // The key is used only when it covers the whole buffer; otherwise each chunk detects from its
    // own input.
    const bool sideUsable = externalSidechain && sidechain.getNumChannels() > 0 && sidechain.getNumSamples() >= total;

    // 1000 samples with maxBlockSize 512 run as chunks of 512 and 488.
    for (int start = 0; start < total; start += maxBlockSize)
    {
        const int n = juce::jmin (maxBlockSize, total - start);
        double* io[2] = { audio.getWritePointer (0, start), channels > 1 ? audio.getWritePointer (1, start) : nullptr };
        const double* side[2] = { nullptr, nullptr };
        if (sideUsable)
        {
            side[0] = sidechain.getReadPointer (0, start);
            // A host of kind 1 delivers the external key on the first side-chain channel only.
            const bool secondKey = hostKind != Wrapper_Kind::gainReductionHost && sidechain.getNumChannels() > 1;
            // Without a second key channel, the first feeds both sides.
            side[1] = secondKey ? sidechain.getReadPointer (1, start) : side[0];
        }
        processChunk (io, side, channels, n);
    }
}
void All_Comp_Component::processChunk (double* const* io, const double* const* side, int channels, int n)
{
    // A dry copy is taken only when the mix needs one; mix 1 is fully wet.
    const bool keepDry = mix < 1.0;
    if (keepDry)
        for (int c = 0; c < channels; ++c)
            dryBuffer.copyFrom (c, 0, io[c], n);

    const int layout = channels == 2 ? (stereoLink ? layoutLinked : layoutDual) : layoutMono;
    // Any value outside 0..4 runs the Tube loop.
    switch ((int) algorithm)
    {
    case 0:
        runAlgorithm<0> (layout, io, side, n);
        break;
    case 1:
        runAlgorithm<1> (layout, io, side, n);
        break;
    case 2:
        runAlgorithm<2> (layout, io, side, n);
        break;
    case 3:
        runAlgorithm<3> (layout, io, side, n);
        break;
    case 4:
        runAlgorithm<4> (layout, io, side, n);
        break;
    default:
        runAlgorithm<5> (layout, io, side, n);
        break;
    }

    // A changed target ramps across this chunk and then becomes current; otherwise both ends are
    // equal and the gain is constant.
    if (glueMakeupTarget != glueMakeupCurrent)
    {
        Block_Ramp::apply (io, channels, n, glueMakeupCurrent, glueMakeupTarget);
        glueMakeupCurrent = glueMakeupTarget;
    }
    else
    {
        Block_Ramp::apply (io, channels, n, glueMakeupCurrent, glueMakeupCurrent);
    }

    // Wet times mix plus dry times (1 − mix): mix 0.25 gives 0.25·wet + 0.75·dry.
    if (keepDry)
    {
        for (int c = 0; c < channels; ++c)
        {
            juce::FloatVectorOperations::multiply (io[c], mix, n);
            juce::FloatVectorOperations::addWithMultiply (io[c], dryBuffer.getReadPointer (c), 1.0 - mix, n);
        }
    }

    // Width comes after the mix, for stereo and a positive amount only; the view wraps the chunk's
    // pointers without copying.
    if (channels == 2 && imagerAmount > 0.0)
    {
        juce::AudioBuffer<double> view (io, 2, n);
        imager.ImagerProcess (view);
    }
}

namespace All_Comp_Loop
{
// The one out-of-line form of the stereo side-chain pass: each sample's left and right load into
// one two-lane value, pass the filters that are on, and are stored back.
LANES_CLONES void filterSideChain (Side_Filter_Pair* filters, const Side_Chain_On& sides, const double* l,
                                   const double* r, double* outL, double* outR, int n)
{
    filterSideChainWith (
        filters, sides, n, [l, r] (int i) LANES_LAMBDA_INLINE { return Lanes::load (l, r, i); },
        [outL, outR] (int i, const Lanes::Doubles<2>& s) LANES_LAMBDA_INLINE { Lanes::store (s, outL, outR, i); });
}

} // namespace All_Comp_Loop
