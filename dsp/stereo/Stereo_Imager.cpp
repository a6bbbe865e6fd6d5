#include "dsp/stereo/Stereo_Imager.h"
#include "dsp/util/Fast_Math.h"
#include "dsp/util/Fast_Math_Filter.h"
#include "dsp/util/Stereo_Pair.h"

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

void Stereo_Imager::ImagerProcess (juce::AudioBuffer<double>& buffer)
{
    ImagerProcess (buffer, 1.0, 1.0);
}

void Stereo_Imager::ImagerProcess (juce::AudioBuffer<double>& buffer, double inputGain, double outputGain,
                                   double afterGain)
{
    const int channels = juce::jmin (buffer.getNumChannels(), channelCount);
    if (channels <= 0)
        return;

    double* left = buffer.getWritePointer (0);
    double* right = channels >= 2 ? buffer.getWritePointer (1) : left;
    if (fastApproximation)
        run<true> (left, right, buffer.getNumSamples(), inputGain, outputGain, afterGain);
    else
        run<false> (left, right, buffer.getNumSamples(), inputGain, outputGain, afterGain);
}

namespace
{
// The fast shaping of the side signal, written so that every step is one operation per value and the
// two signs of a sample take the same path:
// - the sine polynomial is odd, so folding |h| and restoring the sign is the polynomial of h clamped
//   to +-angleLimit;
// - h + f (l - h) on one side and (1 - f) h - f l on the other are both h + f (sign(h) l - h), and the
//   same holds for the shaper's mix with the (non-negative) raised-cosine value taking the sign of m;
// - the output is the mid (scaled once) plus and minus the shaped side (scaled once).
// Every form below (one sample, four samples) runs the same operations in the same order, so a block
// gives the samples of one sample at a time.
constexpr double sineA = -0.1660500019788742, sineB = 0.00761000020429492;

struct Shape_Settings
{
    double inputGain, e, negE, f, t, midGain, sideGain;
    double shaper[5]; // the raised-cosine polynomial's coefficients, scaled by the shaper's scale
    int folds; // whole units of drive, each a full sine stage
};

Shape_Settings shapeSettings (double inputGain, double outputGain, double afterGain, double drive, double angleLimit,
                              double shaperScale, double mix) noexcept
{
    double f = drive;
    int folds = 0;
    while (f > 1.0)
    {
        f -= 1.0;
        ++folds;
    }
    const double c[5] { 0.5, -0.04166664183139801, 0.001388839678838849, -2.476090048730839e-05,
                        2.605000020139414e-07 };
    Shape_Settings k { inputGain,
                       angleLimit,
                       -angleLimit,
                       f,
                       mix,
                       ((0.5 * inputGain) * outputGain) * afterGain,
                       (0.5 * outputGain) * afterGain,
                       {},
                       folds };
    for (int i = 0; i < 5; ++i)
        k.shaper[i] = shaperScale * c[i];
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

inline double sineOf (double x) noexcept
{
    const double x2 = x * x;
    return x * (1.0 + x2 * (sineA + sineB * x2));
}

// The shaped side of one sample whose (scaled) side is h.
inline double shapedSide (double h, const Shape_Settings& k) noexcept
{
    for (int fold = 0; fold < k.folds; ++fold)
        h = sineOf (upper (lower (h * k.e, k.e), k.negE));
    const double s = sineOf (upper (lower (h * k.e, k.e), k.negE));
    const double m = h + k.f * (s - h);
    const double o = lower (std::abs (m) * k.e, k.e);
    const double o2 = o * o;
    const double r = o2 * (k.shaper[0] + o2 * (k.shaper[1] + o2 * (k.shaper[2] + o2 * (k.shaper[3] + k.shaper[4] * o2))));
    return m + k.t * (std::copysign (r, m) - m);
}

#if FAST_MATH_FILTER_VECTORS
using Fast_Math_Filter::Quad, Fast_Math_Filter::Quad_Bits, Fast_Math_Filter::Quad_Raw, Fast_Math_Filter::splat;
using Fast_Math_Filter::operator+;
using Fast_Math_Filter::operator-;
using Fast_Math_Filter::operator*;

FAST_MATH_FILTER_INLINE Quad lower (const Quad& v, const Quad& limit) noexcept
{
    return { limit.v < v.v ? limit.v : v.v };
}
FAST_MATH_FILTER_INLINE Quad upper (const Quad& v, const Quad& limit) noexcept
{
    return { limit.v > v.v ? limit.v : v.v };
}
FAST_MATH_FILTER_INLINE Quad sineOf (const Quad& x) noexcept
{
    const Quad x2 = x * x;
    return x * (1.0 + x2 * (sineA + sineB * x2));
}

// The settings as whole vectors, made once before the loop.
struct Quad_Settings
{
    Quad inputGain, e, negE, f, t, midGain, sideGain;
    Quad shaper[5];
    Quad_Bits magnitude, sign;
    int folds;
};

Quad_Settings quadSettings (const Shape_Settings& k) noexcept
{
    Quad_Settings q { splat (k.inputGain), splat (k.e),        splat (k.negE),
                      splat (k.f),         splat (k.t),        splat (k.midGain),
                      splat (k.sideGain),  {},                 Quad_Bits {} + (std::int64_t) ~(std::uint64_t { 1 } << 63),
                      Quad_Bits {} + (std::int64_t) (std::uint64_t { 1 } << 63), k.folds };
    for (int i = 0; i < 5; ++i)
        q.shaper[i] = splat (k.shaper[i]);
    return q;
}

// The shaped side of four samples: shapedSide's operations lane by lane (the raised-cosine value is never
// negative, so taking m's sign bit is copysign).
FAST_MATH_FILTER_INLINE Quad shapedSide (Quad h, const Quad_Settings& k) noexcept
{
    for (int fold = 0; fold < k.folds; ++fold)
        h = sineOf (upper (lower (h * k.e, k.e), k.negE));
    const Quad s = sineOf (upper (lower (h * k.e, k.e), k.negE));
    const Quad m = h + k.f * (s - h);
    const Quad o = lower (Quad { (Quad_Raw) ((Quad_Bits) m.v & k.magnitude) } * k.e, k.e);
    const Quad o2 = o * o;
    const Quad r = o2 * (k.shaper[0] + o2 * (k.shaper[1] + o2 * (k.shaper[2] + o2 * (k.shaper[3] + k.shaper[4] * o2))));
    const Quad signedR { (Quad_Raw) ((Quad_Bits) r.v | ((Quad_Bits) m.v & k.sign)) };
    return m + k.t * (signedR - m);
}

// Whole groups of four without a tracker (every sample stands on its own); returns how many samples it
// did. Compiled as AVX and baseline clones (a template member cannot be).
STEREO_PAIR_CLONES int quadsWithoutTracker (double* left, double* right, int n, const Shape_Settings& settings) noexcept
{
    const Quad_Settings k = quadSettings (settings);
    int i = 0;
    for (; i + 3 < n; i += 4)
    {
        const Quad l = Fast_Math_Filter::load (left + i), r = Fast_Math_Filter::load (right + i);
        const Quad u = shapedSide ((l - r) * k.inputGain, k);
        const Quad mid = (l + r) * k.midGain, side = u * k.sideGain;
        Fast_Math_Filter::store (mid + side, left + i);
        Fast_Math_Filter::store (mid - side, right + i);
    }
    return i;
}

// Shaped sides of four samples into u, for the tracker that then runs one sample at a time.
STEREO_PAIR_CLONES void shapedSides (const double* left, const double* right, const Shape_Settings& settings,
                                     double* u) noexcept
{
    const Quad_Settings k = quadSettings (settings);
    Fast_Math_Filter::store (shapedSide ((Fast_Math_Filter::load (left) - Fast_Math_Filter::load (right)) * k.inputGain, k), u);
}
#endif
} // namespace

// Scaling by 1 changes nothing, so the plain ImagerProcess gives the samples of the gains 1.
template <bool Fast>
STEREO_PAIR_CLONES void Stereo_Imager::run (double* left, double* right, int n, double inputGain, double outputGain,
                                            double afterGain)
{
    const double e = angleLimit;
    const auto k = shapeSettings (inputGain, outputGain, afterGain, drive, e, shaperScale, mix);
    double state = tracker;
    const double v = trackerCoefficient;

    // Tracker and output of one sample whose shaped side is u.
    const auto finish = [&] (int i, double l, double r, double u)
    {
        if (v > 0.0)
        {
            const double w = juce::jlimit (0.0, 1.0, std::abs (u) * 0.33333333333333 + 0.333333333333336);
            state = state + v * (u - state) * w;
            u = u - state;
        }
        const double mid = (l + r) * k.midGain, side = u * k.sideGain;
        left[i] = mid + side;
        right[i] = mid - side;
    };

    int i = 0;
    if constexpr (Fast)
    {
#if FAST_MATH_FILTER_VECTORS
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
#endif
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
