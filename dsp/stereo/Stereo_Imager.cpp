#include "dsp/stereo/Stereo_Imager.h"
#include "dsp/util/Fast_Math_Sine.h"
#include "dsp/util/Lanes.h"

#include <algorithm>
#include <cmath>

Stereo_Imager::Stereo_Imager() = default;

void Stereo_Imager::prepareToPlay (double newSampleRate, int numChannels)
{
    if (newSampleRate > 0.0 && std::isfinite (newSampleRate))
        sampleRate = newSampleRate;
    channelCount = juce::jmax (0, numChannels);
    tracker = 0.0;
    updateDerived();
}

void Stereo_Imager::setAmount (double newAmount, double newTrackerAmount)
{
    // Amounts far outside any caller's range would make the per-sample folding
    // loop run long; refuse them.
    if (!std::isfinite (newAmount) || !std::isfinite (newTrackerAmount) || std::abs (newAmount) > maxAmount
        || std::abs (newTrackerAmount) > maxAmount)
        return;
    amount = newAmount;
    trackerAmount = newTrackerAmount;
    updateDerived();
}

void Stereo_Imager::updateDerived()
{
    const double d = (double) (float) (amount * 0.9);
    drive = 2.4 * d;
    // The shaper mix diverges at d = -1/0.24; amounts that far out are not
    // meaningful, so keep the mix finite there.
    const double den = 0.24 * d + 1.0;
    mix = std::abs (den) > 1.0e-9 ? 1.0 - 1.0 / den : 0.0;
    rateRatio = fastApproximation ? 2.08333e-05 * sampleRate : sampleRate / 48000.0;
    const double t = (double) (float) trackerAmount;
    trackerCoefficient = t * t * t / rateRatio;
}

void Stereo_Imager::ImagerProcess (juce::AudioBuffer<double>& buffer, double inputGain, double outputGain)
{
    const int channels = juce::jmin (buffer.getNumChannels(), channelCount);
    if (channels <= 0)
        return;

    double* left = buffer.getWritePointer (0);
    double* right = channels >= 2 ? buffer.getWritePointer (1) : left;
    if (fastApproximation)
        run<true> (left, right, buffer.getNumSamples(), inputGain, outputGain);
    else
        run<false> (left, right, buffer.getNumSamples(), inputGain, outputGain);
}

namespace
{
// The fast shaping of the side signal, written so that every step is one operation per value and the
// two signs of a sample take the same path:
// - the short sine is odd, so folding |h| and restoring the sign is the polynomial of h clamped to
//   +-1 (the angle limit's powers taken into its coefficients);
// - h + f (l - h) on one side and (1 - f) h - f l on the other are both h + f (sign(h) l - h), and the
//   same holds for the shaper's mix: (1 - t) m + t sign(m) r, the raised cosine r being even in m; its
//   argument's square is the square of m up to 1 (times the angle limit's square, taken into the
//   coefficients with the shaper's scale, the mix t and the side's output gain);
// - the output is the mid (scaled once) plus and minus the shaped side.
// The shaping is written once over the value type, so a block taken four samples at a time gives the samples
// of one sample at a time.
template <typename Value> struct Shape_Settings
{
    Value inputGain, f, midGain, sideGain; // sideGain: (1 - t) times the side's output gain
    Value sine[3]; // the short sine's coefficients with the angle limit's powers
    Value shaper[5]; // the raised cosine's, with t, the side's output gain, the shaper's scale and e^2k
    int folds; // whole units of drive, each a full sine stage
};

// outputSide: the output gain of the side (1 gives the shaped side itself).
Shape_Settings<double> shapeSettings (double inputGain, double midOutput, double outputSide, double drive, double e,
                                      double shaperScale, double mix) noexcept
{
    double f = drive;
    int folds = 0;
    while (f > 1.0)
    {
        f -= 1.0;
        ++folds;
    }
    using namespace Fast_Math::Coarse;
    const double e2 = e * e;
    Shape_Settings<double> k { inputGain,
                               f,
                               (0.5 * inputGain) * midOutput,
                               (1.0 - mix) * outputSide,
                               { e, e * e2 * sinCubic, e * e2 * e2 * sinFifth },
                               {},
                               folds };
    double power = e2;
    for (int i = 0; i < 5; ++i, power *= e2)
        k.shaper[i] = mix * outputSide * shaperScale * oneMinusCosine[i] * power;
    return k;
}

using Lanes::Doubles;

// The settings as whole vectors, made once before the loop.
Shape_Settings<Doubles<4>> quadSettings (const Shape_Settings<double>& k) noexcept
{
    Shape_Settings<Doubles<4>> q { Doubles<4>::expand (k.inputGain),
                                   Doubles<4>::expand (k.f),
                                   Doubles<4>::expand (k.midGain),
                                   Doubles<4>::expand (k.sideGain),
                                   {},
                                   {},
                                   k.folds };
    for (int i = 0; i < 3; ++i)
        q.sine[i] = Doubles<4>::expand (k.sine[i]);
    for (int i = 0; i < 5; ++i)
        q.shaper[i] = Doubles<4>::expand (k.shaper[i]);
    return q;
}

// min (v, limit) and max (v, limit) keeping a NaN in v (the limit only where it is beyond v).
template <typename Value> LANES_INLINE Value lower (const Value& v, const Value& limit) noexcept
{
    return Lanes::select (limit < v, limit, v);
}
template <typename Value> LANES_INLINE Value upper (const Value& v, const Value& limit) noexcept
{
    return Lanes::select (limit > v, limit, v);
}

template <typename Value> LANES_INLINE Value sineOf (const Value& h, const Shape_Settings<Value>& k) noexcept
{
    const Value x = upper (lower (h, Lanes::constant<Value> (1.0)), Lanes::constant<Value> (-1.0));
    return Fast_Math::Coarse::sinScaled (x, k.sine);
}

// The shaped side of a sample whose (scaled) side is h, times its output gain (flipping the sign bit where m's
// is set gives the raised cosine m's sign).
template <typename Value> LANES_INLINE Value shapedSide (Value h, const Shape_Settings<Value>& k) noexcept
{
    for (int fold = 0; fold < k.folds; ++fold)
        h = sineOf (h, k);
    const Value m = h + k.f * (sineOf (h, k) - h);
    const Value q = lower (m * m, Lanes::constant<Value> (1.0));
    const Value r = Fast_Math::Coarse::oneMinusCosineScaled (q, k.shaper);
    return m * k.sideGain + Lanes::flipped (r, Lanes::bitsOf (m) & Math_Constants::signBit);
}

// Whole groups of four without a tracker (every sample stands on its own); returns how many samples it
// did. Compiled as AVX and baseline clones (a template member cannot be).
LANES_CLONES int quadsWithoutTracker (double* left, double* right, int n,
                                      const Shape_Settings<double>& settings) noexcept
{
    const auto k = quadSettings (settings);
    int i = 0;
    for (; i + 3 < n; i += 4)
    {
        const Doubles<4> l = Lanes::loadAt<4> (left + i), r = Lanes::loadAt<4> (right + i);
        const Doubles<4> side = shapedSide ((l - r) * k.inputGain, k);
        const Doubles<4> mid = (l + r) * k.midGain;
        Lanes::storeAt (mid + side, left + i);
        Lanes::storeAt (mid - side, right + i);
    }
    return i;
}

// Shaped sides of four samples into u, for the tracker that then runs one sample at a time.
LANES_CLONES void shapedSides (const double* left, const double* right, const Shape_Settings<double>& settings,
                               double* u) noexcept
{
    const auto k = quadSettings (settings);
    Lanes::storeAt (shapedSide ((Lanes::loadAt<4> (left) - Lanes::loadAt<4> (right)) * k.inputGain, k), u);
}
} // namespace

// Scaling by 1 changes nothing, so the plain ImagerProcess gives the samples of the gains 1.
template <bool Fast>
LANES_CLONES void Stereo_Imager::run (double* left, double* right, int n, double inputGain, double outputGain)
{
    const double e = angleLimit;
    const double v = trackerCoefficient;
    const double sideOutput = 0.5 * outputGain;
    // Without a tracker the fast shaping gives the side's output directly; with one it gives the shaped
    // side itself, which the tracker follows before the output gain.
    const bool shapedIsOutput = Fast && !(v > 0.0);
    const auto k = shapeSettings (inputGain, outputGain, shapedIsOutput ? sideOutput : 1.0, drive, e, shaperScale, mix);
    double state = tracker;

    // Tracker and output of one sample whose shaped side is u.
    const auto finish = [&] (int i, double l, double r, double u)
    {
        if (v > 0.0)
        {
            const double w = juce::jlimit (0.0, 1.0, std::abs (u) * 0.33333333333333 + 0.333333333333336);
            state = state + v * (u - state) * w;
            u = u - state;
        }
        const double mid = (l + r) * k.midGain, side = shapedIsOutput ? u : u * sideOutput;
        left[i] = mid + side;
        right[i] = mid - side;
    };

    int i = 0;
    if constexpr (Fast)
    {
        if (!(v > 0.0))
            i = quadsWithoutTracker (left, right, n, k);
        for (; i + 3 < n; i += 4)
        {
            // Left and right alias for a one-channel buffer: take the inputs before writing.
            double u[4], l[4], r[4];
            for (int j = 0; j < 4; ++j)
            {
                l[j] = left[i + j];
                r[j] = right[i + j];
            }
            shapedSides (l, r, k, u);
            for (int j = 0; j < 4; ++j)
                finish (i + j, l[j], r[j], u[j]);
        }
        for (; i < n; ++i)
            finish (i, left[i], right[i], shapedSide ((left[i] - right[i]) * k.inputGain, k));
    }
    else
    {
        for (; i < n; ++i)
        {
            const double rawL = left[i], rawR = right[i];
            double h = rawL * inputGain - rawR * inputGain;
            double f = drive;
            while (f > 1.0)
            {
                const double s = Fast_Math::Fine::sin (std::min (std::abs (h) * e, e));
                h = h > 0.0 ? s : -s;
                f -= 1.0;
            }

            const double l = Fast_Math::Fine::sin (std::min (std::abs (h) * e, e));
            const double m = h > 0.0 ? h + f * (l - h) : (1.0 - f) * h - f * l;

            const double o = std::min (std::abs (m) * e, e);
            const double r = shaperScale * (1.0 - std::cos (o));

            const double t = mix;
            finish (i, rawL, rawR, m > 0.0 ? m + t * (r - m) : (1.0 - t) * m - t * r);
        }
    }
    tracker = state;
}
