#pragma once

#include <vector>

namespace corvex::generator
{
constexpr double noiseLoopSeconds = 6.0;

// Analog hiss with a faint mains hum, 6 seconds at the given rate, looping without a seam.
std::vector<float> makeNoiseLoop (int sampleRate);
} // namespace corvex::generator
