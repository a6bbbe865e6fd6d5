/*
 * Designs the embedded equaliser-flavour impulse responses. Each group and flavour becomes a list
 * of analog filter features. Their magnitudes are sampled on a 65536-point grid and split in two:
 * the low-passes are realised zero-phase and the rest minimum-phase, using the Spectrum helpers.
 * The minimum-phase part is tapered and convolved with the short linear part centred on the rate's
 * delay. The result is then scaled so that 1 kHz meets the rate's level target. designMagnitude
 * evaluates the same feature list directly, with no sampling.
 */
#include "resources/generator/Responses.h"

#include "resources/generator/Spectrum.h"

#include <cmath>
#include <complex>
#include <cstdlib>

namespace corvex::generator
{
namespace
{
// Indexed by the same rateIndex as ResourceNumber::impulseResponseRates, so the two orders must
// stay the same; the index is not checked.
constexpr RateVoicing voicings[]
    = { { 44100, 19, 7.31 }, { 48000, 20, 6.58 },   { 64000, 27, 3.95 },  { 88200, 29, 1.29 },
        { 96000, 32, 0.55 }, { 176400, 60, -4.73 }, { 192000, 64, -5.47 } };

const char* const groupNames[numGroups] = { "84", "31", "MOD" };
const char* const flavourNames[numFlavours] = { "None", "M-AIR", "CRN-H", "Console1", "Console2", "Fake" };

enum class Kind
{
    bell,
    lowShelf,
    highShelf,
    lowPass
};

struct Feature
{
    Kind kind;
    double frequency;
    double gainDb;
    double q;
};

// Analog prototypes; s is normalised to the feature's frequency.
std::complex<double> analogResponse (const Feature& feature, double f)
{
    // s = j·f/f0, so s = j at the feature's own frequency.
    const std::complex<double> s (0.0, f / feature.frequency);
    // For a bell at s = j the ratio works out to a², which is the full gainDb. A low-pass ignores
    // the gain; its magnitude at s = j is q, so q 0.707 gives −3 dB there.
    const double a = std::pow (10.0, feature.gainDb / 40.0);
    const double q = feature.q;

    switch (feature.kind)
    {
    case Kind::bell:
        return (s * s + s * (a / q) + 1.0) / (s * s + s / (a * q) + 1.0);
    case Kind::lowShelf:
        return a * (s * s + s * (std::sqrt (a) / q) + a) / (a * s * s + s * (std::sqrt (a) / q) + 1.0);
    case Kind::highShelf:
        return a * (a * s * s + s * (std::sqrt (a) / q) + 1.0) / (s * s + s * (std::sqrt (a) / q) + a);
    case Kind::lowPass:
        return 1.0 / (s * s + s / q + 1.0);
    }
    return 1.0;
}

// One voicing per flavour (as heard on the "84" group); the other groups shift it.
std::vector<Feature> baseFeatures (int flavour)
{
    switch (flavour)
    {
    case 0: // None: all but transparent
        return { { Kind::lowPass, 80000.0, 0.0, 0.707 } };
    case 1: // M-AIR: open top, slightly lean low mids
        return { { Kind::highShelf, 12000.0, 2.0, 0.6 },
                 { Kind::bell, 300.0, -0.8, 0.8 },
                 { Kind::lowPass, 40000.0, 0.0, 0.707 } };
    case 2: // CRN-H: weighty bottom, forward upper mids, soft top
        return { { Kind::bell, 100.0, 2.0, 0.9 },
                 { Kind::bell, 2500.0, 0.8, 0.8 },
                 { Kind::lowPass, 17000.0, 0.0, 0.6 } };
    case 3: // Console1: low thump, a little bite, darker air
        return { { Kind::bell, 60.0, 1.2, 0.7 },
                 { Kind::bell, 3500.0, 0.5, 0.9 },
                 { Kind::highShelf, 8000.0, -1.0, 0.7 },
                 { Kind::lowPass, 30000.0, 0.0, 0.707 } };
    case 4: // Console2: lighter low end, warm mids, bright top
        return { { Kind::lowShelf, 120.0, -1.0, 0.7 },
                 { Kind::bell, 1200.0, 0.7, 0.6 },
                 { Kind::highShelf, 6000.0, 0.8, 0.7 },
                 { Kind::lowPass, 25000.0, 0.0, 0.707 } };
    default: // Fake: transformer bump, scooped low mids, presence, dull top
        return { { Kind::bell, 45.0, 2.5, 1.2 },
                 { Kind::bell, 500.0, -1.5, 0.7 },
                 { Kind::bell, 5000.0, 1.5, 1.0 },
                 { Kind::lowPass, 15000.0, 0.0, 0.8 } };
    }
}

std::vector<Feature> features (int group, int flavour)
{
    constexpr double frequencyScale[numGroups] = { 1.0, 0.8, 1.3 };
    constexpr double lowPassScale[numGroups] = { 1.0, 0.9, 1.2 };
    constexpr double gainScale[numGroups] = { 1.0, 1.25, 0.7 };

    auto result = baseFeatures (flavour);
    // Flavour 0 skips the group shifts and extras, so "None" is identical in every group.
    if (flavour == 0)
        return result;

    // Example: in group 2, Fake's 45 Hz bell moves to 58.5 Hz with 2.5 dB scaled to 1.75 dB, and
    // its 15 kHz low-pass moves to 18 kHz.
    for (auto& feature : result)
    {
        if (feature.kind == Kind::lowPass)
            feature.frequency *= lowPassScale[group];
        else
            feature.frequency *= frequencyScale[group];
        feature.gainDb *= gainScale[group];
    }

    // Appended after the scaling loop, so these extra features keep their stated frequency and
    // gain.
    if (group == 1)
        result.push_back ({ Kind::bell, 200.0, 0.6, 0.5 });
    else if (group == 2)
        result.push_back ({ Kind::lowShelf, 90.0, -0.7, 0.7 });
    return result;
}

// Low-passes are realised linear-phase around the main tap (so they do not move the peak);
// everything else minimum-phase after it.
double partMagnitude (const std::vector<Feature>& list, double f, bool lowPasses)
{
    // Product of the selected features' magnitudes; their phases are discarded here and rebuilt
    // later by the minimum- or zero-phase realisation.
    double m = 1.0;
    for (const auto& feature : list)
        if ((feature.kind == Kind::lowPass) == lowPasses)
            m *= std::abs (analogResponse (feature, f));
    return m;
}

constexpr double lengthSeconds = 0.0307;
constexpr double linearHalfSeconds = 0.00032; // fits before the shortest main-tap delay
constexpr double fadeShare = 0.3;
} // namespace

const RateVoicing& rateVoicing (int rateIndex)
{
    return voicings[rateIndex];
}

double designMagnitude (int group, int flavour, double frequency)
{
    const auto list = features (group, flavour);
    auto full = [&] (double f) { return partMagnitude (list, f, true) * partMagnitude (list, f, false); };
    // Dividing by the 1 kHz value makes the result exactly 1 at 1000 Hz.
    return full (frequency) / full (1000.0);
}

DesignedResponse designResponse (int group, int flavour, int rateIndex)
{
    const auto& voicing = voicings[rateIndex];
    const double fs = voicing.sampleRate;
    const auto list = features (group, flavour);

    // At 48000 Hz: length = 1474, halfLinear = 15, delay = 20, so minimumLength = 1439. The last
    // convolved index is 20 + 15 + 1438 = 1473, which is the final sample.
    const int length = static_cast<int> (std::lround (lengthSeconds * fs));
    const int delay = voicing.delaySamples;
    const int halfLinear = static_cast<int> (linearHalfSeconds * fs);
    const int minimumLength = length - delay - halfLinear;

    // 65536 points give 32769 half-spectrum bins, about 0.73 Hz apart at 48000 Hz.
    constexpr int fftSize = 1 << 16;
    std::vector<double> minimumMagnitude (fftSize / 2 + 1), linearMagnitude (fftSize / 2 + 1);
    for (int k = 0; k <= fftSize / 2; ++k)
    {
        const double f = fs * k / fftSize;
        minimumMagnitude[static_cast<size_t> (k)] = partMagnitude (list, f, false);
        linearMagnitude[static_cast<size_t> (k)] = partMagnitude (list, f, true);
    }

    auto minimum = minimumPhaseResponse (minimumMagnitude, minimumLength);
    // The last 30% of the minimum-phase part gets a half-cosine taper from 1 to 0; at 48000 Hz it
    // starts at sample 1007.
    const int fadeStart = static_cast<int> (minimumLength * (1.0 - fadeShare));
    for (int i = fadeStart; i < minimumLength; ++i)
    {
        const double t = static_cast<double> (i - fadeStart) / (minimumLength - fadeStart);
        minimum[static_cast<size_t> (i)] *= 0.5 * (1.0 + std::cos (M_PI * t));
    }
    const auto linear = zeroPhaseResponse (linearMagnitude, halfLinear);

    std::vector<double> response (static_cast<size_t> (length), 0.0);
    // Direct convolution. Linear tap m lands at delay + m, so the centre tap and the minimum-phase
    // peak sit at delay.
    for (int m = -halfLinear; m <= halfLinear; ++m)
        for (int i = 0; i < minimumLength; ++i)
            response[static_cast<size_t> (delay + m + i)]
                += linear[static_cast<size_t> (m + halfLinear)] * minimum[static_cast<size_t> (i)];

    // The passband (1 kHz) sits at the inverse of the rate's loudness offset, so the chain stays near unity.
    const double target = std::pow (10.0, -voicing.levelOffsetDb / 20.0);
    // magnitudeAt measures the final sampled and windowed response, so any 1 kHz loss from
    // truncation is corrected too. At 48000 Hz an offset of 6.58 dB gives a target of about 0.469.
    const double scale = target / magnitudeAt (response, 1000.0, fs);

    DesignedResponse result;
    result.samples.reserve (response.size());
    for (double x : response)
        result.samples.push_back (static_cast<float> (x * scale));
    // Main writes this into the WAV description. groupNames and flavourNames are indexed
    // unchecked, so group must be 0..2 and flavour 0..5.
    result.description = std::string ("Corvex flavour ") + groupNames[group] + " " + flavourNames[flavour];
    return result;
}
} // namespace corvex::generator
