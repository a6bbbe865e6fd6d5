/*
 * Implements the FET detector. It follows a linear peak envelope with attack and release factors
 * exp(k / (sampleRate × time)), clamps it to [0, 1] and converts it to dB. A gain computer then
 * measures the reduction from the knee's lower edge. processLRLink averages the rectified channels
 * and processNoLRLink follows one input. Parameter writes identical settings into both detectors
 * and reads each one's timeNumerator and sampleRate, so prepareToPlay must run first: it selects
 * the fast numerator and dB output.
 */
#include "dsp/dynamics/Master_NewComp2.h"
#include "dsp/util/Fast_Math_Exp.h"
#include "dsp/util/Fast_Math_Log.h"

#include "dsp/dynamics/Detector_Rules.h"
#include "dsp/dynamics/F_Math.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double fastNumerator = -435.3339357479107;
constexpr double slowNumerator = -2000.0;
} // namespace

void NewComp2::prepareToPlay (const double& newSampleRate)
{
    sampleRate = newSampleRate;
    fastTimeConstant = true;
    outputInDb = true;
    attackTime = releaseTime = 1.0;
    // With time 1 at 48000 Hz the factor is exp(-435.33 / 48000) ≈ 0.991.
    attackCoefficient = releaseCoefficient = std::exp (fastNumerator / sampleRate);
    rmsState = rmsCoefficient = rmsTime = 0.0;
}

double NewComp2::timeNumerator() const
{
    return fastTimeConstant ? fastNumerator : slowNumerator;
}

double NewComp2::detect (const double& x)
{
    double a = attackCoefficient;
    if (Detector_Rules::timeModulated (attackModAmount))
        a = std::exp (timeNumerator()
                      / (Detector_Rules::modulatedTime (attackTime, modulation, attackModAmount) * sampleRate));
    double r = releaseCoefficient;
    if (Detector_Rules::timeModulated (releaseModAmount))
        r = std::exp (timeNumerator()
                      / (Detector_Rules::modulatedTime (releaseTime, modulation, releaseModAmount) * sampleRate));

    double e = envelope;
    // The envelope moves toward x by (1 - factor) of the gap each sample, so a factor near 1 is
    // slow.
    e = x > e ? a * (e - x) + x : r * (e - x) + x;
    // Tiny values become exactly 0, so the dB branch below gives -96 instead of a huge negative
    // log.
    if (std::abs (e) < 1.175494351e-38)
        e = 0.0;
    // The clamp keeps the envelope at or below full scale, so the dB level never exceeds 0.
    e = std::clamp (e, 0.0, 1.0);
    envelope = e;

    if (!outputInDb)
        return e;
    return e == 0.0 ? -96.0 : 20.0 * Fast_Math::Fine::log10 (e);
}

double NewComp2::processNoLRLink (double x)
{
    if (rmsTime > 0.0)
        x = Detector_Rules::rmsStep (rmsState, rmsCoefficient, x);
    return computeGain (detect (std::abs (x)));
}

double NewComp2::processLRLink (double l, const double& r)
{
    double right = r;
    if (rmsTime > 0.0)
    {
        l = Detector_Rules::rmsStep (rmsState, rmsCoefficient, l);
        right = Detector_Rules::rmsStep (rmsState, rmsCoefficient, right);
    }
    // The channels are rectified before averaging, so opposite-sign channels do not cancel as they
    // do in NewComp1.
    return computeGain (detect ((std::abs (l) + std::abs (right)) * 0.5));
}

double NewComp2::computeGain (const double& d) const
{
    double s = 0.0;
    // Without modulation, a ratio below 1 is raised to 1, which makes s = 0 and gives no
    // reduction.
    if (std::abs (ratioModAmount) >= 0.001)
        s = 1.0 - 1.0 / Detector_Rules::modulatedRatio (ratio, modulation, ratioModAmount);
    else
        s = 1.0 - 1.0 / std::max (1.0, ratio);

    // Example: threshold -10 and knee 10 give lo -10.6 and hi -9.4. At d = -10 with ratio 4, s is
    // scaled by 0.6 / 1.2 to 0.375 and g = -0.6 × 0.375 = -0.225 dB.
    const double lo = threshold - 0.06 * knee;
    const double hi = threshold + 0.06 * knee;
    // Inside the knee lo < d <= 0, so the denominator is positive.
    if (knee > 0.0 && lo < d && d < hi)
        s = s * (d - lo) / (std::min (hi, 0.0) - lo);

    // Below lo, (lo - d) × s is positive and min gives 0. Above the knee the reduction is measured
    // from lo, not from the threshold.
    const double g = std::min (0.0, (lo - d) * s);
    return useDbTable ? F_Math::dbtovol (g) : Fast_Math::Fine::exp10 (0.05 * g);
}

bool Master_NewComp2::Parameter (const float& threshold, const float& ratio, const float& attack, const float& release,
                                 const float& knee, const float& rmsTime)
{
    if (!Detector_Rules::allFinite (threshold, ratio, attack, release, knee, rmsTime) || !(ratio > 0.0f) || knee < 0.0f)
        return false;

    // The detector works 4 dB above the user threshold.
    thresholdSetting = static_cast<double> (threshold) + 4.0;
    attackSetting = std::max (static_cast<double> (attack), 1e-4);
    releaseSetting = std::max (static_cast<double> (release), 1e-4);

    for (auto* d : { left.get(), right.get() })
    {
        const double k = d->timeNumerator();
        d->threshold = thresholdSetting + thresholdOffset;
        d->ratio = ratio;
        // Attack 1 gives time 0.004; at 48000 Hz the factor is exp(-435.33 / 192) ≈ 0.104.
        d->attackTime = 0.004 * attackSetting;
        d->attackCoefficient = std::exp (k / (d->sampleRate * d->attackTime));
        // Release 100 gives time 248.
        d->releaseTime = 2.0 * releaseSetting + 48.0;
        d->releaseCoefficient = std::exp (k / (d->sampleRate * d->releaseTime));
        d->knee = knee;
        // A non-positive rmsTime switches the RMS stage off.
        d->rmsTime = rmsTime > 0.0f ? static_cast<double> (rmsTime) : 0.0;
        d->rmsCoefficient = Detector_Rules::rmsCoefficient (d->sampleRate, d->rmsTime);
    }
    return true;
}
