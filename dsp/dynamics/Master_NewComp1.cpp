/*
 * Sets up the OPTO detector pair. coefficientFor turns a time in milliseconds into the one-pole
 * factor exp(-1 / samples in that time), prepareToPlay resets a detector's state, and Parameter
 * maps the user settings to detector times, knee and threshold, writing the same values into both
 * detectors. Parameter reads each detector's sampleRate, so prepareToPlay must run first for the
 * coefficients to match the rate.
 */
#include "dsp/dynamics/Master_NewComp1.h"
#include "dsp/util/Fast_Math.h"

#include "dsp/dynamics/Detector_Rules.h"
#include "dsp/dynamics/F_Math.h"

#include <algorithm>
#include <cmath>

double NewComp1::coefficientFor (const double& timeMs) const
{
    // A larger factor means slower motion. For example, 48000 Hz and 8 ms give 384 samples and
    // exp(-1/384) ≈ 0.9974.
    return std::exp (-1.0 / (sampleRate * 0.001 * timeMs));
}

void NewComp1::prepareToPlay (const double& newSampleRate)
{
    sampleRate = newSampleRate;
    lastInputLevel = staticOutputLevel = staticReduction = envelope = lastGain = 0.0;
    rmsState = rmsCoefficient = rmsTime = 0.0;
    // One silent step, so the stored levels describe silence (-120 dB in) rather than the zeros
    // written above.
    compressor (0.0, 0.0);
}

bool Master_NewComp1::Parameter (const float& threshold, const float& ratio, const float& attack, const float& release,
                                 const float& knee, const float& rmsTime)
{
    if (!Detector_Rules::allFinite (threshold, ratio, attack, release, knee, rmsTime) || !(ratio > 0.0f) || knee < 0.0f)
        return false;

    // The detector works 3 dB below the user threshold.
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
        // Attack 10 gives 13 ms. Release 100 gives 195 ms.
        d->attackTime = 0.5 * attackSetting + 8.0;
        d->attackCoefficient = d->coefficientFor (d->attackTime);
        d->releaseTime = 1.3 * releaseSetting + 65.0;
        d->releaseCoefficient = d->coefficientFor (d->releaseTime);
        d->knee = knee;
        // Knee 10 gives a 16.8 dB knee with kneeScale 0.5 / 16.8.
        d->kneeWidth = 0.48 * static_cast<double> (knee) + 12.0;
        d->kneeScale = 0.5 / d->kneeWidth;
        d->rmsTime = rms > 0.0 ? rms : 0.0;
        d->rmsCoefficient = Detector_Rules::rmsCoefficient (d->sampleRate, d->rmsTime);
    }
    return true;
}
