#pragma once

#include <cstddef>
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
    double processGainReduction (const double& target, const double&) override
    {
        detectorState = target;
        return target;
    }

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
    // Defined here so the detectors' per-sample loops can inline it.
    double processGainReduction (const double& target, const double& limit) override
    {
        const auto& table = target > detectorState ? attackTable : releaseTable;

        // Clamp in floating point before converting: a huge or NaN target must not reach the int conversion.
        double c = 0.0;
        if (tableSize > 0)
        {
            const double last = static_cast<double> (tableSize - 1);
            double position = static_cast<double> (tableScale) * target;
            position = position > 0.0 ? (position < last ? position : last) : 0.0;
            const auto index = static_cast<std::size_t> (position);
            if (index < table.size())
                c = table[index];
        }

        detectorState = (1.0 - c) * target + c * detectorState;

        if (detectorState < limit)
            return floorDepth / ((limit - detectorState) * 0.01666667 + 1.0) + (limit - floorDepth);
        return detectorState;
    }

    double floorDepth = 60.0;
    double sampleRate = 48000.0;
    double detectorState = 0.0;
    int tableScale = 2;
    int tableSize = 0;
    std::vector<double> attackTable;
    std::vector<double> releaseTable;
};
