/*
 * Runs the VCA detector per sample: an optional RMS stage, rectification (stereo takes the louder
 * channel), a soft-knee reduction in nepers above threshold, and one-pole ballistics before
 * exp(-envelope) gives the linear gain. Master_A_Comp writes identical settings into both
 * detectors. prepareToPlay clears the RMS stage and sets each rate, so Parameter must follow it.
 */
#include "dsp/dynamics/Master_A_Comp.h"
#include "dsp/util/Fast_Math_Exp.h"
#include "dsp/util/Fast_Math_Log.h"

#include "dsp/dynamics/Detector_Rules.h"

#include <algorithm>
#include <cmath>

double dbToNepers (const double& db)
{
    return Fast_Math::dbToNepers (db);
}

void A_Comp::prepareToPlay (const double& newSampleRate)
{
    sampleRate = newSampleRate;
    envelope = 1.0;
    // Zeroing rmsTime switches the RMS stage off until Parameter sets it again.
    rmsTime = rmsCoefficient = rmsState = 0.0;
}

double A_Comp::coefficientFor (const double& timeMs) const
{
    // For example, 10 ms at 48 kHz is 480 samples, giving 1 - exp(-1/480), about 0.00208.
    const double samples = 0.001 * timeMs * sampleRate;
    return samples > 0.0 ? 1.0 - std::exp (-1.0 / samples) : 1.0;
}

double A_Comp::processMono (double x)
{
    if (rmsTime > 0.0)
        x = Detector_Rules::rmsStep (rmsState, rmsCoefficient, x);
    return processSidechain (std::abs (x));
}

double A_Comp::processStereo (double l, const double& r)
{
    double right = r;
    if (rmsTime > 0.0)
    {
        l = Detector_Rules::rmsStep (rmsState, rmsCoefficient, l);
        // Both channels step the one shared mean-square state, left before right.
        right = Detector_Rules::rmsStep (rmsState, rmsCoefficient, right);
    }
    return processSidechain (std::max (std::abs (l), std::abs (right)));
}

double A_Comp::processSidechain (const double& level)
{
    // The 1e-6 floor keeps the logarithm finite for silence.
    const double u = Fast_Math::Fine::log (std::max (level, 1e-6)) - threshold;

    double negativeSlope = -slope;
    // The modulated slope 1/r - 1 is negative like -slope; the absolute value below removes the
    // sign either way.
    if (std::abs (ratioModAmount) > 0.001)
        negativeSlope = 1.0 / Detector_Rules::modulatedRatio (ratio, modulation, ratioModAmount) - 1.0;

    const double half = kneeWidth * 0.5;
    double y = 0.0;
    // With kneeWidth 2 and u = 0, the knee branch gives 1 * 1 * 0.5 / 2 = 0.25; with width 0 the
    // knee branch can never be taken, so nothing divides by zero.
    if (u >= half)
        y = u;
    else if (-half < u && u < half)
        y = (half + u) * (half + u) * 0.5 / kneeWidth;

    const double g = std::abs (y * negativeSlope);

    double a = attackCoefficient;
    if (Detector_Rules::timeModulated (attackModAmount))
        a = coefficientFor (Detector_Rules::modulatedTime (attackTime, modulation, attackModAmount));
    double r = releaseCoefficient;
    if (Detector_Rules::timeModulated (releaseModAmount))
        r = coefficientFor (Detector_Rules::modulatedTime (releaseTime, modulation, releaseModAmount));

    // A target above the envelope deepens the reduction and uses the attack coefficient.
    envelope += (g - envelope) * (g > envelope ? a : r);
    return Fast_Math::Fine::exp (-envelope);
}

void Master_A_Comp::prepareToPlay (const double& newSampleRate)
{
    sampleRate = newSampleRate;
    Detector_Pair::prepareToPlay (newSampleRate);
}

bool Master_A_Comp::Parameter (const float& threshold, const float& ratio, const float& attack, const float& release,
                               const float& knee, const float& rmsTime)
{
    if (!Detector_Rules::allFinite (threshold, ratio, attack, release, knee, rmsTime) || ratio == 0.0f || knee < 0.0f)
        return false;

    // For example, -20 dB becomes about -2.303 nepers.
    thresholdSetting = dbToNepers (threshold);
    attackSetting = std::max (1e-4, static_cast<double> (attack));
    releaseSetting = std::max (1e-4, static_cast<double> (release));

    for (auto* d : { left.get(), right.get() })
    {
        d->threshold = thresholdSetting + thresholdOffset;
        d->ratio = ratio;
        // A ratio of 4 gives 0.75; a negative ratio is treated by its magnitude.
        d->slope = 1.0 - 1.0 / std::abs (static_cast<double> (ratio));
        d->knee = knee;
        // This equals 0.032 * knee * ln 10, so a knee of 10 spans about 0.737 nepers.
        d->kneeWidth = std::log (std::pow (10.0, 0.032 * static_cast<double> (knee)));
        d->attackTime = attackSetting;
        d->attackCoefficient = d->coefficientFor (attackSetting);
        d->releaseTime = releaseSetting;
        d->releaseCoefficient = d->coefficientFor (releaseSetting);
        d->rmsTime = rmsTime > 0.0f ? static_cast<double> (rmsTime) : 0.0;
        // Uses each detector's rate from prepareToPlay.
        d->rmsCoefficient = Detector_Rules::rmsCoefficient (d->sampleRate, d->rmsTime);
    }
    return true;
}

void Master_A_Comp::Add_Threshold_For_FeedBack (const double& offsetDb)
{
    // Replaces any earlier offset rather than adding to it.
    thresholdOffset = Fast_Math::dbToNepers (offsetDb);
    left->threshold = right->threshold = thresholdSetting + thresholdOffset;
}
