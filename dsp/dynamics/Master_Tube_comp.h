#pragma once

#include "dsp/dynamics/Detector_Pair.h"

// Tube detector: linear peak envelope, then a dB gain computer whose knee widens with the threshold's
// depth. Times in milliseconds, reduction negative.
class UnifiedCompressor
{
public:
    UnifiedCompressor() = default;
    UnifiedCompressor (const UnifiedCompressor&) = delete;
    UnifiedCompressor& operator= (const UnifiedCompressor&) = delete;

    void prepareToPlay (const double& sampleRate, const double& wrapperRatio);

    double processMono (double x);
    double processStereo (double l, const double& r);

    // Knee width and bounds from threshold and knee.
    void updateKnee();
    // Slope from the ratio, modulated when a ratio amount is set.
    void updateSlope();

    // One-pole that falls to 1 % in timeMs, without the floor the settings apply.
    double coefficientFor (const double& timeMs) const;

    double threshold = 0.0;
    double ratio = 1.0;
    double slope = 0.0;
    double knee = 1.0;
    double kneeWidth = 0.0;
    double kneeLow = 0.0;
    double kneeHigh = 0.0;
    double attackTime = 2.0;
    double releaseTime = 60.0;
    double attackCoefficient = 0.0;
    double releaseCoefficient = 0.0;
    double sampleRate = 48000.0;
    double rmsTime = 0.0;
    double rmsCoefficient = 0.0;

    double modulation = 0.0;
    double ratioModAmount = 0.0;
    double attackModAmount = 0.0;
    double releaseModAmount = 0.0;

    double envelope = 0.0; // linear
    double rmsState = 0.0;
    double lastReduction = 0.0;
    double lastSlope = 0.0; // slope in use at the last sample, knee included

private:
    double computeGain (const double& level);
};

// Tube algorithm: a left and a right detector sharing every setting.
class Master_Tube_comp : public Detector_Pair<UnifiedCompressor>
{
public:
    // The detectors start from the wrapper's ratio.
    void prepareToPlay (const double& sampleRate);

    // Returns false and changes nothing for a non-finite argument, a ratio not above 0 or a negative knee.
    bool Parameter (const float& threshold, const float& ratio, const float& attack, const float& release,
                    const float& knee, const float& rmsTime);

    // The knee follows the threshold, so it is recomputed with the offset.
    void Add_Threshold_For_FeedBack (const double& offsetDb);

    double ratio = 1.0;
};
