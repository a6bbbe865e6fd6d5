#pragma once

#include <complex>
#include <vector>

namespace corvex::generator
{
// In-place radix-2 FFT in double precision; the size must be a power of two.
void fft (std::vector<std::complex<double>>& data, bool inverse);

// Minimum-phase impulse response (numSamples long) of a magnitude given on the bins 0..fftSize/2.
std::vector<double> minimumPhaseResponse (const std::vector<double>& magnitude, int numSamples);

// Zero-phase response of a magnitude given on the bins 0..fftSize/2, taps -halfLength..halfLength, Hann-tapered.
std::vector<double> zeroPhaseResponse (const std::vector<double>& magnitude, int halfLength);

// Magnitude of a real response at frequency f (Hz) for rate fs.
double magnitudeAt (const std::vector<double>& response, double f, double fs);
} // namespace corvex::generator
