#include "dsp/dynamics/Master_NewComp1.h"
#include "dsp/util/Fast_Math.h"

#include "dsp/dynamics/Detector_Rules.h"
#include "dsp/dynamics/F_Math.h"

#include <algorithm>
#include <cmath>

double NewComp1::coefficientFor (const double& timeMs) const
{
    return std::exp (-1.0 / (sampleRate * 0.001 * timeMs));
}

void NewComp1::prepareToPlay (const double& newSampleRate)
{
    sampleRate = newSampleRate;
    lastInputLevel = staticOutputLevel = staticReduction = envelope = lastGain = 0.0;
    rmsState = rmsCoefficient = rmsTime = 0.0;
    compressor (0.0, 0.0);
}

double NewComp1::process_LR (double l, const double& r)
{
    double right = r;
    if (rmsTime > 0.0)
    {
        l = Detector_Rules::rmsStep (rmsState, rmsCoefficient, l);
        right = Detector_Rules::rmsStep (rmsState, rmsCoefficient, right);
    }
    return compressor (l, right);
}

double NewComp1::process_M (double x)
{
    if (rmsTime > 0.0)
        x = Detector_Rules::rmsStep (rmsState, rmsCoefficient, x);
    return compressor (x, x);
}

double NewComp1::compressor (const double& a, const double& b)
{
    // Signed mean: opposite channels cancel.
    const double mean = std::abs ((a + b) * 0.5);
    const double levelDb = mean >= 1e-6 ? 20.0 * Fast_Math::log10 (mean) : -120.0;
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

    lastGain = useDbTable ? F_Math::dbtovol (-envelope) : Fast_Math::exp10 (-0.05 * envelope);
    return lastGain;
}

bool Master_NewComp1::Parameter (const float& threshold, const float& ratio, const float& attack, const float& release,
                                 const float& knee, const float& rmsTime)
{
    if (!Detector_Rules::allFinite (threshold, ratio, attack, release, knee, rmsTime) || !(ratio > 0.0f) || knee < 0.0f)
        return false;

    thresholdSetting = static_cast<double> (threshold) - 3.0;
    attackSetting = std::max (static_cast<double> (attack), 1e-4);
    releaseSetting = std::max (static_cast<double> (release), 1e-4);
    // The RMS stage is on for any argument above -25.
    const double rms = static_cast<double> (rmsTime) + 25.0;

    for (auto* d : { left.get(), right.get() })
    {
        d->threshold = thresholdSetting + thresholdOffset;
        d->ratio = ratio;
        d->invRatio = 1.0 / static_cast<double> (ratio);
        d->attackTime = 0.5 * attackSetting + 8.0;
        d->attackCoefficient = d->coefficientFor (d->attackTime);
        d->releaseTime = 1.3 * releaseSetting + 65.0;
        d->releaseCoefficient = d->coefficientFor (d->releaseTime);
        d->knee = knee;
        d->kneeWidth = 0.48 * static_cast<double> (knee) + 12.0;
        d->kneeScale = 0.5 / d->kneeWidth;
        d->rmsTime = rms > 0.0 ? rms : 0.0;
        d->rmsCoefficient = Detector_Rules::rmsCoefficient (d->sampleRate, d->rmsTime);
    }
    return true;
}
