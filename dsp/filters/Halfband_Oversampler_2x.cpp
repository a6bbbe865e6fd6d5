#include "dsp/filters/Halfband_Oversampler_2x.h"
#include "dsp/util/Lanes.h"

#include <cmath>

namespace
{
using Lanes::Doubles;
constexpr int maxStages = Halfband_Oversampler_2x::maxStages;

// The framework's first-stage settings when maximum quality is off, passed as it passes them.
constexpr float transitionUp = 0.12f * 0.5f;
constexpr float stopbandUp = -70.0f;
constexpr float transitionDown = 0.15f * 0.5f;
constexpr float stopbandDown = -60.0f;

// The pairs of one filter while a block runs: both channels' states side by side (for a single channel
// the right lane repeats the left one and is thrown away).
struct Pair_Filter
{
    Doubles<2> coefficients[maxStages];
    Doubles<2> state[maxStages];
};

// The fractional delay's state while a block runs, channel 0 in the low lane: x[t-1], x[t-2] and y[t-1].
struct Thiran_Pair_State
{
    double history0[2], history1[2], last[2];
};

// A chain of allpass sections, each as the framework computes it: output = a x + s; s = x - a output.
Doubles<2> allpassChain (int stages, const Doubles<2>* coefficients, Doubles<2>* state, Doubles<2> x) noexcept
{
    for (int n = 0; n < stages; ++n)
    {
        const Doubles<2> output = coefficients[n] * x + state[n];
        state[n] = x - coefficients[n] * output;
        x = output;
    }
    return x;
}

// The direct and the delayed path side by side in one four-lane register: the direct path's left and right
// in the low lanes, the delayed path's in the high lanes, section k of one next to section k of the other;
// the direct path's extra section (it has at most one more) runs on the low lanes alone. Every lane runs
// exactly the arithmetic of allpassChain.
// Vectors pass between inlined helpers only: the calling-convention note does not apply.
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif
struct Path_Pair_State
{
    Doubles<4> coefficients[maxStages / 2];
    Doubles<4> state[maxStages / 2];
    Doubles<2> extraCoefficient, extraState;
};

template <std::size_t Direct, std::size_t Delayed>
LANES_INLINE void toPathPairs (const Pair_Filter& f, Path_Pair_State& p) noexcept
{
    static_assert (Direct == Delayed || Direct == Delayed + 1, "the direct path has at most one more section");
    for (std::size_t k = 0; k < Delayed; ++k)
    {
        const Doubles<2> c = f.coefficients[k], e = f.coefficients[Direct + k];
        const Doubles<2> s = f.state[k], t = f.state[Direct + k];
        p.coefficients[k] = Lanes::join (c, e);
        p.state[k] = Lanes::join (s, t);
    }
    if constexpr (Direct > Delayed)
    {
        p.extraCoefficient = f.coefficients[Delayed];
        p.extraState = f.state[Delayed];
    }
}

template <std::size_t Direct, std::size_t Delayed>
LANES_INLINE void fromPathPairs (const Path_Pair_State& p, Pair_Filter& f) noexcept
{
    for (std::size_t k = 0; k < Delayed; ++k)
    {
        f.state[k] = Lanes::lowHalf (p.state[k]);
        f.state[Direct + k] = Lanes::highHalf (p.state[k]);
    }
    if constexpr (Direct > Delayed)
        f.state[Delayed] = p.extraState;
}

// Both paths from their inputs (the direct one's in the low lanes): the direct path's output in `direct`,
// the delayed path's in `delayed`.
template <std::size_t Direct, std::size_t Delayed>
LANES_INLINE void bothPaths (const Doubles<4>* coefficients, Doubles<4>* state, Doubles<2> extraCoefficient,
                             Doubles<2>& extraState, const Doubles<4>& input, Doubles<2>& direct,
                             Doubles<2>& delayed) noexcept
{
    Doubles<4> x = input;
    for (std::size_t k = 0; k < Delayed; ++k)
    {
        const Doubles<4> output = coefficients[k] * x + state[k];
        state[k] = x - coefficients[k] * output;
        x = output;
    }
    Doubles<2> low = Lanes::lowHalf (x);
    delayed = Lanes::highHalf (x);
    if constexpr (Direct > Delayed)
    {
        const Doubles<2> output = extraCoefficient * low + extraState;
        extraState = low - extraCoefficient * output;
        low = output;
    }
    direct = low;
}

// Runs both paths over n samples with the filter's state in registers: inputOf (i) gives sample i's input to
// both paths (the direct one's in the low lanes), emit (i, direct, delayed) takes their outputs.
template <std::size_t Direct, std::size_t Delayed, typename Input, typename Emit>
LANES_INLINE void pathsLoop (Pair_Filter& f, int n, Input&& inputOf, Emit&& emit) noexcept
{
    Path_Pair_State p;
    toPathPairs<Direct, Delayed> (f, p);
    Doubles<4> coefficients[Delayed > 0 ? Delayed : 1], state[Delayed > 0 ? Delayed : 1];
    for (std::size_t k = 0; k < Delayed; ++k)
    {
        coefficients[k] = p.coefficients[k];
        state[k] = p.state[k];
    }
    const Doubles<2> extraCoefficient = p.extraCoefficient;
    Doubles<2> extraState = p.extraState;
    for (int i = 0; i < n; ++i)
    {
        Doubles<2> direct, delayed;
        bothPaths<Direct, Delayed> (coefficients, state, extraCoefficient, extraState, inputOf (i), direct, delayed);
        emit (i, direct, delayed);
    }
    for (std::size_t k = 0; k < Delayed; ++k)
        p.state[k] = state[k];
    p.extraState = extraState;
    fromPathPairs<Direct, Delayed> (p, f);
}

template <std::size_t Direct, std::size_t Delayed>
LANES_INLINE void upQuadLoop (Pair_Filter& f, const double* inL, const double* inR, double* outL, double* outR,
                              int n) noexcept
{
    pathsLoop<Direct, Delayed> (
        f, n,
        [&] (int i) LANES_LAMBDA_INLINE
        {
            const double l = inL[i], r = inR[i];
            return Lanes::make (l, r, l, r);
        },
        [&] (int i, const Doubles<2>& direct, const Doubles<2>& delayed) LANES_LAMBDA_INLINE
        {
            outL[2 * i] = direct[0];
            outR[2 * i] = direct[1];
            outL[2 * i + 1] = delayed[0];
            outR[2 * i + 1] = delayed[1];
        });
}

// ThiranDelay 0 or 1: the way down's output goes straight on through the whole-sample delay and the
// first-order Thiran allpass, y = x[t-D-1] + alpha (x[t-D] - y[t-1]) (the operations of the separate pass);
// -1: no fractional delay.
template <std::size_t Direct, std::size_t Delayed, int ThiranDelay>
LANES_INLINE void downQuadLoop (Pair_Filter& f, Doubles<2>& delay, const double* inL, const double* inR, double* outL,
                                double* outR, int n, Thiran_Pair_State* thiran, double alpha) noexcept
{
    Doubles<2> d = delay;
    const Doubles<2> half = Doubles<2>::expand (0.5);
    Doubles<2> h0 {}, h1 {}, y {};
    const Doubles<2> a = Doubles<2>::expand (alpha);
    if constexpr (ThiranDelay >= 0)
    {
        h0 = Lanes::make (thiran->history0[0], thiran->history0[1]);
        h1 = Lanes::make (thiran->history1[0], thiran->history1[1]);
        y = Lanes::make (thiran->last[0], thiran->last[1]);
    }
    pathsLoop<Direct, Delayed> (
        f, n,
        [&] (int i) LANES_LAMBDA_INLINE
        { return Lanes::make (inL[2 * i], inR[2 * i], inL[2 * i + 1], inR[2 * i + 1]); },
        [&] (int i, const Doubles<2>& direct, const Doubles<2>& delayed) LANES_LAMBDA_INLINE
        {
            Doubles<2> out = (d + direct) * half;
            d = delayed;
            if constexpr (ThiranDelay >= 0)
            {
                y = ThiranDelay == 0 ? h0 + a * (out - y) : h1 + a * (h0 - y);
                h1 = h0;
                h0 = out;
                out = y;
            }
            outL[i] = out[0];
            outR[i] = out[1];
        });
    delay = d;
    if constexpr (ThiranDelay >= 0)
    {
        for (int lane = 0; lane < 2; ++lane)
        {
            thiran->history0[lane] = h0[lane];
            thiran->history1[lane] = h1[lane];
            thiran->last[lane] = y[lane];
        }
    }
}

// The section counts the design can give (the direct path takes the larger half); the loops are
// written out for each, so the states stay in registers.
#define HALFBAND_SHAPES(X)                                                                                             \
    X (1, 0)                                                                                                           \
    X (1, 1)                                                                                                           \
    X (2, 1)                                                                                                           \
    X (2, 2) X (3, 2) X (3, 3) X (4, 3) X (4, 4) X (5, 4) X (5, 5) X (6, 5) X (6, 6) X (7, 6) X (7, 7) X (8, 7) X (8, 8)

LANES_CLONES void runUp (int direct, int delayed, Pair_Filter& f, const double* inL, const double* inR, double* outL,
                         double* outR, int n) noexcept
{
#define HALFBAND_UP_CASE(D, E)                                                                                         \
    if (direct == D && delayed == E)                                                                                   \
        return upQuadLoop<D, E> (f, inL, inR, outL, outR, n);
    HALFBAND_SHAPES (HALFBAND_UP_CASE)
#undef HALFBAND_UP_CASE
    // Any other design: the same arithmetic with the state in memory.
    for (int i = 0; i < n; ++i)
    {
        const Doubles<2> x = Lanes::load (inL, inR, i);
        Lanes::store (allpassChain (direct, f.coefficients, f.state, x), outL, outR, 2 * i);
        Lanes::store (allpassChain (delayed, f.coefficients + direct, f.state + direct, x), outL, outR, 2 * i + 1);
    }
}

// The whole-sample delay D (0 or 1) and the first-order Thiran allpass after it, both channels side by side.
LANES_CLONES void runThiranPair (double* left, double* right, int n, int delay, double fraction, double alpha,
                                 double* history0, double* history1, double* last) noexcept
{
    Doubles<2> h0 = Lanes::make (history0[0], history0[1]), h1 = Lanes::make (history1[0], history1[1]);
    Doubles<2> y = Lanes::make (last[0], last[1]);
    const Doubles<2> a = Doubles<2>::expand (alpha);
    for (int i = 0; i < n; ++i)
    {
        const Doubles<2> in = Lanes::load (left, right, i);
        const Doubles<2> value1 = delay == 0 ? in : h0;
        const Doubles<2> value2 = delay == 0 ? h0 : h1;
        y = fraction == 0.0 ? value1 : value2 + a * (value1 - y);
        h1 = h0;
        h0 = in;
        Lanes::store (y, left, right, i);
    }
    Lanes::split (h0, history0[0], history0[1]);
    Lanes::split (h1, history1[0], history1[1]);
    Lanes::split (y, last[0], last[1]);
}

// With thiran set (its delay 0 or 1), the fractional delay runs inside the way down's loop; the caller
// runs it as a pass of its own otherwise.
LANES_CLONES void runDown (int direct, int delayed, Pair_Filter& f, Doubles<2>& delay, const double* inL,
                           const double* inR, double* outL, double* outR, int n, Thiran_Pair_State* thiran,
                           int thiranDelay, double alpha) noexcept
{
#define HALFBAND_DOWN_CASE(D, E)                                                                                       \
    if (direct == D && delayed == E)                                                                                   \
    {                                                                                                                  \
        if (thiran == nullptr)                                                                                         \
            return downQuadLoop<D, E, -1> (f, delay, inL, inR, outL, outR, n, thiran, alpha);                          \
        if (thiranDelay == 0)                                                                                          \
            return downQuadLoop<D, E, 0> (f, delay, inL, inR, outL, outR, n, thiran, alpha);                           \
        return downQuadLoop<D, E, 1> (f, delay, inL, inR, outL, outR, n, thiran, alpha);                               \
    }
    HALFBAND_SHAPES (HALFBAND_DOWN_CASE)
#undef HALFBAND_DOWN_CASE
    for (int i = 0; i < n; ++i)
    {
        const Doubles<2> directOut = allpassChain (direct, f.coefficients, f.state, Lanes::load (inL, inR, 2 * i));
        const Doubles<2> delayedOut
            = allpassChain (delayed, f.coefficients + direct, f.state + direct, Lanes::load (inL, inR, 2 * i + 1));
        Lanes::store ((delay + directOut) * Doubles<2>::expand (0.5), outL, outR, i);
        delay = delayedOut;
    }
}

// Whether runDown takes the fractional delay into its loop for this design.
constexpr bool downLoopTakesThiran (int direct, int delayed) noexcept
{
    return direct >= 1 && direct <= 8 && (direct == delayed || direct == delayed + 1);
}
#undef HALFBAND_SHAPES

Pair_Filter toPairs (const std::array<double, maxStages>& coefficients,
                     const std::array<std::array<double, maxStages>, 2>& state, bool twoChannels) noexcept
{
    Pair_Filter f;
    for (size_t k = 0; k < (size_t) maxStages; ++k)
    {
        f.coefficients[k] = Doubles<2>::expand (coefficients[k]);
        f.state[k] = Lanes::make (state[0][k], state[twoChannels ? 1 : 0][k]);
    }
    return f;
}

// Back into the channels' states, snapped to zero when tiny as the framework does after each block.
void fromPairs (const Pair_Filter& f, std::array<std::array<double, maxStages>, 2>& state, int stages,
                bool twoChannels) noexcept
{
    for (size_t k = 0; k < (size_t) stages; ++k)
    {
        double left, right;
        Lanes::split (f.state[k], left, right);
        state[0][k] = left;
        if (twoChannels)
            state[1][k] = right;
    }
    for (auto& channel : state)
        for (auto& s : channel)
            juce::dsp::util::snapToZero (s);
}
} // namespace

Halfband_Oversampler_2x::Halfband_Oversampler_2x()
{
    using Design = juce::dsp::FilterDesign<double>;
    const auto take = [] (Path_Filter& filter, float transition, float stopband)
    {
        const auto structure = Design::designIIRLowpassHalfBandPolyphaseAllpassMethod (transition, stopband);
        int n = 0;
        for (int i = 0; i < structure.directPath.size() && n < maxStages; ++i)
            filter.coefficients[(size_t) n++] = structure.directPath.getObjectPointer (i)->coefficients[0];
        for (int i = 1; i < structure.delayedPath.size() && n < maxStages; ++i)
            filter.coefficients[(size_t) n++] = structure.delayedPath.getObjectPointer (i)->coefficients[0];
        filter.stages = n;
        // The framework splits the sections by count: the direct path takes the larger half.
        filter.directStages = n - n / 2;
    };
    take (up, transitionUp, stopbandUp);
    take (down, transitionDown, stopbandDown);

    // The latency as the framework states it (its own phase measurement of the design), and the
    // fractional delay it adds for a whole number.
    juce::dsp::Oversampling<double> reference (2, 1, juce::dsp::Oversampling<double>::filterHalfBandPolyphaseIIR, false,
                                               false);
    uncompensatedLatency = reference.getLatencyInSamples();
    fractionalDelay = 1.0 - (uncompensatedLatency - std::floor (uncompensatedLatency));
    if (fractionalDelay == 1.0)
        fractionalDelay = 0.0;
    else if (fractionalDelay < 0.618)
        fractionalDelay += 1.0;

    // A first-order Thiran allpass after a whole delay, as the framework's delay line sets it up.
    thiranDelay = (int) std::floor (fractionalDelay);
    thiranFraction = fractionalDelay - thiranDelay;
    if (thiranFraction < 0.618 && thiranDelay >= 1)
    {
        thiranFraction++;
        thiranDelay--;
    }
    thiranAlpha = (1 - thiranFraction) / (1 + thiranFraction);
}

void Halfband_Oversampler_2x::initProcessing (size_t maxSamples)
{
    buffer.setSize (maxChannels, (int) (2 * maxSamples), false, false, true);
    preparedSamples = maxSamples;
    ready = true;
    reset();
}

void Halfband_Oversampler_2x::reset() noexcept
{
    for (auto* filter : { &up, &down })
        for (auto& channel : filter->state)
            channel.fill (0.0);
    downDelay.fill (0.0);
    for (auto& inputs : thiranInputs)
        inputs.fill (0.0);
    thiranOutput.fill (0.0);
}

juce::dsp::AudioBlock<double>
Halfband_Oversampler_2x::processSamplesUp (const juce::dsp::AudioBlock<const double>& input) noexcept
{
    const auto channels = input.getNumChannels();
    const auto n = input.getNumSamples();
    if (!ready || channels == 0 || channels > (size_t) maxChannels || n > preparedSamples)
        return {};

    const bool two = channels == 2;
    auto f = toPairs (up.coefficients, up.state, two);
    const double* inL = input.getChannelPointer (0);
    const double* inR = input.getChannelPointer (two ? 1 : 0);
    double* outL = buffer.getWritePointer (0);
    double* outR = two ? buffer.getWritePointer (1) : outL;
    const int direct = up.directStages, delayed = up.stages - up.directStages;
    runUp (direct, delayed, f, inL, inR, outL, outR, (int) n);
    fromPairs (f, up.state, up.stages, two);

    return juce::dsp::AudioBlock<double> (buffer).getSubsetChannelBlock (0, channels).getSubBlock (0, 2 * n);
}

void Halfband_Oversampler_2x::processSamplesDown (juce::dsp::AudioBlock<double>& output) noexcept
{
    const auto channels = output.getNumChannels();
    const auto n = output.getNumSamples();
    if (!ready || channels == 0 || channels > (size_t) maxChannels || n > preparedSamples)
        return;

    const bool two = channels == 2;
    auto f = toPairs (down.coefficients, down.state, two);
    Doubles<2> delay = Lanes::make (downDelay[0], downDelay[two ? 1 : 0]);
    const double* inL = buffer.getReadPointer (0);
    const double* inR = buffer.getReadPointer (two ? 1 : 0);
    double* outL = output.getChannelPointer (0);
    double* outR = output.getChannelPointer (two ? 1 : 0);
    const int direct = down.directStages, delayed = down.stages - down.directStages;

    // The fractional delay that makes the latency whole: y = x[t-D-1] + alpha (x[t-D] - y[t-1]), inside the
    // way down's loop where it can be, else a pass of its own after it.
    const bool thiranInLoop = fractionalDelay > 0.0 && thiranFraction != 0.0 && (thiranDelay == 0 || thiranDelay == 1)
                              && downLoopTakesThiran (direct, delayed);
    Thiran_Pair_State thiran { { thiranInputs[0][0], thiranInputs[two ? 1 : 0][0] },
                               { thiranInputs[0][1], thiranInputs[two ? 1 : 0][1] },
                               { thiranOutput[0], thiranOutput[two ? 1 : 0] } };

    // For one channel both lanes write the same sample to the same place.
    runDown (direct, delayed, f, delay, inL, inR, outL, outR, (int) n, thiranInLoop ? &thiran : nullptr, thiranDelay,
             thiranAlpha);
    Lanes::split (delay, downDelay[0], two ? downDelay[1] : downDelay[0]);
    fromPairs (f, down.state, down.stages, two);

    if (thiranInLoop)
    {
        for (size_t c = 0; c < (two ? 2u : 1u); ++c)
        {
            thiranInputs[c][0] = thiran.history0[c];
            thiranInputs[c][1] = thiran.history1[c];
            thiranOutput[c] = thiran.last[c];
        }
    }
    else if (fractionalDelay > 0.0)
        runThiran (outL, outR, (int) n, two);
}

void Halfband_Oversampler_2x::runThiran (double* left, double* right, int n, bool twoChannels) noexcept
{
    // Lane by lane: channel 0's history on the left, channel 1's (or channel 0's again) on the right.
    double history0[2] = { thiranInputs[0][0], thiranInputs[twoChannels ? 1 : 0][0] };
    double history1[2] = { thiranInputs[0][1], thiranInputs[twoChannels ? 1 : 0][1] };
    double last[2] = { thiranOutput[0], thiranOutput[twoChannels ? 1 : 0] };
    runThiranPair (left, right, n, thiranDelay, thiranFraction, thiranAlpha, history0, history1, last);
    for (size_t c = 0; c < (twoChannels ? 2u : 1u); ++c)
    {
        thiranInputs[c][0] = history0[c];
        thiranInputs[c][1] = history1[c];
        thiranOutput[c] = last[c];
    }
}
