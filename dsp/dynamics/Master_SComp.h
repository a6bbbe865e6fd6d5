#pragma once

#include "dsp/dynamics/Detection.h"
#include "dsp/dynamics/Detector_Pair.h"

// Modern detector: dB gain computer with a soft knee, dB-domain ballistics and optical lag.
// Times in milliseconds, levels and reductions in dB, reduction positive.
class Modern_Process
{
public:
    Modern_Process() = default;
    Modern_Process (const Modern_Process&) = delete;
    Modern_Process& operator= (const Modern_Process&) = delete;

    // Playback preparation: only the time base changes; the state carries on.
    void prepareToPlay (const double& sampleRate);

    double Process_Stereo (double l, const double& r);
    double Process_Mono (double x);

    // Gain computer and ballistics for a detector level in dB; returns the linear gain.
    double processSample (const double& levelDb);

    double threshold = 0.0;
    double ratio = 1.0;
    double slope = 0.0;
    double knee = 0.0;
    double kneeWidth = 1e-6;
    double kneeHalfWidth = 5e-7;
    double kneeScale = 0.5 / 1e-6;
    double attackTime = 1.0;
    double releaseTime = 1.0;
    double attackCoefficient = 0.0;
    double releaseCoefficient = 0.0;
    double samplesPerMs = 48.0;
    double rmsTime = 0.0;
    double rmsCoefficient = 0.0;

    double modulation = 0.0;
    double ratioModAmount = 0.0;
    double attackModAmount = 0.0;
    double releaseModAmount = 0.0;
    bool attackBlendOn = false;
    bool releaseBlendOn = false;
    double attackBlend = 0.0;
    double releaseBlend = 0.0;

    bool sumDetection = false;
    double optoMix = 1.0;
    No_Opto_Detection directDetection;
    Opto_Detection optoDetection; // its floorDepth (60) bounds how far the reduction lags the static curve

    double envelope = 0.0;
    double rmsState = 0.0;
    double staticReduction = 0.0;
    double lastDetectorLevel = -100.0;
};

// Modern algorithm: a left and a right detector sharing every setting.
class Master_SComp : public Detector_Pair<Modern_Process>
{
public:
    // Returns false and changes nothing for a non-finite argument, a ratio not above 0 or a negative knee.
    bool Parameter (const double& threshold, const double& ratio, const double& attack, const double& release,
                    const double& knee, const double& rmsTime);

    // Variable attack/release in milliseconds: a modulation amount, or the blend form with variableBlend.
    void Add_Variable_Attack (const double& amount);
    void Add_Variable_Release (const double& amount);

    bool variableBlend = false;

    double attackShaped = 0.0; // a'
    double releaseShaped = 0.0; // r'
    double attackExtra = 0.0;
    double releaseExtra = 0.0;
    double attackTime = 1e-4;
    double releaseTime = 1e-4;
};
