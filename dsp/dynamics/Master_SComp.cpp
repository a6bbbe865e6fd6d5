/*
 * Sets up the SComp pair. prepareToPlay stores samples per millisecond from the whole-number
 * sample rate. Parameter shapes the attack and release times, builds coefficients exp(lnTenth /
 * (ms × samplesPerMs)) and writes identical settings into both detectors. Add_Variable_Attack and
 * Add_Variable_Release then store either a coefficient difference (blend form) or a plain
 * modulation amount, using the times Parameter last computed, so Parameter must come first.
 */
#include "dsp/dynamics/Master_SComp.h"
#include "dsp/util/Fast_Math.h"

#include "dsp/dynamics/Detector_Rules.h"

#include <algorithm>
#include <cmath>

using Detector_Rules::lnTenth;

void Modern_Process::prepareToPlay (const double& sampleRate)
{
    // The fraction of the rate is dropped: 44100.5 Hz gives 44.1.
    samplesPerMs = std::trunc (sampleRate) * 0.001;
}

bool Master_SComp::Parameter (const double& threshold, const double& ratio, const double& attack, const double& release,
                              const double& knee, const double& rmsTime)
{
    if (!Detector_Rules::allFinite (threshold, ratio, attack, release, knee, rmsTime) || !(ratio > 0.0) || knee < 0.0)
        return false;

    thresholdSetting = threshold;

    attackShaped = 0.952 * attack + 0.476;
    attackTime = std::max (1e-4, attackShaped);
    releaseShaped = release + 3.0;
    // Short attacks lengthen the release. Attack 1 and release 10 give shaped values 1.428 and 13,
    // extras 14.288 and about 8.5, and a release near 35.79 ms, of which the coefficient uses 35.
    attackExtra = attackShaped > 5.0 ? 0.0 : 20.0 - 4.0 * attackShaped;
    releaseExtra = releaseShaped > 30.0 ? 0.0 : 15.0 - 0.499995 * releaseShaped;
    releaseTime = std::max (1e-4, releaseExtra + releaseShaped + attackExtra);

    double width = 0.6 * knee;
    // A zero knee gets a tiny width so kneeScale stays finite.
    if (width == 0.0)
        width = 1e-6;

    for (auto* d : { left.get(), right.get() })
    {
        d->threshold = threshold + thresholdOffset;
        d->ratio = ratio;
        d->slope = 1.0 - 1.0 / ratio;
        d->attackTime = attackTime;
        d->attackCoefficient = std::exp (lnTenth / (attackTime * d->samplesPerMs));
        d->releaseTime = releaseTime;
        // The release runs on whole milliseconds.
        d->releaseCoefficient = std::exp (lnTenth / (std::trunc (releaseTime) * d->samplesPerMs));
        d->knee = knee;
        d->kneeWidth = width;
        d->kneeScale = 0.5 / width;
        d->kneeHalfWidth = width * 0.5;
        // The RMS time is scaled by 0.3; zero or negative turns the stage off.
        d->rmsTime = 0.3 * rmsTime;
        if (d->rmsTime > 0.0)
            d->rmsCoefficient = std::exp (lnTenth / (d->samplesPerMs * d->rmsTime));
        else
            d->rmsTime = d->rmsCoefficient = 0.0;
    }
    return true;
}

void Master_SComp::Add_Variable_Attack (const double& amount)
{
    for (auto* d : { left.get(), right.get() })
    {
        if (variableBlend)
        {
            // The blend is the gap between the current coefficient and that of a time at least 1
            // ms long.
            const double t = std::max (1.0, amount + attackTime);
            d->attackBlend = d->attackCoefficient - std::exp (lnTenth / (d->samplesPerMs * t));
            d->attackBlendOn = true;
        }
        else
        {
            d->attackModAmount = amount;
        }
    }
}

void Master_SComp::Add_Variable_Release (const double& amount)
{
    for (auto* d : { left.get(), right.get() })
    {
        if (variableBlend)
        {
            const double t = std::max (1.0, amount + releaseTime);
            d->releaseBlend = d->releaseCoefficient - std::exp (lnTenth / (d->samplesPerMs * t));
            d->releaseBlendOn = true;
        }
        else
        {
            d->releaseModAmount = amount;
        }
    }
}
