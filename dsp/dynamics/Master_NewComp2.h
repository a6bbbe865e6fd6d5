#pragma once

#include "dsp/dynamics/Detector_Pair.h"

// FET detector: linear peak envelope (clamped to full scale), then a dB gain computer.
// Times in the detector's own unit, levels in dB, reduction negative.
class NewComp2
{
public:
    NewComp2() = default;
    NewComp2 (const NewComp2&) = delete;
    NewComp2& operator= (const NewComp2&) = delete;

    void prepareToPlay (const double& sampleRate);

    double processNoLRLink (double x);
    double processLRLink (double l, const double& r);

    // Envelope of a rectified level; dB when outputInDb.
    double detect (const double& x);

    // Time numerator of the coefficients exp(k / (sampleRate x time)).
    double timeNumerator() const;

    double threshold = 0.0;
    double ratio = 1.0;
    double knee = 0.0;
    double attackTime = 1.0;
    double releaseTime = 1.0;
    double attackCoefficient = 0.0;
    double releaseCoefficient = 0.0;
    double sampleRate = 48000.0;
    double rmsTime = 0.0;
    double rmsCoefficient = 0.0;

    double modulation = 0.0;
    double ratioModAmount = 0.0;
    double attackModAmount = 0.0;
    double releaseModAmount = 0.0;

    bool fastTimeConstant = false;
    bool outputInDb = false;
    bool useDbTable = false;

    double envelope = 0.0;
    double rmsState = 0.0;

private:
    double computeGain (const double& levelDb) const;
};

// FET algorithm: a left and a right detector sharing every setting.
class Master_NewComp2 : public Detector_Pair<NewComp2>
{
public:
    // Returns false and changes nothing for a non-finite argument, a ratio not above 0 or a negative knee.
    bool Parameter (const float& threshold, const float& ratio, const float& attack, const float& release,
                    const float& knee, const float& rmsTime);

    double attackSetting = 1e-4;
    double releaseSetting = 1e-4;
};
