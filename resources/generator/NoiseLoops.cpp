/*
 * Builds a seamless loop of hiss and hum at one sample rate. Gaussian white noise from a
 * fixed-seed generator goes through a low shelf and a one-pole low-pass, and the first second is
 * thrown away. The samples past the loop length are crossfaded into its start, and the hiss is
 * scaled to a fixed RMS. Sine hum partials are then added and the result is clamped. Because the
 * seed is fixed, a given rate always yields the same samples.
 */
#include "resources/generator/NoiseLoops.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace corvex::generator
{
namespace
{
// Deterministic so every build embeds the same bytes.
class Gaussian
{
public:
    explicit Gaussian (uint64_t seed)
        : state (seed)
    {
    }

    double next()
    {
        if (hasSpare)
        {
            hasSpare = false;
            return spare;
        }
        // Adding 1 before scaling keeps u1 in (0, 1], so the log never sees zero; u2 lies in [0,
        // 1). Each pair of draws gives two independent normals by Box–Muller, and the second is
        // kept as the spare for the next call.
        const double u1 = (static_cast<double> (nextBits() >> 11) + 1.0) * 0x1.0p-53;
        const double u2 = static_cast<double> (nextBits() >> 11) * 0x1.0p-53;
        const double r = std::sqrt (-2.0 * std::log (u1));
        spare = r * std::sin (2.0 * M_PI * u2);
        hasSpare = true;
        return r * std::cos (2.0 * M_PI * u2);
    }

private:
    uint64_t nextBits()
    {
        // Advances the state by a fixed odd step, then mixes it with xor-shifts and multiplies,
        // giving 64 fresh bits per call from the same seed sequence each run.
        uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }

    uint64_t state;
    double spare = 0.0;
    bool hasSpare = false;
};

struct Biquad
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double z1 = 0.0, z2 = 0.0;

    // Transposed direct form II. z1 and z2 carry state between calls, so one Biquad must filter
    // one stream, sample by sample and in order.
    double process (double x)
    {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// Bilinear transforms of the analog prototypes, prewarped at their frequency.
Biquad lowShelf (double fs, double f0, double gainDb, double q)
{
    // a is the square root of the linear gain (dB / 40); 4 dB gives a ≈ 1.259.
    const double a = std::pow (10.0, gainDb / 40.0);
    const double w = 2.0 * M_PI * f0 / fs;
    const double alpha = std::sin (w) / (2.0 * q);
    const double c = std::cos (w);
    const double sa = 2.0 * std::sqrt (a) * alpha;
    const double a0 = (a + 1.0) + (a - 1.0) * c + sa;
    Biquad f;
    f.b0 = a * ((a + 1.0) - (a - 1.0) * c + sa) / a0;
    f.b1 = 2.0 * a * ((a - 1.0) - (a + 1.0) * c) / a0;
    f.b2 = a * ((a + 1.0) - (a - 1.0) * c - sa) / a0;
    f.a1 = -2.0 * ((a - 1.0) + (a + 1.0) * c) / a0;
    f.a2 = ((a + 1.0) + (a - 1.0) * c - sa) / a0;
    return f;
}

Biquad onePoleLowPass (double fs, double f0)
{
    // Prewarped with tan. b2 and a2 stay zero, so this biquad is really first order.
    const double k = std::tan (M_PI * f0 / fs);
    Biquad f;
    f.b0 = k / (1.0 + k);
    f.b1 = f.b0;
    f.a1 = (k - 1.0) / (1.0 + k);
    return f;
}

constexpr double hissRms = 0.2;
constexpr double crossFadeSeconds = 0.05;

// Mains hum: 50 Hz and a few harmonics, each a whole number of cycles in the loop.
constexpr double humFrequencies[] = { 50.0, 100.0, 150.0, 250.0 };
constexpr double humAmplitudes[] = { 0.006, 0.002, 0.004, 0.0015 };
} // namespace

std::vector<float> makeNoiseLoop (int sampleRate)
{
    const double fs = sampleRate;
    // At 48000 Hz this gives length 288000, fade 2400 and warmUp 48000.
    const auto length = static_cast<size_t> (std::lround (noiseLoopSeconds * fs));
    const auto fade = static_cast<size_t> (std::lround (crossFadeSeconds * fs));
    const auto warmUp = static_cast<size_t> (sampleRate);

    Gaussian gaussian (0x436f7276657831ULL);
    auto shelf = lowShelf (fs, 250.0, 4.0, 0.7); // hiss rises a little towards the bass
    // Capping at 0.45 × fs keeps the cutoff below Nyquist, where tan would blow up; at 22050 Hz
    // the cap gives 9922.5 Hz.
    const double topFrequency = std::min (16000.0, 0.45 * fs);
    auto top = onePoleLowPass (fs, topFrequency);

    std::vector<double> hiss (length + fade);
    // Produces warmUp + length + fade samples and keeps all but the first warmUp, so the filters'
    // start-up transient is dropped.
    for (size_t i = 0; i < warmUp + hiss.size(); ++i)
    {
        const double y = top.process (shelf.process (gaussian.next()));
        if (i >= warmUp)
            hiss[i - warmUp] = y;
    }

    // The loop's end runs on into samples that are faded into its start, so the wrap has no seam.
    std::vector<double> loop (hiss.begin(), hiss.begin() + static_cast<std::ptrdiff_t> (length));
    for (size_t i = 0; i < fade; ++i)
    {
        const double t = 0.5 * M_PI * static_cast<double> (i) / static_cast<double> (fade);
        // Equal-power crossfade. At i = 0 the sample is hiss[length], which directly follows the
        // loop's last sample hiss[length − 1]; by i = fade it is back to hiss[fade].
        loop[i] = hiss[i] * std::sin (t) + hiss[length + i] * std::cos (t);
    }

    double sum = 0.0;
    for (double x : loop)
        sum += x * x;
    // Measured on the crossfaded loop before any hum is added, so only the hiss is brought to an
    // RMS of 0.2.
    const double scale = hissRms / std::sqrt (sum / static_cast<double> (length));

    std::vector<float> result (length);
    for (size_t i = 0; i < length; ++i)
    {
        double hum = 0.0;
        for (size_t h = 0; h < std::size (humFrequencies); ++h)
            hum += humAmplitudes[h] * std::sin (2.0 * M_PI * humFrequencies[h] * static_cast<double> (i) / fs);
        // The hum phase depends only on i, so every rate starts each partial at zero. The clamp
        // keeps the peaks within ±0.99.
        result[i] = static_cast<float> (std::clamp (loop[i] * scale + hum, -0.99, 0.99));
    }
    return result;
}
} // namespace corvex::generator
