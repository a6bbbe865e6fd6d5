#include "dsp/dynamics/Master_MasterComp.h"
#include "dsp/util/Fast_Math.h"
#include "dsp/util/Fast_Math_Dyn.h"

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

void GainDynamics::processStereoBlock (const double* left, const double* right, double* gains, int n)
{
    if (n <= 0)
        return;

    // Without an RMS stage or modulation the settings hold for the block: the follower, gain computer and
    // ballistics run on locals, and only the last sample's values are written back.
    const bool plain = !(rmsTime > 0.0) && ratioModAmount == 0.0 && !attackBlendOn && !releaseBlendOn
                       && !Detector_Rules::timeModulated (attackModAmount)
                       && !Detector_Rules::timeModulated (releaseModAmount);
    if (!plain)
    {
        for (int i = 0; i < n; ++i)
            gains[i] = ProcessStereo (left[i], right[i]);
        return;
    }

    const double up = levelAttack, down = levelRelease;
    const double t0 = threshold, width = kneeWidth, scale = kneeScale, inverse = invRatio, lean = invRatio - 1.0;
    const double a = attackCoefficient, r = releaseCoefficient;
    const double keepUp = 1.0 - up, keepDown = 1.0 - down, keepA = 1.0 - a, keepR = 1.0 - r;
    const bool table = useDbTable;
    double follower = level, env = envelope;
    double leftLevel = lastLeftLevel, rightLevel = lastRightLevel, mean = lastMeanLevel, t = target, g = lastStereoGain;

    using Fast_Math_Dyn::whereGreater;
    using Fast_Math_Dyn::whereGreaterOrEqual;
    // Three passes over the block, gains[] carrying each pass's result to the next: the follower's recursion
    // alone (the sum of its two levels per sample), the gain computer, which waits on nothing of its own, and
    // the ballistics' recursion with the gain it sets. The two recursions then run without the gain
    // computer's and the exponential's work queued between their steps.
    for (int i = 0; i < n; ++i)
    {
        // Each step as the blend of the old level and the new magnitude, with the magnitude's share formed
        // off the chain: one product and one sum wait for the old level, the comparison alongside.
        const double xl = std::abs (left[i]);
        follower = whereGreater (xl, follower, xl * up + follower * keepUp, xl * down + follower * keepDown);
        leftLevel = follower;
        const double xr = std::abs (right[i]);
        follower = whereGreater (xr, follower, xr * up + follower * keepUp, xr * down + follower * keepDown);
        rightLevel = follower;
        gains[i] = leftLevel + rightLevel;
    }
    mean = gains[n - 1] * 0.5;

    for (int i = 0; i < n; ++i)
    {
        const double sum = gains[i];
        // The mean's halving and the scaling to dB folded into the logarithm.
        const double levelDb = sum * 0.5 > 1e-5 ? Fast_Math_Dyn::decibelsOfHalf (sum) : -100.0;

        const double over = levelDb - t0;
        const double k = width * 0.5 + over;
        const double inKnee
            = whereGreaterOrEqual (width, 2.0 * std::abs (over), levelDb + k * k * lean * scale, levelDb);
        const double out = whereGreaterOrEqual (2.0 * over, width, t0 + over * inverse, inKnee);
        gains[i] = out - levelDb;
    }
    t = gains[n - 1];

    for (int i = 0; i < n; ++i)
    {
        const double goal = gains[i];
        env = whereGreater (env, goal, goal * a + env * keepA, goal * r + env * keepR);
        g = table ? F_Math::dbtovol (env) : Fast_Math::exp10 (0.05 * env);
        gains[i] = g * (2.0 - g);
    }

    level = follower;
    envelope = env;
    lastLeftLevel = leftLevel;
    lastRightLevel = rightLevel;
    lastMeanLevel = mean;
    target = t;
    lastStereoGain = g;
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
