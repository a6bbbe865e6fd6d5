/*
 * Computes the coefficients of a second-order section from K, reciprocalQ, gainDb and the shelf
 * slope into the target set, and runs the section in transposed direct form II over blocks in
 * place. calcBiquad writes only the targets. startGlide then fixes per-sample increments, so the
 * coefficients in use move linearly towards the targets over glideLength samples while
 * processSamples or processPair run. The state z1/z2 is copied into locals for a block and written
 * back flushed, so tiny decays become zero. processPair runs two sections in the two lanes of one
 * register when their glides stand at the same place; otherwise it runs each on its own.
 */
#include "dsp/filters/Biquad.h"
#include "dsp/filters/Biquad_Step.h"
#include "dsp/filters/Coefficient_Pair_Glide.h"
#include "dsp/util/Decibels.h"
#include "dsp/util/Lanes.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double sqrt2 = 1.4142135623730951;
// Equals 1 / Biquad::glideLength, so 1024 increments cover the whole distance from the
// coefficients in use to the targets.
constexpr double glideStep = 0.0009765625; // 1 / 1024
} // namespace

void Biquad::calcBiquad()
{
    // Only the magnitude of gainDb reaches V. The sign picks the boost or cut branch below, and a
    // cut moves the V terms from the numerator to the denominator.
    const double V = Decibels::toGainUnfloored (std::abs (gainDb));
    const double K2 = K * K;
    const double iq = reciprocalQ;
    // Exactly 0 dB takes the boost branch.
    const bool boost = gainDb >= 0.0;
    Biquad_Coefficients c;

    switch (filterType)
    {
    case Biquad_Type::lowPass:
    {
        // Each coefficient is divided by a0 = 1 + K/Q + K², so a0 is 1 as Biquad_Coefficients
        // expects. Example: K = 1 and iq = 1.414 give n = 1 / 3.414 = 0.2929, b0 = 0.2929, b1 =
        // 0.5858, a1 = 0 and a2 = (2 − 1.414) × 0.2929 = 0.1716.
        const double n = 1.0 / (1.0 + K * iq + K2);
        c.b0 = K2 * n;
        c.b1 = 2.0 * c.b0;
        c.b2 = c.b0;
        c.a1 = 2.0 * (K2 - 1.0) * n;
        c.a2 = (1.0 - K * iq + K2) * n;
        break;
    }
    case Biquad_Type::highPass:
    {
        const double n = 1.0 / (1.0 + K * iq + K2);
        c.b0 = n;
        c.b1 = -2.0 * n;
        c.b2 = n;
        c.a1 = 2.0 * (K2 - 1.0) * n;
        c.a2 = (1.0 - K * iq + K2) * n;
        break;
    }
    case Biquad_Type::bandPass:
    {
        const double n = 1.0 / (1.0 + K * iq + K2);
        c.b0 = K * iq * n;
        c.b1 = 0.0;
        // With b1 = 0 and b2 = −b0, the numerator has its zeros at z = 1 and z = −1, which
        // silences DC and Nyquist.
        c.b2 = -c.b0;
        c.a1 = 2.0 * (K2 - 1.0) * n;
        c.a2 = (1.0 - K * iq + K2) * n;
        break;
    }
    case Biquad_Type::notch:
    {
        const double n = 1.0 / (1.0 + K * iq + K2);
        // Here b0 equals b2 and a1 equals b1, so the numerator's zeros lie on the unit circle at
        // the frequency set by K.
        c.b0 = (1.0 + K2) * n;
        c.b1 = 2.0 * (K2 - 1.0) * n;
        c.b2 = c.b0;
        c.a1 = c.b1;
        c.a2 = (1.0 - K * iq + K2) * n;
        break;
    }
    case Biquad_Type::peak:
    {
        if (boost)
        {
            const double n = 1.0 / (1.0 + K * iq + K2);
            c.b0 = (1.0 + V * K * iq + K2) * n;
            c.b1 = 2.0 * (K2 - 1.0) * n;
            c.b2 = (1.0 - V * K * iq + K2) * n;
            c.a1 = c.b1;
            c.a2 = (1.0 - K * iq + K2) * n;
        }
        else
        {
            // The cut's coefficients are the boost's numerator and denominator swapped, so a cut
            // of g dB is the exact inverse response of a boost of g dB.
            const double n = 1.0 / (1.0 + V * K * iq + K2);
            c.b0 = (1.0 + K * iq + K2) * n;
            c.b1 = 2.0 * (K2 - 1.0) * n;
            c.b2 = (1.0 - K * iq + K2) * n;
            c.a1 = c.b1;
            c.a2 = (1.0 - V * K * iq + K2) * n;
        }
        break;
    }
    case Biquad_Type::lowShelf:
    case Biquad_Type::lowShelfQ:
    {
        // The plain shelf types take their slope from shelfSlope; the Q types take it from
        // reciprocalQ.
        const double d = K * (filterType == Biquad_Type::lowShelf ? shelfSlope : iq);
        const double s2V = std::sqrt (2.0 * V);
        if (boost)
        {
            // At DC this boost gives (b0+b1+b2)/(1+a1+a2) = 4VK²/4K² = V, and at Nyquist it gives
            // 4/4 = 1.
            const double n = 1.0 / (1.0 + sqrt2 * d + K2);
            c.b0 = (1.0 + s2V * d + V * K2) * n;
            c.b1 = 2.0 * (V * K2 - 1.0) * n;
            c.b2 = (1.0 - s2V * d + V * K2) * n;
            c.a1 = 2.0 * (K2 - 1.0) * n;
            c.a2 = (1.0 - sqrt2 * d + K2) * n;
        }
        else
        {
            const double n = 1.0 / (1.0 + s2V * d + V * K2);
            c.b0 = (1.0 + sqrt2 * d + K2) * n;
            c.b1 = 2.0 * (K2 - 1.0) * n;
            c.b2 = (1.0 - sqrt2 * d + K2) * n;
            c.a1 = 2.0 * (V * K2 - 1.0) * n;
            c.a2 = (1.0 - s2V * d + V * K2) * n;
        }
        break;
    }
    case Biquad_Type::highShelf:
    case Biquad_Type::highShelfQ:
    {
        const double d = K * (filterType == Biquad_Type::highShelf ? shelfSlope : iq);
        const double s2V = std::sqrt (2.0 * V);
        if (boost)
        {
            // At Nyquist this boost gives (b0−b1+b2)/(1−a1+a2) = 4V/4 = V, and at DC it gives
            // 4K²/4K² = 1.
            const double n = 1.0 / (1.0 + sqrt2 * d + K2);
            c.b0 = (V + s2V * d + K2) * n;
            c.b1 = 2.0 * (K2 - V) * n;
            c.b2 = (V - s2V * d + K2) * n;
            c.a1 = 2.0 * (K2 - 1.0) * n;
            c.a2 = (1.0 - sqrt2 * d + K2) * n;
        }
        else
        {
            // Normalises by the cut's own a0, which is the boost's numerator, so the response is
            // the boost's inverse.
            const double n = 1.0 / (V + s2V * d + K2);
            c.b0 = (1.0 + sqrt2 * d + K2) * n;
            c.b1 = 2.0 * (K2 - 1.0) * n;
            c.b2 = (1.0 - sqrt2 * d + K2) * n;
            c.a1 = 2.0 * (K2 - V) * n;
            c.a2 = (V - s2V * d + K2) * n;
        }
        break;
    }
    default:
        // An unknown type returns before the store, so the previous targets stay.
        return;
    }

    // Only the targets change here. The coefficients in use, the increments and the state wait for
    // startGlide and the next block.
    target = c;
}

// The increments come from the targets at this call. If the targets change later without another
// startGlide, the glide keeps its old steps and its last sample snaps to the new targets.
void Biquad::startGlide()
{
    // Settled on the same coefficients, it stays settled (the owners re-apply unchanged settings every block).
    startCoefficientGlide (current, target, glideStep, increment, gliding, glidePosition);
}

void Biquad::processSamples (double* samples, int count) noexcept
{
    // A null pointer or a negative count leaves the state and the glide untouched.
    if (samples == nullptr || count < 0)
        return;

    double s1 = z1, s2 = z2;
    runWithGlide<Coefficient_Values> (
        count, glideLength,
        [&] (const Coefficient_Values& c, int i) LANES_LAMBDA_INLINE
        { samples[i] = biquadStep (c.b0, c.b1, c.b2, c.a1, c.a2, s1, s2, samples[i]); },
        Coefficient_Glide { current, increment, target, gliding, glidePosition });

    // Flushes magnitudes at or below about 1e-8 to zero, and NaN to zero as well.
    z1 = flushedTransposed (s1);
    z2 = flushedTransposed (s2);
}

LANES_CLONES void Biquad::processPair (Biquad& a, double* samplesA, Biquad& b, double* samplesB, int count) noexcept
{
    // Falls back to separate runs when either pointer is null, both point at the same samples, the
    // count is negative, or the glides are not in step.
    if (!runTogether (a, samplesA, b, samplesB, count))
    {
        a.processSamples (samplesA, count);
        b.processSamples (samplesB, count);
        return;
    }

    // Left and right in one register: each lane runs exactly the scalar recursion.
    using Lanes::Doubles;
    // Lane 0 carries section a and lane 1 carries section b.
    Doubles<2> s1 = Lanes::make (a.z1, b.z1), s2 = Lanes::make (a.z2, b.z2);
    runPairWithGlide ({ a.current, a.increment, a.target, a.gliding, a.glidePosition },
                      { b.current, b.increment, b.target, b.gliding, b.glidePosition }, count, glideLength,
                      [&] (const Coefficient_Lanes& c, int i) LANES_LAMBDA_INLINE
                      {
                          Lanes::store (
                              biquadStep (c.b0, c.b1, c.b2, c.a1, c.a2, s1, s2, Lanes::load (samplesA, samplesB, i)),
                              samplesA, samplesB, i);
                      });

    // Splits each lane back and flushes it as processSamples would, so both sections end exactly
    // as their own runs would leave them.
    double as1, bs1, as2, bs2;
    Lanes::split (s1, as1, bs1);
    Lanes::split (s2, as2, bs2);
    a.z1 = flushedTransposed (as1);
    a.z2 = flushedTransposed (as2);
    b.z1 = flushedTransposed (bs1);
    b.z2 = flushedTransposed (bs2);
}

void Biquad::glideAdvanced (const Biquad_Coefficients& reached, int samples) noexcept
{
    // Example: at glidePosition 1000, glideSamplesLeft is 24, so a pass of 24 or more samples ends
    // the glide on the targets, while a pass of 10 keeps `reached` and moves the position to 1010.
    advanceCoefficientGlide (current, target, gliding, glidePosition, glideSamplesLeft(), reached, samples);
}

void Master_Biquad::prepare (double sampleRate)
{
    reciprocalSampleRate = 1.0 / sampleRate;
    // A fresh Biquad holds 1.0 in every coefficient in use, unlike its targets, so the first
    // prepare starts a real glide. Later prepares glide only if the two sets differ.
    biquad.startGlide();
}

void Master_Biquad::process (juce::AudioBuffer<double>& buffer, const int& channel) noexcept
{
    // An out-of-range channel leaves the buffer untouched.
    if (channel < 0 || channel >= buffer.getNumChannels())
        return;
    biquad.processSamples (buffer.getWritePointer (channel), buffer.getNumSamples());
}
