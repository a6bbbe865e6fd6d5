/*
 * Radix-2 FFT, plus helpers that turn a magnitude on half-spectrum bins into real impulse
 * responses. fullCircle mirrors the bins into a real, even spectrum. The minimum-phase response
 * comes from folding the real cepstrum. The zero-phase one is the plain inverse transform,
 * windowed around time zero. magnitudeAt evaluates one response's transform at a single frequency.
 */
#include "resources/generator/Spectrum.h"

#include <algorithm>
#include <cmath>

namespace corvex::generator
{
void fft (std::vector<std::complex<double>>& data, bool inverse)
{
    const size_t n = data.size();

    // Bit-reversal permutation. j is updated as a reversed counter, and each pair is swapped once,
    // when i < j.
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (data[i], data[j]);
    }

    // Butterfly stages of doubling length. The inverse uses a positive angle and then divides by
    // n, so a forward transform followed by an inverse returns the input.
    for (size_t length = 2; length <= n; length <<= 1)
    {
        const double angle = 2.0 * M_PI / static_cast<double> (length) * (inverse ? 1.0 : -1.0);
        const std::complex<double> step (std::cos (angle), std::sin (angle));

        for (size_t start = 0; start < n; start += length)
        {
            std::complex<double> w (1.0, 0.0);
            for (size_t k = 0; k < length / 2; ++k)
            {
                const auto a = data[start + k];
                const auto b = data[start + k + length / 2] * w;
                data[start + k] = a + b;
                data[start + k + length / 2] = a - b;
                w *= step;
            }
        }
    }

    if (inverse)
        for (auto& x : data)
            x /= static_cast<double> (n);
}

namespace
{
std::vector<std::complex<double>> fullCircle (const std::vector<double>& halfMagnitude)
{
    // half + 1 bins fill 2 × half points, so 32769 bins give 65536. Bins 0 and half appear once;
    // the rest are mirrored so the inverse transform is real.
    const size_t half = halfMagnitude.size() - 1;
    std::vector<std::complex<double>> spectrum (2 * half);
    for (size_t k = 0; k <= half; ++k)
        spectrum[k] = halfMagnitude[k];
    for (size_t k = 1; k < half; ++k)
        spectrum[2 * half - k] = halfMagnitude[k];
    return spectrum;
}
} // namespace

std::vector<double> minimumPhaseResponse (const std::vector<double>& magnitude, int numSamples)
{
    // Real cepstrum folded onto positive quefrencies gives the minimum-phase spectrum.
    auto spectrum = fullCircle (magnitude);
    const size_t n = spectrum.size();

    // Flooring at 1e-9 keeps a zero magnitude from producing log(0) = −∞.
    for (auto& x : spectrum)
        x = std::log (std::max (std::abs (x), 1.0e-9));
    fft (spectrum, true);

    // Doubling quefrencies 1..n/2−1 and zeroing their negative mirrors makes the cepstrum causal;
    // 0 and n/2 stay unchanged.
    for (size_t i = 1; i < n / 2; ++i)
    {
        spectrum[i] *= 2.0;
        spectrum[n - i] = 0.0;
    }

    // The forward transform gives the complex log spectrum of the minimum-phase response; exp and
    // an inverse transform turn it back into time samples.
    fft (spectrum, false);
    for (auto& x : spectrum)
        x = std::exp (x);
    fft (spectrum, true);

    std::vector<double> response (static_cast<size_t> (numSamples));
    // Truncated to numSamples; a longer request is left zero-padded past n.
    for (size_t i = 0; i < response.size() && i < n; ++i)
        response[i] = spectrum[i].real();
    return response;
}

std::vector<double> zeroPhaseResponse (const std::vector<double>& magnitude, int halfLength)
{
    auto spectrum = fullCircle (magnitude);
    const size_t n = spectrum.size();
    fft (spectrum, true);

    std::vector<double> taps (static_cast<size_t> (2 * halfLength + 1));
    for (int m = -halfLength; m <= halfLength; ++m)
    {
        // The Hann window reaches zero one step past each end, so the outer taps are kept; with
        // halfLength 15, m = ±15 gets about 0.0096.
        const double window = 0.5 * (1.0 + std::cos (M_PI * m / (halfLength + 1.0)));
        taps[static_cast<size_t> (m + halfLength)]
            = spectrum[static_cast<size_t> ((m + static_cast<int> (n))) % n].real() * window;
    }
    return taps;
}

double magnitudeAt (const std::vector<double>& response, double f, double fs)
{
    std::complex<double> sum;
    const double w = 2.0 * M_PI * f / fs;
    // Direct transform sum at a single frequency, taking O(length) time.
    for (size_t i = 0; i < response.size(); ++i)
        sum += response[i] * std::polar (1.0, -w * static_cast<double> (i));
    return std::abs (sum);
}
} // namespace corvex::generator
