#include "dsp/filters/Master_OrfanidisCalc.h"
#include "dsp/util/Decibels.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double glideStep = 0.0009765625;
constexpr double flushThreshold = 9.99999993922529e-9;

// Rounding can push a radicand of the design a hair below zero where it should be 0.
double safeSqrt (double v)
{
    return std::sqrt (v > 0.0 ? v : 0.0);
}
} // namespace

void Master_OrfanidisCalc::setParameter (const int& mode, const float& frequency, const float& q, const float& gainDb)
{
    double Q = q;
    const double g = gainDb;
    if (mode == 1 && g != 0.0)
        Q = Q * 0.3 * std::abs (g);

    const double divisor = design.bandwidthGainDivisor;
    const double G = Decibels::toGain (g);
    const double GB = Decibels::toGain (g / divisor);

    Biquad_Coefficients c;
    if (G != GB)
    {
        const double pi = design.pi;
        const double w0 = 2.0 * pi * (double) frequency / design.sampleRate;
        const double Dw = std::sin (w0) / (2.0 * Q);
        const double G2 = G * G, GB2 = GB * GB;
        const double F2 = std::abs (G2 - GB2);
        const double F00 = std::abs (GB2 - 1.0);
        const double wp = (w0 * w0 - pi * pi) * (w0 * w0 - pi * pi);
        const double num = wp + pi * pi * F00 * G2 * Dw * Dw / F2;
        const double den = wp + pi * pi * F00 * Dw * Dw / F2;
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

    design.b0 = c.b0;
    design.b1 = c.b1;
    design.b2 = c.b2;
    design.a1 = c.a1;
    design.a2 = c.a2;
    target = c;

    glidePosition = 0;
    increment.b0 = (target.b0 - current.b0) * glideStep;
    increment.b1 = (target.b1 - current.b1) * glideStep;
    increment.b2 = (target.b2 - current.b2) * glideStep;
    increment.a1 = (target.a1 - current.a1) * glideStep;
    increment.a2 = (target.a2 - current.a2) * glideStep;
    gliding = true;
}

void Master_OrfanidisCalc::processSamples (double* samples, int count) noexcept
{
    if (samples == nullptr || count < 0)
        return;

    // Coefficients and state live in locals: the output pointer could alias the members otherwise, and the
    // compiler would reload and store them on every sample.
    const double offset = inputOffsetOn ? inputOffset : 0.0;
    double sx1 = x1, sx2 = x2, sy1 = y1, sy2 = y2;
    int i = 0;

    if (gliding)
    {
        const int startPosition = glidePosition;
        // The glide covers at least one sample and ends with the one that reaches its length.
        const int glideSamples = std::max (1, glideLength - startPosition);
        const int glideEnd = std::min (count, glideSamples);
        double c0 = current.b0, c1 = current.b1, c2 = current.b2, c3 = current.a1, c4 = current.a2;
        const double d0 = increment.b0, d1 = increment.b1, d2 = increment.b2, d3 = increment.a1, d4 = increment.a2;
        for (; i < glideEnd; ++i)
        {
            c0 += d0;
            c1 += d1;
            c2 += d2;
            c3 += d3;
            c4 += d4;

            const double x = samples[i] + offset;
            const double y = c0 * x + c1 * sx1 + c2 * sx2 - c3 * sy1 - c4 * sy2;
            sx2 = sx1;
            sx1 = x;
            sy2 = sy1;
            sy1 = y;
            samples[i] = y;
        }
        current = { c0, c1, c2, c3, c4 };
        if (glideEnd == glideSamples)
        {
            current = target;
            gliding = false;
        }
        glidePosition = startPosition + count;
    }

    const double b0 = target.b0, b1 = target.b1, b2 = target.b2, a1 = target.a1, a2 = target.a2;
    for (; i < count; ++i)
    {
        const double x = samples[i] + offset;
        const double y = b0 * x + b1 * sx1 + b2 * sx2 - a1 * sy1 - a2 * sy2;
        sx2 = sx1;
        sx1 = x;
        sy2 = sy1;
        sy1 = y;
        samples[i] = y;
    }

    x1 = std::abs (sx1) <= flushThreshold ? 0.0 : sx1;
    x2 = sx2;
    y1 = std::abs (sy1) <= flushThreshold ? 0.0 : sy1;
    y2 = sy2;
}

void Master_OrfanidisCalc::processPair (Master_OrfanidisCalc& a, double* samplesA, Master_OrfanidisCalc& b,
                                        double* samplesB, int count) noexcept
{
    // Two independent recursions in one loop overlap their latencies. Only when both glides stand at the
    // same place, so every sample takes the same branch in both; otherwise one after the other.
    if (samplesA == nullptr || samplesB == nullptr || samplesA == samplesB || count < 0 || a.gliding != b.gliding
        || (a.gliding && a.glidePosition != b.glidePosition))
    {
        a.processSamples (samplesA, count);
        b.processSamples (samplesB, count);
        return;
    }

    const double offsetA = a.inputOffsetOn ? a.inputOffset : 0.0;
    const double offsetB = b.inputOffsetOn ? b.inputOffset : 0.0;
    double ax1 = a.x1, ax2 = a.x2, ay1 = a.y1, ay2 = a.y2;
    double bx1 = b.x1, bx2 = b.x2, by1 = b.y1, by2 = b.y2;
    int i = 0;

    if (a.gliding)
    {
        const int startPosition = a.glidePosition;
        const int glideSamples = std::max (1, glideLength - startPosition);
        const int glideEnd = std::min (count, glideSamples);
        double p0 = a.current.b0, p1 = a.current.b1, p2 = a.current.b2, p3 = a.current.a1, p4 = a.current.a2;
        const double e0 = a.increment.b0, e1 = a.increment.b1, e2 = a.increment.b2, e3 = a.increment.a1,
                     e4 = a.increment.a2;
        double q0 = b.current.b0, q1 = b.current.b1, q2 = b.current.b2, q3 = b.current.a1, q4 = b.current.a2;
        const double f0 = b.increment.b0, f1 = b.increment.b1, f2 = b.increment.b2, f3 = b.increment.a1,
                     f4 = b.increment.a2;
        for (; i < glideEnd; ++i)
        {
            p0 += e0;
            p1 += e1;
            p2 += e2;
            p3 += e3;
            p4 += e4;
            q0 += f0;
            q1 += f1;
            q2 += f2;
            q3 += f3;
            q4 += f4;

            const double xa = samplesA[i] + offsetA;
            const double xb = samplesB[i] + offsetB;
            const double ya = p0 * xa + p1 * ax1 + p2 * ax2 - p3 * ay1 - p4 * ay2;
            const double yb = q0 * xb + q1 * bx1 + q2 * bx2 - q3 * by1 - q4 * by2;
            ax2 = ax1;
            ax1 = xa;
            ay2 = ay1;
            ay1 = ya;
            bx2 = bx1;
            bx1 = xb;
            by2 = by1;
            by1 = yb;
            samplesA[i] = ya;
            samplesB[i] = yb;
        }
        a.current = { p0, p1, p2, p3, p4 };
        b.current = { q0, q1, q2, q3, q4 };
        if (glideEnd == glideSamples)
        {
            a.current = a.target;
            a.gliding = false;
            b.current = b.target;
            b.gliding = false;
        }
        a.glidePosition = startPosition + count;
        b.glidePosition = startPosition + count;
    }

    const double a0 = a.target.b0, a1 = a.target.b1, a2 = a.target.b2, a3 = a.target.a1, a4 = a.target.a2;
    const double b0 = b.target.b0, b1 = b.target.b1, b2 = b.target.b2, b3 = b.target.a1, b4 = b.target.a2;
    for (; i < count; ++i)
    {
        const double xa = samplesA[i] + offsetA;
        const double xb = samplesB[i] + offsetB;
        const double ya = a0 * xa + a1 * ax1 + a2 * ax2 - a3 * ay1 - a4 * ay2;
        const double yb = b0 * xb + b1 * bx1 + b2 * bx2 - b3 * by1 - b4 * by2;
        ax2 = ax1;
        ax1 = xa;
        ay2 = ay1;
        ay1 = ya;
        bx2 = bx1;
        bx1 = xb;
        by2 = by1;
        by1 = yb;
        samplesA[i] = ya;
        samplesB[i] = yb;
    }

    a.x1 = std::abs (ax1) <= flushThreshold ? 0.0 : ax1;
    a.x2 = ax2;
    a.y1 = std::abs (ay1) <= flushThreshold ? 0.0 : ay1;
    a.y2 = ay2;
    b.x1 = std::abs (bx1) <= flushThreshold ? 0.0 : bx1;
    b.x2 = bx2;
    b.y1 = std::abs (by1) <= flushThreshold ? 0.0 : by1;
    b.y2 = by2;
}

void Master_OrfanidisCalc::processAudio (juce::AudioBuffer<double>& buffer, const int& channel) noexcept
{
    if (channel < 0 || channel >= buffer.getNumChannels())
        return;
    processSamples (buffer.getWritePointer (channel), buffer.getNumSamples());
}
