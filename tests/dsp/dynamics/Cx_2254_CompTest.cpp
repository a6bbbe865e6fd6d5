/*
 * Checks that Cx_2254_Comp turns its public settings into the expected values on its mainEngine
 * and firstStage, and that processAudio shapes audio as predicted. Each case builds a compressor
 * with makeComp and may change some fields. It then calls updateParams_Comp, Set_Comp_SC_EQ or
 * Set_Param_For_Comp_Bypass, and only after that call do the assertions read the engine. Most
 * cases are driven by tables of expected values per family, nuance, ratio index and recovery
 * index. The processing cases compare rendered blocks against plain references, replayed random
 * draws or closed-form ramps.
 */
#include "dsp/dynamics/Cx_2254_Comp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
// Sample rate and block size shared by every compressor that makeComp prepares; the shelf K checks
// and the ramp fraction i / blockSize both depend on them.
constexpr double rate = 48000.0;
constexpr int blockSize = 256;

// prepareToPlay runs first, then the fields are written, and updateParams_Comp runs last to push
// them to the engine. The defaults pick ratio index 2 and recovery index 1, whose threshold
// offsets in the tables below are both 0.0, so a case that varies one table sees only that table's
// offset.
std::unique_ptr<Cx_2254_Comp> makeComp (int family, bool nuance, double condition = 0.5)
{
    auto comp = std::make_unique<Cx_2254_Comp> (4);
    comp->prepareToPlay (rate, blockSize, 2);
    comp->family = family;
    comp->nuance = nuance;
    comp->condition = condition;
    comp->thresholdDb = -10.0;
    comp->ratioIndex = 2.0f;
    comp->recoveryIndex = 1;
    comp->mix = 1.0;
    comp->updateParams_Comp();
    return comp;
}

// Two-channel sine at 0.13 rad per sample, with the right channel shifted by 0.4 rad so the two
// channels differ and the mid/side case gets a non-zero side signal.
juce::AudioBuffer<double> tone (double amplitude, int n = blockSize)
{
    juce::AudioBuffer<double> b (2, n);
    for (int i = 0; i < n; ++i)
    {
        b.setSample (0, i, amplitude * std::sin (0.13 * i));
        b.setSample (1, i, amplitude * std::sin (0.13 * i + 0.4));
    }
    return b;
}
} // namespace

TEST (Cx_2254_Comp, RatioTablesReachTheEngine)
{
    struct Row
    {
        int family;
        double ratio[5], thresholdOffset[5], wet[5];
    };
    // One row per family: for each ratio index 0..4, the engine ratio, the threshold offset added
    // to the -10 dB setting, and the wet factor before mix scaling.
    const Row rows[] = {
        { 0, { 1.7, 2.3, 3.3, 4.8, 7.5 }, { -3.0, -1.4, 0.0, 0.1, 0.2 }, { 0.992, 0.9935, 0.995, 0.9965, 0.998 } },
        { 1, { 1.8, 2.5, 3.4, 4.6, 7.4 }, { -4.0, -1.5, 0.0, 0.1, 0.2 }, { 0.961, 0.963, 0.965, 0.967, 0.969 } },
    };
    for (const auto& row : rows)
        for (int r = 0; r < 5; ++r)
        {
            SCOPED_TRACE (testing::Message() << "family " << row.family << " ratio " << r);
            auto comp = makeComp (row.family, false);
            // A mix below 1 shows that wet is the table factor times mix: family 0 at index 2
            // gives 0.995 * 0.8 = 0.796.
            comp->mix = 0.8;
            comp->ratioIndex = (float) r;
            comp->updateParams_Comp();
            // Condition 0.5, recovery "400ms" (no offset), threshold -10 dB.
            const double expectedThreshold = row.family == 0 ? -10.0 + row.thresholdOffset[r] - 21.0
                                                             : -10.0 + row.thresholdOffset[r] + 0.75 - 14.0;
            // Family 0 adds its offset and -21 dB, while family 1 adds its offset, 0.75 and -14
            // dB. At index 0 that gives -10 - 3 - 21 = -34 dB and -10 - 4 + 0.75 - 14 = -27.25 dB.
            EXPECT_NEAR (comp->mainEngine->ratio, row.ratio[r], 1e-6);
            EXPECT_NEAR (comp->mainEngine->threshold, expectedThreshold, 1e-5);
            EXPECT_NEAR (comp->wet, row.wet[r] * 0.8, 1e-12);
        }

    // An index outside the table keeps the last values.
    auto comp = makeComp (0, false);
    // Index 7 has no table entry, so the engine keeps the ratio from makeComp's index 2, which is
    // 3.3, not the table's last value of 7.5.
    comp->ratioIndex = 7.0f;
    comp->updateParams_Comp();
    EXPECT_NEAR (comp->mainEngine->ratio, 3.3, 1e-6);
}

TEST (Cx_2254_Comp, RecoveryTablesAndAuto)
{
    struct Row
    {
        int family;
        double release[5], amount[5], thresholdOffset[5];
    };
    // For each recovery index 0..4: the engine release, the variable-release amount before
    // scaling, and the threshold offset. Index 4 is the automatic setting.
    const Row rows[] = {
        { 0, { 75, 330, 640, 1075, 117 }, { 25, 100, 200, 375, 30 }, { 1.2, 0.0, -0.6, -2.0, -1.3 } },
        { 1, { 102, 400, 700, 1500, 82 }, { 25, 100, 200, 375, 30 }, { 1.6, 0.0, -1.3, -2.5, -2.5 } },
    };
    for (const auto& row : rows)
        for (int k = 0; k < 5; ++k)
        {
            SCOPED_TRACE (testing::Message() << "family " << row.family << " recovery " << k);
            auto comp = makeComp (row.family, false, 0.5);
            comp->recoveryIndex = k;
            comp->updateParams_Comp();
            EXPECT_NEAR (comp->mainEngine->release, row.release[k], 1e-9);
            const double expectedThreshold = row.family == 0 ? -10.0 + row.thresholdOffset[k] - 21.0
                                                             : -10.0 + row.thresholdOffset[k] + 0.75 - 14.0;
            EXPECT_NEAR (comp->mainEngine->threshold, expectedThreshold, 1e-5);
            // At condition 0.5 the amount scale is 0.8 * 0.5 + 0.8 = 1.2 for family 0 and 0.8 *
            // 0.5 - 0.65 = -0.25 for family 1, so index 1 (amount 100) expects 120 and -25.
            const double releaseScale = row.family == 0 ? 0.8 * 0.5 + 0.8 : 0.8 * 0.5 - 0.65;
            EXPECT_NEAR (comp->mainEngine->variableRelease, releaseScale * row.amount[k], 1e-12);
            // Only index 4 switches automatic recovery on, and it must show on both the wrapper
            // and the engine.
            EXPECT_EQ (comp->autoRecovery, k == 4);
            EXPECT_EQ (comp->mainEngine->autoRelease, k == 4);
        }
}

TEST (Cx_2254_Comp, EngineArgumentsPerFamilyAndNuance)
{
    // Condition 0.5, threshold -10, ratio "3:1" (no offset), recovery "400ms", every offset set.
    struct Row
    {
        int family;
        bool nuance;
        double thresholdShift, ratio, attack, release, knee, rms, masterParallel, glueAmount;
        int algorithm, highPass, glueType;
        double feedback, variableAttack;
    };
    // Expected engine arguments per family and nuance, on top of the common offset sum s. Nuance
    // multiplies the ratio (1.6 * 3.3 = 5.28 for family 0, 1.5 * 3.4 = 5.1 for family 1), halves
    // the release (330 to 165, 400 to 200) and raises glueAmount to 85. Family 0 with nuance
    // shifts the threshold by 80 / 150 - 20.8, about -20.27 dB.
    const Row rows[] = {
        { 0, false, -21.0, 3.3, 9.5, 330.0, 25.0, 20.0, 0.0, 35.0, 0, 30, 3, 25.0, -6.0 },
        { 0, true, 80.0 / 150.0 - 20.8, 1.6 * 3.3, 10.7, 165.0, 25.0, 4.0, 1.0, 85.0, 0, 230, 3, 25.0, -6.0 },
        { 1, false, 0.75 - 14.0, 3.4, 1.0, 400.0, 0.0, 0.502, 0.0, 35.0, 3, 0, 0, 20.0, -0.45 },
        { 1, true, 0.8 + 60.0 / 150.0 - 14.3, 1.5 * 3.4, 1.1, 200.0, 0.0, 1.3 * 0.002 + 0.65, 1.0, 85.0, 3, 150, 0,
          20.0, -0.45 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << "family " << row.family << " nuance " << row.nuance);
        auto comp = makeComp (row.family, row.nuance);
        // These offsets are written after makeComp, so updateParams_Comp must run again before the
        // engine reflects them.
        comp->routingOffset = 1.5;
        comp->modelThresholdOffset = -3.4;
        comp->measurementSetting = 8.0;
        comp->preampOffset = 1.0;
        comp->updateParams_Comp();
        // The offsets and the -10 dB threshold add up to 1.5 - 3.4 + 8.0 - 10.0 + 1.0 = -2.9, so
        // family 0 without nuance expects -2.9 - 21 = -23.9 dB.
        const double s = 1.5 - 3.4 + 8.0 - 10.0 + 1.0;
        const auto& e = *comp->mainEngine;
        EXPECT_NEAR (e.threshold, s + row.thresholdShift, 1e-5);
        EXPECT_NEAR (e.ratio, row.ratio, 1e-5);
        EXPECT_NEAR (e.attack, row.attack, 1e-6);
        EXPECT_NEAR (e.release, row.release, 1e-4);
        EXPECT_EQ (e.knee, row.knee);
        EXPECT_NEAR (e.rmsTime, row.rms, 1e-6);
        EXPECT_NEAR (e.masterParallel, row.masterParallel, 1e-9);
        EXPECT_NEAR (e.glueAmount, row.glueAmount, 1e-9);
        EXPECT_EQ (e.getActiveAlgorithm(), row.algorithm);
        EXPECT_EQ (e.sidechainHighPassHz, row.highPass);
        EXPECT_EQ (e.glueType, row.glueType);
        EXPECT_EQ (e.feedbackAmount, row.feedback);
        EXPECT_EQ (e.variableAttack, row.variableAttack);
        // Routing, floor, stereo link and engine mix must come out the same in all four rows.
        EXPECT_EQ (e.routing, 2);
        EXPECT_EQ (e.floorDb, -60.0);
        EXPECT_TRUE (e.stereoLink);
        EXPECT_EQ (e.mix, 1.0);
    }
}

TEST (Cx_2254_Comp, SidechainEqualiserShelves)
{
    struct Case
    {
        int family;
        bool nuance;
        int lowIndex;
        double lowGain;
        int midIndex;
        double midGain;
        int hiIndex;
        double hiGain;
        bool preEq;
        double lowShelf, highShelf;
    };
    // Each case lists the three band index/gain pairs, the pre-EQ flag, and the expected low and
    // high shelf gains. With preEq false, family 0 stays at its bases of -9.24 and 5.4 dB whatever
    // the bands say. With preEq true, a low band at index 4 and +10 dB lifts the low shelf by 4 dB
    // to -5.24 dB, while -10 dB or index 0 leaves it at the base.
    const Case cases[] = {
        { 0, false, 4, 10.0, 2, 4.0, 1, 8.0, false, -9.24, 5.4 }, // "Post EQ": bases whatever the bands
        { 0, false, 0, 0.0, 0, 0.0, 0, 0.0, false, -9.24, 5.4 }, // "EQ Enable" Off
        { 0, false, 4, 10.0, 0, 0.0, 0, 0.0, true, -5.24, 5.4 },
        { 0, false, 4, -10.0, 0, 0.0, 0, 0.0, true, -9.24, 5.4 },
        { 0, false, 0, 10.0, 0, 0.0, 0, 0.0, true, -9.24, 5.4 },
        { 1, true, 0, 0.0, 2, 4.0, 2, 8.0, true, -5.35, 12.0 },
        { 1, false, 0, 0.0, 6, -6.0, 1, 4.0, true, -7.35, 6.0 },
        { 0, true, 0, 0.0, 3, 6.0, 0, 0.0, true, -4.5, 4.5 }, // hiIndex 0: the mid band does not reach the shelf
    };
    for (const auto& c : cases)
    {
        auto comp = makeComp (c.family, c.nuance);
        // The shelves are off on a fresh compressor; after Set_Comp_SC_EQ both must be on.
        EXPECT_FALSE (comp->mainEngine->sidechainLowShelfOn);
        comp->Set_Comp_SC_EQ (c.lowIndex, c.lowGain, c.midIndex, c.midGain, c.hiIndex, c.hiGain, c.preEq);
        const auto& e = *comp->mainEngine;
        EXPECT_TRUE (e.sidechainLowShelfOn && e.sidechainHighShelfOn);
        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_NEAR (e.sidechainLowShelf[ch].gainDb, c.lowShelf, 1e-5);
            EXPECT_NEAR (e.sidechainHighShelf[ch].gainDb, c.highShelf, 1e-5);
            EXPECT_EQ (e.sidechainLowShelf[ch].filterType, 7);
            EXPECT_EQ (e.sidechainHighShelf[ch].filterType, 8);
            // K is the prewarped tan(pi f / fs) of a 211 Hz low shelf and a 1600 Hz high shelf,
            // and it is the same in every case regardless of family, nuance or bands.
            EXPECT_NEAR (e.sidechainLowShelf[ch].K, std::tan (juce::MathConstants<double>::pi * 211.0 / rate), 1e-12);
            EXPECT_NEAR (e.sidechainHighShelf[ch].K, std::tan (juce::MathConstants<double>::pi * 1600.0 / rate), 1e-12);
        }
    }

    // An unknown mid index keeps the previous factor (0 if none was chosen yet).
    auto comp = makeComp (1, true);
    // On a fresh family 1 nuance compressor, mid index 7 adds nothing and the high shelf lands at
    // 9 dB. After a call with the valid index 2, the same index 7 reproduces index 2's 12 dB.
    comp->Set_Comp_SC_EQ (0, 0.0, 7, 4.0, 2, 8.0, true);
    EXPECT_NEAR (comp->mainEngine->sidechainHighShelf[0].gainDb, 4.0 + 5.0, 1e-5);
    comp->Set_Comp_SC_EQ (0, 0.0, 2, 4.0, 2, 8.0, true);
    comp->Set_Comp_SC_EQ (0, 0.0, 7, 4.0, 2, 8.0, true);
    EXPECT_NEAR (comp->mainEngine->sidechainHighShelf[0].gainDb, 12.0, 1e-5);
}

TEST (Cx_2254_Comp, CompOffWithoutNoiseLeavesTheSignalUntouched)
{
    // Condition 0, compressor disabled and noise off: the output must equal the input bit for bit.
    auto comp = makeComp (0, false, 0.0);
    comp->enabled = false;
    comp->noiseEnabled = false;
    comp->Set_Param_For_Comp_Bypass (0.0);
    // The meter gain is preset here to show that processing still moves the main engine's meter
    // even though the audio passes untouched.
    comp->mainEngine->finalGainLeft = 0.5;

    const auto input = tone (1.0);
    auto block = input;
    comp->processAudio (block);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            ASSERT_EQ (block.getSample (c, i), input.getSample (c, i));

    // The first stage keeps running and reducing gain while bypassed, although none of its
    // reduction reaches the output.
    EXPECT_LT (std::min (comp->firstStage->finalGainLeft, comp->firstStage->finalGainRight), 1.0);
    // Over one 256-sample block the left meter rises from 0.5 to 0.51; the right meter, never
    // lowered, stays at 1.0.
    EXPECT_NEAR (comp->mainEngine->finalGainLeft, 0.51, 1e-12); // the meters recover
    EXPECT_EQ (comp->mainEngine->finalGainRight, 1.0);
}

TEST (Cx_2254_Comp, CompOffWithNoiseAddsTextureFromTheFirstStage)
{
    const double condition = 0.1;
    auto comp = makeComp (0, false, condition);
    comp->enabled = false;
    comp->Set_Param_For_Comp_Bypass (condition);
    // The bypass call sets the first stage's threshold from condition: 20 * 0.1 - 12 = -10 dB.
    EXPECT_NEAR (comp->firstStage->threshold, 20.0 * condition - 12.0, 1e-5);

    // Seeding the per-thread generator and a second generator with the same value lets the test
    // replay the draws that processAudio makes, one per 256-sample block.
    Cx_2254_Comp::threadRandom().setSeed (1234);
    juce::Random replay (1234);
    const double d = 1.0 - 2e-5 * replay.nextInt (100);

    const auto input = tone (1.0, 4 * blockSize);
    auto block = input;
    comp->processAudio (block);

    // Each block uses the first stage's gain at the end of that block; check the last one.
    const double g1 = std::min (comp->firstStage->finalGainLeft, comp->firstStage->finalGainRight);
    ASSERT_LT (g1, 1.0);
    // Skips ahead to the fourth draw, which is the one the last of the four blocks uses.
    double d4 = d;
    for (int k = 1; k < 4; ++k)
        d4 = 1.0 - 2e-5 * replay.nextInt (100);
    // t is the first stage's reduction (1 - g1) scaled by the block's draw, which lies between
    // 0.998 and 1.0, taken in float precision. The texture amount is condition * 0.05 * t cubed.
    const float t = (float) ((1.0 - g1) * d4);
    const double amount = condition * 0.05 * t * t * t;
    for (int i = 3 * blockSize; i < 4 * blockSize; ++i)
    {
        const double x = input.getSample (0, i);
        // The texture is the input clipped to the range -0.01 to 0.1 and scaled by amount. So x =
        // 0.5 adds 0.1 * amount, while x = -0.5 adds only -0.01 * amount.
        ASSERT_NEAR (block.getSample (0, i), x + amount * std::max (std::min (x, 0.1), -0.01), 1e-15);
    }
    EXPECT_GT (amount, 0.0);

    // No texture in measurement mode.
    comp->measurementOn = true;
    auto again = input;
    comp->processAudio (again);
    EXPECT_EQ (again.getSample (0, 100), input.getSample (0, 100));
}

TEST (Cx_2254_Comp, MakeupAndMixRampAcrossOneBlock)
{
    const auto input = tone (0.9);
    // Fresh compressors with the same settings produce the same compressed signal.
    auto render = [&input] (double previousMakeup, double makeup, double previousWet, double wet,
                            juce::AudioBuffer<double>* second = nullptr)
    {
        // Each render uses a fresh compressor so the compressed signals match across calls. After
        // one block, previousMakeupGain and previousWet must equal the new targets, so a second
        // block, when given, runs without a ramp.
        auto comp = makeComp (0, false);
        comp->noiseEnabled = false;
        comp->previousMakeupGain = previousMakeup;
        comp->makeupGain = makeup;
        comp->previousWet = previousWet;
        comp->wet = wet;
        auto block = input;
        comp->processAudio (block);
        EXPECT_EQ (comp->previousMakeupGain, makeup);
        EXPECT_EQ (comp->previousWet, wet);
        if (second != nullptr)
            comp->processAudio (*second);
        return block;
    };

    // compressed is the reference y. dryOnly holds wet at 0 throughout, and the two ramps move
    // makeup from 1 to 2 and wet from 0 to 1 within the block.
    const auto compressed = render (1.0, 1.0, 1.0, 1.0);
    const auto dryOnly = render (1.0, 1.0, 0.0, 0.0);
    const auto makeupRamp = render (1.0, 2.0, 1.0, 1.0);
    const auto wetRamp = render (1.0, 1.0, 0.0, 1.0);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
        {
            const double y = compressed.getSample (c, i);
            const double x = input.getSample (c, i);
            // The ramp fraction runs from 0 at the first sample to 255/256 at the last. At i =
            // 128, r = 0.5, so the makeup ramp gives 1.5 * y and the wet ramp gives an even blend
            // of y and x.
            const double r = (double) i / blockSize;
            EXPECT_EQ (dryOnly.getSample (c, i), x);
            EXPECT_NEAR (makeupRamp.getSample (c, i), y * (1.0 + r), 1e-12);
            EXPECT_NEAR (wetRamp.getSample (c, i), y * r + x * (1.0 - r), 1e-12);
        }

    // The block after a ramp applies the new value throughout.
    auto steady = input;
    auto reference = input;
    // The second block after a 1-to-2 makeup ramp must be exactly twice the second block of an
    // unramped compressor. The reference compressor processes a throwaway first block so both
    // engines reach their second block in the same state.
    render (1.0, 2.0, 1.0, 1.0, &steady);
    {
        auto comp = makeComp (0, false);
        comp->noiseEnabled = false;
        comp->previousWet = comp->wet = 1.0;
        auto first = input;
        comp->processAudio (first);
        comp->processAudio (reference);
    }
    for (int i = 0; i < blockSize; ++i)
        EXPECT_NEAR (steady.getSample (0, i), 2.0 * reference.getSample (0, i), 1e-12);
}

TEST (Cx_2254_Comp, WithoutNoiseTheReductionDrivenValuesStayAtZero)
{
    // Family 1 with nuance and noise off: the engine compresses, yet the values driven by
    // reduction stay at zero.
    auto comp = makeComp (1, true);
    comp->noiseEnabled = false;
    auto block = tone (0.9, 4 * blockSize);
    comp->processAudio (block);
    EXPECT_LT (comp->mainEngine->finalGainLeft, 1.0);
    EXPECT_EQ (comp->reductionAmount, 0.0);
    EXPECT_EQ (comp->eqLowGain, 0.0f);
    EXPECT_EQ (comp->eqHighGain, 0.0f);
    // nuanceParallel 55 reaches the engine as the fraction 0.55, and the glue filter gain is 35 *
    // 0.14 = 4.9 dB.
    EXPECT_NEAR (comp->nuanceParallel, 55.0, 1e-12);
    EXPECT_NEAR (comp->mainEngine->masterParallel, 0.55, 1e-12);
    EXPECT_NEAR (comp->mainEngine->glueFilter[0].gainDb, 35.0 * 0.14, 1e-12);

    // Turning noise on and running the same block again must move those values above zero.
    comp->noiseEnabled = true;
    comp->processAudio (block);
    EXPECT_GT (comp->reductionAmount, 0.0);
    EXPECT_GT (comp->eqLowGain, 0.0f);
}

TEST (Cx_2254_Comp, MidSideEncodesAroundTheEngine)
{
    // With unity mid/side gains and no compression the encode/decode pair is transparent.
    auto comp = makeComp (0, false);
    // A 40 dB threshold sits far above the 0.01-amplitude tone, so neither compressor reduces gain
    // and the comparison isolates the mid/side encode and decode.
    comp->thresholdDb = 40.0; // far above the signal
    comp->updateParams_Comp();
    comp->noiseEnabled = false;
    comp->midSide = true;
    const auto input = tone (0.01);
    auto block = input;
    comp->processAudio (block);

    auto plain = makeComp (0, false);
    plain->thresholdDb = 40.0;
    plain->updateParams_Comp();
    plain->noiseEnabled = false;
    auto reference = input;
    plain->processAudio (reference);
    // A gain of exactly 1.0 confirms there was no reduction; the 1e-9 tolerance allows for
    // rounding in the encode and decode.
    EXPECT_EQ (comp->mainEngine->finalGainLeft, 1.0);
    // Mid/side halves the level the engine sees, and the decoder restores it.
    for (int i = 0; i < blockSize; ++i)
        EXPECT_NEAR (block.getSample (0, i), reference.getSample (0, i), 1e-9);
}
