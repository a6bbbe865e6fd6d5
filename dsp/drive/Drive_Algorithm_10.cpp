#include "dsp/drive/Drive_Algorithm_10.h"
#include "dsp/util/Fast_Math.h"
#include "dsp/util/Lanes.h"

#include <algorithm>
#include <cmath>

bool Drive_Algorithm_10::setAmount (double v)
{
    if (!std::isfinite (v))
        return false;
    amount = v;
    changeThreshold = 0.05 * v + 0.05;
    weightDecrement = weightIncrement = changeThreshold * 8.0 * rateRatio;
    return true;
}

void Drive_Algorithm_10::prepare (double fs)
{
    sampleRate = fs;
    rateRatio = 44100.0 / fs;
    setAmount (amount);
}

namespace
{
constexpr int numTerms = Drive_Algorithm_10::numHarmonics;
constexpr double limit = 1.8;

// The arithmetic of one channel (double) or of left and right in one register (Lanes::Doubles<2>): the same
// operations in the same order, so both give the same samples. Comparisons give a mask (bool per channel).
struct Channel_Lanes
{
    using Value = double;
    using Mask = bool;
    static Value constant (double c) { return c; }
    static Value clampToLimit (Value v) { return std::clamp (v, -limit, limit); }
    static Value abs (Value v) { return std::abs (v); }
    static Mask atLeast (Value a, Value b) { return a >= b; }
    static Mask greater (Value a, Value b) { return a > b; }
    static Mask either (Mask a, Mask b) { return a || b; }
    static Mask none() { return false; }
    static Value select (Mask m, Value a, Value b) { return m ? a : b; }
};

struct Pair_Lanes
{
    using Value = Lanes::Doubles<2>;
    using Mask = Lanes::Bits<2>;
    static Value constant (double c) { return Value::expand (c); }
    // max then min leaves a NaN as it is, like std::clamp.
    static Value clampToLimit (Value v) { return Lanes::min (constant (limit), Lanes::max (constant (-limit), v)); }
    static Value abs (Value v) { return Lanes::abs (v); }
    static Mask atLeast (Value a, Value b) { return (a >= b); }
    static Mask greater (Value a, Value b) { return (a > b); }
    static Mask either (Mask a, Mask b) { return a | b; }
    static Mask none() { return Mask::expand (0); }
    static Value select (Mask m, Value a, Value b) { return Lanes::select (m, a, b); }
};

#if defined(__GNUC__) && !defined(__clang__)
// Vectors passed between inlined helpers only: the calling-convention note does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"
#endif
using Lanes::Bits;
using Lanes::Doubles;

// The larger and the smaller of a and b per lane: b where either is NaN.
LANES_INLINE Doubles<4> larger (Doubles<4> a, Doubles<4> b)
{
    return Lanes::select (a > b, a, b);
}

LANES_INLINE Doubles<4> smaller (Doubles<4> a, Doubles<4> b)
{
    return Lanes::select (a < b, a, b);
}

// Two consecutive samples of left and right (left, right, next left, next right), for the terms, which have
// no memory. The clamp keeps a NaN as it is, like the register forms above.
struct Quad_Lanes
{
    using Value = Lanes::Doubles<4>;
    Value lower, upper;
    LANES_INLINE Value clampToLimit (Value v) const { return smaller (upper, larger (lower, v)); }
};

// The six terms before their limit.
template <typename V> LANES_INLINE void rawTerms (V x, V* h)
{
    const V x2 = x * x;
    const V x3 = x2 * x;
    const V x5 = x3 * x2;
    const V x7 = x5 * x2;
    const V x9 = x7 * x2;
    const V x11 = x9 * x2;
    const V x13 = x11 * x2;
    h[0] = (x3 * 4.0 - x * 3.0) * -0.36;
    h[1] = x3 * -4.050000000000001 + x * 1.0125000000000002 + x5 * 3.24;
    h[2] = x7 * -9.2416 - x3 * 8.0864 + x * 1.0108 + x5 * 16.1728;
    h[3] = x7 * -70.56 - x3 * 14.7 + x * 1.1025 + x5 * 52.92 + x9 * 31.36;
    h[4] = x * 1.1264 - x11 * 104.8576 - x3 * 22.528000000000002 + x5 * 126.1568 - (x7 - x9) * 288.3584;
    h[5] = (x13 * 4096.0 - x11 * 13312.0 + x9 * 16640.0 - x7 * 9984.0 + x5 * 2912.0 - x3 * 364.0 + x * 13.0) * 0.09;
}

// The six terms' sum as one odd polynomial (each power's coefficients added exactly, then rounded once), for
// outputs that are the plain sum of the terms (every weight at 1): 16 operations instead of 40. About as close to
// the exact sum as the terms summed one by one (tested: within 4e-16 relative up to +-0.134, 5e-13 absolute up
// to +-0.99, where the high powers' large coefficients cancel in both forms). The
// terms themselves, which the weights' steps compare against the threshold, are never formed this way.
template <typename V> LANES_INLINE V summedTerms (V x)
{
    // In x^2 = s: pairs of terms formed side by side and joined over s^2 and s^4.
    const V s = x * x;
    const V s2 = s * s;
    const V s4 = s2 * s2;
    const V low
        = (0x1.a0240b780346ep+2 + s * -0x1.4e41f212d7732p+6) + s2 * (0x1.cc91d14e3bcd3p+8 + s * -0x1.3cae147ae147bp+10);
    const V high = (0x1.c65460aa64c2fp+10 + s * -0x1.45bc01a36e2ebp+10) + s2 * 0x1.70a3d70a3d70ap+8;
    return x * (low + s4 * high);
}

template <typename Lane_Ops>
LANES_INLINE void limitedTerms (typename Lane_Ops::Value x, typename Lane_Ops::Value* h, const Lane_Ops& lanes = {})
{
    rawTerms (x, h);
    for (int k = 0; k < numTerms; ++k)
        h[k] = lanes.clampToLimit (h[k]);
}

// One sample from the limited input: the weights step down where a term changed fast and up elsewhere; a
// weight above 1 sets it and every lower one to 1 (the highest such weight decides), then a weight below 0
// sets it and every higher one to 0 (the lowest decides). Without branches: which way a weight goes depends
// on the signal, and the two channels may go different ways.
template <typename Lane_Ops>
inline typename Lane_Ops::Value shapeSample (typename Lane_Ops::Value in, typename Lane_Ops::Value* w,
                                             typename Lane_Ops::Value* previous, typename Lane_Ops::Value threshold,
                                             typename Lane_Ops::Value down, typename Lane_Ops::Value up)
{
    using V = typename Lane_Ops::Value;
    V h[numTerms];
    limitedTerms<Lane_Ops> (in, h);

    for (int k = 0; k < numTerms; ++k)
    {
        w[k] = Lane_Ops::select (Lane_Ops::atLeast (Lane_Ops::abs (h[k] - previous[k]), threshold), w[k] - down,
                                 w[k] + up);
        previous[k] = h[k];
    }
    const V one = Lane_Ops::constant (1.0), zero = Lane_Ops::constant (0.0);
    auto over = Lane_Ops::none();
    for (int k = numTerms - 1; k >= 0; --k)
    {
        over = Lane_Ops::either (over, Lane_Ops::greater (w[k], one));
        w[k] = Lane_Ops::select (over, one, w[k]);
    }
    auto under = Lane_Ops::none();
    for (int k = 0; k < numTerms; ++k)
    {
        under = Lane_Ops::either (under, Lane_Ops::greater (zero, w[k]));
        w[k] = Lane_Ops::select (under, zero, w[k]);
    }

    V y = zero;
    for (int k = 0; k < numTerms; ++k)
        y = y + w[k] * h[k];
    return y;
}

double limitedInput (Drive_Dither& dither, double x)
{
    return dither.substitute (x, 1.18e-43, 1.18e-43) * 0.135;
}

// One channel's block. The weights and previous terms are worked on in locals (the samples could alias the
// members otherwise) and written back at the end.
void runChannel (double* samples, int numSamples, Drive_Dither& dither, double* weights, double* previousTerms,
                 double& lastOutput, double changeThreshold, double weightDecrement, double weightIncrement)
{
    double w[numTerms], previous[numTerms];
    std::copy (weights, weights + numTerms, w);
    std::copy (previousTerms, previousTerms + numTerms, previous);
    double y = lastOutput;

    for (int j = 0; j < numSamples; ++j)
    {
        const double in = Channel_Lanes::clampToLimit (limitedInput (dither, samples[j]));
        y = shapeSample<Channel_Lanes> (in, w, previous, changeThreshold, weightDecrement, weightIncrement);
        samples[j] = y;
    }

    std::copy (w, w + numTerms, weights);
    std::copy (previous, previous + numTerms, previousTerms);
    lastOutput = y;
}
} // namespace

void Drive_Algorithm_10::harmonics (double x, double* h)
{
    limitedTerms<Channel_Lanes> (x, h);
}

double Drive_Algorithm_10::termSum (double x)
{
    return summedTerms (x);
}

void Drive_Algorithm_10::processMono (double* samples, int numSamples)
{
    runChannel (samples, numSamples, dither[0], weight[0], previousTerm[0], lastOutput[0], changeThreshold,
                weightDecrement, weightIncrement);
}

namespace
{
constexpr double tiny = 1.18e-43;

// True when no sample of the block takes the dither's substitute (none is tiny or NaN). Then also the largest
// magnitude of the block and the widest step between neighbouring samples (an infinity gives an infinite
// largest magnitude).
LANES_INLINE bool measureBlock (const double* x, int n, double& largest, double& widestStep)
{
    Bits<4> below = {};
    Doubles<4> top = {}, widest = {};
    int j = 1;
    for (; j + 4 <= n; j += 4)
    {
        const Doubles<4> v = Lanes::loadAt<4> (x + j), a = abs (v);
        below |= ~(a >= Doubles<4>::expand (tiny));
        top = larger (a, top);
        widest = larger (abs (v - Lanes::loadAt<4> (x + j - 1)), widest);
    }
    bool any = (below[0] | below[1] | below[2] | below[3]) != 0;
    largest = std::max (std::max (top[0], top[1]), std::max (top[2], top[3]));
    widestStep = std::max (std::max (widest[0], widest[1]), std::max (widest[2], widest[3]));
    any |= !(std::abs (x[0]) >= tiny);
    largest = std::max (largest, std::abs (x[0]));
    for (; j < n; ++j)
    {
        any |= !(std::abs (x[j]) >= tiny);
        largest = std::max (largest, std::abs (x[j]));
        widestStep = std::max (widestStep, std::abs (x[j] - x[j - 1]));
    }
    return !any;
}

// One sample of the weights' recursion with the six weights of left and right in three registers: register k
// holds weights k and k + 3, {k left, k right, k+3 left, k+3 right} (the terms and the steps alike). The same
// comparisons, selections and sums as shapeSample: the running "over" (from the highest term down) and "under" (from
// the lowest term up) are formed first within the halves, then carried across them; the output sum adds the products in
// term order.
LANES_INLINE Doubles<2> weightStep (const Doubles<4>* terms, const Doubles<4>* steps, Doubles<4>* w)
{
    using namespace Lanes;
    for (int k = 0; k < 3; ++k)
        w[k] = w[k] + steps[k];

    const Doubles<4> one = Doubles<4>::expand (1.0), zero = Doubles<4>::expand (0.0);
    const Doubles<4> high2 = w[2];
    const Doubles<4> high1 = larger (w[1], high2);
    const Doubles<4> high0 = larger (w[0], high1);
    const Doubles<4> highAbove = highHalfDown (high0);
    w[0] = select (larger (high0, highAbove) > one, one, w[0]);
    w[1] = select (larger (high1, highAbove) > one, one, w[1]);
    w[2] = select (larger (high2, highAbove) > one, one, w[2]);

    const Doubles<4> low0 = w[0];
    const Doubles<4> low1 = smaller (w[1], low0);
    const Doubles<4> low2 = smaller (w[2], low1);
    const Doubles<4> lowBelow = lowHalfUp (low2);
    w[0] = select (zero > smaller (low0, lowBelow), zero, w[0]);
    w[1] = select (zero > smaller (low1, lowBelow), zero, w[1]);
    w[2] = select (zero > smaller (low2, lowBelow), zero, w[2]);

    const Doubles<4> p0 = w[0] * terms[0], p1 = w[1] * terms[1], p2 = w[2] * terms[2];
    Doubles<2> sum = lowHalf (((zero + p0) + p1) + p2);
    sum = sum + highHalf (p0);
    sum = sum + highHalf (p1);
    return sum + highHalf (p2);
}
} // namespace

// A bound on how far any limited term can move between two inputs within [-m, m] (m below 1) that lie d
// apart: each term is c T_n with |c| n <= 1.17, and |T_n'| <= n / sqrt (1 - m^2) there (T_n' (cos t) =
// n sin (n t) / sin t), so no term moves by more than 1.17 d / sqrt (1 - m^2); the rounding of the terms'
// evaluation (below 1e-10 at |x| <= 1) and the coefficients' own rounding are covered by the margins.
bool Drive_Algorithm_10::termsStaySlow (double largestInput, double widestStep, double threshold)
{
    if (!(largestInput <= 0.99) || !(widestStep >= 0.0))
        return false;
    const double slope = 1.1700001 / std::sqrt (1.0 - largestInput * largestInput);
    return slope * widestStep * 1.000001 + 1e-9 < threshold;
}

// The channels share nothing but the recursion: left and right run side by side in one register. A block
// that takes no dither substitute runs two samples of both channels at a time: the terms, which have no
// memory, for both samples at once, then the weights' recursion and the output sum for one sample after the
// other. Every value is formed by the same operations as the per-sample form (w - down is w + -down
// exactly), so the samples are the same.
LANES_CLONES void Drive_Algorithm_10::processStereo (double* left, double* right, int numSamples)
{
    using Lanes::Doubles;
    if (numSamples <= 0)
        return;
    Doubles<2> w[numTerms], previous[numTerms];
    for (int k = 0; k < numTerms; ++k)
    {
        w[k] = Lanes::make (weight[0][k], weight[1][k]);
        previous[k] = Lanes::make (previousTerm[0][k], previousTerm[1][k]);
    }
    const Doubles<2> threshold = Doubles<2>::expand (changeThreshold), down = Doubles<2>::expand (weightDecrement),
                     up = Doubles<2>::expand (weightIncrement);

    Doubles<2> y;
    int j = 0;
    double leftLargest = 0.0, leftStep = 0.0, rightLargest = 0.0, rightStep = 0.0;
    if (!Fast_Math::referenceMath && numSamples >= 2 && measureBlock (left, numSamples, leftLargest, leftStep)
        && measureBlock (right, numSamples, rightLargest, rightStep))
    {
        using namespace Lanes;
        const Doubles<4> quadThreshold = Doubles<4>::expand (changeThreshold),
                         lowered = Doubles<4>::expand (-weightDecrement), raised = Doubles<4>::expand (weightIncrement);
        Doubles<4> weights[3], last[3];
        for (int k = 0; k < 3; ++k)
        {
            weights[k] = Lanes::make (weight[0][k], weight[1][k], weight[0][k + 3], weight[1][k + 3]);
            last[k]
                = Lanes::make (previousTerm[0][k], previousTerm[1][k], previousTerm[0][k + 3], previousTerm[1][k + 3]);
        }
        const Quad_Lanes quadLanes = { Doubles<4>::expand (-limit), Doubles<4>::expand (limit) };
        Doubles<2> sum = {};
        const int even = numSamples & ~1;
        constexpr int chunk = 32; // samples per channel
        alignas (32) Doubles<4> terms[chunk][3], steps[chunk][3], plain[chunk / 2];
        const Doubles<4> one = Doubles<4>::expand (1.0), zero = Doubles<4>::expand (0.0);
        auto blockInputAt = [&] (int at)
        {
            return quadLanes.clampToLimit (Lanes::make (left[at], right[at], left[at + 1], right[at + 1])
                                           * Doubles<4>::expand (0.135));
        };
        // A settled block: every weight at 1 and, by the block's largest input and widest step, no term able to
        // change by the threshold within it (termsStaySlow; the limited input 0.135 x moves by 0.135 times the
        // step, widened by the products' rounding), nor from the previous sample to the first pair (checked
        // exactly). The weights stay at 1 throughout and each output is the terms' plain sum; inputs within
        // +-0.99 keep every term far inside its limit.
        const Bits<4> allOneAtStart = (weights[0] == one) & (weights[1] == one) & (weights[2] == one);
        const double inputLargest = std::max (leftLargest, rightLargest), inputStep = std::max (leftStep, rightStep);
        bool settled = (allOneAtStart[0] & allOneAtStart[1] & allOneAtStart[2] & allOneAtStart[3]) != 0
                       && weightIncrement >= 0.0
                       && termsStaySlow (inputLargest * 0.135 * (1.0 + 1e-15),
                                         (inputStep + inputLargest * 1e-15) * 0.135 * (1.0 + 1e-15), changeThreshold);
        if (settled)
        {
            Doubles<4> h[numTerms];
            rawTerms (blockInputAt (0), h);
            Bits<4> fast = {};
            for (int k = 0; k < numTerms; ++k)
            {
                const Doubles<4> lastTerm = k < 3 ? last[k] : Lanes::halvesSwapped (last[k - 3]);
                // {previous sample, first sample}: the change to each of the first pair's samples.
                fast |= Lanes::abs (h[k] - Lanes::lowHalves (lastTerm, h[k])) >= quadThreshold;
            }
            settled = (fast[0] | fast[1] | fast[2] | fast[3]) == 0;
            if (settled)
            {
                // The terms have no memory: each channel four samples at a time, a last pair of both together.
                // The state for the next sample, the last pair's terms, is formed before the samples change.
                rawTerms (blockInputAt (even - 2), h);
                for (int k = 0; k < 3; ++k)
                    last[k] = highHalves (h[k], h[k + 3]);
                const int quads = even & ~3;
                for (double* samples : { left, right })
                    for (int i = 0; i < quads; i += 4)
                        Lanes::storeAt (summedTerms (quadLanes.clampToLimit (Lanes::loadAt<4> (samples + i)
                                                                             * Doubles<4>::expand (0.135))),
                                        samples + i);
                if (quads < even)
                {
                    const Doubles<4> y2 = summedTerms (blockInputAt (quads));
                    left[quads] = y2[0];
                    right[quads] = y2[1];
                    left[quads + 1] = y2[2];
                    right[quads + 1] = y2[3];
                }
                sum = Lanes::make (left[even - 1], right[even - 1]);
            }
        }
        for (int start = 0; start < (settled ? 0 : even); start += chunk)
        {
            const int length = std::min (chunk, even - start);
            auto inputAt = [&] (int at)
            {
                return quadLanes.clampToLimit (Lanes::make (left[at], right[at], left[at + 1], right[at + 1])
                                               * Doubles<4>::expand (0.135));
            };
            const Bits<4> allOne = (weights[0] == one) & (weights[1] == one) & (weights[2] == one);
            const bool steadyWeights = (allOne[0] & allOne[1] & allOne[2] & allOne[3]) != 0 && weightIncrement >= 0.0;
            // Every weight at 1 and no term changing fast: each weight steps up (or stays) and is set back to
            // 1, so the weights stay at 1 through the chunk, and each output, the sum of the terms times 1, is
            // their plain sum (1 * h is h). A first pass finds the widest input step and the largest input:
            // when the terms' slope bound (termsStaySlow) says no term can move by the threshold within the
            // chunk, and the first pair's terms are not far from the previous sample's, the outputs are the
            // plain sums. Inputs within +-0.99 keep every term within +-0.37, so the limit changes none there.
            if (steadyWeights)
            {
                Doubles<4> step = zero, largest = zero, x = inputAt (start);
                Doubles<4> before = Lanes::lowHalfTwice (x);
                for (int i = 0; i < length; i += 2)
                {
                    x = inputAt (start + i);
                    step = larger (Lanes::abs (x - Lanes::highThenLow (before, x)), step);
                    largest = larger (Lanes::abs (x), largest);
                    before = x;
                }
                Doubles<4> h[numTerms];
                Bits<4> fast = {};
                const bool slow = termsStaySlow (
                    std::max (std::max (largest[0], largest[1]), std::max (largest[2], largest[3])),
                    std::max (std::max (step[0], step[1]), std::max (step[2], step[3])), changeThreshold);
                if (slow)
                {
                    rawTerms (inputAt (start), h);
                    for (int k = 0; k < numTerms; ++k)
                    {
                        const Doubles<4> lastTerm = k < 3 ? last[k] : Lanes::halvesSwapped (last[k - 3]);
                        // {previous sample, first sample}: the change to each of the first pair's samples.
                        fast |= Lanes::abs (h[k] - Lanes::lowHalves (lastTerm, h[k])) >= quadThreshold;
                    }
                }
                if (slow && (fast[0] | fast[1] | fast[2] | fast[3]) == 0)
                {
                    // The state for the next sample, the last pair's terms, before the samples change.
                    rawTerms (inputAt (start + length - 2), h);
                    for (int i = 0; i < length; i += 2)
                    {
                        const Doubles<4> y2 = summedTerms (inputAt (start + i));
                        left[start + i] = y2[0];
                        right[start + i] = y2[1];
                        left[start + i + 1] = y2[2];
                        right[start + i + 1] = y2[3];
                    }
                    sum = Lanes::make (left[start + length - 1], right[start + length - 1]);
                    for (int k = 0; k < 3; ++k)
                        last[k] = highHalves (h[k], h[k + 3]);
                    continue;
                }
            }
            // The slope bound could not tell: the terms' own widest change decides.
            if (steadyWeights)
            {
                // before[k]'s high half: term k of the previous sample (left, right).
                Doubles<4> before[numTerms];
                for (int k = 0; k < 3; ++k)
                {
                    before[k] = Lanes::make (0.0, 0.0, last[k][0], last[k][1]);
                    before[k + 3] = Lanes::make (0.0, 0.0, last[k][2], last[k][3]);
                }
                Doubles<4> widest = zero; // the terms are finite here (no NaN input), their changes at least 0
                for (int i = 0; i < length; i += 2)
                {
                    Doubles<4> h[numTerms];
                    limitedTerms<Quad_Lanes> (inputAt (start + i), h, quadLanes);
                    plain[i / 2] = (((((zero + h[0]) + h[1]) + h[2]) + h[3]) + h[4]) + h[5];
                    for (int k = 0; k < numTerms; ++k)
                    {
                        // {previous sample, first sample}: the change to each of this pair's samples.
                        const Doubles<4> earlier = Lanes::highThenLow (before[k], h[k]);
                        widest = larger (Lanes::abs (h[k] - earlier), widest);
                        before[k] = h[k];
                    }
                }
                const Bits<4> fast = widest >= quadThreshold;
                if ((fast[0] | fast[1] | fast[2] | fast[3]) == 0)
                {
                    for (int i = 0; i < length; i += 2)
                    {
                        const Doubles<4> y2 = plain[i / 2];
                        left[start + i] = y2[0];
                        right[start + i] = y2[1];
                        left[start + i + 1] = y2[2];
                        right[start + i + 1] = y2[3];
                    }
                    const Doubles<4> y2 = plain[length / 2 - 1];
                    sum = Lanes::make (y2[2], y2[3]);
                    for (int k = 0; k < 3; ++k)
                        last[k] = highHalves (before[k], before[k + 3]);
                    continue;
                }
            }
            // The terms of two samples at a time, regrouped per sample, and the weights' step for each.
            for (int i = 0; i < length; i += 2)
            {
                Doubles<4> h[numTerms];
                limitedTerms<Quad_Lanes> (inputAt (start + i), h, quadLanes);
                Doubles<4>* first = terms[i];
                Doubles<4>* second = terms[i + 1];
                for (int k = 0; k < 3; ++k)
                {
                    first[k] = lowHalves (h[k], h[k + 3]);
                    second[k] = highHalves (h[k], h[k + 3]);
                    steps[i][k] = select (Lanes::abs (first[k] - last[k]) >= quadThreshold, lowered, raised);
                    steps[i + 1][k] = select (Lanes::abs (second[k] - first[k]) >= quadThreshold, lowered, raised);
                    last[k] = second[k];
                }
            }
            // The weights, sample by sample.
            for (int i = 0; i < length; ++i)
            {
                sum = weightStep (terms[i], steps[i], weights);
                left[start + i] = sum[0];
                right[start + i] = sum[1];
            }
        }
        j = even;
        for (int k = 0; k < 3; ++k)
        {
            w[k] = Lanes::make (weights[k][0], weights[k][1]);
            w[k + 3] = Lanes::make (weights[k][2], weights[k][3]);
            previous[k] = Lanes::make (last[k][0], last[k][1]);
            previous[k + 3] = Lanes::make (last[k][2], last[k][3]);
        }
        y = Lanes::make (sum[0], sum[1]);
        blockJump.advance (dither[0], even);
        blockJump.advance (dither[1], even);
    }

    for (; j < numSamples; ++j)
    {
        const Doubles<2> in = Pair_Lanes::clampToLimit (
            Lanes::make (limitedInput (dither[0], left[j]), limitedInput (dither[1], right[j])));
        y = shapeSample<Pair_Lanes> (in, w, previous, threshold, down, up);
        Lanes::store (y, left, right, j);
    }

    for (int k = 0; k < numTerms; ++k)
    {
        Lanes::split (w[k], weight[0][k], weight[1][k]);
        Lanes::split (previous[k], previousTerm[0][k], previousTerm[1][k]);
    }
    Lanes::split (y, lastOutput[0], lastOutput[1]);
}
