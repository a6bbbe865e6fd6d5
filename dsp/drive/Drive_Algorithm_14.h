#pragma once

#include "dsp/drive/Drive_Sine_Clipper.h"
#include "dsp/util/Fast_Math_Sine.h"
#include "dsp/util/Lanes.h"
#include "dsp/util/Math_Constants.h"

#include <algorithm>
#include <cmath>

// Sine clipper with a limit beyond a quarter wave.
class Drive_Algorithm_14 : public Drive_Sine_Clipper
{
public:
    void processMono (double* samples, int numSamples);
    void processStereo (double* left, double* right, int numSamples);
    // The block length the dither states jump over in one step (the engine's largest block).
    void prepareBlock (int maxBlockSize) { blockJump.prepare (maxBlockSize); }

    Drive_Dither_Jump blockJump;
    // The largest limit a block without substitutes takes the close sine for (it serves arguments up to 4.5).
    static constexpr double closeSineLimit = 4.5;
    // Below this magnitude the dither substitutes the sample.
    static constexpr double tiny = Math_Constants::ditherBelow;

    // The library sine of a clipped argument u (|u| <= limit): the close sine up to closeSineLimit, the fine one
    // beyond. Every path takes this curve (the block forms, the fused step, the per-sample form through the dither),
    // so neither where the host cuts its blocks nor what else a block holds changes a sample.
    template <typename Value> LANES_INLINE static Value librarySine (Value u, double limit) noexcept
    {
        return limit <= closeSineLimit ? Fast_Math::Close::sin (u) : Fast_Math::Fine::sin (u);
    }

    // One channel's clip as a step another loop runs inside its own, for a block in which no sample takes the
    // dither's substitute: sin (clamp (x b, -limit, limit)) with the channel's balance gain b, four samples at a
    // time or one at a time with the close sine (librarySine's curve for a limit it serves). The caller checks its
    // inputs with substitutes and runs the block sample by sample where any would take one.
    struct Fused_Step
    {
        Lanes::Doubles<4> gain, lower, upper, tinyLanes;
        double gainOne, limitOne;

        LANES_INLINE Lanes::Doubles<4> operator() (const Lanes::Doubles<4>& x) const noexcept
        {
            Lanes::Doubles<4> u = x * gain;
            u = Lanes::select (u < lower, lower, u);
            u = Lanes::select (upper < u, upper, u);
            return Fast_Math::Close::sin (u);
        }
        LANES_INLINE double operator() (double x) const noexcept
        {
            return Fast_Math::Close::sin (std::clamp (x * gainOne, -limitOne, limitOne));
        }
        // The lanes (the sample) the dither would substitute, and NaN: either sends the block to the per-sample form.
        LANES_INLINE Lanes::Bits<4> substitutes (const Lanes::Doubles<4>& x) const noexcept
        {
            return ~(Lanes::abs (x) >= tinyLanes);
        }
        LANES_INLINE bool substitutes (double x) const noexcept { return !(std::abs (x) >= tiny); }
    };

    // Whether a block may take the fused step: the library sine's variant, with a limit the close sine serves.
    bool takesFusedStep() const noexcept { return sineVariant && limit <= closeSineLimit; }
    LANES_INLINE Fused_Step fusedStep (int channel) const noexcept { return fusedStep (balanceGain[channel], limit); }
    LANES_INLINE static Fused_Step fusedStep (double gain, double limit) noexcept
    {
        using Lanes::Doubles;
        return { Doubles<4>::expand (gain),
                 Doubles<4>::expand (-limit),
                 Doubles<4>::expand (limit),
                 Doubles<4>::expand (tiny),
                 gain,
                 limit };
    }
    // After a stereo block of n samples went through the fused step without a substitute: the dither states
    // move on as the block's samples would have moved them, and the channels' last outputs are kept.
    void fusedBlockDone (int n, double lastLeft, double lastRight) noexcept
    {
        blockJump.advance (dither[0], n);
        blockJump.advance (dither[1], n);
        lastOutput[0] = lastLeft;
        lastOutput[1] = lastRight;
    }

private:
    double shape (int channel, double x, double gain);
};
