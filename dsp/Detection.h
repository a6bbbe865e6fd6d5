#pragma once

#include <vector>

// Smoother that turns a target gain reduction into the value a detector uses.
class Detection
{
public:
    virtual ~Detection();
    virtual void reset (double value) = 0;
    virtual double processGainReduction (const double& target, const double& limit) = 0;
};

// Passes the target straight through.
class No_Opto_Detection final : public Detection
{
public:
    void reset (double value) override;
    double processGainReduction (const double& target, const double& limit) override;

    double detectorState = 0.0;
};

// Optical-cell style smoothing: table-driven ballistics, and a reduction that lags the
// limit by at most floorDepth.
class Opto_Detection final : public Detection
{
public:
    Opto_Detection() = default;
    Opto_Detection (const Opto_Detection&) = delete;
    Opto_Detection& operator= (const Opto_Detection&) = delete;
    ~Opto_Detection() override;

    void reset (double value) override;
    double processGainReduction (const double& target, const double& limit) override;

    double floorDepth = 60.0;
    double sampleRate = 48000.0;
    double detectorState = 0.0;
    int tableScale = 2;
    int tableSize = 0;
    std::vector<double> attackTable;
    std::vector<double> releaseTable;
};
