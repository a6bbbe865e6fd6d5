#include "dsp/stereo/Stereo_Imager.h"
#include "dsp/util/Fast_Math.h"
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

template <bool Fast> double Stereo_Imager::sine (double x)
{
    if constexpr (!Fast)
        return Fast_Math::sin (x);
    const double x2 = x * x;
    return x * (1.0 + x2 * (-0.1660500019788742 + 0.00761000020429492 * x2));
}

template <bool Fast> double Stereo_Imager::oneMinusCosine (double o)
{
    if constexpr (!Fast)
        return 1.0 - std::cos (o);
    const double o2 = o * o;
    return o2
           * (0.5
              + o2
                    * (-0.04166664183139801
                       + o2 * (0.001388839678838849 + o2 * (-2.476090048730839e-05 + 2.605000020139414e-07 * o2))));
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
// - the sine polynomial is odd, so folding |h| and restoring the sign is the polynomial of h clamped to
//   +-1 (the angle limit's powers taken into its coefficients);
// - h + f (l - h) on one side and (1 - f) h - f l on the other are both h + f (sign(h) l - h), and the
//   same holds for the shaper's mix: (1 - t) m + t sign(m) r, the raised cosine r being even in m; its
//   argument's square is the square of m up to 1 (times the angle limit's square, taken into the
//   coefficients with the shaper's scale, the mix t and the side's output gain);
// - the output is the mid (scaled once) plus and minus the shaped side.
// Every form below (one sample, four samples) runs the same operations in the same order, so a block
// gives the samples of one sample at a time.
struct Shape_Settings
{
    double inputGain, f, midGain, sideGain; // sideGain: (1 - t) times the side's output gain
    double sine[3]; // x e (1 + (x e)^2 (a + b (x e)^2)) as x (s0 + x^2 (s1 + s2 x^2))
    double shaper[5]; // t, the side's output gain, the shaper's scale and e^2k taken into the raised cosine
    int folds; // whole units of drive, each a full sine stage
};

// outputSide: the output gain of the side (1 gives the shaped side itself).
Shape_Settings shapeSettings (double inputGain, double midOutput, double outputSide, double drive, double e,
                              double shaperScale, double mix) noexcept
{
    double f = drive;
    int folds = 0;
    while (f > 1.0)
    {
        f -= 1.0;
        ++folds;
    }
    const double a = -0.1660500019788742, b = 0.00761000020429492;
    const double c[5] { 0.5, -0.04166664183139801, 0.001388839678838849, -2.476090048730839e-05,
                        2.605000020139414e-07 };
    const double e2 = e * e;
    Shape_Settings k {
        inputGain, f,    (0.5 * inputGain) * midOutput, (1.0 - mix) * outputSide, { e, e * e2 * a, e * e2 * e2 * b },
        {},        folds
    };
    double power = e2;
    for (int i = 0; i < 5; ++i, power *= e2)
        k.shaper[i] = mix * outputSide * shaperScale * c[i] * power;
    return k;
}

// min (v, limit) and max (v, limit) keeping a NaN in v (the limit only where it is beyond v).
inline double lower (double v, double limit) noexcept
{
    return limit < v ? limit : v;
}
inline double upper (double v, double limit) noexcept
{
    return limit > v ? limit : v;
}

inline double sineOf (double h, const double* s) noexcept
{
    const double x = upper (lower (h, 1.0), -1.0);
    const double x2 = x * x;
    return x * (s[0] + x2 * (s[1] + s[2] * x2));
}

inline double withSignOf (double r, double m) noexcept
{
    return std::signbit (m) ? -r : r;
}

// The shaped side of one sample whose (scaled) side is h, times its output gain.
inline double shapedSide (double h, const Shape_Settings& k) noexcept
{
    for (int fold = 0; fold < k.folds; ++fold)
        h = sineOf (h, k.sine);
    const double m = h + k.f * (sineOf (h, k.sine) - h);
    const double q = lower (m * m, 1.0);
    const auto* c = k.shaper;
    const double r = q * (c[0] + q * (c[1] + q * (c[2] + q * (c[3] + c[4] * q))));
    return m * k.sideGain + withSignOf (r, m);
}

using Lanes::Bits;
using Lanes::Doubles;

LANES_INLINE Doubles<4> lower (const Doubles<4>& v, const Doubles<4>& limit) noexcept
{
    return Lanes::select (limit < v, limit, v);
}
LANES_INLINE Doubles<4> upper (const Doubles<4>& v, const Doubles<4>& limit) noexcept
{
    return Lanes::select (limit > v, limit, v);
}

// The settings as whole vectors, made once before the loop.
struct Quad_Settings
{
    Doubles<4> inputGain, f, midGain, sideGain, one, minusOne;
    Doubles<4> sine[3], shaper[5];
    Bits<4> sign;
    int folds;
};

Quad_Settings quadSettings (const Shape_Settings& k) noexcept
{
    Quad_Settings q { Doubles<4>::expand (k.inputGain),
                      Doubles<4>::expand (k.f),
                      Doubles<4>::expand (k.midGain),
                      Doubles<4>::expand (k.sideGain),
                      Doubles<4>::expand (1.0),
                      Doubles<4>::expand (-1.0),
                      {},
                      {},
                      Bits<4>::expand (std::uint64_t { 1 } << 63),
                      k.folds };
    for (int i = 0; i < 3; ++i)
        q.sine[i] = Doubles<4>::expand (k.sine[i]);
    for (int i = 0; i < 5; ++i)
        q.shaper[i] = Doubles<4>::expand (k.shaper[i]);
    return q;
}

LANES_INLINE Doubles<4> sineOf (const Doubles<4>& h, const Quad_Settings& k) noexcept
{
    const Doubles<4> x = upper (lower (h, k.one), k.minusOne);
    const Doubles<4> x2 = x * x;
    return x * (k.sine[0] + x2 * (k.sine[1] + k.sine[2] * x2));
}

// The shaped side of four samples: shapedSide's operations lane by lane (flipping the sign bit where m's is
// set is the negation withSignOf makes).
LANES_INLINE Doubles<4> shapedSide (Doubles<4> h, const Quad_Settings& k) noexcept
{
    for (int fold = 0; fold < k.folds; ++fold)
        h = sineOf (h, k);
    const Doubles<4> m = h + k.f * (sineOf (h, k) - h);
    const Doubles<4> q = lower (m * m, k.one);
    const Doubles<4>* c = k.shaper;
    const Doubles<4> r = q * (c[0] + q * (c[1] + q * (c[2] + q * (c[3] + c[4] * q))));
    const Doubles<4> signedR = r ^ (Lanes::bitsOf (m) & k.sign);
    return m * k.sideGain + signedR;
}

// Whole groups of four without a tracker (every sample stands on its own); returns how many samples it
// did. Compiled as AVX and baseline clones (a template member cannot be).
LANES_CLONES int quadsWithoutTracker (double* left, double* right, int n, const Shape_Settings& settings) noexcept
{
    const Quad_Settings k = quadSettings (settings);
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
LANES_CLONES void shapedSides (const double* left, const double* right, const Shape_Settings& settings,
                               double* u) noexcept
{
    const Quad_Settings k = quadSettings (settings);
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
                const double s = sine<Fast> (std::min (std::abs (h) * e, e));
                h = h > 0.0 ? s : -s;
                f -= 1.0;
            }

            const double l = sine<Fast> (std::min (std::abs (h) * e, e));
            const double m = h > 0.0 ? h + f * (l - h) : (1.0 - f) * h - f * l;

            const double o = std::min (std::abs (m) * e, e);
            const double r = shaperScale * oneMinusCosine<Fast> (o);

            const double t = mix;
            finish (i, rawL, rawR, m > 0.0 ? m + t * (r - m) : (1.0 - t) * m - t * r);
        }
    }
    tracker = state;
}
