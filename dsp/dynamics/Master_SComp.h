#pragma once

#include "dsp/dynamics/Detection.h"
#include "dsp/dynamics/Detector_Pair.h"
#include <algorithm>
#include <cmath>

#include "dsp/dynamics/Detector_Rules.h"
#include "dsp/util/Fast_Math_Exp.h"
#include "dsp/util/Fast_Math_Log.h"

// Modern detector: dB gain computer with a soft knee, dB-domain ballistics and optical lag.
// Times in milliseconds, levels and reductions in dB, reduction positive.
class Modern_Process
{
public:
    Modern_Process() = default;
    Modern_Process (const Modern_Process&) = delete;
    Modern_Process& operator= (const Modern_Process&) = delete;

    // Playback preparation: only the time base changes; the state carries on.
    void prepareToPlay (const double& sampleRate);

    double Process_Stereo (double l, const double& r);
    double Process_Mono (double x);

    // Gain computer and ballistics for a detector level in dB; returns the linear gain.
    double processSample (const double& levelDb);

    double threshold = 0.0;
    double ratio = 1.0;
    double slope = 0.0;
    double knee = 0.0;
    double kneeWidth = 1e-6;
    double kneeHalfWidth = 5e-7;
    double kneeScale = 0.5 / 1e-6;
    double attackTime = 1.0;
    double releaseTime = 1.0;
    double attackCoefficient = 0.0;
    double releaseCoefficient = 0.0;
    double samplesPerMs = 48.0;
    double rmsTime = 0.0;
    double rmsCoefficient = 0.0;

    double modulation = 0.0;
    double ratioModAmount = 0.0;
    double attackModAmount = 0.0;
    double releaseModAmount = 0.0;
    bool attackBlendOn = false;
    bool releaseBlendOn = false;
    double attackBlend = 0.0;
    double releaseBlend = 0.0;

    bool sumDetection = false;
    double optoMix = 1.0;
    No_Opto_Detection directDetection;
    Opto_Detection optoDetection; // its floorDepth (60) bounds how far the reduction lags the static curve

    double envelope = 0.0;
    double rmsState = 0.0;
    double staticReduction = 0.0;
    double lastDetectorLevel = -100.0;
};

// Modern algorithm: a left and a right detector sharing every setting.
class Master_SComp : public Detector_Pair<Modern_Process>
{
public:
    // Returns false and changes nothing for a non-finite argument, a ratio not above 0 or a negative knee.
    bool Parameter (const double& threshold, const double& ratio, const double& attack, const double& release,
                    const double& knee, const double& rmsTime);

    // Variable attack/release in milliseconds: a modulation amount, or the blend form with variableBlend.
    void Add_Variable_Attack (const double& amount);
    void Add_Variable_Release (const double& amount);

    bool variableBlend = false;

    double attackShaped = 0.0; // a'
    double releaseShaped = 0.0; // r'
    double attackExtra = 0.0;
    double releaseExtra = 0.0;
    double attackTime = 1e-4;
    double releaseTime = 1e-4;
};

// Per-sample steps, defined here so the engine's sample loops inline them.
inline double Modern_Process::Process_Stereo (double l, const double& r)
{
    const double level = sumDetection ? std::abs ((l + r) * 0.5) : (std::abs (l) + std::abs (r)) * 0.5;
    const double levelDb = level > 0.0 ? std::max (20.0 * Fast_Math::Fine::log10 (level), -100.0) : -100.0;
    lastDetectorLevel = levelDb;
    return processSample (levelDb);
}

inline double Modern_Process::Process_Mono (double x)
{
    const double level = std::abs (x);
    const double levelDb = level > 0.0 ? std::max (20.0 * Fast_Math::Fine::log10 (level), -100.0) : -100.0;
    return processSample (levelDb);
}

inline double Modern_Process::processSample (const double& levelDb)
{
    const double over = levelDb - threshold;

    double slopeInUse = slope;
    if (ratioModAmount != 0.0)
        slopeInUse = 1.0 - 1.0 / Detector_Rules::modulatedRatio (ratio, modulation, ratioModAmount);

    double g = Detector_Rules::softKneeReduction (over, slopeInUse, kneeHalfWidth, kneeScale);
    staticReduction = g;

    if (rmsTime > 0.0)
    {
        rmsState = (rmsState - g * g) * rmsCoefficient + g * g;
        g = std::sqrt (rmsState);
    }

    double a = attackCoefficient;
    if (attackBlendOn)
        a = attackCoefficient - modulation * attackBlend;
    else if (Detector_Rules::timeModulated (attackModAmount))
        a = std::exp (Detector_Rules::lnTenth
                      / (Detector_Rules::modulatedTime (attackTime, modulation, attackModAmount) * samplesPerMs));

    double r = releaseCoefficient;
    if (releaseBlendOn)
        r = std::min (1.0, releaseCoefficient - modulation * releaseBlend);
    else if (Detector_Rules::timeModulated (releaseModAmount))
        r = std::exp (
            Detector_Rules::lnTenth
            / (std::trunc (Detector_Rules::modulatedTime (releaseTime, modulation, releaseModAmount)) * samplesPerMs));

    const double c = g > envelope ? a : r;
    envelope = c == 0.0 ? g : g + c * (envelope - g);

    // Both detections run on concrete objects, so these calls bind statically.
    const double direct = directDetection.processGainReduction (envelope, staticReduction);
    const double lagged = optoDetection.processGainReduction (envelope, staticReduction);
    const double h = direct + optoMix * (lagged - direct);

    return h >= 100.0 ? 0.0 : Fast_Math::Fine::exp10 (-0.05 * h);
}

// Modern_Process's sample step for a block whose time constants and ratio are not modulated by a time amount
// or a ratio amount and whose optical detection has no ballistics table: the settings and the state sit in
// locals for the block (the blend form of the time constants stays), the threshold and the modulation are
// given per sample, and only the last sample's values go back to the detector. The law is processSample's; the
// stereo level, the RMS stage, the ballistics and the optical lag are written so that fewer operations wait on
// each other from one sample's gain to the next (each differs from the plain form by a rounding).
class Modern_Lean_Step
{
public:
    static bool applies (const Modern_Process& d)
    {
        return d.ratioModAmount == 0.0 && (d.attackBlendOn || !Detector_Rules::timeModulated (d.attackModAmount))
               && (d.releaseBlendOn || !Detector_Rules::timeModulated (d.releaseModAmount))
               && d.optoDetection.tableSize <= 0;
    }

    explicit Modern_Lean_Step (const Modern_Process& d)
        : slope (d.slope)
        , kneeHalfWidth (d.kneeHalfWidth)
        , kneeScale (d.kneeScale)
        , rmsOn (d.rmsTime > 0.0)
        , rmsCoefficient (d.rmsCoefficient)
        , rmsInput (1.0 - d.rmsCoefficient)
        , attackCoefficient (d.attackCoefficient)
        , releaseCoefficient (d.releaseCoefficient)
        , attackBlend (d.attackBlendOn ? d.attackBlend : 0.0)
        , releaseBlendOn (d.releaseBlendOn)
        , releaseBlend (d.releaseBlend)
        , sumDetection (d.sumDetection)
        , optoMix (d.optoMix)
        , envelopeShare (1.0 - d.optoMix)
        , floorDepth (d.optoDetection.floorDepth)
        , lagNumerator (d.optoMix * d.optoDetection.floorDepth)
        , slopeSquareInput (d.slope * d.slope * (1.0 - d.rmsCoefficient))
        , envelopeShareScaled (envelopeShare * minusPerDb)
        , lagNumeratorScaled (lagNumerator * minusPerDb)
        , envelope (d.envelope)
        , rmsState (d.rmsState)
        , staticReduction (d.staticReduction)
        , lastDetectorLevel (d.lastDetectorLevel)
    {
    }

    // Forced inline, as the engine's loops need them (see Master_NewComp1.h's lean step).
    [[gnu::always_inline]] double stereo (double l, double r, double threshold, double modulation)
    {
        // The mean of the two magnitudes (or the magnitude of their mean), its halving folded into the dB.
        // The level goes to the gain computer as its distance from the threshold, floored at -100 dB.
        const double sum = sumDetection ? std::abs (l + r) : std::abs (l) + std::abs (r);
        const double floorOver = -100.0 - threshold;
        const double over
            = sum > 0.0 ? std::max (Fast_Math::Parallel::decibelsOfHalfAbove (sum, threshold), floorOver) : floorOver;
        lastDetectorLevel = over + threshold;
        return reduceOver (over, modulation);
    }

    [[gnu::always_inline]] double mono (double x, double threshold, double modulation)
    {
        const double level = std::abs (x);
        const double levelDb = level > 0.0 ? std::max (20.0 * Fast_Math::Fine::log10 (level), -100.0) : -100.0;
        return reduce (levelDb, threshold, modulation);
    }

    void storeTo (Modern_Process& d) const
    {
        d.envelope = envelope;
        d.rmsState = rmsState;
        d.staticReduction = staticReduction;
        d.directDetection.detectorState = envelope;
        d.optoDetection.detectorState = envelope;
    }

    void storeStereoLevelTo (Modern_Process& d) const { d.lastDetectorLevel = lastDetectorLevel; }

private:
    double reduce (double levelDb, double threshold, double modulation)
    {
        return reduceOver (levelDb - threshold, modulation);
    }

    double reduceOver (double over, double modulation)
    {
        // Above the knee the reduction's share of the mean square comes from the level in one product more,
        // not after the reduction's.
        double g, squareShare;
        if (over > kneeHalfWidth)
        {
            g = slope * over;
            squareShare = (over * over) * slopeSquareInput;
        }
        else
        {
            g = Detector_Rules::softKneeReduction (over, slope, kneeHalfWidth, kneeScale);
            squareShare = (g * g) * rmsInput;
        }
        const double limit = g;
        staticReduction = g;

        // Without the blend, attackBlend is 0 and the product leaves the coefficient as it is. The coefficients
        // and their complements depend on the previous sample only.
        const double a = attackCoefficient - modulation * attackBlend;
        const double r
            = releaseBlendOn ? std::min (1.0, releaseCoefficient - modulation * releaseBlend) : releaseCoefficient;
        bool attacking;
        if (rmsOn)
        {
            // The mean square's old share is ready before this sample's reduction is; the envelope is compared
            // with the root through its signed square, so the choice does not wait for the root.
            rmsState = rmsState * rmsCoefficient + squareShare;
            attacking = rmsState > envelope * std::abs (envelope);
            g = std::sqrt (rmsState);
        }
        else
        {
            attacking = g > envelope;
        }
        const double c = attacking ? a : r;
        const double rest = attacking ? 1.0 - a : 1.0 - r;
        const double kept = envelope * c;
        envelope = kept + g * rest;

        // The optical detection without a table follows the envelope and lags the static curve by at most
        // floorDepth: h = e + mix (lagged - e) with lagged = floorDepth / ((limit - e) / 60 + 1) + limit -
        // floorDepth, the terms that do not wait for e formed first; the denominator from the envelope's two
        // shares, so only the new reduction's share waits for the root. The gain 10^(-h/20) = 2^(y/1024) takes
        // y = -h 1024 log2 (10) / 20 with the scaling folded into each term.
        double y = envelope * minusPerDb;
        if (envelope < limit)
        {
            constexpr double perDb = 0.01666667;
            const double ready = (optoMix * (limit - floorDepth)) * minusPerDb;
            const double denominator = ((limit * perDb + 1.0) - kept * perDb) - g * (rest * perDb);
            y = (envelope * envelopeShareScaled + ready) + lagNumeratorScaled / denominator;
        }
        return y <= silentBelow ? 0.0 : Fast_Math::Unsplit::exp2Of1024ths (y);
    }

    const double slope, kneeHalfWidth, kneeScale;
    const bool rmsOn;
    const double rmsCoefficient, rmsInput, attackCoefficient, releaseCoefficient, attackBlend;
    const bool releaseBlendOn;
    const double releaseBlend;
    const bool sumDetection;
    const double optoMix, envelopeShare, floorDepth, lagNumerator, slopeSquareInput;
    // 1024ths of an octave per dB of reduction (negative), the terms scaled by it, and where 100 dB of reduction
    // lies on that scale: at and below it the gain is 0.
    static constexpr double minusPerDb = -(Math_Constants::sixtyFourthsPerDb * 16.0);
    const double envelopeShareScaled, lagNumeratorScaled;
    static constexpr double silentBelow = 100.0 * minusPerDb;
    double envelope, rmsState, staticReduction, lastDetectorLevel;
};
