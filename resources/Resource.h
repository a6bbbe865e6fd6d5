#pragma once

#include <cstddef>

namespace corvex
{
// One embedded item: its bytes and their count. An unknown number gives { nullptr, 0 }.
struct Resource
{
    const char* data = nullptr;
    size_t size = 0;

    bool isValid() const noexcept { return data != nullptr && size > 0; }
};

Resource resource (int number) noexcept;

// Resource numbers of the embedded items.
namespace ResourceNumber
{
// Pictures of the editor: resource N is picture N of resources/images.tsv (PNG).
constexpr int firstPicture = 0;
constexpr int numPictures = 400;

// The user guides: a ZIP archive with "Documentation/" and the Japanese and the English PDF in it.
constexpr int userGuides = 400;

constexpr int fontMono = 410;
constexpr int fontLabel = 411;
constexpr int fontValue = 412;

// The factory presets: a ZIP of the folder FactoryPreset_v1_0/ with one preset file per factory preset.
constexpr int factoryPresetArchive = 420;

// Impulse responses: eighteen per supported rate, numbered rate by rate in the order below.
constexpr int impulseResponseBase = 500;
constexpr int impulseResponsesPerRate = 18;
constexpr int numImpulseResponseRates = 7;
constexpr int impulseResponseRates[numImpulseResponseRates] = { 44100, 48000, 64000, 88200, 96000, 176400, 192000 };

// Noise loops: one per rate, in this order.
constexpr int noiseBase = 700;
constexpr int numNoiseRates = 9;
constexpr int noiseRates[numNoiseRates] = { 22050, 32000, 44100, 48000, 64000, 88200, 96000, 176400, 192000 };

// Index into impulseResponseRates of an exact rate, or -1.
constexpr int impulseResponseRateIndex (int sampleRate) noexcept
{
    for (int i = 0; i < numImpulseResponseRates; ++i)
        if (impulseResponseRates[i] == sampleRate)
            return i;
    return -1;
}

// Resource of the response at a position 0..17 of a rate's set, or -1 when either is out of range.
constexpr int impulseResponse (int rateIndex, int position) noexcept
{
    if (rateIndex < 0 || rateIndex >= numImpulseResponseRates || position < 0 || position >= impulseResponsesPerRate)
        return -1;
    return impulseResponseBase + rateIndex * impulseResponsesPerRate + position;
}

// Position within a rate's set of impulse-response number 1..18 (number = 6 x group + flavour + 1), or -1.
constexpr int impulseResponsePosition (int number) noexcept
{
    constexpr int positions[impulseResponsesPerRate] = { 12, 1, 8, 15, 4, 5, 0, 13, 14, 3, 10, 11, 6, 7, 2, 9, 16, 17 };
    return number >= 1 && number <= impulseResponsesPerRate ? positions[number - 1] : -1;
}

// Index into noiseRates of an exact rate, or -1.
constexpr int noiseRateIndex (int sampleRate) noexcept
{
    for (int i = 0; i < numNoiseRates; ++i)
        if (noiseRates[i] == sampleRate)
            return i;
    return -1;
}

// Resource of the noise loop at an index 0..8, or -1.
constexpr int noise (int rateIndex) noexcept
{
    return rateIndex >= 0 && rateIndex < numNoiseRates ? noiseBase + rateIndex : -1;
}
} // namespace ResourceNumber
} // namespace corvex
