/*
 * Splits each sample into a one-pole low band and the remainder, sine-shapes each, then shapes
 * their sum. Each channel keeps two low-pass states, used on alternate samples.
 * updateCoefficient() derives the filter coefficient from sampleRate and amount, so the
 * constructor, setAmount() and prepare() all call it. The mono path calls shape(). The stereo path
 * inlines the same arithmetic in two-lane vectors.
 */
#include "dsp/drive/Drive_Algorithm_6.h"
#include "dsp/util/Fast_Math_Sine.h"

#include "dsp/util/Lanes.h"
#include "dsp/util/Math_Constants.h"

#include <algorithm>
#include <cmath>

namespace
{
// Takes the sine of |v| × scale, capped at driveHalfPi, with the sign of v. A zero v takes the
// negative branch.
double signedP (double v, double scale)
{
    const double y = Fast_Math::Coarse::sin (std::min (std::abs (v) * scale, Math_Constants::driveHalfPi));
    return v > 0.0 ? y : -y;
}
} // namespace

Drive_Algorithm_6::Drive_Algorithm_6()
{
    updateCoefficient();
}

void Drive_Algorithm_6::updateCoefficient()
{
    // At 44100 with amount 0.5: 0.0100 + 0.26 / 1.0002 ≈ 0.270.
    coefficient = sampleRate * 4.536e-7 * amount + (0.5 * amount + 0.01) / (2.268e-5 * sampleRate);
}

bool Drive_Algorithm_6::setAmount (double v)
{
    // Only non-finite amounts are refused. The resulting coefficient is not clamped.
    if (!std::isfinite (v))
        return false;
    amount = v;
    updateCoefficient();
    return true;
}

void Drive_Algorithm_6::setBalance (double w)
{
    // Channel 0 takes the + offsets and channel 1 the − offsets. w = 1 gives input gains of 1.3
    // and 0.7.
    inputGain[0] = 1.0 + 0.3 * w;
    outputGain[0] = 1.0 - 0.24 * w;
    finalInputGain[0] = 1.0 + 0.03 * w;
    finalOutputGain[0] = 1.0 - 0.03 * w;
    inputGain[1] = 1.0 - 0.3 * w;
    outputGain[1] = 1.0 + 0.24 * w;
    finalInputGain[1] = 1.0 - 0.03 * w;
    finalOutputGain[1] = 1.0 + 0.03 * w;
}

void Drive_Algorithm_6::prepare (double fs)
{
    sampleRate = fs;
    for (auto& channel : lowPass)
        channel[0] = channel[1] = 0.0;
    // With alternate false, the first sample after prepare uses state 1, because processMono flips
    // the flag before picking a state.
    alternate = false;
    updateCoefficient();
}

double Drive_Algorithm_6::shape (int channel, int state, double x, bool stereo)
{
    double& lp = lowPass[channel][state];
    lp = lp + (x - lp) * coefficient;
    const double h = x - lp;
    double y;
    if (stereo)
    {
        const double a = outputGain[channel] * signedP (lp, inputGain[channel]);
        const double b = outputGain[channel] * signedP (h, inputGain[channel]);
        y = finalOutputGain[channel] * signedP (a + b, finalInputGain[channel]);
    }
    else
    {
        y = signedP (signedP (lp, 1.0) + signedP (h, 1.0), 1.0);
    }
    lastOutput[channel] = y;
    return y;
}

void Drive_Algorithm_6::processMono (double* samples, int numSamples)
{
    for (int j = 0; j < numSamples; ++j)
    {
        alternate = !alternate;
        samples[j] = shape (0, alternate ? 1 : 0, samples[j], false);
    }
}

// The low band's one-pole filters (two per channel, taking turns sample by sample) run first over a chunk; they
// are the only recursion. The shaping then runs over the chunk with left and right in one register and no
// carried state. Each lane gets the same operations, in the same order, as one sample through shape().
LANES_CLONES void Drive_Algorithm_6::processStereo (double* left, double* right, int numSamples)
{
    using Lanes::Bits;
    using Lanes::Doubles;
    constexpr int chunk = 64;
    double low[2][chunk];
    double* const io[2] = { left, right };

    const Doubles<2> in = Lanes::make (inputGain[0], inputGain[1]);
    const Doubles<2> out = Lanes::make (outputGain[0], outputGain[1]);
    const Doubles<2> finalIn = Lanes::make (finalInputGain[0], finalInputGain[1]);
    const Doubles<2> finalOut = Lanes::make (finalOutputGain[0], finalOutputGain[1]);
    const Doubles<2> limit = Doubles<2>::expand (Math_Constants::driveHalfPi), zero = Doubles<2>::expand (0.0);
    const Bits<2> signBit = Bits<2>::expand (0x8000000000000000ull);
    // Fast_Math::Coarse::sin of min(|v| scale, limit), negated unless v > 0.
    const auto signedP = [&] (Doubles<2> v, Doubles<2> scale)
    {
        const Doubles<2> y = Fast_Math::Coarse::sin (Lanes::min (limit, Lanes::abs (v) * scale));
        return Lanes::select ((v > zero), y, y ^ signBit);
    };

    for (int start = 0; start < numSamples; start += chunk)
    {
        // n is at least 1 in every chunk, so l[n − 1] below is always a written sample. A
        // numSamples of zero skips the loop and leaves lastOutput unchanged.
        const int n = std::min (chunk, numSamples - start);
        // The first sample of the chunk uses state 1 when alternate is false now (it turns before each sample).
        const int first = alternate ? 0 : 1;
        for (int c = 0; c < 2; ++c)
        {
            const double* const x = io[c] + start;
            double* const lowOut = low[c];
            // The filter states move to locals for the chunk and go back to the members after it,
            // so the next chunk or call continues from them.
            double lp[2] = { lowPass[c][0], lowPass[c][1] };
            const double k = coefficient;
            int j = 0;
            // Samples come in pairs, and the first of each pair uses lp[first]. This matches one
            // toggle per sample in the mono path.
            for (; j + 1 < n; j += 2)
            {
                double& a = lp[first];
                double& b = lp[1 - first];
                a = a + (x[j] - a) * k;
                b = b + (x[j + 1] - b) * k;
                lowOut[j] = a;
                lowOut[j + 1] = b;
            }
            // An odd chunk ends on state first, so the next chunk has to start on the other state.
            // The flip at the end of the chunk does that.
            if (j < n)
            {
                double& a = lp[first];
                a = a + (x[j] - a) * k;
                lowOut[j] = a;
            }
            lowPass[c][0] = lp[0];
            lowPass[c][1] = lp[1];
        }

        double* const l = left + start;
        double* const r = right + start;
        for (int i = 0; i < n; ++i)
        {
            const Doubles<2> lp = Lanes::load (low[0], low[1], i);
            const Doubles<2> h = Lanes::load (l, r, i) - lp;
            const Doubles<2> sum = out * signedP (lp, in) + out * signedP (h, in);
            Lanes::store (finalOut * signedP (sum, finalIn), l, r, i);
        }
        // These hold only the last sample of the final chunk.
        lastOutput[0] = l[n - 1];
        lastOutput[1] = r[n - 1];
        // An even chunk leaves the alternation where it began. For example, 65 samples flip
        // alternate once, after the one-sample chunk.
        if ((n & 1) != 0)
            alternate = !alternate;
    }
}
