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
// The fast variant's side-signal shaping for two consecutive samples at once (one per lane): the same
// operations in the same order as the scalar loop, its branches turned into selections. Nothing in it
// depends on the sample before, so only the tracker after it runs one sample at a time.
using Stereo_Pair::Pair;

inline Pair fastSine (Pair x) noexcept
{
    const Pair x2 = x * x;
    return x
           * (Pair::expand (1.0) + x2 * (Pair::expand (-0.1660500019788742) + Pair::expand (0.00761000020429492) * x2));
}

inline Pair fastOneMinusCosine (Pair o) noexcept
{
    const Pair o2 = o * o;
    return o2
           * (Pair::expand (0.5)
              + o2
                    * (Pair::expand (-0.04166664183139801)
                       + o2
                             * (Pair::expand (0.001388839678838849)
                                + o2
                                      * (Pair::expand (-2.476090048730839e-05)
                                         + Pair::expand (2.605000020139414e-07) * o2))));
}

// std::min (v, limit): limit only where it is below v, so a NaN stays.
inline Pair belowLimit (Pair v, Pair limit) noexcept
{
    return Pair::min (limit, v);
}

inline Pair shapedSide (Pair inL, Pair inR, double drive, double angleLimit, double shaperScale, double mix) noexcept
{
    const Pair e = Pair::expand (angleLimit), zero = Pair::expand (0.0);
    const auto signBit = Stereo_Pair::Mask::expand (std::uint64_t { 1 } << 63); // flipped: exactly -s

    Pair h = inL - inR;
    double f = drive;
    while (f > 1.0)
    {
        const Pair s = fastSine (belowLimit (Pair::abs (h) * e, e));
        h = Stereo_Pair::select (Pair::greaterThan (h, zero), s, s ^ signBit);
        f -= 1.0;
    }
    const Pair fp = Pair::expand (f);
    const Pair l = fastSine (belowLimit (Pair::abs (h) * e, e));
    const Pair m
        = Stereo_Pair::select (Pair::greaterThan (h, zero), h + fp * (l - h), (Pair::expand (1.0) - fp) * h - fp * l);
    const Pair o = belowLimit (Pair::abs (m) * e, e);
    const Pair r = Pair::expand (shaperScale) * fastOneMinusCosine (o);
    const Pair t = Pair::expand (mix);
    return Stereo_Pair::select (Pair::greaterThan (m, zero), m + t * (r - m), (Pair::expand (1.0) - t) * m - t * r);
}

#if FAST_MATH_FILTER_VECTORS
// The same shaping for four consecutive samples, and their output, for the imagers that track nothing
// (every sample then stands on its own).
using Fast_Math_Filter::Quad;
using Fast_Math_Filter::operator+;
using Fast_Math_Filter::operator-;
using Fast_Math_Filter::operator*;

FAST_MATH_FILTER_INLINE Quad quadSine (Quad x) noexcept
{
    const Quad x2 = x * x;
    return x * (1.0 + x2 * (-0.1660500019788742 + 0.00761000020429492 * x2));
}

FAST_MATH_FILTER_INLINE Quad quadOneMinusCosine (Quad o) noexcept
{
    const Quad o2 = o * o;
    return o2
           * (0.5
              + o2
                    * (-0.04166664183139801
                       + o2 * (0.001388839678838849 + o2 * (-2.476090048730839e-05 + 2.605000020139414e-07 * o2))));
}

// The block's settings as whole vectors, made once before the loop (the loop then only loads them).
struct Quad_Settings
{
    Quad inputGain, outputGain, afterGain, e, zero, scale, f, oneMinusF, t, oneMinusT;
    int folds; // whole units of drive, each a full sine stage
};

Quad_Settings quadSettings (double inputGain, double outputGain, double afterGain, double drive, double angleLimit,
                            double shaperScale, double mix) noexcept
{
    using Fast_Math_Filter::splat;
    // The fold count and the rest of the drive, as the per-sample loop finds them.
    double f = drive;
    int folds = 0;
    while (f > 1.0)
    {
        f -= 1.0;
        ++folds;
    }
    return {
        splat (inputGain), splat (outputGain), splat (afterGain), splat (angleLimit), splat (0.0), splat (shaperScale),
        splat (f),         splat (1.0 - f),    splat (mix),       splat (1.0 - mix),  folds
    };
}

FAST_MATH_FILTER_INLINE void quadWithoutTracker (double* left, double* right, int i, const Quad_Settings& k) noexcept
{
    using Fast_Math_Filter::abs, Fast_Math_Filter::greaterThan, Fast_Math_Filter::load, Fast_Math_Filter::select,
        Fast_Math_Filter::store;
    const auto below = [] (const Quad& v, const Quad& limit) { return Fast_Math_Filter::belowLimit (v, limit); };
    const Quad inL = load (left + i) * k.inputGain;
    const Quad inR = load (right + i) * k.inputGain;
    const Quad e = k.e, zero = k.zero, f = k.f, t = k.t;

    Quad h = inL - inR;
    for (int fold = 0; fold < k.folds; ++fold)
    {
        const Quad s = quadSine (below (abs (h) * e, e));
        h = select (greaterThan (h, zero), s, -s);
    }
    const Quad l = quadSine (below (abs (h) * e, e));
    const Quad m = select (greaterThan (h, zero), h + f * (l - h), k.oneMinusF * h - f * l);
    const Quad o = below (abs (m) * e, e);
    const Quad r = k.scale * quadOneMinusCosine (o);
    const Quad u = select (greaterThan (m, zero), m + t * (r - m), k.oneMinusT * m - t * r);
    store ((((u + inL + inR) * 0.5) * k.outputGain) * k.afterGain, left + i);
    store ((((inL + inR - u) * 0.5) * k.outputGain) * k.afterGain, right + i);
}

// Whole groups of four; returns how many samples it did. Compiled as AVX and baseline clones (a template
// member cannot be).
STEREO_PAIR_CLONES int quadsWithoutTracker (double* left, double* right, int n, const Quad_Settings& settings) noexcept
{
    int i = 0;
    for (; i + 3 < n; i += 4)
        quadWithoutTracker (left, right, i, settings);
    return i;
}
#endif
} // namespace

// Scaling by 1 changes nothing, so the plain ImagerProcess gives the same samples as before the gains were
// folded in; with gains, the same products as a separate pass before and after.
template <bool Fast>
STEREO_PAIR_CLONES void Stereo_Imager::run (double* left, double* right, int n, double inputGain, double outputGain,
                                            double afterGain)
{
    const double e = angleLimit;
    double state = tracker;

    // Tracker and output of one sample whose shaped side signal is u.
    const auto finish = [&] (int i, double inL, double inR, double u)
    {
        const double v = trackerCoefficient;
        if (v > 0.0)
        {
            const double w = juce::jlimit (0.0, 1.0, std::abs (u) * 0.33333333333333 + 0.333333333333336);
            state = state + v * (u - state) * w;
            u = u - state;
        }
        left[i] = (((u + inL + inR) * 0.5) * outputGain) * afterGain;
        right[i] = (((inL + inR - u) * 0.5) * outputGain) * afterGain;
    };

    int i = 0;
#if FAST_MATH_FILTER_VECTORS
    // Without a tracker no sample waits for the one before: four at a time.
    if constexpr (Fast)
        if (!(trackerCoefficient > 0.0))
        {
            const auto settings = quadSettings (inputGain, outputGain, afterGain, drive, e, shaperScale, mix);
            i = quadsWithoutTracker (left, right, n, settings);
        }
#endif
    if constexpr (Fast)
    {
        for (; i + 1 < n; i += 2)
        {
            const Pair inL = Stereo_Pair::make (left[i] * inputGain, left[i + 1] * inputGain);
            const Pair inR = Stereo_Pair::make (right[i] * inputGain, right[i + 1] * inputGain);
            double u0, u1, l0, l1, r0, r1;
            Stereo_Pair::split (shapedSide (inL, inR, drive, e, shaperScale, mix), u0, u1);
            Stereo_Pair::split (inL, l0, l1);
            Stereo_Pair::split (inR, r0, r1);
            finish (i, l0, r0, u0);
            finish (i + 1, l1, r1, u1);
        }
    }

    for (; i < n; ++i)
    {
        const double inL = left[i] * inputGain;
        const double inR = right[i] * inputGain;

        double h = inL - inR;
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
        finish (i, inL, inR, m > 0.0 ? m + t * (r - m) : (1.0 - t) * m - t * r);
    }
    tracker = state;
}
