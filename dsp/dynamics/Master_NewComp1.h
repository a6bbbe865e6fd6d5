#pragma once

#include "dsp/dynamics/Detector_Pair.h"

// OPTO detector: level of the signed channel mean, a wide soft knee and dB-domain ballistics.
// Times in milliseconds, levels in dB, reduction positive.
class NewComp1
{
public:
    NewComp1() = default;
    NewComp1 (const NewComp1&) = delete;
    NewComp1& operator= (const NewComp1&) = delete;

    void prepareToPlay (const double& sampleRate);

    double process_LR (double l, const double& r);
    double process_M (double x);

    // Gain computer and ballistics for a pair of (pre-staged) samples; returns the linear gain.
    double compressor (const double& a, const double& b);

    // One-pole coefficient for a time in milliseconds.
    double coefficientFor (const double& timeMs) const;

    double threshold = 0.0;
    double ratio = 1.0;
    double invRatio = 1.0;
    double knee = 0.0;
    double kneeWidth = 12.0;
    double kneeScale = 0.5 / 12.0;
    double attackTime = 8.0;
    double releaseTime = 65.0;
    double attackCoefficient = 0.0;
    double releaseCoefficient = 0.0;
    double sampleRate = 48000.0;
    double rmsTime = 0.0;
    double rmsCoefficient = 0.0;

    double modulation = 0.0;
    double ratioModAmount = 0.0;
    double attackModAmount = 0.0;
    double releaseModAmount = 0.0;
    bool useDbTable = false;

    double lastInputLevel = 0.0;
    double staticOutputLevel = 0.0;
    double staticReduction = 0.0;
    double envelope = 0.0;
    double lastGain = 0.0;
    double rmsState = 0.0;
};

// OPTO algorithm: a left and a right detector sharing every setting.
class Master_NewComp1 : public Detector_Pair<NewComp1>
{
public:
    // Returns false and changes nothing for a non-finite argument, a ratio not above 0 or a negative knee.
    bool Parameter (const float& threshold, const float& ratio, const float& attack, const float& release,
                    const float& knee, const float& rmsTime);

    double attackSetting = 1e-4;
    double releaseSetting = 1e-4;
};
