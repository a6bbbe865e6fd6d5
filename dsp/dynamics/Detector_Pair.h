#pragma once

#include <memory>

// A left and a right detector of one compressor algorithm that share every setting, and the forwarding
// that is the same for every algorithm. An algorithm whose detectors need more (a unit conversion, a
// knee to recompute) declares its own function of the same name, which hides the one here.
template <typename Detector> class Detector_Pair
{
public:
    Detector_Pair (const Detector_Pair&) = delete;
    Detector_Pair& operator= (const Detector_Pair&) = delete;

    void prepareToPlay (const double& sampleRate)
    {
        left->prepareToPlay (sampleRate);
        right->prepareToPlay (sampleRate);
    }

    void Add_Variable_Attack (const double& amount) { left->attackModAmount = right->attackModAmount = amount; }
    void Add_Variable_Release (const double& amount) { left->releaseModAmount = right->releaseModAmount = amount; }

    void Add_Threshold_For_FeedBack (const double& offsetDb)
    {
        thresholdOffset = offsetDb;
        left->threshold = right->threshold = thresholdSetting + offsetDb;
    }

    void setModulation (const double& m) { left->modulation = right->modulation = m; }
    void setRatioModAmount (const double& amount) { left->ratioModAmount = right->ratioModAmount = amount; }

    // Only for detectors that read their gain from the dB table.
    void setUseDbTable (bool use) { left->useDbTable = right->useDbTable = use; }

    std::unique_ptr<Detector> left = std::make_unique<Detector>();
    std::unique_ptr<Detector> right = std::make_unique<Detector>();

    double thresholdSetting = 0.0;
    double thresholdOffset = 0.0;

protected:
    Detector_Pair() = default;
    ~Detector_Pair() = default;
};
