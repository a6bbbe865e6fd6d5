#pragma once

#include "dsp/dynamics/Detector_Pair.h"
#include <cmath>

#include "dsp/dynamics/Detector_Rules.h"
#include "dsp/dynamics/F_Math.h"
#include "dsp/util/Fast_Math_Exp.h"
#include "dsp/util/Fast_Math_Log.h"

// Master detector: an instant-attack level follower shared by both channels, a dB gain computer with a
// soft knee and one-pole ballistics on the reduction. Times in seconds, levels in dB, reduction negative.
class GainDynamics
{
public:
    GainDynamics() = default;
    GainDynamics (const GainDynamics&) = delete;
    GainDynamics& operator= (const GainDynamics&) = delete;

    void prepareToPlay (const double& sampleRate);

    double ProcessStereo (double l, const double& r);
    double ProcessMono (double x);

    // ProcessStereo over a block: gains[i] for left[i] and right[i]. Without an RMS stage or modulation the
    // recursions are written with fewer waiting operations (the values differ from ProcessStereo's by roundings).
    void processStereoBlock (const double* left, const double* right, double* gains, int n);

    // Ballistics toward a target reduction in dB; returns the smoothed reduction.
    double tick (const double& target);

    // One-pole coefficient for a time in seconds.
    double coefficientFor (const double& timeSeconds) const;

    double threshold = 1.0;
    double ratio = 1.0;
    double invRatio = 1.0;
    double knee = 0.0;
    double kneeWidth = 0.4;
    double kneeScale = 0.5 / 0.4;
    double attackTime = 0.01;
    double releaseTime = 0.25;
    double attackCoefficient = 0.0;
    double releaseCoefficient = 0.0;
    double sampleRate = 48000.0;
    double rmsTime = 0.0;
    double rmsCoefficient = 0.0;

    double modulation = 0.0;
    double ratioModAmount = 0.0;
    double attackModAmount = 0.0; // seconds
    double releaseModAmount = 0.0;
    bool attackBlendOn = false;
    bool releaseBlendOn = false;
    double attackBlend = 0.0;
    double releaseBlend = 0.0;
    bool useDbTable = false;

    double level = 0.0;
    double levelAttack = 1.0;
    double levelRelease = 0.0;
    double lastLeftLevel = 0.0;
    double lastRightLevel = 0.0;
    double lastMeanLevel = 0.0;
    double target = 0.0;
    double envelope = 0.0;
    double lastStereoGain = 1.0;
    double lastMonoGain = 1.0;
    double rmsState = 0.0;

private:
    double followLevel (double x);
    double targetReduction (const double& levelDb) const;
};

// Master algorithm: a left and a right detector sharing every setting.
class Master_MasterComp : public Detector_Pair<GainDynamics>
{
public:
    // Times in milliseconds. Returns false and changes nothing for a non-finite argument, a ratio not
    // above 0 or a negative knee.
    bool Parameter (const double& threshold, const double& ratio, const double& attack, const double& release,
                    const double& knee, const double& rmsTime);

    // Variable attack/release in milliseconds: a modulation amount, or the blend form with variableBlend.
    void Add_Variable_Attack (const double& amount);
    void Add_Variable_Release (const double& amount);

    bool variableBlend = false;
    double attackSetting = 1e-4; // ms
    double releaseSetting = 1e-4;
};

// Per-sample steps, defined here so the engine's sample loops inline them.
inline double GainDynamics::followLevel (double x)
{
    if (rmsTime > 0.0)
        x = Detector_Rules::rmsStep (rmsState, rmsCoefficient, x);
    x = std::abs (x);
    level += (x - level) * (x > level ? levelAttack : levelRelease);
    return level;
}

inline double GainDynamics::targetReduction (const double& levelDb) const
{
    const double over = levelDb - threshold;
    const bool modulated = ratioModAmount != 0.0;
    const double modRatio = modulated ? Detector_Rules::modulatedRatio (ratio, modulation, ratioModAmount) : ratio;

    double out = levelDb;
    if (2.0 * over >= kneeWidth)
        out = threshold + (modulated ? over / modRatio : over * invRatio);
    else if (2.0 * std::abs (over) <= kneeWidth)
    {
        const double lean = modulated ? 1.0 / modRatio - 1.0 : invRatio - 1.0;
        const double k = kneeWidth * 0.5 + over;
        out = levelDb + k * k * lean * kneeScale;
    }
    return out - levelDb;
}

inline double GainDynamics::tick (const double& newTarget)
{
    double a = attackCoefficient;
    if (attackBlendOn)
        a = attackCoefficient - modulation * attackBlend;
    else if (Detector_Rules::timeModulated (attackModAmount))
        a = coefficientFor (Detector_Rules::modulatedTime (attackTime, modulation, attackModAmount));

    double r = releaseCoefficient;
    if (releaseBlendOn)
        r = releaseCoefficient - modulation * releaseBlend;
    else if (Detector_Rules::timeModulated (releaseModAmount))
        r = coefficientFor (Detector_Rules::modulatedTime (releaseTime, modulation, releaseModAmount));

    target = newTarget;
    envelope += (newTarget - envelope) * (envelope <= newTarget ? r : a);
    return envelope;
}

inline double GainDynamics::ProcessStereo (double l, const double& r)
{
    // One follower for both channels, left first.
    lastLeftLevel = followLevel (l);
    lastRightLevel = followLevel (r);
    lastMeanLevel = (lastLeftLevel + lastRightLevel) * 0.5;
    const double levelDb = lastMeanLevel > 1e-5 ? 20.0 * Fast_Math::Fine::log10 (lastMeanLevel) : -100.0;

    const double e = tick (targetReduction (levelDb));
    const double g = useDbTable ? F_Math::dbtovol (e) : Fast_Math::Fine::exp10 (0.05 * e);
    lastStereoGain = g;
    // Returned gain reduces less than the detector does: g + (1 - g) g.
    return g * (2.0 - g);
}

inline double GainDynamics::ProcessMono (double x)
{
    const double follower = followLevel (x);
    const double levelDb = follower > 1e-5 ? 20.0 * Fast_Math::Fine::log10 (follower) : -100.0;

    const double e = tick (targetReduction (levelDb));
    const double g = Fast_Math::Fine::exp10 (0.05 * e);
    lastMonoGain = g;
    return g * (2.0 - g);
}
