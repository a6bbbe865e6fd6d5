#pragma once

#include "dsp/dynamics/Detector_Pair.h"

// VCA detector: peak level in natural-log units (nepers), soft knee, one-pole ballistics on the reduction.
// Times in milliseconds.
class A_Comp
{
public:
    A_Comp() = default;
    A_Comp (const A_Comp&) = delete;
    A_Comp& operator= (const A_Comp&) = delete;

    // Playback preparation: the reduction starts at 1 neper (about 8.7 dB) and releases from there.
    void prepareToPlay (const double& sampleRate);

    double processMono (double x);
    double processStereo (double l, const double& r);

    // Gain computer and ballistics for a rectified level; returns the linear gain.
    double processSidechain (const double& level);

    // One-pole coefficient for a time in milliseconds (1 when the time is not positive).
    double coefficientFor (const double& timeMs) const;

    double threshold = 0.0; // nepers
    double ratio = 1.0;
    double slope = 0.0;
    double knee = 0.0;
    double kneeWidth = 0.0; // nepers
    double attackTime = 1e-4;
    double releaseTime = 1e-4;
    double attackCoefficient = 1.0;
    double releaseCoefficient = 1.0;
    double sampleRate = 48000.0;
    double rmsTime = 0.0;
    double rmsCoefficient = 0.0;

    double modulation = 0.0;
    double ratioModAmount = 0.0;
    double attackModAmount = 0.0;
    double releaseModAmount = 0.0;

    double envelope = 0.0; // reduction in nepers, >= 0
    double rmsState = 0.0;
};

// VCA algorithm: a left and a right detector sharing every setting.
class Master_A_Comp : public Detector_Pair<A_Comp>
{
public:
    void prepareToPlay (const double& sampleRate);

    // Returns false and changes nothing for a non-finite argument, a ratio of 0 or a negative knee.
    bool Parameter (const float& threshold, const float& ratio, const float& attack, const float& release,
                    const float& knee, const float& rmsTime);

    // The offset arrives in dB and is kept in nepers, like thresholdSetting and thresholdOffset.
    void Add_Threshold_For_FeedBack (const double& offsetDb);

    double sampleRate = 48000.0;
    double attackSetting = 1e-4;
    double releaseSetting = 1e-4;
};

// ln(10^(0.05 dB)): a dB value in nepers.
double dbToNepers (const double& db);
