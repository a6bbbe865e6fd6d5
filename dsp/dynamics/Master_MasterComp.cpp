#include "dsp/dynamics/Master_MasterComp.h"
#include "dsp/util/Fast_Math.h"

#include "dsp/dynamics/Detector_Rules.h"
#include "dsp/dynamics/F_Math.h"

#include <algorithm>
#include <cmath>

double GainDynamics::coefficientFor (const double& timeSeconds) const
{
    return 1.0 - std::exp (-1.0 / (sampleRate * timeSeconds));
}

void GainDynamics::prepareToPlay (const double& newSampleRate)
{
    sampleRate = newSampleRate;
    envelope = 0.0;
    attackCoefficient = coefficientFor (attackTime);
    releaseCoefficient = coefficientFor (releaseTime);
    level = 0.0;
    levelAttack = 1.0;
    levelRelease = coefficientFor (0.1);
    rmsState = rmsCoefficient = rmsTime = 0.0;
}

double GainDynamics::followLevel (double x)
{
    if (rmsTime > 0.0)
        x = Detector_Rules::rmsStep (rmsState, rmsCoefficient, x);
    x = std::abs (x);
    level += (x - level) * (x > level ? levelAttack : levelRelease);
    return level;
}

double GainDynamics::targetReduction (const double& levelDb) const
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

double GainDynamics::tick (const double& newTarget)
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

double GainDynamics::ProcessStereo (double l, const double& r)
{
    // One follower for both channels, left first.
    lastLeftLevel = followLevel (l);
    lastRightLevel = followLevel (r);
    lastMeanLevel = (lastLeftLevel + lastRightLevel) * 0.5;
    const double levelDb = lastMeanLevel > 1e-5 ? 20.0 * Fast_Math::log10 (lastMeanLevel) : -100.0;

    const double e = tick (targetReduction (levelDb));
    const double g = useDbTable ? F_Math::dbtovol (e) : Fast_Math::exp10 (0.05 * e);
    lastStereoGain = g;
    // Returned gain reduces less than the detector does: g + (1 - g) g.
    return g * (2.0 - g);
}

double GainDynamics::ProcessMono (double x)
{
    const double follower = followLevel (x);
    const double levelDb = follower > 1e-5 ? 20.0 * Fast_Math::log10 (follower) : -100.0;

    const double e = tick (targetReduction (levelDb));
    const double g = Fast_Math::exp10 (0.05 * e);
    lastMonoGain = g;
    return g * (2.0 - g);
}

bool Master_MasterComp::Parameter (const double& threshold, const double& ratio, const double& attack,
                                   const double& release, const double& knee, const double& rmsTime)
{
    if (!Detector_Rules::allFinite (threshold, ratio, attack, release, knee, rmsTime) || !(ratio > 0.0) || knee < 0.0)
        return false;

    thresholdSetting = threshold + 1.0;
    attackSetting = std::max (1e-4, attack);
    releaseSetting = std::max (1e-4, release);

    double width = 0.4 * knee;
    if (width == 0.0)
        width = 1e-6;

    for (auto* d : { left.get(), right.get() })
    {
        d->threshold = thresholdSetting + thresholdOffset;
        d->ratio = ratio;
        d->invRatio = 1.0 / ratio;
        d->attackTime = attackSetting * 0.001;
        d->attackCoefficient = d->coefficientFor (d->attackTime);
        d->releaseTime = releaseSetting * 0.001;
        d->releaseCoefficient = d->coefficientFor (d->releaseTime);
        d->knee = knee;
        d->kneeWidth = width;
        d->kneeScale = 0.5 / width;
        d->rmsTime = rmsTime > 0.0 ? rmsTime : 0.0;
        d->rmsCoefficient = Detector_Rules::rmsCoefficient (d->sampleRate, d->rmsTime);
    }
    return true;
}

void Master_MasterComp::Add_Variable_Attack (const double& amount)
{
    for (auto* d : { left.get(), right.get() })
    {
        if (variableBlend)
        {
            const double t = std::max (1.0, amount + attackSetting) * 0.001;
            d->attackBlend = d->attackCoefficient - d->coefficientFor (t);
            d->attackBlendOn = true;
        }
        else
        {
            d->attackModAmount = 0.001 * amount;
        }
    }
}

void Master_MasterComp::Add_Variable_Release (const double& amount)
{
    for (auto* d : { left.get(), right.get() })
    {
        if (variableBlend)
        {
            const double t = std::max (1.0, amount + releaseSetting) * 0.001;
            d->releaseBlend = d->releaseCoefficient - d->coefficientFor (t);
            d->releaseBlendOn = true;
        }
        else
        {
            d->releaseModAmount = 0.001 * amount;
        }
    }
}
