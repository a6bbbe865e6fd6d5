#include "dsp/dynamics/All_Comp_Component.h"
#include "dsp/util/Block_Ramp.h"
#include "dsp/util/Decibels.h"
#include "dsp/util/Fast_Math.h"
#include "dsp/util/Lanes.h"
#include "dsp/util/Wrapper_Kind.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace
{
constexpr double pi = juce::MathConstants<double>::pi;

// Bilinear frequency terms are kept below Nyquist.
constexpr double maxNormalisedFrequency = 0.49;

double frequencyTerm (double normalisedFrequency)
{
    return std::tan (pi * juce::jlimit (0.0, maxNormalisedFrequency, normalisedFrequency));
}

constexpr double glueMakeupTables[4] = { 14.5, 12.5, 15.5, 5.5 };
constexpr double glueFrequencies[4] = { 2756.0, 868.0, 566.0, 101.0 };
constexpr int glueFilterTypes[4]
    = { Biquad_Type::lowShelf, Biquad_Type::highShelf, Biquad_Type::peak, Biquad_Type::peak };
constexpr double glueReciprocalQ[4] = { 0.13986013986013984, 0.2785515320334262, 5.0, 0.6711409395973155 };
constexpr double glueShelfSlopes[4] = { 1.267454350161117, 2.0521739130434784, 5.0, 3.2328767123287676 };
constexpr double glueGainScale[4] = { 0.14, 0.17, 0.17, 0.11 };
} // namespace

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
    if (!(newSampleRate > 0.0) || !std::isfinite (newSampleRate) || blockSize <= 0 || channels < 0)
        return;

    channelCount = channels;
    sampleRate = newSampleRate;
    sampleRateInv = 1.0 / newSampleRate;
    maxBlockSize = blockSize;
    dryBuffer.setSize (juce::jmax (1, juce::jmin (channels, 2)), blockSize, false, true, false);
    dryBuffer.clear();
    parallelGains.setSize (4, blockSize, false, true, false);
    parallelGains.clear();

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

    if (glueType >= 0 && glueType <= 3)
        glueFrequency = sampleRateInv * glueFrequencies[glueType];
    set_Glue_Filter (glueAmount);
    updateSidechainHighPass();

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

void All_Comp_Component::applyVariableAmounts()
{
    if (variableAttack != 0.0)
        set_Variable_Attack_Amount (variableAttack);
    if (variableRelease != 0.0)
        set_Variable_Release_Amount (variableRelease);
    if (variableRatio != 0.0)
        forActivePair ([this] (auto& first, auto&) { first.setRatioModAmount (variableRatio); });
}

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
    imager.setAmount (amount * 0.01, 0.2);
}

void All_Comp_Component::processAudio (juce::AudioBuffer<double>& audio, juce::AudioBuffer<double>& sidechain)
{
    const int channels = juce::jmin (audio.getNumChannels(), channelCount);
    if (channels < 1 || channels > 2 || maxBlockSize <= 0)
        return;

    if (bypass)
    {
        gainLeft = gainRight = finalGainLeft = finalGainRight = 1.0;
        return;
    }

    const int total = audio.getNumSamples();
    const bool sideUsable = externalSidechain && sidechain.getNumChannels() > 0 && sidechain.getNumSamples() >= total;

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
            side[1] = secondKey ? sidechain.getReadPointer (1, start) : side[0];
        }
        processChunk (io, side, channels, n);
    }
}

namespace
{
// A side-chain biquad's target coefficients and state held in locals for one chunk.
struct Side_Filter
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0, z1 = 0.0, z2 = 0.0;

    void load (const Biquad& f)
    {
        const auto& c = f.getTargets();
        b0 = c.b0;
        b1 = c.b1;
        b2 = c.b2;
        a1 = c.a1;
        a2 = c.a2;
        z1 = f.getZ1();
        z2 = f.getZ2();
    }

    // The same arithmetic as the biquad's own sample step on its targets.
    double tick (double x)
    {
        const double y = b0 * x + z1;
        const double n1 = z2 + b1 * x - a1 * y;
        const double n2 = b2 * x - a2 * y;
        z1 = n1;
        z2 = n2;
        return y;
    }
};

// Left and right side-chain biquads in one register: each lane the same arithmetic as Side_Filter::tick.
struct Side_Filter_Pair
{
    Lanes::Doubles<2> b0, b1, b2, a1, a2, z1, z2;

    void load (const Side_Filter& l, const Side_Filter& r)
    {
        b0 = Lanes::make (l.b0, r.b0);
        b1 = Lanes::make (l.b1, r.b1);
        b2 = Lanes::make (l.b2, r.b2);
        a1 = Lanes::make (l.a1, r.a1);
        a2 = Lanes::make (l.a2, r.a2);
        z1 = Lanes::make (l.z1, r.z1);
        z2 = Lanes::make (l.z2, r.z2);
    }

    void store (Side_Filter& l, Side_Filter& r) const
    {
        Lanes::split (z1, l.z1, r.z1);
        Lanes::split (z2, l.z2, r.z2);
    }

    Lanes::Doubles<2> tick (Lanes::Doubles<2> x)
    {
        const auto y = b0 * x + z1;
        const auto n1 = z2 + b1 * x - a1 * y;
        const auto n2 = b2 * x - a2 * y;
        z1 = n1;
        z2 = n2;
        return y;
    }
};

// The stereo side chain over a chunk: the input (or key) pair through the filters that are on, each choice made
// once per chunk rather than per sample, so the filters' states stay in registers across the loop. Inlined into
// the dispatcher below, so each of its clones runs its own form of every loop.
template <bool HighPass, bool LowShelf, bool HighShelf, bool Glue>
[[gnu::always_inline]] inline void filterSidePairs (Side_Filter_Pair* filters, const double* l, const double* r,
                                                    double* outL, double* outR, int n)
{
    auto highPass = filters[0], lowShelf = filters[1], highShelf = filters[2], glue = filters[3];
    for (int i = 0; i < n; ++i)
    {
        auto s = Lanes::load (l, r, i);
        if constexpr (HighPass)
            s = highPass.tick (s);
        if constexpr (LowShelf)
            s = lowShelf.tick (s);
        if constexpr (HighShelf)
            s = highShelf.tick (s);
        if constexpr (Glue)
            s = glue.tick (s);
        Lanes::store (s, outL, outR, i);
    }
    filters[0] = highPass;
    filters[1] = lowShelf;
    filters[2] = highShelf;
    filters[3] = glue;
}

template <int Flags>
[[gnu::always_inline]] inline void filterSidePairsFor (Side_Filter_Pair* filters, const double* l, const double* r,
                                                       double* outL, double* outR, int n)
{
    filterSidePairs<(Flags & 1) != 0, (Flags & 2) != 0, (Flags & 4) != 0, (Flags & 8) != 0> (filters, l, r, outL, outR,
                                                                                             n);
}

// flags: 1 high pass, 2 low shelf, 4 high shelf, 8 glue.
LANES_CLONES void filterSideChainPairs (Side_Filter_Pair* filters, int flags, const double* l, const double* r,
                                        double* outL, double* outR, int n)
{
    switch (flags & 15)
    {
    case 0:
        filterSidePairsFor<0> (filters, l, r, outL, outR, n);
        break;
    case 1:
        filterSidePairsFor<1> (filters, l, r, outL, outR, n);
        break;
    case 2:
        filterSidePairsFor<2> (filters, l, r, outL, outR, n);
        break;
    case 3:
        filterSidePairsFor<3> (filters, l, r, outL, outR, n);
        break;
    case 4:
        filterSidePairsFor<4> (filters, l, r, outL, outR, n);
        break;
    case 5:
        filterSidePairsFor<5> (filters, l, r, outL, outR, n);
        break;
    case 6:
        filterSidePairsFor<6> (filters, l, r, outL, outR, n);
        break;
    case 7:
        filterSidePairsFor<7> (filters, l, r, outL, outR, n);
        break;
    case 8:
        filterSidePairsFor<8> (filters, l, r, outL, outR, n);
        break;
    case 9:
        filterSidePairsFor<9> (filters, l, r, outL, outR, n);
        break;
    case 10:
        filterSidePairsFor<10> (filters, l, r, outL, outR, n);
        break;
    case 11:
        filterSidePairsFor<11> (filters, l, r, outL, outR, n);
        break;
    case 12:
        filterSidePairsFor<12> (filters, l, r, outL, outR, n);
        break;
    case 13:
        filterSidePairsFor<13> (filters, l, r, outL, outR, n);
        break;
    case 14:
        filterSidePairsFor<14> (filters, l, r, outL, outR, n);
        break;
    default:
        filterSidePairsFor<15> (filters, l, r, outL, outR, n);
        break;
    }
}

// Stands in for the Modern detectors' lean step in the loops that do not use it.
struct Empty_Step
{
    template <typename Detector> explicit Empty_Step (const Detector&) { }
};

enum Chunk_Layout
{
    layoutLinked, // two channels, one detector on both
    layoutDual, // two channels, a detector each
    layoutMono
};

template <int Algorithm> auto& activeFirst (All_Comp_Component& e)
{
    if constexpr (Algorithm == 0)
        return e.modern[0];
    else if constexpr (Algorithm == 1)
        return e.fet[0];
    else if constexpr (Algorithm == 2)
        return e.vca[0];
    else if constexpr (Algorithm == 3)
        return e.master[0];
    else if constexpr (Algorithm == 4)
        return e.opto[0];
    else
        return e.tube[0];
}

template <int Algorithm, typename Detector> double detectPair (Detector& d, double l, double r)
{
    if constexpr (Algorithm == 0)
        return d.Process_Stereo (l, r);
    else if constexpr (Algorithm == 1)
        return d.processLRLink (l, r);
    else if constexpr (Algorithm == 2)
        return d.processStereo (l, r);
    else if constexpr (Algorithm == 3)
        return d.ProcessStereo (l, r);
    else if constexpr (Algorithm == 4)
        return d.process_LR (l, r);
    else
        return d.processStereo (l, r);
}

template <int Algorithm, typename Detector> double detectOne (Detector& d, double x)
{
    if constexpr (Algorithm == 0)
        return d.Process_Mono (x);
    else if constexpr (Algorithm == 1)
        return d.processNoLRLink (x);
    else if constexpr (Algorithm == 2)
        return d.processMono (x);
    else if constexpr (Algorithm == 3)
        return d.ProcessMono (x);
    else if constexpr (Algorithm == 4)
        return d.process_M (x);
    else
        return d.processMono (x);
}
} // namespace

// The per-sample loop with the algorithm, routing and channel layout fixed for the chunk, filters and
// carried values in locals. The arithmetic and its order are those of one sample at a time through the
// engine's members; only the last sample's values are written back.
template <int Algorithm, int Routing, int Layout, bool Lean, int FusedFilters>
LANES_CLONES void All_Comp_Component::runSamples (double* const* io, const double* const* side, int n)
{
    static_assert (!Lean || Algorithm == 0 || (Algorithm == 4 && Layout == layoutLinked),
                   "lean steps: the Modern detector's, and the linked OPTO detector's");
    constexpr int channels = Layout == layoutMono ? 1 : 2;
    constexpr bool fused = FusedFilters >= 0;
    static_assert (!fused || (Lean && channels == 2 && FusedFilters <= 4), "fused loops: the stereo lean steps");

    const bool highPassOn = sidechainHighPassHz >= 20;
    const bool lowShelfOn = sidechainLowShelfOn;
    const bool highShelfOn = sidechainHighShelfOn;
    const bool glueOn = glueAmount > 0.0 || glueForced;
    const bool modulated = variableAttack != 0.0 || variableRelease != 0.0 || variableRatio != 0.0;
    const bool vcaOn = vcaParallel > 0.0;
    const bool masterOn = masterParallel > 0.0;
    const double vcaShare = vcaParallel, masterShare = masterParallel;
    const double fbWeight = feedbackWeight, ffWeight = feedforwardWeight, fbAmount = feedbackAmount;
    const double floorLimit = floorGain;

    Side_Filter highPass[2], lowShelf[2], highShelf[2], glue[2];
    for (int c = 0; c < channels; ++c)
    {
        highPass[c].load (sidechainHighPass[c]);
        lowShelf[c].load (sidechainLowShelf[c]);
        highShelf[c].load (sidechainHighShelf[c]);
        glue[c].load (glueFilter[c]);
    }

    // The stereo layouts run both channels' filters in one register.
    Side_Filter_Pair sidePairs[4]; // high pass, low shelf, high shelf, glue
    if constexpr (channels == 2)
    {
        sidePairs[0].load (highPass[0], highPass[1]);
        sidePairs[1].load (lowShelf[0], lowShelf[1]);
        sidePairs[2].load (highShelf[0], highShelf[1]);
        sidePairs[3].load (glue[0], glue[1]);
    }

    double previous[2] = { previousOutput[0], previousOutput[1] };
    double fbSide[2] = { feedbackSidechain[0], feedbackSidechain[1] };
    double vcaOut[2] = { vcaOutput[0], vcaOutput[1] };
    double masterOut[2] = { masterOutput[0], masterOutput[1] };
    double g[2] = { 1.0, 1.0 };
    // The blend's feedback, fbWeight times the previous output, as feedScaled * g + feedRest: the part that waits
    // for the previous gain is one product and one sum. The chunk starts from the stored output.
    double feedScaled[2] = { 0.0, 0.0 };
    double feedRest[2] = { fbWeight * previous[0], fbWeight * previous[1] };
    double feedScaledSum = 0.0;
    double lastOffset = 0.0, lastModulation = 0.0;

    auto& first = activeFirst<Algorithm> (*this);
    auto& leftDetector = *first.left;
    auto& rightDetector = *first.right;
    auto& vcaPath = *parallelVca.left;
    auto& masterPath = *parallelMaster.left;

    // The Modern detectors' lean steps take the threshold and the modulation from here.
    using Lean_Step = std::conditional_t<!Lean, Empty_Step,
                                         std::conditional_t<Algorithm == 0, Modern_Lean_Step, NewComp1_Lean_Step>>;
    Lean_Step leanLeft (leftDetector), leanRight (rightDetector);
    double leanThreshold[2] = { 0.0, 0.0 }, leanModulation[2] = { 0.0, 0.0 };
    bool leanSums = false;
    if constexpr (Lean && Algorithm == 4)
        leanSums = leanLeft.takesSum();
    if constexpr (Lean)
    {
        leanThreshold[0] = leftDetector.threshold;
        leanThreshold[1] = rightDetector.threshold;
        leanModulation[0] = leftDetector.modulation;
        leanModulation[1] = rightDetector.modulation;
    }

    // The parallel paths hear the input alone: each runs over the chunk first, so its own recursion does not
    // queue behind the detector's feedback loop below.
    double* const vcaGains = parallelGains.getWritePointer (0);
    double* const masterGains = parallelGains.getWritePointer (1);
    if (vcaOn)
        for (int i = 0; i < n; ++i)
        {
            const double level
                = channels == 2 ? std::max (std::abs (io[0][i]), std::abs (io[1][i])) : std::abs (io[0][i]);
            vcaGains[i] = vcaPath.processSidechain (50.0 * level);
        }
    if (masterOn)
        masterPath.processStereoBlock (io[0], channels == 2 ? io[1] : io[0], masterGains, n);

    // The side-chain filters too hear the input (or the key) alone. The fused loops run the filters that are
    // on, in their order, each sample just before the detector hears it.
    const bool keyed = side[0] != nullptr;
    const double* const keyLeft = keyed ? side[0] : io[0];
    const double* const keyRight = channels == 2 ? (keyed ? side[1] : io[1]) : keyLeft;
    int fusedSlot[4] = { 0, 0, 0, 0 };
    Side_Filter_Pair fusedFilters[4];
    if constexpr (fused)
    {
        const bool on[4] = { highPassOn, lowShelfOn, highShelfOn, glueOn };
        int count = 0;
        for (int k = 0; k < 4; ++k)
            if (on[k] && count < FusedFilters)
            {
                fusedSlot[count] = k;
                fusedFilters[count++] = sidePairs[k];
            }
        jassert (count == FusedFilters);
    }
    Side_Filter_Pair fused0 = fusedFilters[0], fused1 = fusedFilters[1], fused2 = fusedFilters[2],
                     fused3 = fusedFilters[3];

    double* const sideChain[2] = { parallelGains.getWritePointer (2), parallelGains.getWritePointer (3) };
    if constexpr (fused)
    {
        // Filtered in the loop below.
    }
    else if constexpr (channels == 2)
    {
        filterSideChainPairs (sidePairs,
                              (highPassOn ? 1 : 0) | (lowShelfOn ? 2 : 0) | (highShelfOn ? 4 : 0) | (glueOn ? 8 : 0),
                              keyLeft, keyRight, sideChain[0], sideChain[1], n);
    }
    else
    {
        for (int i = 0; i < n; ++i)
        {
            double s = keyLeft[i];
            if (highPassOn)
                s = highPass[0].tick (s);
            if (lowShelfOn)
                s = lowShelf[0].tick (s);
            if (highShelfOn)
                s = highShelf[0].tick (s);
            if (glueOn)
                s = glue[0].tick (s);
            sideChain[0][i] = s;
        }
    }

    for (int i = 0; i < n; ++i)
    {
        double in[2] = { 0.0, 0.0 }, sc[2] = { 0.0, 0.0 }, det[2] = { 0.0, 0.0 }, independent[2] = { 0.0, 0.0 };
        for (int c = 0; c < channels; ++c)
            in[c] = io[c][i];
        if constexpr (fused)
        {
            const auto s = Lanes::tickThrough<FusedFilters> (Lanes::make (keyLeft[i], keyRight[i]), fused0, fused1,
                                                             fused2, fused3);
            Lanes::split (s, sc[0], sc[1]);
        }
        else
        {
            for (int c = 0; c < channels; ++c)
                sc[c] = sideChain[c][i];
        }

        for (int c = 0; c < channels; ++c)
        {
            const double s = sc[c];

            if constexpr (Routing == 1)
            {
                independent[c] = feedRest[c] + ffWeight * s;
                det[c] = feedScaled[c] * g[c] + independent[c];
            }
            else if constexpr (Routing == 2)
                det[c] = fbSide[c] + (vcaOut[c] + masterOut[c]); // the parallel share is ready early
            else
                det[c] = s;
        }

        if constexpr (Lean && Algorithm == 4)
        {
            // A step that hears only the sum of the two inputs gets it with the blend's feedback gathered into
            // one product on the previous gain.
            double gain;
            if (leanSums && Routing == 1)
                gain = leanLeft.fromSum (feedScaledSum * g[0] + (independent[0] + independent[1]));
            else if (leanSums)
                gain = leanLeft.fromSum (det[0] + det[1]);
            else
                gain = leanLeft.stereo (det[0], det[1]);
            g[0] = g[1] = std::max (gain, floorLimit);
        }
        else if constexpr (Lean)
        {
            if constexpr (Layout == layoutLinked)
                g[0] = g[1]
                    = std::max (leanLeft.stereo (det[0], det[1], leanThreshold[0], leanModulation[0]), floorLimit);
            else
            {
                g[0] = std::max (leanLeft.mono (det[0], leanThreshold[0], leanModulation[0]), floorLimit);
                if constexpr (Layout == layoutDual)
                    g[1] = std::max (leanRight.mono (det[1], leanThreshold[1], leanModulation[1]), floorLimit);
                else
                    g[1] = g[0];
            }
        }
        else if constexpr (Layout == layoutLinked)
        {
            g[0] = g[1] = std::max (detectPair<Algorithm> (leftDetector, det[0], det[1]), floorLimit);
        }
        else
        {
            g[0] = std::max (detectOne<Algorithm> (leftDetector, det[0]), floorLimit);
            if constexpr (Layout == layoutDual)
                g[1] = std::max (detectOne<Algorithm> (rightDetector, det[1]), floorLimit);
            else
                g[1] = g[0];
        }

        const double out[2] = { in[0] * g[0], in[1] * g[1] };

        if constexpr (Routing == 2)
        {
            for (int c = 0; c < channels; ++c)
                fbSide[c] = sc[c] * g[c];
            lastOffset = fbAmount * std::sqrt (std::min (g[0], g[1]));
            if constexpr (Lean && Algorithm == 4)
                leanLeft.setThreshold (first.thresholdSetting + lastOffset);
            else if constexpr (Lean)
                leanThreshold[0] = leanThreshold[1] = first.thresholdSetting + lastOffset;
            else
                first.Add_Threshold_For_FeedBack (lastOffset);
        }

        if (modulated)
        {
            lastModulation = 1.0 - std::min (g[0], g[1]);
            if constexpr (Lean)
                leanModulation[0] = leanModulation[1] = lastModulation;
            else
                first.setModulation (lastModulation);
        }

        if (vcaOn)
        {
            const double gv = vcaGains[i];
            for (int c = 0; c < channels; ++c)
                vcaOut[c] = vcaShare * gv * in[c];
        }
        else
        {
            vcaOut[0] = vcaOut[1] = 0.0;
        }

        if (masterOn)
        {
            const double p = masterGains[i];
            for (int c = 0; c < channels; ++c)
                masterOut[c] = masterShare * p * in[c];
        }
        else
        {
            masterOut[0] = masterOut[1] = 0.0;
        }

        for (int c = 0; c < channels; ++c)
        {
            double o = out[c] + vcaOut[c] + masterOut[c];
            previous[c] = o;
            if constexpr (Routing == 1)
            {
                feedScaled[c] = fbWeight * in[c];
                feedRest[c] = fbWeight * (vcaOut[c] + masterOut[c]);
            }
            if constexpr (Algorithm == 5)
            {
                double y = juce::jlimit (-1.2, 1.2, 0.5 * o);
                const double q = 0.15 * y * y;
                y = y - q * y - q;
                o = 2.0 * y;
            }
            io[c][i] = o;
        }
        if constexpr (Routing == 1)
            feedScaledSum = feedScaled[0] + feedScaled[1];
    }

    if (n <= 0)
        return;

    if constexpr (Lean && Algorithm == 4)
    {
        leanLeft.storeTo (leftDetector);
    }
    else if constexpr (Lean)
    {
        leanLeft.storeTo (leftDetector);
        if constexpr (Layout == layoutLinked)
            leanLeft.storeStereoLevelTo (leftDetector);
        if constexpr (Layout == layoutDual)
            leanRight.storeTo (rightDetector);
    }

    if constexpr (fused)
    {
        const Side_Filter_Pair ran[4] = { fused0, fused1, fused2, fused3 };
        for (int k = 0; k < FusedFilters; ++k)
            sidePairs[fusedSlot[k]] = ran[k];
    }

    if constexpr (channels == 2)
    {
        sidePairs[0].store (highPass[0], highPass[1]);
        sidePairs[1].store (lowShelf[0], lowShelf[1]);
        sidePairs[2].store (highShelf[0], highShelf[1]);
        sidePairs[3].store (glue[0], glue[1]);
    }
    for (int c = 0; c < channels; ++c)
    {
        if (highPassOn)
            sidechainHighPass[c].setState (highPass[c].z1, highPass[c].z2);
        if (lowShelfOn)
            sidechainLowShelf[c].setState (lowShelf[c].z1, lowShelf[c].z2);
        if (highShelfOn)
            sidechainHighShelf[c].setState (highShelf[c].z1, highShelf[c].z2);
        if (glueOn)
            glueFilter[c].setState (glue[c].z1, glue[c].z2);
    }
    for (int c = 0; c < 2; ++c)
    {
        previousOutput[c] = previous[c];
        feedbackSidechain[c] = fbSide[c];
        vcaOutput[c] = vcaOut[c];
        masterOutput[c] = masterOut[c];
    }

    gainLeft = finalGainLeft = g[0];
    gainRight = finalGainRight = g[1];
    for (double* fg : { &finalGainLeft, &finalGainRight })
    {
        if (*fg > 0.99)
            *fg = 1.0;
        else if (*fg <= 0.0)
            *fg = 0.01;
    }

    // The pair's second detectors and the engine follow the last values given to the first.
    if constexpr (Routing == 2)
        Add_Threshold_For_FeedBack (lastOffset);
    if (modulated)
        Add_At_Re_GR (lastModulation);
}

// The stereo lean loops with the side-chain filters that are on inside.
template <int Algorithm, int Routing, int Layout>
void All_Comp_Component::runLeanSamples (double* const* io, const double* const* side, int n)
{
    const int filters = (sidechainHighPassHz >= 20 ? 1 : 0) + (sidechainLowShelfOn ? 1 : 0)
                        + (sidechainHighShelfOn ? 1 : 0) + (glueAmount > 0.0 || glueForced ? 1 : 0);
    switch (filters)
    {
    case 0:
        runSamples<Algorithm, Routing, Layout, true, 0> (io, side, n);
        break;
    case 1:
        runSamples<Algorithm, Routing, Layout, true, 1> (io, side, n);
        break;
    case 2:
        runSamples<Algorithm, Routing, Layout, true, 2> (io, side, n);
        break;
    case 3:
        runSamples<Algorithm, Routing, Layout, true, 3> (io, side, n);
        break;
    default:
        runSamples<Algorithm, Routing, Layout, true, 4> (io, side, n);
        break;
    }
}

template <int Algorithm, int Routing>
void All_Comp_Component::runSamplesForLayout (int layout, double* const* io, const double* const* side, int n)
{
    // The lean steps are fast forms of the detectors' own steps: a reference build keeps to the plain ones.
    if constexpr (Algorithm == 4 && !Fast_Math::referenceMath)
    {
        if (layout == layoutLinked && NewComp1_Lean_Step::applies (*opto[0].left))
        {
            runLeanSamples<4, Routing, layoutLinked> (io, side, n);
            return;
        }
    }

    if constexpr (Algorithm == 0 && !Fast_Math::referenceMath)
    {
        if (Modern_Lean_Step::applies (*modern[0].left) && Modern_Lean_Step::applies (*modern[0].right))
        {
            switch (layout)
            {
            case layoutLinked:
                runLeanSamples<0, Routing, layoutLinked> (io, side, n);
                break;
            case layoutDual:
                runLeanSamples<0, Routing, layoutDual> (io, side, n);
                break;
            default:
                runSamples<0, Routing, layoutMono, true> (io, side, n);
                break;
            }
            return;
        }
    }

    switch (layout)
    {
    case layoutLinked:
        runSamples<Algorithm, Routing, layoutLinked, false> (io, side, n);
        break;
    case layoutDual:
        runSamples<Algorithm, Routing, layoutDual, false> (io, side, n);
        break;
    default:
        runSamples<Algorithm, Routing, layoutMono, false> (io, side, n);
        break;
    }
}

template <int Algorithm>
void All_Comp_Component::runSamplesForRouting (int layout, double* const* io, const double* const* side, int n)
{
    switch (routing)
    {
    case 1:
        runSamplesForLayout<Algorithm, 1> (layout, io, side, n);
        break;
    case 2:
        runSamplesForLayout<Algorithm, 2> (layout, io, side, n);
        break;
    default:
        runSamplesForLayout<Algorithm, 0> (layout, io, side, n);
        break;
    }
}

void All_Comp_Component::processChunk (double* const* io, const double* const* side, int channels, int n)
{
    const bool keepDry = mix < 1.0;
    if (keepDry)
        for (int c = 0; c < channels; ++c)
            dryBuffer.copyFrom (c, 0, io[c], n);

    const int layout = channels == 2 ? (stereoLink ? layoutLinked : layoutDual) : layoutMono;
    switch ((int) algorithm)
    {
    case 0:
        runSamplesForRouting<0> (layout, io, side, n);
        break;
    case 1:
        runSamplesForRouting<1> (layout, io, side, n);
        break;
    case 2:
        runSamplesForRouting<2> (layout, io, side, n);
        break;
    case 3:
        runSamplesForRouting<3> (layout, io, side, n);
        break;
    case 4:
        runSamplesForRouting<4> (layout, io, side, n);
        break;
    default:
        runSamplesForRouting<5> (layout, io, side, n);
        break;
    }

    if (glueMakeupTarget != glueMakeupCurrent)
    {
        Block_Ramp::apply (io, channels, n, glueMakeupCurrent, glueMakeupTarget);
        glueMakeupCurrent = glueMakeupTarget;
    }
    else
    {
        Block_Ramp::apply (io, channels, n, glueMakeupCurrent, glueMakeupCurrent);
    }

    if (keepDry)
    {
        for (int c = 0; c < channels; ++c)
        {
            juce::FloatVectorOperations::multiply (io[c], mix, n);
            juce::FloatVectorOperations::addWithMultiply (io[c], dryBuffer.getReadPointer (c), 1.0 - mix, n);
        }
    }

    if (channels == 2 && imagerAmount > 0.0)
    {
        juce::AudioBuffer<double> view (io, 2, n);
        imager.ImagerProcess (view);
    }
}
