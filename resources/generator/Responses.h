#pragma once

#include <string>
#include <vector>

namespace corvex::generator
{
constexpr int numGroups = 3;
constexpr int numFlavours = 6;

// The flavour stage delays each response by a whole number of samples and the master gain lifts the
// level by a per-rate offset; both must match what the plug-in reports and adds at that rate.
struct RateVoicing
{
    int sampleRate;
    int delaySamples;
    double levelOffsetDb;
};

const RateVoicing& rateVoicing (int rateIndex);

struct DesignedResponse
{
    std::vector<float> samples;
    std::string description;
};

// The response of one equaliser-model group and flavour, sampled at one of the supported rates.
DesignedResponse designResponse (int group, int flavour, int rateIndex);

// Magnitude of the continuous design (before sampling), for reference: unity at 1 kHz.
double designMagnitude (int group, int flavour, double frequency);
} // namespace corvex::generator
