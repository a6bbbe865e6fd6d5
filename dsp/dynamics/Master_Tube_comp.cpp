/*
 * Implements the tube compressor's per-channel detector and the settings for its left and right
 * pair. Parameter checks the user values, scales them and writes the same threshold, slope, times,
 * knee and RMS coefficient into both detectors. Per sample, the optional RMS stage feeds
 * computeGain, which runs a linear peak envelope, converts it to dB, applies the knee or the ratio
 * slope and returns a linear gain. prepareToPlay resets every detector setting, so Parameter has
 * to run after it.
 */
#include "dsp/dynamics/Master_Tube_comp.h"

#include "dsp/dynamics/Detector_Rules.h"
#include "dsp/util/Math_Constants.h"

#include <algorithm>
#include <cmath>

namespace
{
// 2^(-fallToOnePercent / (sampleRate x t)) falls to 1 % in t milliseconds.
constexpr double fallToOnePercent = 6643.856189774724;
// The model's own nepers per dB for its gain: ln 10 / 20 cut to 13 places (2.3e-15 below it).
constexpr double tubeNepersPerDb = 0.1151292546497;

double flooredCoefficient (double sampleRate, double timeMs)
{
    // A time of 0 or less (or no sample rate) gives the fastest allowed coefficient, never one above 1.
    const double samples = sampleRate * timeMs;
    // At 48 kHz and 2 ms, 6643.86 / 96000 gives 2^-0.0692 ≈ 0.953, and 0.953 over 96 samples falls
    // to about 0.01.
    return samples > 0.0 ? std::max (std::exp2 (-fallToOnePercent / samples), 1e-4) : 1e-4;
}
} // namespace

double UnifiedCompressor::coefficientFor (const double& timeMs) const
{
    // A modulated time of 0 divides to minus infinity, giving 0, so the envelope jumps straight to
    // the level.
    return std::exp2 (-fallToOnePercent / (timeMs * sampleRate));
}

void UnifiedCompressor::prepareToPlay (const double& newSampleRate, const double& wrapperRatio)
{
    sampleRate = newSampleRate;
    attackTime = 2.0;
    releaseTime = 60.0;
    attackCoefficient = flooredCoefficient (sampleRate, attackTime);
    releaseCoefficient = flooredCoefficient (sampleRate, releaseTime);
    threshold = 0.0;
    knee = 1.0;
    // A width of 0 turns the knee off in computeGain.
    kneeWidth = kneeLow = kneeHigh = 0.0;
    ratio = wrapperRatio;
    slope = 1.0 - 1.0 / wrapperRatio;
    envelope = lastReduction = lastSlope = 0.0;
    rmsState = rmsCoefficient = rmsTime = 0.0;
}

void UnifiedCompressor::updateKnee()
{
    // The knee only opens for a threshold below 0 dB and is centred on it: a threshold of -20 and
    // a knee of 10 give a width of 3, from -21.5 to -18.5.
    kneeWidth = -0.015 * knee * threshold;
    kneeLow = threshold + 0.0075 * knee * threshold;
    kneeHigh = threshold - 0.0075 * knee * threshold;
}

void UnifiedCompressor::updateSlope()
{
    // Amounts below 0.001 in magnitude count as no ratio modulation.
    if (std::abs (ratioModAmount) >= 0.001)
        slope = 1.0 - 1.0 / Detector_Rules::modulatedRatio (ratio, modulation, ratioModAmount);
    else
        slope = 1.0 - 1.0 / ratio;
}

double UnifiedCompressor::processMono (double x)
{
    x = rmsTime > 0.0 ? Detector_Rules::rmsStep (rmsState, rmsCoefficient, x) : std::abs (x);
    return computeGain (x);
}

double UnifiedCompressor::processStereo (double l, const double& r)
{
    double right = r;
    if (rmsTime > 0.0)
    {
        l = Detector_Rules::rmsStep (rmsState, rmsCoefficient, l);
        // Both channels step the one shared rmsState, left first.
        right = Detector_Rules::rmsStep (rmsState, rmsCoefficient, right);
    }
    return computeGain (std::max (std::abs (l), std::abs (right)));
}

double UnifiedCompressor::computeGain (const double& level)
{
    double a = attackCoefficient;
    if (Detector_Rules::timeModulated (attackModAmount))
        a = coefficientFor (Detector_Rules::modulatedTime (attackTime, modulation, attackModAmount));
    double r = releaseCoefficient;
    if (Detector_Rules::timeModulated (releaseModAmount))
        r = coefficientFor (Detector_Rules::modulatedTime (releaseTime, modulation, releaseModAmount));

    // Uses the attack coefficient while the level is above the envelope, the release one
    // otherwise.
    envelope = (envelope - level) * (level > envelope ? a : r) + level;

    const double levelDb = std::log (std::abs (envelope) + 1e-20) * Math_Constants::dbPerNeper;

    // The knee slope is used for this sample only; the stored slope stays the ratio's.
    double g = 0.0;
    if (kneeWidth > 0.0 && kneeLow < levelDb && levelDb < kneeHigh)
    {
        // Quadratic across the knee, reaching half the slope and the straight line at kneeHigh.
        // Threshold -20, knee 10, ratio 4, level -19: 0.75 x 0.5 x 2.5 / 3 = 0.3125, reduction
        // -2.5 x 0.3125 = -0.78 dB.
        lastSlope = slope * 0.5 * (levelDb - kneeLow) / kneeWidth;
        g = (kneeLow - levelDb) * lastSlope;
    }
    else
    {
        lastSlope = slope;
        // Below the threshold, min gives 0, so there is no reduction.
        g = std::min (0.0, (threshold - levelDb) * slope);
    }
    lastReduction = g;
    // A reduction of -6 dB gives e^-0.6908, about 0.501.
    return std::exp (g * tubeNepersPerDb);
}

void Master_Tube_comp::prepareToPlay (const double& sampleRate)
{
    left->prepareToPlay (sampleRate, ratio);
    right->prepareToPlay (sampleRate, ratio);
}

bool Master_Tube_comp::Parameter (const float& threshold, const float& newRatio, const float& attack,
                                  const float& release, const float& knee, const float& rmsTime)
{
    if (!Detector_Rules::allFinite (threshold, newRatio, attack, release, knee, rmsTime) || !(newRatio > 0.0f)
        || knee < 0.0f)
        return false;

    // Stored 3 dB above the user threshold and without the feedback offset, which is added per
    // detector.
    thresholdSetting = static_cast<double> (threshold) + 3.0;
    ratio = newRatio;

    for (auto* d : { left.get(), right.get() })
    {
        d->threshold = thresholdSetting + thresholdOffset;
        d->ratio = ratio;
        d->updateSlope();
        // An attack of 10 becomes 20 ms, and a release of 10 becomes 60 ms.
        d->attackTime = 2.0 * static_cast<double> (attack);
        d->releaseTime = 6.0 * static_cast<double> (release);
        d->attackCoefficient = flooredCoefficient (d->sampleRate, d->attackTime);
        d->releaseCoefficient = flooredCoefficient (d->sampleRate, d->releaseTime);
        d->knee = knee;
        d->updateKnee();
        // A negative RMS time turns the RMS stage off.
        d->rmsTime = rmsTime > 0.0f ? static_cast<double> (rmsTime) : 0.0;
        d->rmsCoefficient = Detector_Rules::rmsCoefficient (d->sampleRate, d->rmsTime);
    }
    return true;
}

void Master_Tube_comp::Add_Threshold_For_FeedBack (const double& offsetDb)
{
    // Kept so that later Parameter calls apply the same offset.
    thresholdOffset = offsetDb;
    for (auto* d : { left.get(), right.get() })
    {
        d->threshold = thresholdSetting + offsetDb;
        d->updateKnee();
        d->updateSlope();
    }
}
