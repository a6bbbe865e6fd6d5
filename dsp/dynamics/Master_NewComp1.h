#pragma once

#include "dsp/dynamics/Detector_Pair.h"
#include <cmath>

#include "dsp/dynamics/Detector_Rules.h"
#include "dsp/dynamics/F_Math.h"
#include "dsp/util/Fast_Math_Exp.h"
#include "dsp/util/Fast_Math_Log.h"

// OPTO detector: level of the signed channel mean, a wide soft knee and dB-domain ballistics.
// Times in milliseconds, levels in dB, reduction positive.
class NewComp1
{
public:
    NewComp1() = default;
    NewComp1 (const NewComp1&) = delete;
    NewComp1& operator= (const NewComp1&) = delete;

    void prepareToPlay (const double& sampleRate);

    double process_LR (double l, const double& r);
    double process_M (double x);

    // Gain computer and ballistics for a pair of (pre-staged) samples; returns the linear gain.
    double compressor (const double& a, const double& b);

    // One-pole coefficient for a time in milliseconds.
    double coefficientFor (const double& timeMs) const;

    double threshold = 0.0;
    double ratio = 1.0;
    double invRatio = 1.0;
    double knee = 0.0;
    double kneeWidth = 12.0;
    double kneeScale = 0.5 / 12.0;
    double attackTime = 8.0;
    double releaseTime = 65.0;
    double attackCoefficient = 0.0;
    double releaseCoefficient = 0.0;
    double sampleRate = 48000.0;
    double rmsTime = 0.0;
    double rmsCoefficient = 0.0;

    double modulation = 0.0;
    double ratioModAmount = 0.0;
    double attackModAmount = 0.0;
    double releaseModAmount = 0.0;
    bool useDbTable = false;

    double lastInputLevel = 0.0;
    double staticOutputLevel = 0.0;
    double staticReduction = 0.0;
    double envelope = 0.0;
    double lastGain = 0.0;
    double rmsState = 0.0;
};

// OPTO algorithm: a left and a right detector sharing every setting.
class Master_NewComp1 : public Detector_Pair<NewComp1>
{
public:
    // Returns false and changes nothing for a non-finite argument, a ratio not above 0 or a negative knee.
    bool Parameter (const float& threshold, const float& ratio, const float& attack, const float& release,
                    const float& knee, const float& rmsTime);

    double attackSetting = 1e-4;
    double releaseSetting = 1e-4;
};

// Per-sample steps, defined here so the engine's sample loops inline them.
inline double NewComp1::process_LR (double l, const double& r)
{
    double right = r;
    if (rmsTime > 0.0)
    {
        l = Detector_Rules::rmsStep (rmsState, rmsCoefficient, l);
        right = Detector_Rules::rmsStep (rmsState, rmsCoefficient, right);
    }
    return compressor (l, right);
}

inline double NewComp1::process_M (double x)
{
    if (rmsTime > 0.0)
        x = Detector_Rules::rmsStep (rmsState, rmsCoefficient, x);
    return compressor (x, x);
}

inline double NewComp1::compressor (const double& a, const double& b)
{
    // Signed mean: opposite channels cancel.
    const double mean = std::abs ((a + b) * 0.5);
    const double levelDb = mean >= 1e-6 ? 20.0 * Fast_Math::Fine::log10 (mean) : -120.0;
    lastInputLevel = levelDb;

    const double over = levelDb - threshold;
    double out = levelDb;
    if (2.0 * over >= kneeWidth)
    {
        if (std::abs (ratioModAmount) >= 0.001)
            out = threshold + over / Detector_Rules::modulatedRatio (ratio, modulation, ratioModAmount);
        else
            out = threshold + over * invRatio;
    }
    else if (2.0 * std::abs (over) <= kneeWidth)
    {
        double lean = invRatio - 1.0;
        if (ratioModAmount != 0.0)
            lean = 1.0 / Detector_Rules::modulatedRatio (ratio, modulation, ratioModAmount) - 1.0;
        const double k = kneeWidth * 0.5 + over;
        out = levelDb + k * k * lean * kneeScale;
    }
    staticOutputLevel = out;

    const double g = levelDb - out;
    staticReduction = g;

    double attack = attackCoefficient;
    if (Detector_Rules::timeModulated (attackModAmount))
        attack = coefficientFor (Detector_Rules::modulatedTime (attackTime, modulation, attackModAmount));
    double release = releaseCoefficient;
    if (Detector_Rules::timeModulated (releaseModAmount))
        release = coefficientFor (Detector_Rules::modulatedTime (releaseTime, modulation, releaseModAmount));

    envelope = (envelope <= g ? attack : release) * (envelope - g) + g;

    lastGain = useDbTable ? F_Math::dbtovol (-envelope) : Fast_Math::Fine::exp10 (-0.05 * envelope);
    return lastGain;
}

// NewComp1's stereo step for a block whose time constants and ratio are not modulated: settings and state in
// locals for the block, only the last sample's values written back. The law is process_LR's; the shared RMS
// stage and the ballistics are written so fewer operations wait on each other from one sample to the next, and
// the mean of the two RMS values goes to the dB with its scaling folded in (each a rounding from the plain form).
class NewComp1_Lean_Step
{
public:
    static bool applies (const NewComp1& d)
    {
        return d.ratioModAmount == 0.0 && !Detector_Rules::timeModulated (d.attackModAmount)
               && !Detector_Rules::timeModulated (d.releaseModAmount);
    }

    explicit NewComp1_Lean_Step (const NewComp1& d)
        : threshold (d.threshold)
        , slope (1.0 - d.invRatio)
        , kneeWidth (d.kneeWidth)
        , kneeScale (d.kneeScale)
        , attack (d.attackCoefficient)
        , release (d.releaseCoefficient)
        , rmsOn (d.rmsTime > 0.0)
        , rmsCoefficient (d.rmsCoefficient)
        , rmsInput (1.0 - d.rmsCoefficient)
        , envelope (d.envelope)
        , rmsState (d.rmsState)
        , lastOver (d.lastInputLevel - d.threshold)
        , overThreshold (d.threshold)
        , staticReduction (d.staticReduction)
        , lastGain (d.lastGain)
        , useDbTable (d.useDbTable)
    {
    }

    // The steps are forced inline: the engine's loops are compiled in small units of their own, where the
    // compiler's growth limits would otherwise leave them as calls.
    [[gnu::always_inline]] double stereo (double l, double r)
    {
        // Twice the channel mean: the RMS values' 0.7 and the mean's halving are folded into one product.
        double twiceMean = l + r;
        if (rmsOn)
        {
            const double first = rmsState * rmsCoefficient + (l * l) * rmsInput;
            rmsState = first * rmsCoefficient + (r * r) * rmsInput;
            twiceMean = 0.7 * (std::sqrt (first) + std::sqrt (rmsState));
        }
        return fromTwiceMean (std::abs (twiceMean));
    }

    // Without the RMS stage the step hears only the sum of its two inputs, which the caller may form in fewer
    // operations than the two inputs and their sum.
    bool takesSum() const { return !rmsOn; }

    // With feedback routing the threshold follows the gain: the next sample's step hears the new one.
    void setThreshold (double t) { threshold = t; }
    [[gnu::always_inline]] double fromSum (double sum) { return fromTwiceMean (std::abs (sum)); }

    void storeTo (NewComp1& d) const
    {
        d.envelope = envelope;
        d.rmsState = rmsState;
        d.lastInputLevel = lastOver + overThreshold;
        d.staticOutputLevel = d.lastInputLevel - staticReduction;
        d.staticReduction = staticReduction;
        d.lastGain = lastGain;
    }

private:
    [[gnu::always_inline]] double fromTwiceMean (double twiceMean)
    {
        // The level as its distance from the threshold (the threshold taken off before the series is added),
        // and the reduction straight from it: levelDb - out without forming the output level.
        const double over
            = twiceMean >= 2e-6 ? Fast_Math::Short::decibelsOfHalfAbove (twiceMean, threshold) : -120.0 - threshold;
        lastOver = over;
        overThreshold = threshold;
        double g = 0.0;
        if (2.0 * over >= kneeWidth)
            g = over * slope;
        else if (2.0 * std::abs (over) <= kneeWidth)
        {
            const double k = kneeWidth * 0.5 + over;
            g = k * k * slope * kneeScale;
        }
        staticReduction = g;

        const bool attacking = envelope <= g;
        envelope = envelope * (attacking ? attack : release) + g * (attacking ? 1.0 - attack : 1.0 - release);
        lastGain = useDbTable ? F_Math::dbtovol (-envelope) : Fast_Math::Unsplit::gainOfDecibels (-envelope);
        return lastGain;
    }

    double threshold;
    const double slope, kneeWidth, kneeScale, attack, release;
    const bool rmsOn;
    const double rmsCoefficient, rmsInput;
    double envelope, rmsState, lastOver, overThreshold, staticReduction, lastGain;
    const bool useDbTable;
};
