#pragma once

#include <cstdint>
#include <limits>

// Numbers the approximations and the drive stages share, each written here once so two uses cannot drift apart.
namespace Math_Constants
{
// The fields of a double: the mantissa's bits, and the exponent field of 1 (put under a mantissa, a number in
// [1, 2)).
constexpr std::uint64_t mantissaMask = 0x000fffffffffffffull;
constexpr std::uint64_t exponentOfOne = 0x3ff0000000000000ull;

// The sign bit of a double's bits read as a signed number (flipping it negates).
constexpr std::int64_t signBit = std::numeric_limits<std::int64_t>::min();

// The largest finite double, the top of every fast path's range.
constexpr double topOfRange = 0x1.fffffffffffffp+1023;

// Adding and taking away 1.5 * 2^52 rounds |v| < 2^51 to the nearest integer (ties to even) under IEEE
// round-to-nearest; between the two steps the low mantissa bits hold that integer, two's complement.
constexpr double roundingShifter = 0x1.8p52;

// pi: the double nearest it, and what that double leaves out (pi - pi rounded, to double precision), for sums that
// keep pi's digits past a double's; both halved (exactly) for pi/2.
constexpr double pi = 0x1.921fb54442d18p+1, piLow = 0x1.1a62633145c07p-53;
constexpr double halfPi = pi * 0.5, halfPiLow = piLow * 0.5;
// pi rounded to single precision, for the designs worked out in float.
constexpr float piFloat = static_cast<float> (pi);

// The drive models' own roundings of pi/2 and pi, where their sine curves stop: driveHalfPi lies 3.2e-9 above pi/2,
// drivePi 5.4e-8 below pi. They shape the sound, so they stay as the models were tuned with them.
constexpr double driveHalfPi = 1.57079633, drivePi = 3.1415926;
// The drive models' own root of pi/2, two units in the last place below the double nearest it.
constexpr double driveRootHalfPi = 1.2533141373155;

// Levels: dB per neper (20 / ln 10), the level of a doubling (20 log10 2) and 64ths of an octave per dB
// (64 log2 (10) / 20).
constexpr double dbPerNeper = 0x1.15f2ced384f29p+3;
constexpr double ln2Db = 0x1.8151824c7587fp+2;
constexpr double sixtyFourthsPerDb = 0x1.542a5a12e1c5bp+3;

// The drive stages' dither: a sample below ditherBelow in magnitude is replaced by the dither state times
// ditherScale, which keeps the curves away from the denormal range (NaN is not replaced).
constexpr double ditherBelow = 1.18e-23;
constexpr double ditherScale = 1.18e-17;
} // namespace Math_Constants
