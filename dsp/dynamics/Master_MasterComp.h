#pragma once

#include "dsp/dynamics/Detector_Pair.h"

// Master detector: an instant-attack level follower shared by both channels, a dB gain computer with a
// soft knee and one-pole ballistics on the reduction. Times in seconds, levels in dB, reduction negative.
class GainDynamics
{
public:
    GainDynamics() = default;
    GainDynamics (const GainDynamics&) = delete;
    GainDynamics& operator= (const GainDynamics&) = delete;

    void prepareToPlay (const double& sampleRate);

    double ProcessStereo (double l, const double& r);
    double ProcessMono (double x);

    // Ballistics toward a target reduction in dB; returns the smoothed reduction.
    double tick (const double& target);

    // One-pole coefficient for a time in seconds.
    double coefficientFor (const double& timeSeconds) const;

    double threshold = 1.0;
    double ratio = 1.0;
    double invRatio = 1.0;
    double knee = 0.0;
    double kneeWidth = 0.4;
    double kneeScale = 0.5 / 0.4;
    double attackTime = 0.01;
    double releaseTime = 0.25;
    double attackCoefficient = 0.0;
    double releaseCoefficient = 0.0;
    double sampleRate = 48000.0;
    double rmsTime = 0.0;
    double rmsCoefficient = 0.0;

    double modulation = 0.0;
    double ratioModAmount = 0.0;
    double attackModAmount = 0.0; // seconds
    double releaseModAmount = 0.0;
    bool attackBlendOn = false;
    bool releaseBlendOn = false;
    double attackBlend = 0.0;
    double releaseBlend = 0.0;
    bool useDbTable = false;

    double level = 0.0;
    double levelAttack = 1.0;
    double levelRelease = 0.0;
    double lastLeftLevel = 0.0;
    double lastRightLevel = 0.0;
    double lastMeanLevel = 0.0;
    double target = 0.0;
    double envelope = 0.0;
    double lastStereoGain = 1.0;
    double lastMonoGain = 1.0;
    double rmsState = 0.0;

private:
    double followLevel (double x);
    double targetReduction (const double& levelDb) const;
};

// Master algorithm: a left and a right detector sharing every setting.
class Master_MasterComp : public Detector_Pair<GainDynamics>
{
public:
    // Times in milliseconds. Returns false and changes nothing for a non-finite argument, a ratio not
    // above 0 or a negative knee.
    bool Parameter (const double& threshold, const double& ratio, const double& attack, const double& release,
                    const double& knee, const double& rmsTime);

    // Variable attack/release in milliseconds: a modulation amount, or the blend form with variableBlend.
    void Add_Variable_Attack (const double& amount);
    void Add_Variable_Release (const double& amount);

    bool variableBlend = false;
    double attackSetting = 1e-4; // ms
    double releaseSetting = 1e-4;
};
