#pragma once

// The compressor's per-sample loop over one chunk, compiled for each detector family in a unit of its own
// (All_Comp_Modern.cpp, All_Comp_Opto.cpp, ...), so no single object holds every form of it; the side-chain
// passes it calls are compiled once, in All_Comp_Component.cpp.
#include "dsp/dynamics/All_Comp_Component.h"
#include "dsp/filters/Biquad_Step.h"
#include "dsp/util/Fast_Math.h"
#include "dsp/util/Lanes.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace All_Comp_Loop
{
// A side-chain biquad's target coefficients and state held in locals for one chunk: one channel's, or the left
// and right ones in one register.
using Side_Filter = Biquad_Step<double>;
using Side_Filter_Pair = Biquad_Step<Lanes::Doubles<2>>;

inline Side_Filter sideFilterOf (const Biquad& f)
{
    const auto& c = f.getTargets();
    return { c.b0, c.b1, c.b2, c.a1, c.a2, f.getZ1(), f.getZ2() };
}

inline Side_Filter_Pair sideFilterPairOf (const Side_Filter& l, const Side_Filter& r)
{
    using Lanes::make;
    return { make (l.b0, r.b0), make (l.b1, r.b1), make (l.b2, r.b2), make (l.a1, r.a1),
             make (l.a2, r.a2), make (l.z1, r.z1), make (l.z2, r.z2) };
}

// Which side-chain filters run, in the order they run: high pass, low shelf, high shelf, glue. sideChainOn is the one
// place the settings decide it, read once per chunk; a loop that runs the filters inside its own takes the flags
// counted (Side_Chain_Count).
struct Side_Chain_On
{
    bool on[4];

    const Side_Chain_On& flags() const noexcept { return *this; }
    int count() const noexcept { return (on[0] ? 1 : 0) + (on[1] ? 1 : 0) + (on[2] ? 1 : 0) + (on[3] ? 1 : 0); }
    // Calls run (Side_Chain_Count<N>) for these flags, N their count (Count counts up to it).
    template <int Count = 0, typename Run> [[gnu::always_inline]] void counted (const Run& run) const;
};

inline Side_Chain_On sideChainOn (const All_Comp_Component& e)
{
    return { { e.sidechainHighPassHz >= 20, e.sidechainLowShelfOn, e.sidechainHighShelfOn,
               e.glueAmount > 0.0 || e.glueForced } };
}

// The flags with the number of filters on as a type. Only Side_Chain_On::counted makes one, after counting them, so
// a loop compiled for Count filters never gets flags with another number on.
template <int Count> class Side_Chain_Count
{
public:
    const Side_Chain_On& flags() const noexcept { return sides; }

private:
    friend struct Side_Chain_On;
    explicit Side_Chain_Count (const Side_Chain_On& f) noexcept
        : sides (f)
    {
    }
    Side_Chain_On sides;
};

template <int Count, typename Run> [[gnu::always_inline]] inline void Side_Chain_On::counted (const Run& run) const
{
    if constexpr (Count < 4)
        if (count() != Count)
        {
            counted<Count + 1> (run);
            return;
        }
    run (Side_Chain_Count<Count> (*this));
}

// The side-chain filters that are on, gathered in their order into Count slots, so that a loop runs just those: over
// the chunk in a pass of its own, or inside the detector's loop where each sample passes them just before the detector
// hears it.
template <typename V, int Count> struct Side_Chain
{
    Biquad_Step<V> first, second, third, fourth;
    int slot[4] = { 0, 0, 0, 0 };

    [[gnu::always_inline]] Side_Chain (const Biquad_Step<V>* filters, const Side_Chain_Count<Count>& counted)
    {
        if constexpr (Count > 0)
        {
            const bool* on = counted.flags().on;
            Biquad_Step<V> picked[4] = { filters[0], filters[1], filters[2], filters[3] };
            int count = 0;
            for (int k = 0; k < 4; ++k)
                if (on[k])
                {
                    slot[count] = k;
                    picked[count++] = filters[k];
                }
            first = picked[0];
            second = picked[1];
            third = picked[2];
            fourth = picked[3];
        }
    }

    [[gnu::always_inline]] V tick (V x) { return Lanes::tickThrough<Count> (x, first, second, third, fourth); }

    // The states of the filters that ran, back to where they were gathered from.
    [[gnu::always_inline]] void storeTo (Biquad_Step<V>* filters) const
    {
        const Biquad_Step<V> ran[4] = { first, second, third, fourth };
        for (int k = 0; k < Count; ++k)
            filters[slot[k]] = ran[k];
    }
};

// Stands in for the side chain inside the loop where the filters run in a pass of their own.
struct No_Side_Chain
{
    template <typename V> No_Side_Chain (const Biquad_Step<V>*, const Side_Chain_On&) { }
};

// The side chain a loop runs inside its own: the filters counted, or none.
template <typename V, typename Side_Filters> struct Fused_Side_Chain
{
    using type = No_Side_Chain;
};

template <typename V, int Count> struct Fused_Side_Chain<V, Side_Chain_Count<Count>>
{
    using type = Side_Chain<V, Count>;
};

// The side chain's pass over a chunk with its filters gathered into Count slots, so their states stay in registers
// across the loop. Inlined into its caller, so each clone of the caller runs its own form of every loop.
template <int Count, typename V, typename Load, typename Store>
[[gnu::always_inline]] inline void filterSideChainWith (Biquad_Step<V>* filters, const Side_Chain_Count<Count>& counted,
                                                        int n, const Load& load, const Store& store)
{
    Side_Chain<V, Count> chain (filters, counted);
    for (int i = 0; i < n; ++i)
        store (i, chain.tick (load (i)));
    chain.storeTo (filters);
}

// The pass for the filters that are on.
template <typename V, typename Load, typename Store>
[[gnu::always_inline]] inline void filterSideChainWith (Biquad_Step<V>* filters, const Side_Chain_On& sides, int n,
                                                        const Load& load, const Store& store)
{
    sides.counted ([&] (const auto& counted) LANES_LAMBDA_INLINE
                   { filterSideChainWith (filters, counted, n, load, store); });
}

// The stereo side chain over a chunk in a pass of its own: the input (or key) pair through the filters that are on,
// both channels in one register.
void filterSideChain (Side_Filter_Pair* filters, const Side_Chain_On& sides, const double* l, const double* r,
                      double* outL, double* outR, int n);

// Stands in for the Modern detectors' lean step in the loops that do not use it.
struct Empty_Step
{
    template <typename Detector> explicit Empty_Step (const Detector&) { }
};

template <int Algorithm> auto& activeFirst (All_Comp_Component& e)
{
    if constexpr (Algorithm == 0)
        return e.modern[0];
    else if constexpr (Algorithm == 1)
        return e.fet[0];
    else if constexpr (Algorithm == 2)
        return e.vca[0];
    else if constexpr (Algorithm == 3)
        return e.master[0];
    else if constexpr (Algorithm == 4)
        return e.opto[0];
    else
        return e.tube[0];
}

template <int Algorithm, typename Detector> double detectPair (Detector& d, double l, double r)
{
    if constexpr (Algorithm == 0)
        return d.Process_Stereo (l, r);
    else if constexpr (Algorithm == 1)
        return d.processLRLink (l, r);
    else if constexpr (Algorithm == 2)
        return d.processStereo (l, r);
    else if constexpr (Algorithm == 3)
        return d.ProcessStereo (l, r);
    else if constexpr (Algorithm == 4)
        return d.process_LR (l, r);
    else
        return d.processStereo (l, r);
}

template <int Algorithm, typename Detector> double detectOne (Detector& d, double x)
{
    if constexpr (Algorithm == 0)
        return d.Process_Mono (x);
    else if constexpr (Algorithm == 1)
        return d.processNoLRLink (x);
    else if constexpr (Algorithm == 2)
        return d.processMono (x);
    else if constexpr (Algorithm == 3)
        return d.ProcessMono (x);
    else if constexpr (Algorithm == 4)
        return d.process_M (x);
    else
        return d.processMono (x);
}

// The steps below are forced inline: the loop is one large function per form, past the compiler's growth limits,
// and a step left as a call would keep its state in memory.

// The side-chain filters of one chunk in locals, in the order they run: high pass, low shelf, high shelf, glue.
// The stereo loops run both channels' filters in one register, the one-channel loop the first channel's.
template <int Channels> struct Chunk_Side_Filters
{
    Biquad* biquads[4]; // each filter's two channels
    Side_Chain_On sides;
    Side_Filter single[4];
    Side_Filter_Pair pairs[4];

    [[gnu::always_inline]] Chunk_Side_Filters (All_Comp_Component& e, const Side_Chain_On& on)
        : biquads { e.sidechainHighPass, e.sidechainLowShelf, e.sidechainHighShelf, e.glueFilter }
        , sides (on)
    {
        for (int k = 0; k < 4; ++k)
        {
            single[k] = sideFilterOf (biquads[k][0]);
            if constexpr (Channels == 2)
                pairs[k] = sideFilterPairOf (single[k], sideFilterOf (biquads[k][1]));
        }
    }

    // The key (or input) through the filters that are on, over the chunk.
    [[gnu::always_inline]] void filterChunk (const double* left, const double* right, double* outLeft, double* outRight,
                                             int n)
    {
        if constexpr (Channels == 2)
            filterSideChain (pairs, sides, left, right, outLeft, outRight, n);
        else
            filterSideChainWith (
                single, sides, n, [left] (int i) LANES_LAMBDA_INLINE { return left[i]; },
                [outLeft] (int i, double s) LANES_LAMBDA_INLINE { outLeft[i] = s; });
    }

    // The states of the filters that ran, back to the engine's biquads.
    [[gnu::always_inline]] void storeTo() const
    {
        for (int k = 0; k < 4; ++k)
        {
            if (!sides.on[k])
                continue;
            if constexpr (Channels == 2)
            {
                double left[2], right[2];
                Lanes::split (pairs[k].z1, left[0], right[0]);
                Lanes::split (pairs[k].z2, left[1], right[1]);
                biquads[k][0].setState (left[0], left[1]);
                biquads[k][1].setState (right[0], right[1]);
            }
            else
            {
                biquads[k][0].setState (single[k].z1, single[k].z2);
            }
        }
    }
};

// The parallel paths hear the input alone: each runs over the chunk first, so its own recursion does not queue
// behind the detector's feedback loop.
template <int Channels>
[[gnu::always_inline]] inline void runParallelPaths (All_Comp_Component& e, const double* const* io, int n, bool vcaOn,
                                                     bool masterOn, double* vcaGains, double* masterGains)
{
    if (vcaOn)
    {
        auto& vcaPath = *e.parallelVca.left;
        for (int i = 0; i < n; ++i)
        {
            const double level
                = Channels == 2 ? std::max (std::abs (io[0][i]), std::abs (io[1][i])) : std::abs (io[0][i]);
            vcaGains[i] = vcaPath.processSidechain (50.0 * level);
        }
    }
    if (masterOn)
        e.parallelMaster.left->processStereoBlock (io[0], Channels == 2 ? io[1] : io[0], masterGains, n);
}

// The Tube model's output stage: a soft, slightly asymmetric saturation of the summed output.
[[gnu::always_inline]] inline double tubeOutputStage (double o)
{
    double y = juce::jlimit (-1.2, 1.2, 0.5 * o);
    const double q = 0.15 * y * y;
    y = y - q * y - q;
    return 2.0 * y;
}
} // namespace All_Comp_Loop

// The per-sample loop with the algorithm, routing and channel layout fixed for the chunk, filters and
// carried values in locals. The arithmetic and its order are those of one sample at a time through the
// engine's members; only the last sample's values are written back.
//
// Each sample: the side chain (filtered beforehand, or in the loop for counted side filters), the detector's
// input for the routing, the detector's gain, what the gain feeds back (threshold, modulation), the parallel
// paths' shares, and the output.
template <int Algorithm, int Routing, int Layout, bool Lean, typename Side_Filters>
LANES_CLONES void All_Comp_Component::runSamples (double* const* io, const double* const* side, int n,
                                                  const Side_Filters& sideFilters)
{
    using namespace All_Comp_Loop;
    static_assert (!Lean || (Algorithm == 0 && Layout != layoutDual) || (Algorithm == 4 && Layout == layoutLinked),
                   "lean steps: the linked and one-channel Modern detector's, and the linked OPTO detector's");
    constexpr int channels = Layout == layoutMono ? 1 : 2;
    constexpr bool fused = !std::is_same_v<Side_Filters, Side_Chain_On>;
    static_assert (!fused || (Lean && channels == 2), "fused loops: the stereo lean steps");

    const bool modulated = variableAttack != 0.0 || variableRelease != 0.0 || variableRatio != 0.0;
    const bool vcaOn = vcaParallel > 0.0;
    const bool masterOn = masterParallel > 0.0;
    const double vcaShare = vcaParallel, masterShare = masterParallel;
    const double fbWeight = feedbackWeight, ffWeight = feedforwardWeight, fbAmount = feedbackAmount;
    const double floorLimit = floorGain;

    Chunk_Side_Filters<channels> filters (*this, sideFilters.flags());

    double previous[2] = { previousOutput[0], previousOutput[1] };
    double fbSide[2] = { feedbackSidechain[0], feedbackSidechain[1] };
    double vcaOut[2] = { vcaOutput[0], vcaOutput[1] };
    double masterOut[2] = { masterOutput[0], masterOutput[1] };
    double g[2] = { 1.0, 1.0 };
    // The blend's feedback, fbWeight times the previous output, as feedScaled * g + feedRest: the part that waits
    // for the previous gain is one product and one sum. The chunk starts from the stored output.
    double feedScaled[2] = { 0.0, 0.0 };
    double feedRest[2] = { fbWeight * previous[0], fbWeight * previous[1] };
    double feedScaledSum = 0.0;
    double lastOffset = 0.0, lastModulation = 0.0;

    auto& first = activeFirst<Algorithm> (*this);
    auto& leftDetector = *first.left;
    auto& rightDetector = *first.right;

    // The lean steps take the threshold and the modulation from here.
    using Lean_Step = std::conditional_t<!Lean, Empty_Step,
                                         std::conditional_t<Algorithm == 0, Modern_Lean_Step, NewComp1_Lean_Step>>;
    Lean_Step leanLeft (leftDetector);
    double leanThreshold = 0.0, leanModulation = 0.0;
    bool leanSums = false;
    if constexpr (Lean && Algorithm == 4)
        leanSums = leanLeft.takesSum();
    if constexpr (Lean)
    {
        leanThreshold = leftDetector.threshold;
        leanModulation = leftDetector.modulation;
    }

    double* const vcaGains = parallelGains.getWritePointer (0);
    double* const masterGains = parallelGains.getWritePointer (1);
    runParallelPaths<channels> (*this, io, n, vcaOn, masterOn, vcaGains, masterGains);

    // The side-chain filters too hear the input (or the key) alone.
    const bool keyed = side[0] != nullptr;
    const double* const keyLeft = keyed ? side[0] : io[0];
    const double* const keyRight = channels == 2 ? (keyed ? side[1] : io[1]) : keyLeft;
    double* const sideChain[2] = { parallelGains.getWritePointer (2), parallelGains.getWritePointer (3) };
    typename Fused_Side_Chain<Lanes::Doubles<2>, Side_Filters>::type fusedChain (filters.pairs, sideFilters);
    if constexpr (!fused)
        filters.filterChunk (keyLeft, keyRight, sideChain[0], sideChain[1], n);

    for (int i = 0; i < n; ++i)
    {
        double in[2] = { 0.0, 0.0 }, sc[2] = { 0.0, 0.0 }, det[2] = { 0.0, 0.0 }, independent[2] = { 0.0, 0.0 };
        for (int c = 0; c < channels; ++c)
            in[c] = io[c][i];
        if constexpr (fused)
            Lanes::split (fusedChain.tick (Lanes::make (keyLeft[i], keyRight[i])), sc[0], sc[1]);
        else
            for (int c = 0; c < channels; ++c)
                sc[c] = sideChain[c][i];

        // What the detector hears on each channel: the side chain, its blend with the previous output, or (feedback)
        // the side chain times the previous gain plus the parallel paths' shares.
        for (int c = 0; c < channels; ++c)
        {
            const double s = sc[c];
            if constexpr (Routing == 1)
            {
                independent[c] = feedRest[c] + ffWeight * s;
                det[c] = feedScaled[c] * g[c] + independent[c];
            }
            else if constexpr (Routing == 2)
                det[c] = fbSide[c] + (vcaOut[c] + masterOut[c]); // the parallel share is ready early
            else
                det[c] = s;
        }

        // The detector's gain for each channel, held above the floor.
        if constexpr (Lean && Algorithm == 4)
        {
            // A step that hears only the sum of the two inputs gets it with the blend's feedback gathered into
            // one product on the previous gain.
            double gain;
            if (leanSums && Routing == 1)
                gain = leanLeft.fromSum (feedScaledSum * g[0] + (independent[0] + independent[1]));
            else if (leanSums)
                gain = leanLeft.fromSum (det[0] + det[1]);
            else
                gain = leanLeft.stereo (det[0], det[1]);
            g[0] = g[1] = std::max (gain, floorLimit);
        }
        else if constexpr (Lean)
        {
            if constexpr (Layout == layoutLinked)
                g[0] = g[1] = std::max (leanLeft.stereo (det[0], det[1], leanThreshold, leanModulation), floorLimit);
            else
                g[0] = g[1] = std::max (leanLeft.mono (det[0], leanThreshold, leanModulation), floorLimit);
        }
        else if constexpr (Layout == layoutLinked)
        {
            g[0] = g[1] = std::max (detectPair<Algorithm> (leftDetector, det[0], det[1]), floorLimit);
        }
        else
        {
            g[0] = std::max (detectOne<Algorithm> (leftDetector, det[0]), floorLimit);
            if constexpr (Layout == layoutDual)
                g[1] = std::max (detectOne<Algorithm> (rightDetector, det[1]), floorLimit);
            else
                g[1] = g[0];
        }

        const double out[2] = { in[0] * g[0], in[1] * g[1] };

        // What the new gain feeds back: the threshold's offset with feedback routing, and the modulation.
        if constexpr (Routing == 2)
        {
            for (int c = 0; c < channels; ++c)
                fbSide[c] = sc[c] * g[c];
            lastOffset = fbAmount * std::sqrt (std::min (g[0], g[1]));
            if constexpr (Lean && Algorithm == 4)
                leanLeft.setThreshold (first.thresholdSetting + lastOffset);
            else if constexpr (Lean)
                leanThreshold = first.thresholdSetting + lastOffset;
            else
                first.Add_Threshold_For_FeedBack (lastOffset);
        }

        if (modulated)
        {
            lastModulation = 1.0 - std::min (g[0], g[1]);
            if constexpr (Lean)
                leanModulation = lastModulation;
            else
                first.setModulation (lastModulation);
        }

        // The parallel paths' shares of this sample.
        if (vcaOn)
        {
            const double gv = vcaGains[i];
            for (int c = 0; c < channels; ++c)
                vcaOut[c] = vcaShare * gv * in[c];
        }
        else
        {
            vcaOut[0] = vcaOut[1] = 0.0;
        }

        if (masterOn)
        {
            const double p = masterGains[i];
            for (int c = 0; c < channels; ++c)
                masterOut[c] = masterShare * p * in[c];
        }
        else
        {
            masterOut[0] = masterOut[1] = 0.0;
        }

        // The output: the compressed sample plus the parallel paths' shares (the Tube model through its output
        // stage).
        for (int c = 0; c < channels; ++c)
        {
            double o = out[c] + vcaOut[c] + masterOut[c];
            previous[c] = o;
            if constexpr (Routing == 1)
            {
                feedScaled[c] = fbWeight * in[c];
                feedRest[c] = fbWeight * (vcaOut[c] + masterOut[c]);
            }
            if constexpr (Algorithm == 5)
                o = tubeOutputStage (o);
            io[c][i] = o;
        }
        if constexpr (Routing == 1)
            feedScaledSum = feedScaled[0] + feedScaled[1];
    }

    if (n <= 0)
        return;

    // Only the last sample's values go back to the engine and its detectors.
    if constexpr (Lean && Algorithm == 4)
    {
        leanLeft.storeTo (leftDetector);
    }
    else if constexpr (Lean)
    {
        leanLeft.storeTo (leftDetector);
        if constexpr (Layout == layoutLinked)
            leanLeft.storeStereoLevelTo (leftDetector);
    }

    if constexpr (fused)
        fusedChain.storeTo (filters.pairs);
    filters.storeTo();

    for (int c = 0; c < 2; ++c)
    {
        previousOutput[c] = previous[c];
        feedbackSidechain[c] = fbSide[c];
        vcaOutput[c] = vcaOut[c];
        masterOutput[c] = masterOut[c];
    }

    gainLeft = finalGainLeft = g[0];
    gainRight = finalGainRight = g[1];
    for (double* fg : { &finalGainLeft, &finalGainRight })
    {
        if (*fg > 0.99)
            *fg = 1.0;
        else if (*fg <= 0.0)
            *fg = 0.01;
    }

    // The pair's second detectors and the engine follow the last values given to the first.
    if constexpr (Routing == 2)
        Add_Threshold_For_FeedBack (lastOffset);
    if (modulated)
        Add_At_Re_GR (lastModulation);
}

// The stereo lean loops with the side-chain filters that are on inside.
template <int Algorithm, int Routing, int Layout>
void All_Comp_Component::runLeanSamples (double* const* io, const double* const* side, int n,
                                         const All_Comp_Loop::Side_Chain_On& sides)
{
    sides.counted ([&] (const auto& counted) { runSamples<Algorithm, Routing, Layout, true> (io, side, n, counted); });
}

template <int Algorithm, int Routing>
void All_Comp_Component::runSamplesForLayout (int layout, double* const* io, const double* const* side, int n)
{
    const auto sides = All_Comp_Loop::sideChainOn (*this);

    // The lean steps are fast forms of the detectors' own steps: a reference build keeps to the plain ones.
    if constexpr (Algorithm == 4 && !Fast_Math::referenceMath)
    {
        if (layout == layoutLinked && NewComp1_Lean_Step::applies (*opto[0].left))
        {
            runLeanSamples<4, Routing, layoutLinked> (io, side, n, sides);
            return;
        }
    }

    if constexpr (Algorithm == 0 && !Fast_Math::referenceMath)
    {
        // No plug-in setting runs the Modern detector unlinked, so that layout keeps the plain step (one form
        // fewer of the loop to compile).
        if (layout != layoutDual && Modern_Lean_Step::applies (*modern[0].left)
            && Modern_Lean_Step::applies (*modern[0].right))
        {
            if (layout == layoutLinked)
                runLeanSamples<0, Routing, layoutLinked> (io, side, n, sides);
            else
                runSamples<0, Routing, layoutMono, true> (io, side, n, sides);
            return;
        }
    }

    switch (layout)
    {
    case layoutLinked:
        runSamples<Algorithm, Routing, layoutLinked, false> (io, side, n, sides);
        break;
    case layoutDual:
        runSamples<Algorithm, Routing, layoutDual, false> (io, side, n, sides);
        break;
    default:
        runSamples<Algorithm, Routing, layoutMono, false> (io, side, n, sides);
        break;
    }
}

// Each family's unit instantiates this for its algorithms.
template <int Algorithm>
void All_Comp_Component::runAlgorithm (int layout, double* const* io, const double* const* side, int n)
{
    switch (routing)
    {
    case 1:
        runSamplesForLayout<Algorithm, 1> (layout, io, side, n);
        break;
    case 2:
        runSamplesForLayout<Algorithm, 2> (layout, io, side, n);
        break;
    default:
        runSamplesForLayout<Algorithm, 0> (layout, io, side, n);
        break;
    }
}

// Each family's unit instantiates its algorithms; the engine's own unit only calls them.
extern template void All_Comp_Component::runAlgorithm<0> (int, double* const*, const double* const*, int);
extern template void All_Comp_Component::runAlgorithm<1> (int, double* const*, const double* const*, int);
extern template void All_Comp_Component::runAlgorithm<2> (int, double* const*, const double* const*, int);
extern template void All_Comp_Component::runAlgorithm<3> (int, double* const*, const double* const*, int);
extern template void All_Comp_Component::runAlgorithm<4> (int, double* const*, const double* const*, int);
extern template void All_Comp_Component::runAlgorithm<5> (int, double* const*, const double* const*, int);
