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
