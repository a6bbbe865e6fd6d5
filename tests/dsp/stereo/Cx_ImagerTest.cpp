/*
 * Tests for the two stereo imagers. Cx_Imager keeps the mid (L + R), scales the side (L − R) per
 * mode in two passes, skips work for mono and zero amounts, and folds a gain stage into pass two.
 * Stereo_Imager checks its side tracker, its refusal of non-finite amounts, and that whole-block
 * processing matches sample-at-a-time processing bit for bit. A plain per-sample reference
 * reproduces its fast shaping to within a few ulps.
 */
#include "dsp/stereo/Cx_Imager.h"
#include "dsp/util/Block_Ramp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
// Small-signal side gain of one imager with width amount s.
double expectedSideGain (double s)
{
    // Rounds s * 0.9 to single precision before use, so the expected gain carries that rounding;
    // the 1e-5 tolerance in the mode test is measured against this rounded value.
    const double d = (double) (float) (s * 0.9);
    const double f = 2.4 * d;
    const double t = 1.0 - 1.0 / (0.24 * d + 1.0);
    // Small-signal slope of the plain shaping in the last test: the sine term is linear in h with
    // slope halfPi and the 1 − cos term is second order. So a side h becomes h(1 + f(halfPi −
    // 1))(1 − t). For s = 1: d = 0.9, f = 2.16, t ≈ 0.1776, giving about 2.2329 × 0.8224 ≈ 1.836.
    return (1.0 + f * (juce::MathConstants<double>::halfPi - 1.0)) * (1.0 - t);
}

// Two-channel buffer holding constant left and right values, so every sample has the same mid and
// side.
juce::AudioBuffer<double> constantPair (double l, double r, int n = 64)
{
    juce::AudioBuffer<double> b (2, n);
    for (int i = 0; i < n; ++i)
    {
        b.setSample (0, i, l);
        b.setSample (1, i, r);
    }
    return b;
}

struct PassCase
{
    int mode;
    bool secondPass;
    // One mode and pass combination with the side ratio it must produce.
    double sideGain; // expected, from the mode's formula with amount 1, a = 0.5, b = 1.5
};
} // namespace

TEST (Cx_Imager, EachModeKeepsMidAndScalesSideByItsFormula)
{
    // The multiplier t equals amount + 0.125 (1.125 here, 1.025 for amount 0.9 below). Pass one
    // uses weight a with a negative factor (narrowing) and pass two uses weight b. For example,
    // mode 1 pass two gives 1 + 2 × 0.0162 × 1.125 × 1.5 ≈ 1.0547, and mode 3 pass two leaves the
    // side at 1.
    const double t = 1.0 + 0.125, a = 0.5, b = 1.5;
    const PassCase cases[] = {
        { 0, false, expectedSideGain (-0.017 * t * a) },  { 0, true, expectedSideGain (0.016 * t * b) },
        { 1, false, expectedSideGain (-0.03 * t * a) },   { 1, true, 1.0 + 2.0 * 0.016200000000000003 * t * b },
        { 2, false, expectedSideGain (-0.002 * t * a) },  { 2, true, expectedSideGain (0.0027 * t * b) },
        { 3, false, expectedSideGain (-0.0085 * t * a) }, { 3, true, 1.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "mode " << c.mode << (c.secondPass ? " pass two" : " pass one"));
        Cx_Imager imager;
        imager.prepareToPlay (96000.0, 2);
        imager.mode = c.mode;
        imager.Set_Imager_Amount (1.0, a, b);

        // Side 0.15 and mid 0.05 are small enough for the small-signal gain to hold.
        const double inL = 0.1, inR = -0.05;
        auto buffer = constantPair (inL, inR);
        if (c.secondPass)
            imager.processPassTwo (buffer);
        else
            imager.processPassOne (buffer);

        // Checks samples 0, 13, 26, 39 and 52 of the 64.
        for (int i = 0; i < buffer.getNumSamples(); i += 13)
        {
            const double l = buffer.getSample (0, i), r = buffer.getSample (1, i);
            EXPECT_NEAR (l + r, inL + inR, 1e-12);
            // Because the input is constant, the ratio of output to input side is the pass's side
            // gain.
            EXPECT_NEAR ((l - r) / (inL - inR), c.sideGain, 1e-5);
        }
        // Mode 3 pass two expects a gain of exactly 1, so only that case skips the check that the
        // width changed.
        if (c.mode != 3 || !c.secondPass)
        {
            EXPECT_GT (std::abs (c.sideGain - 1.0), 1e-3); // the case really changes the width
        }
    }
}

TEST (Cx_Imager, NarrowingAndWideningDirections)
{
    Cx_Imager imager;
    imager.prepareToPlay (48000.0, 2);
    imager.Set_Imager_Amount (0.8, 1.0, 1.0);
    // Imager A narrows with a negative drive; imager B widens with a positive one.
    EXPECT_LT (imager.imagerA.getDrive(), 0.0);
    EXPECT_GT (imager.imagerB.getDrive(), 0.0);

    auto narrowed = constantPair (0.3, -0.3);
    imager.processPassOne (narrowed);
    // The input side is 0.6; pass one must shrink it and pass two must grow it.
    EXPECT_LT (narrowed.getSample (0, 10) - narrowed.getSample (1, 10), 0.6);

    auto widened = constantPair (0.3, -0.3);
    imager.processPassTwo (widened);
    EXPECT_GT (widened.getSample (0, 10) - widened.getSample (1, 10), 0.6);
}

TEST (Cx_Imager, MonoPreparedSkipsBothPassesAndZeroAmountSkipsOnlyPassOne)
{
    Cx_Imager mono;
    mono.prepareToPlay (48000.0, 1);
    mono.Set_Imager_Amount (1.0, 1.0, 1.0);
    auto buffer = constantPair (0.4, -0.2);
    mono.processPassOne (buffer);
    mono.processPassTwo (buffer);
    // An imager prepared for one channel leaves a stereo buffer bit-identical through both passes.
    EXPECT_EQ (buffer.getSample (0, 5), 0.4);
    EXPECT_EQ (buffer.getSample (1, 5), -0.2);

    // A one-channel buffer on a stereo-prepared imager never touches channel 1.
    Cx_Imager stereo;
    stereo.prepareToPlay (48000.0, 2);
    juce::AudioBuffer<double> single (1, 16);
    single.clear();
    stereo.processPassOne (single);
    stereo.processPassTwo (single);
    EXPECT_EQ (single.getSample (0, 3), 0.0);

    // With amount 0, pass one returns the input exactly while pass two still alters the side of
    // 0.6.
    stereo.Set_Imager_Amount (0.0, 1.0, 1.0);
    auto first = constantPair (0.4, -0.2);
    stereo.processPassOne (first);
    EXPECT_EQ (first.getSample (0, 5), 0.4);
    auto second = constantPair (0.4, -0.2);
    stereo.processPassTwo (second);
    EXPECT_NE (second.getSample (0, 5) - second.getSample (1, 5), 0.6);
}

TEST (Cx_Imager, IdenticalChannelsPassUnchanged)
{
    for (int mode = 0; mode < 4; ++mode)
    {
        Cx_Imager imager;
        imager.prepareToPlay (44100.0, 2);
        imager.mode = mode;
        imager.Set_Imager_Amount (1.0, 0.2, 1.0);
        auto buffer = constantPair (0.25, 0.25);
        imager.processPassOne (buffer);
        imager.processPassTwo (buffer);
        // Equal channels have zero side, so no mode may move them by more than 1e-15.
        EXPECT_NEAR (buffer.getSample (0, 7), 0.25, 1e-15);
        EXPECT_NEAR (buffer.getSample (1, 7), 0.25, 1e-15);
    }
}

TEST (Cx_Imager, ModeOneLeavesImagerBAndUnknownModeChangesOnlyTheAmount)
{
    Cx_Imager imager;
    const double bBefore = imager.imagerB.getAmount();
    imager.mode = 1;
    imager.Set_Imager_Amount (0.9, 1.0, 2.0);
    EXPECT_EQ (imager.imagerB.getAmount(), bBefore);
    // In mode 1, pass two uses a linear side gain of 0.0162 × (0.9 + 0.125) × 2.0 ≈ 0.0332 and
    // leaves imager B's amount as it was.
    EXPECT_DOUBLE_EQ (imager.getSimpleSideGain(), 0.016200000000000003 * 1.025 * 2.0);

    // Mode 4 is outside 0–3: only the overall amount is stored and imager A keeps its previous
    // amount.
    imager.mode = 4;
    const double aBefore = imager.imagerA.getAmount();
    imager.Set_Imager_Amount (0.3, 1.0, 1.0);
    EXPECT_EQ (imager.getAmount(), 0.3);
    EXPECT_EQ (imager.imagerA.getAmount(), aBefore);
}

TEST (Stereo_Imager, TrackerRemovesSideOffsetAndPreparationRecomputes)
{
    Stereo_Imager imager;
    imager.setAmount (0.0, 0.2);
    imager.prepareToPlay (48000.0, 2);
    // The rate ratio scales with the rate, about 0.99999984 at 48 kHz. The tracker coefficient is
    // the cube of 0.2 (rounded to float) divided by that ratio, about 0.008.
    EXPECT_NEAR (imager.getRateRatio(), 2.08333e-05 * 48000.0, 1e-15);
    EXPECT_NEAR (imager.getTrackerCoefficient(), std::pow ((double) 0.2f, 3.0) / imager.getRateRatio(), 1e-15);

    // Side 0.2 and mid 1.0 held for 20000 samples; by the end the tracker has pulled the side
    // under 1e-6 while L + R stays 1.0.
    auto buffer = constantPair (0.6, 0.4, 20000);
    imager.ImagerProcess (buffer);
    // A constant side signal is followed by the tracker and removed over time.
    const double endSide = buffer.getSample (0, 19999) - buffer.getSample (1, 19999);
    EXPECT_LT (std::abs (endSide), 1e-6);
    EXPECT_NEAR (buffer.getSample (0, 19999) + buffer.getSample (1, 19999), 1.0, 1e-12);

    imager.prepareToPlay (96000.0, 2);
    // Preparing again clears the tracker's state.
    EXPECT_EQ (imager.getTrackerState(), 0.0);
}

TEST (Stereo_Imager, RefusesNonFiniteAmounts)
{
    Stereo_Imager imager;
    imager.setAmount (0.5, 0.0);
    imager.setAmount (std::nan (""), 0.0);
    imager.setAmount (1.0e9, 0.0);
    // NaN and 1e9 are both rejected, so the amount set before them survives.
    EXPECT_EQ (imager.getAmount(), 0.5);
}

// The fast imager shapes two samples at a time: a whole block must give exactly the samples of the same block
// fed one sample at a time, for amounts that fold several times, with the tracker on, with gains, with
// special values in the signal and with one channel (left and right the same samples).
TEST (Stereo_Imager, WholeBlocksGiveTheSamplesOfOneSampleAtATime)
{
    // Compares raw bit patterns, so a difference of sign on zero or of one rounding fails the
    // test.
    const auto bitsOf = [] (double v)
    {
        std::uint64_t b;
        std::memcpy (&b, &v, sizeof b);
        return b;
    };
    // With a tracker samples run one after the other; without one (the strip's imagers) four at a time.
    for (const double trackerAmount : { 0.6, 0.0 })
        for (const double amount : { 0.3, 1.0, 2.7, -0.8 })
            for (const int channels : { 1, 2 })
            {
                // Two identically set imagers, so any state they keep evolves the same way in
                // both.
                Stereo_Imager whole, single;
                for (auto* imager : { &whole, &single })
                {
                    imager->prepareToPlay (96000.0, channels);
                    imager->setAmount (amount, trackerAmount);
                }
                constexpr int n = 301; // odd: the last sample runs alone
                juce::AudioBuffer<double> a (channels, n);
                for (int c = 0; c < channels; ++c)
                    for (int i = 0; i < n; ++i)
                        a.setSample (c, i, 0.9 * std::sin (0.05 * i * (c + 1)) + 0.3 * std::cos (0.31 * i));
                // Positive and negative zero, a value far past the clamps, and a tiny negative
                // value. On one channel, channels − 1 is channel 0, so all four land in the same
                // channel.
                a.setSample (0, 10, 0.0);
                a.setSample (0, 11, -0.0);
                a.setSample (channels - 1, 12, 40.0);
                a.setSample (0, 13, -1e-300);
                juce::AudioBuffer<double> b;
                b.makeCopyOf (a);

                // Input gain 1.5 and output gain 0.7, matching the order in which the last test
                // passes them.
                whole.ImagerProcess (a, 1.5, 0.7);
                for (int i = 0; i < n; ++i)
                {
                    // One-sample buffer aliasing b at offset i, so the single imager processes b
                    // in place, one sample per call.
                    juce::AudioBuffer<double> one (b.getArrayOfWritePointers(), channels, i, 1);
                    single.ImagerProcess (one, 1.5, 0.7);
                }
                for (int c = 0; c < channels; ++c)
                    for (int i = 0; i < n; ++i)
                        ASSERT_EQ (bitsOf (a.getSample (c, i)), bitsOf (b.getSample (c, i)))
                            << "amount " << amount << ", tracker " << trackerAmount << ", " << channels
                            << " channel(s), channel " << c << " sample " << i;
            }
}

// The second pass with the gain stage after it, in one call, against the pass on its own followed by the gain
// as a pass of its own (Block_Ramp's products): for every mode, with the stage switched off, a gain that stays
// put (which rides on imager B's pass: to the rounding of one product) and one that glides (exact), on two
// channels and on one (gain only).
TEST (Cx_Imager, PassTwoAppliesTheGainAfterIt)
{
    struct Gains
    {
        double from, to;
    };
    // Runs 2 × 4 × 2 × 3 = 48 combinations.
    for (const int channels : { 2, 1 })
        for (const int mode : { 0, 1, 2, 3 })
            for (const bool widen : { true, false })
                for (const Gains gains : { Gains { 0.8317, 0.8317 }, Gains { 1.0, 1.0 }, Gains { 0.5, 1.7 } })
                {
                    Cx_Imager folded, separate;
                    for (auto* imager : { &folded, &separate })
                    {
                        // Both imagers are prepared for two channels even when the buffer has only
                        // one, so one-channel runs exercise the gain alone.
                        imager->prepareToPlay (96000.0, 2);
                        imager->mode = mode;
                        imager->Set_Imager_Amount (1.2, 0.3, 1.4);
                    }
                    constexpr int n = 203;
                    juce::AudioBuffer<double> a (channels, n);
                    for (int c = 0; c < channels; ++c)
                        for (int i = 0; i < n; ++i)
                            a.setSample (c, i, 0.8 * std::sin (0.07 * i * (c + 1)) + 0.2 * std::cos (0.23 * i));
                    juce::AudioBuffer<double> b;
                    b.makeCopyOf (a);

                    // The folded call takes the gain ramp and the widen flag. The separate path
                    // runs pass two only when widening and then applies the ramp as its own pass.
                    folded.processPassTwo (a, gains.from, gains.to, widen);
                    if (widen)
                        separate.processPassTwo (b);
                    Block_Ramp::apply (b, channels, n, gains.from, gains.to);
                    // Only a constant gain, while widening on two channels in modes 0 or 2, may
                    // differ by one product's rounding; every other case must match exactly.
                    const bool rounded = gains.from == gains.to && widen && channels == 2 && (mode == 0 || mode == 2);
                    for (int c = 0; c < channels; ++c)
                        for (int i = 0; i < n; ++i)
                        {
                            const double expected = b.getSample (c, i);
                            if (rounded)
                                ASSERT_NEAR (a.getSample (c, i), expected, 1e-15 * std::max (1.0, std::abs (expected)))
                                    << "mode " << mode << ", sample " << i;
                            else
                                ASSERT_EQ (a.getSample (c, i), expected)
                                    << "mode " << mode << ", widen " << widen << ", " << channels
                                    << " channel(s), gain " << gains.from << " to " << gains.to << ", sample " << i;
                        }
                }
}

// The fast imager against its shaping written out plainly, one sample at a time with a branch per sign
// (the same polynomials): narrowing and widening, amounts that fold, inputs loud enough to reach the
// clamps, both signs of the side and zero side, with gains.
TEST (Stereo_Imager, FastShapingMatchesThePlainPerSampleForm)
{
    // Odd polynomial in x evaluated in Horner form, with the same coefficients as the imager's
    // shaping.
    const auto sine = [] (double x)
    {
        const double x2 = x * x;
        return x * (1.0 + x2 * (-0.1660500019788742 + 0.00761000020429492 * x2));
    };
    const auto oneMinusCosine = [] (double o)
    {
        const double o2 = o * o;
        return o2
               * (0.5
                  + o2
                        * (-0.04166664183139801
                           + o2 * (0.001388839678838849 + o2 * (-2.476090048730839e-05 + 2.605000020139414e-07 * o2))));
    };
    const double e = juce::MathConstants<double>::halfPi, pi = juce::MathConstants<double>::pi;
    const double inputGain = 0.37, outputGain = 2.1, afterGain = 0.8;

    // Small amounts of both signs, plus amounts large enough that the drive exceeds 1 and the side
    // is folded.
    for (const double amount : { -0.02, 0.016, 0.6, -0.8, 1.0, 2.7 })
    {
        Stereo_Imager imager;
        imager.prepareToPlay (48000.0, 2);
        imager.setAmount (amount, 0.0);
        constexpr int n = 203;
        juce::AudioBuffer<double> buffer (2, n);
        for (int i = 0; i < n; ++i)
        {
            buffer.setSample (0, i, 3.0 * std::sin (0.05 * i) + 0.4 * std::cos (0.31 * i));
            // Every 17th sample has equal channels, covering zero side.
            buffer.setSample (1, i, i % 17 == 0 ? buffer.getSample (0, i) : 2.0 * std::sin (0.013 * i + 1.0));
        }
        juce::AudioBuffer<double> input;
        input.makeCopyOf (buffer);
        imager.ImagerProcess (buffer, inputGain, outputGain * afterGain);

        for (int i = 0; i < n; ++i)
        {
            const double inL = input.getSample (0, i) * inputGain, inR = input.getSample (1, i) * inputGain;
            double h = inL - inR, f = imager.getDrive();
            // Each whole unit of drive above 1 passes the side through the clamped sine once,
            // keeping its sign; the fraction left in f is blended in below.
            for (; f > 1.0; f -= 1.0)
            {
                // Clamping |h| × halfPi at halfPi is reached because the gained side can exceed 1
                // (up to roughly 3.4 × 0.37).
                const double s = sine (std::min (std::abs (h) * e, e));
                h = h > 0.0 ? s : -s;
            }
            const double l = sine (std::min (std::abs (h) * e, e));
            // Blends h towards the shaped value by f; the negative branch mirrors the positive one
            // so the shaping stays odd in h.
            const double m = h > 0.0 ? h + f * (l - h) : (1.0 - f) * h - f * l;
            const double r = pi * oneMinusCosine (std::min (std::abs (m) * e, e));
            const double t = imager.getMix();
            // Blends towards the pi-scaled 1 − cos term by the mix, mirrored for negative m as
            // above.
            const double u = m > 0.0 ? m + t * (r - m) : (1.0 - t) * m - t * r;
            // The mid passes unchanged and the shaped side replaces the old one, both scaled by
            // the combined output gain.
            const double expected[2] { (u + inL + inR) * 0.5 * outputGain * afterGain,
                                       (inL + inR - u) * 0.5 * outputGain * afterGain };
            for (int c = 0; c < 2; ++c)
                ASSERT_NEAR (buffer.getSample (c, i), expected[c], 2e-15 * std::max (1.0, std::abs (expected[c])))
                    << "amount " << amount << ", channel " << c << ", sample " << i;
        }
    }
}
