#include "dsp/filters/Master_OrfanidisCalc.h"
#include "dsp/filters/Biquad_Step.h"
#include "dsp/filters/Coefficient_Pair_Glide.h"
#include "dsp/util/Decibels.h"
#include "dsp/util/Lanes.h"
#include "dsp/util/Math_Constants.h"

#include <algorithm>
#include <cmath>

namespace
{
// Exactly 1/glideLength, so a full glide takes 1024 steps.
constexpr double glideStep = 0.0009765625;

// Rounding can push a radicand of the design a hair below zero where it should be 0.
double safeSqrt (double v)
{
    return std::sqrt (v > 0.0 ? v : 0.0);
}
} // namespace

// In mode 1, for example, q = 1 and 6 dB give Q = 1 * 0.3 * 6 = 1.8; a gain of 0 leaves Q as it
// is.
void Master_OrfanidisCalc::setParameter (const int& mode, const float& frequency, const float& q, const float& gainDb)
{
    double Q = q;
    const double g = gainDb;
    if (mode == 1 && g != 0.0)
        Q = Q * 0.3 * std::abs (g);

    // GB is the gain at the band edges, the dB gain divided by the divisor; with the default
    // divisor of 1.4142, 6 dB gives about 4.24 dB there.
    const double divisor = design.bandwidthGainDivisor;
    const double G = Decibels::toGain (g);
    const double GB = Decibels::toGain (g / divisor);

    Biquad_Coefficients c;
    // G equals GB when the gain is 0 dB or the divisor is 1. The design is then skipped, and c
    // keeps the values it was constructed with.
    if (G != GB)
    {
        using Math_Constants::pi;
        const double w0 = 2.0 * pi * (double) frequency / design.sampleRate;
        const double Dw = std::sin (w0) / (2.0 * Q);
        const double G2 = G * G, GB2 = GB * GB;
        const double F2 = std::abs (G2 - GB2);
        const double F00 = std::abs (GB2 - 1.0);
        const double wp = (w0 * w0 - pi * pi) * (w0 * w0 - pi * pi);
        const double num = wp + pi * pi * F00 * G2 * Dw * Dw / F2;
        const double den = wp + pi * pi * F00 * Dw * Dw / F2;
        // G1 is the prescribed gain at Nyquist, set from how far w0 lies from pi and from the
        // bandwidth terms.
        const double G1 = std::sqrt (num / den);
        const double G01 = std::abs (G2 - G1);
        const double G11 = std::abs (G2 - G1 * G1);
        const double G00 = std::abs (G2 - 1.0);
        const double F01 = std::abs (GB2 - G1);
        const double F11 = std::abs (GB2 - G1 * G1);
        const double t = std::tan (w0 / 2.0);
        const double W2 = std::sqrt (G11 / G00) * t * t;
        const double DW = (1.0 + std::sqrt (F00 / F11) * W2) * std::tan (Dw / 2.0);
        const double C = F11 * DW * DW - 2.0 * W2 * (F01 - std::sqrt (F00 * F11));
        const double D = 2.0 * W2 * (G01 - std::sqrt (G00 * G11));
        const double A = safeSqrt ((C + D) / F2);
        const double B = safeSqrt ((G2 * C + GB2 * D) / F2);
        const double norm = 1.0 + W2 + A;
        c.b0 = (G1 + W2 + B) / norm;
        c.b1 = -2.0 * (G1 - W2) / norm;
        c.b2 = (G1 + W2 - B) / norm;
        c.a1 = -2.0 * (1.0 - W2) / norm;
        c.a2 = (1.0 + W2 - A) / norm;

        // A degenerate setting (zero bandwidth, a peak exactly at DC or Nyquist)
        // would leave NaNs in the recursion for good; keep the previous design then.
        if (!(std::isfinite (c.b0) && std::isfinite (c.b1) && std::isfinite (c.b2) && std::isfinite (c.a1)
              && std::isfinite (c.a2)))
            return;
    }

    // The design is published both in design and as the glide target before the glide starts from
    // current.
    design.b0 = c.b0;
    design.b1 = c.b1;
    design.b2 = c.b2;
    design.a1 = c.a1;
    design.a2 = c.a2;
    target = c;

    // Settled on the same coefficients, it stays settled (the owners re-apply unchanged settings every block).
    startCoefficientGlide (current, target, glideStep, increment, gliding, glidePosition);
}

void Master_OrfanidisCalc::processSamples (double* samples, int count) noexcept
{
    // A null pointer or a negative count leaves state and glide untouched.
    if (samples == nullptr || count < 0)
        return;

    // Coefficients and state live in locals: the output pointer could alias the members otherwise, and the
    // compiler would reload and store them on every sample.
    const double offset = inputOffsetOn ? inputOffset : 0.0;
    double sx1 = x1, sx2 = x2, sy1 = y1, sy2 = y2;
    runWithGlide<Coefficient_Values> (
        count, glideLength,
        [&] (const Coefficient_Values& c, int i) LANES_LAMBDA_INLINE
        { samples[i] = directForm1Step (c.b0, c.b1, c.b2, c.a1, c.a2, sx1, sx2, sy1, sy2, samples[i] + offset); },
        Coefficient_Glide { current, increment, target, gliding, glidePosition });

    // Only the newest input and output are stored through flushedDirectForm1; the older pair is
    // kept as it is.
    x1 = flushedDirectForm1 (sx1);
    x2 = sx2;
    y1 = flushedDirectForm1 (sy1);
    y2 = sy2;
}

LANES_CLONES void Master_OrfanidisCalc::processPair (Master_OrfanidisCalc& a, double* samplesA, Master_OrfanidisCalc& b,
                                                     double* samplesB, int count) noexcept
{
    // When the pair cannot run together, each section runs on its own, which gives the same
    // samples.
    if (!runTogether (a, samplesA, b, samplesB, count))
    {
        a.processSamples (samplesA, count);
        b.processSamples (samplesB, count);
        return;
    }

    // Left and right in one register: each lane runs exactly the scalar recursion.
    using Lanes::Doubles;
    const Doubles<2> offset
        = Lanes::make (a.inputOffsetOn ? a.inputOffset : 0.0, b.inputOffsetOn ? b.inputOffset : 0.0);
    Doubles<2> x1 = Lanes::make (a.x1, b.x1), x2 = Lanes::make (a.x2, b.x2);
    Doubles<2> y1 = Lanes::make (a.y1, b.y1), y2 = Lanes::make (a.y2, b.y2);
    runPairWithGlide ({ a.current, a.increment, a.target, a.gliding, a.glidePosition },
                      { b.current, b.increment, b.target, b.gliding, b.glidePosition }, count, glideLength,
                      [&] (const Coefficient_Lanes& c, int i) LANES_LAMBDA_INLINE
                      {
                          // Each lane adds its own section's offset, so a section without the
                          // offset adds 0.
                          const Doubles<2> x = Lanes::load (samplesA, samplesB, i) + offset;
                          Lanes::store (directForm1Step (c.b0, c.b1, c.b2, c.a1, c.a2, x1, x2, y1, y2, x), samplesA,
                                        samplesB, i);
                      });

    double ax1, bx1, ay1, by1;
    Lanes::split (x1, ax1, bx1);
    Lanes::split (y1, ay1, by1);
    Lanes::split (x2, a.x2, b.x2);
    Lanes::split (y2, a.y2, b.y2);
    a.x1 = flushedDirectForm1 (ax1);
    a.y1 = flushedDirectForm1 (ay1);
    b.x1 = flushedDirectForm1 (bx1);
    b.y1 = flushedDirectForm1 (by1);
}

// glideSamplesLeft() is read before the update, which tells advanceCoefficientGlide whether those
// samples finished the glide.
void Master_OrfanidisCalc::glideAdvanced (const Biquad_Coefficients& reached, int samples) noexcept
{
    advanceCoefficientGlide (current, target, gliding, glidePosition, glideSamplesLeft(), reached, samples);
}

void Master_OrfanidisCalc::processAudio (juce::AudioBuffer<double>& buffer, const int& channel) noexcept
{
    // An out-of-range channel is ignored rather than indexed.
    if (channel < 0 || channel >= buffer.getNumChannels())
        return;
    processSamples (buffer.getWritePointer (channel), buffer.getNumSamples());
}
