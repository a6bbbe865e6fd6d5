/*
 * Checks Cx_Preamp's voicing arithmetic and its block processing against fixed numbers. A fixture
 * pins both stages' seed sources, prepares the preamp, and then writes model and lineMic straight
 * into fields. Tests then call Set_Preamp, Set_Trim or Set_Stereo_Balance, which derive drive,
 * compensation terms, trim and output gains, stage parameters and tone bands, and the tests read
 * those fields back. processAudio turns the stored targets into samples and ramps the trim and
 * output gains from their previous values, so settle() copies each target into its previous field
 * when a test needs flat gains. Other tests cover clamping of bad input, refused preparation, and
 * a sweep showing output stays finite and bounded.
 */
#include "dsp/drive/Cx_Preamp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Converts decibels to a linear amplitude factor as 10^(db/20). gainOf (1.71) is about 1.2176,
// which the first test also checks directly, and gainOf (-3.2) equals 10^-0.16.
double gainOf (double db)
{
    return std::pow (10.0, db / 20.0);
}

struct Preamp_Fixture
{
    Preamp_Fixture (int model, bool mic, int channels = 2, double rate = 48000.0)
    {
        // Constant seed sources make two fixtures built alike process identically. The
        // sample-for-sample comparison in ModNeverRunsTheSecondStage depends on this.
        preamp.stage1.setSeedSource ([] { return 99u; });
        preamp.stage2.setSeedSource ([] { return 98u; });
        // model and lineMic are plain fields set after preparation. The voicing tests call
        // Set_Preamp afterwards so that the derived values reflect them.
        preamp.prepareToPlay (rate, channels, 256);
        preamp.model = model;
        preamp.lineMic = mic;
    }

    // What the owner does after preparing: every ramp starts at its target.
    void settle()
    {
        // Without this step, the first processed block would ramp each gain from its previous
        // value toward its target, and sample comparisons would include that ramp. Wet and dry
        // previous gains both start from the stage's mix.
        preamp.previousTrimGain = preamp.trimGain;
        preamp.previousOutputGain = preamp.outputGain;
        for (auto* stage : { &preamp.stage1, &preamp.stage2 })
        {
            stage->previousWetGain = stage->previousDryGain = stage->mix;
            stage->previousInputGain = stage->inputGain;
        }
    }

    // The channel index is added to the phase so left and right differ. With the default
    // amplitude, sample 10 of channel 1 is 0.5 × sin (1.5), about 0.499.
    juce::AudioBuffer<double> sine (int channels, int n, double amplitude = 0.5) const
    {
        juce::AudioBuffer<double> b (channels, n);
        for (int ch = 0; ch < channels; ++ch)
            for (int j = 0; j < n; ++j)
                b.setSample (ch, j, amplitude * std::sin (0.05 * j + ch));
        return b;
    }

    Cx_Preamp preamp;
};
} // namespace

// Line model 0 at +10 dB gives drive 0.3 and compensationA = 0.52 − 1.56 = −1.04, while the
// high-drive terms stay zero. trimGain 10^−0.16 is gainOf (−3.2), the line-0 trim offset in the
// table test. Stage 2's input gain of 0.99 is 0.5 × the 1.98 stage input gain.
TEST (Cx_Preamp, Line84AtTenDecibels)
{
    Preamp_Fixture f (0, false);
    f.preamp.Set_Preamp (10.0);
    auto& p = f.preamp;
    EXPECT_DOUBLE_EQ (p.drive, 0.3);
    EXPECT_DOUBLE_EQ (p.stageInputGain, 1.98);
    EXPECT_DOUBLE_EQ (p.compensationA, 0.052000000000000005 * 10.0 - 1.56);
    EXPECT_EQ (p.compensationB, 0.0);
    EXPECT_EQ (p.compensationC, 0.0);
    EXPECT_EQ (p.compensationE, 0.0);
    EXPECT_EQ (p.driveTrimDb, 0.0);
    EXPECT_NEAR (p.outputGain, gainOf (1.71), 1e-12);
    EXPECT_NEAR (p.outputGain, 1.2176, 1e-4);
    EXPECT_NEAR (p.trimGain, std::pow (10.0, -0.16), 1e-12);
    EXPECT_EQ (p.stage1.model, 16);
    EXPECT_EQ (p.stage2.model, -14);
    EXPECT_DOUBLE_EQ (p.stage2.inputGain, 0.99);
    EXPECT_EQ (p.stage2.mix, 0.15f);
    EXPECT_DOUBLE_EQ (p.stage2.algorithm14->limit, 2.16);

    // With no drive modulation, the block leaves currentLevel at the drive, 0.3. It sets
    // stage1.mix to 0.3 × 0.8 = 0.24, where 0.8 is the line-0 first-stage mix factor in the table
    // test.
    auto b = f.sine (2, 64);
    p.processAudio (b);
    EXPECT_DOUBLE_EQ (p.currentLevel, 0.3);
    EXPECT_NEAR (p.toneLowGainDb, 0.39, 1e-12);
    EXPECT_NEAR (p.toneHighGainDb, -0.78, 1e-12);
    EXPECT_NEAR (p.stage1.mix, 0.24f, 1e-7);
}

// At 50 dB the high-drive terms take over. trimGain folds driveTrimDb into the trim offset as
// gainOf (−3.2 + 4.0), and compensationA is zero.
TEST (Cx_Preamp, DriveCompensationAtHighAndBoundaryDrive)
{
    Preamp_Fixture f (0, false);
    f.preamp.Set_Preamp (50.0);
    EXPECT_NEAR (f.preamp.compensationC, -1.8, 1e-12);
    EXPECT_NEAR (f.preamp.driveTrimDb, 4.0, 1e-12);
    EXPECT_NEAR (f.preamp.compensationE, -4.0, 1e-12);
    EXPECT_EQ (f.preamp.compensationA, 0.0);
    EXPECT_NEAR (f.preamp.outputGain, gainOf (-8.85), 1e-12);
    EXPECT_NEAR (f.preamp.trimGain, gainOf (-3.2 + 4.0), 1e-12);

    // Exact zeros here show that the low-drive and high-drive tests both exclude 0.5 itself.
    f.preamp.Set_Preamp (30.0); // v exactly 0.5: neither the low nor the high terms
    EXPECT_EQ (f.preamp.compensationA, 0.0);
    EXPECT_EQ (f.preamp.compensationC, 0.0);
    EXPECT_EQ (f.preamp.compensationE, 0.0);
    EXPECT_EQ (f.preamp.driveTrimDb, 0.0);
}

// Each row holds one line/mic and model combination. It lists the trim offset, stage input gain
// and output level at 10 dB, the high-drive terms at 50 dB, and compensationB at −10 dB. It also
// lists the stage models and mixes, the stage-2 gain factor, and the tone bands' frequencies, Qs
// and per-side multipliers.
TEST (Cx_Preamp, TableOfModesAndModels)
{
    struct Row
    {
        bool mic;
        int model;
        double trimOffset, inputGainAt03, outDbAt10;
        double cAt50, trimAt50, eAt50;
        double bAtMinus10;
        int stage1Model, stage2Model;
        float stage1MixFactor, stage2Mix;
        double stage2GainFactor;
        float lowF, lowQ, highF, highQ;
        float lowLeft[3], highRight[3];
    };
    const std::vector<Row> rows = {
        { false,
          0,
          -3.2,
          1.98,
          1.71,
          -1.8,
          4.0,
          -4.0,
          -0.35,
          16,
          -14,
          0.8f,
          0.15f,
          0.5,
          110,
          0.32f,
          7500,
          1.95f,
          { 0.9f, 0.9f, 1.1f },
          { 0.95f, 0.9f, 1.1f } },
        { false,
          1,
          5.0,
          1.09,
          -5.03,
          -1.6,
          2.4,
          -2.4,
          -0.35,
          -12,
          -5,
          0.65f,
          0.11f,
          1.0,
          175,
          0.29f,
          5000,
          1.85f,
          { 1.05f, 0.9f, 0.8f },
          { 1.1f, 0.9f, 0.8f } },
        { false,
          2,
          4.1,
          1.05,
          -4.25,
          -1.36,
          3.2,
          -3.2,
          -0.35,
          -8,
          0,
          0.5f,
          0.0f,
          0.0,
          80,
          0.34f,
          8500,
          2.05f,
          { 1.1f, 1.1f, 0.9f },
          { 1.05f, 1.1f, 0.9f } },
        { true,
          0,
          5.0,
          2.39,
          -6.62,
          -2.8,
          4.0,
          -3.2,
          0.0,
          16,
          -14,
          0.75f,
          0.15f,
          0.5,
          110,
          0.32f,
          7500,
          1.95f,
          { 0.9f, 0.9f, 0.9f },
          { 0.95f, 0.9f, 0.9f } },
        { true,
          1,
          8.4,
          1.55,
          -9.04,
          -2.8,
          4.0,
          -3.2,
          0.55,
          -12,
          -5,
          0.52f,
          0.3f,
          1.0,
          175,
          0.29f,
          5000,
          1.85f,
          { 1.05f, 0.9f, 0.8f },
          { 1.1f, 0.9f, 0.8f } },
        { true,
          2,
          6.7,
          2.4,
          -7.95,
          -2.04,
          4.0,
          -3.4,
          -0.15,
          -8,
          0,
          0.45f,
          0.0f,
          0.0,
          80,
          0.34f,
          8500,
          2.05f,
          { 1.1f, 1.1f, 0.95f },
          { 1.05f, 1.1f, 0.95f } },
    };

    // Each row runs the same sequence on one fixture: voicing at 10 dB, one block with modulation
    // 0.1, then 50 dB and finally −10 dB. Each later Set_Preamp call overwrites the values read
    // before it.
    for (const auto& r : rows)
    {
        Preamp_Fixture f (r.model, r.mic);
        auto& p = f.preamp;
        const std::string where = std::string (r.mic ? "MIC " : "LINE ") + std::to_string (r.model);

        p.Set_Preamp (10.0);
        EXPECT_DOUBLE_EQ (p.trimOffsetDb, r.trimOffset) << where;
        EXPECT_NEAR (p.stageInputGain, r.inputGainAt03, 1e-12) << where;
        EXPECT_NEAR (p.outputGain, gainOf (r.outDbAt10), 1e-12) << where;
        EXPECT_EQ (p.stage1.model, r.stage1Model) << where;
        EXPECT_EQ (p.stage2.model, r.stage2Model) << where;
        EXPECT_EQ (p.stage2.mix, r.stage2Mix) << where;
        // Stage 2's input gain is the row's factor times the stage input gain, for example 1.0 ×
        // 1.09 for line model 1. Model 2's factor of 0 gives stage 2 zero input gain.
        EXPECT_NEAR (p.stage2.inputGain, r.stage2GainFactor * r.inputGainAt03, 1e-12) << where;
        EXPECT_EQ (p.toneLow.bandType, 1);
        EXPECT_EQ (p.toneHigh.bandType, 4);
        EXPECT_EQ (p.toneLow.frequency, r.lowF) << where;
        EXPECT_EQ (p.toneLow.q, r.lowQ) << where;
        EXPECT_EQ (p.toneHigh.frequency, r.highF) << where;
        EXPECT_EQ (p.toneHigh.q, r.highQ) << where;
        EXPECT_EQ (p.toneLow.leftFrequencyMultiplier, r.lowLeft[0]) << where;
        EXPECT_EQ (p.toneLow.leftQMultiplier, r.lowLeft[1]) << where;
        EXPECT_EQ (p.toneLow.leftGainMultiplier, r.lowLeft[2]) << where;
        EXPECT_EQ (p.toneHigh.rightFrequencyMultiplier, r.highRight[0]) << where;
        EXPECT_EQ (p.toneHigh.rightQMultiplier, r.highRight[1]) << where;
        EXPECT_EQ (p.toneHigh.rightGainMultiplier, r.highRight[2]) << where;

        auto b = f.sine (2, 32);
        p.driveModulation = 0.1;
        p.processAudio (b);
        // The level here is 0.4, the 0.3 drive plus the 0.1 modulation, so the first stage's mix
        // is 0.4 × the row's factor. The product is formed in double and cast to float before
        // comparing.
        EXPECT_NEAR (p.stage1.mix, static_cast<float> (0.4 * static_cast<double> (r.stage1MixFactor)), 1e-7) << where;

        p.Set_Preamp (50.0);
        EXPECT_NEAR (p.compensationC, r.cAt50, 1e-12) << where;
        EXPECT_NEAR (p.driveTrimDb, r.trimAt50, 1e-12) << where;
        EXPECT_NEAR (p.compensationE, r.eAt50, 1e-12) << where;

        p.Set_Preamp (-10.0);
        EXPECT_NEAR (p.compensationB, r.bAtMinus10, 1e-12) << where;
    }
}

// Reads stage 1's balance width (divided by 0.2) and skew after Set_Stereo_Balance (1.0) for
// several voicings; stage 2's balance stays zero in every row. For example, line model 1 at 50 dB
// expects a skew of 0.3 × (0.272 − 0.1904) = 0.02448.
TEST (Cx_Preamp, StereoBalanceTable)
{
    struct Row
    {
        int model;
        bool mic;
        double preampDb, p, q;
    };
    const std::vector<Row> rows = {
        { 0, false, 10.0, 0.21, 0.008 },
        { 0, false, 50.0, 0.15, 0.0288 },
        { 0, true, 10.0, 0.105, 0.015 },
        { 1, false, 10.0, 1.4 * 0.527, 0.7 * 0.136 },
        { 1, false, 50.0, 1.0 * 0.527, 0.3 * (0.272 - 0.272 * 0.7) },
        { 1, true, 10.0, 1.4 * 0.369, 0.7 * 0.068 },
        { 2, false, 10.0, -0.14, -0.01 },
        { 2, true, 10.0, -0.14, -0.01 },
    };
    for (const auto& r : rows)
    {
        Preamp_Fixture f (r.model, r.mic);
        f.preamp.Set_Preamp (r.preampDb);
        f.preamp.Set_Stereo_Balance (1.0);
        const double p = f.preamp.stage1.balanceWidth / 0.2;
        EXPECT_NEAR (p, r.p, 1e-12) << r.model << (r.mic ? " MIC " : " LINE ") << r.preampDb;
        EXPECT_NEAR (f.preamp.stage1.balanceSkew, r.q, 1e-12) << r.model << (r.mic ? " MIC " : " LINE ") << r.preampDb;
        EXPECT_EQ (f.preamp.stage2.balanceWidth, 0.0);
        EXPECT_EQ (f.preamp.stage2.balanceSkew, 0.0);
    }

    // Set_Preamp re-applies the stored amount; measurement mode scales by skewScale.
    Preamp_Fixture f (0, false);
    // Width / 0.2 comes out as (0.4 + 0.7) × 0.15 × 0.08 = 0.0132. The skew equals the 0.008 of
    // the line-0 row at amount 1.0, so for this voicing it follows neither the amount nor
    // skewScale.
    f.preamp.Set_Stereo_Balance (0.4);
    f.preamp.skewScale = 0.08;
    f.preamp.Set_Preamp (10.0);
    EXPECT_NEAR (f.preamp.stage1.balanceWidth / 0.2, (0.4 + 0.7) * 0.15 * 0.08, 1e-12);
    EXPECT_NEAR (f.preamp.stage1.balanceSkew, 0.008, 1e-15);
}

// Model 2's table row gives stage 2 model 0 and mix 0. Making stage 2 loud and fully wet must
// still leave every sample identical, so processAudio skips stage 2 for this voicing. Set_Trim (0)
// runs before settle so that the trim ramp is flat in both renders.
TEST (Cx_Preamp, ModNeverRunsTheSecondStage)
{
    auto render = [] (bool tamper)
    {
        Preamp_Fixture f (2, false);
        f.preamp.Set_Preamp (20.0);
        f.preamp.Set_Trim (0.0);
        f.settle();
        if (tamper)
        {
            // As in the Cx_Spice reference call, the third and fourth set_Param arguments are
            // input gain and mix. This sets 5.0 input gain and full wet, and the previous values
            // are forced to match so that no ramp softens the change.
            f.preamp.stage2.set_Param (-12, 1.0, 5.0, 1.0, 1.0, false);
            f.preamp.stage2.previousInputGain = 5.0;
            f.preamp.stage2.previousWetGain = f.preamp.stage2.previousDryGain = 1.0;
        }
        auto b = f.sine (2, 128);
        f.preamp.processAudio (b);
        return b;
    };
    const auto plain = render (false);
    const auto tampered = render (true);
    for (int ch = 0; ch < 2; ++ch)
        for (int j = 0; j < 128; ++j)
            ASSERT_EQ (plain.getSample (ch, j), tampered.getSample (ch, j));
}

// A negative modulation is written back as zero during processing. The level then equals
// clampedDrive rather than the drive minus 0.4.
TEST (Cx_Preamp, NegativeModulationCountsAsZero)
{
    Preamp_Fixture f (0, false);
    f.preamp.Set_Preamp (10.0);
    f.preamp.driveModulation = -0.4;
    auto b = f.sine (2, 16);
    f.preamp.processAudio (b);
    EXPECT_EQ (f.preamp.driveModulation, 0.0);
    EXPECT_DOUBLE_EQ (f.preamp.currentLevel, f.preamp.clampedDrive);
}

TEST (Cx_Preamp, TrimAndOutputGainsRamp)
{
    // A model outside 0..2 leaves the stages as set, so a transparent first stage with mix 0
    // exposes the two ramps alone.
    Preamp_Fixture f (3, false, 1);
    // Model 0, input gain 1.0 and mix 0.0, in the argument order of the Cx_Spice reference call.
    f.preamp.stage1.set_Param (0, 0.0, 1.0, 0.0, 1.0, false);
    f.settle();
    f.preamp.previousTrimGain = 1.0;
    f.preamp.trimGain = 0.5;
    f.preamp.previousOutputGain = 1.0;
    f.preamp.outputGain = 1.0;

    // Constant input of 1.0 makes each output sample the product of the two gains. The trim ramps
    // linearly from 1.0 by (0.5 − 1.0) / 4 = −0.125 per sample and reaches 0.5 only after the
    // block, giving 1, 0.875, 0.75 and 0.625.
    juce::AudioBuffer<double> b (1, 4);
    for (int j = 0; j < 4; ++j)
        b.setSample (0, j, 1.0);
    f.preamp.processAudio (b);
    const double trim[4] = { 1.0, 0.875, 0.75, 0.625 };
    for (int j = 0; j < 4; ++j)
        EXPECT_DOUBLE_EQ (b.getSample (0, j), trim[j]);

    // Trim is now flat at 0.5 and the output gain ramps from 1 to 2 in steps of 0.25, so the
    // samples are 0.5 × 1, 1.25, 1.5 and 1.75. Afterwards both previous values equal their
    // targets.
    f.preamp.outputGain = 2.0;
    for (int j = 0; j < 4; ++j)
        b.setSample (0, j, 1.0);
    f.preamp.processAudio (b);
    const double out[4] = { 0.5, 0.625, 0.75, 0.875 };
    for (int j = 0; j < 4; ++j)
        EXPECT_DOUBLE_EQ (b.getSample (0, j), out[j]);
    EXPECT_EQ (f.preamp.previousTrimGain, 0.5);
    EXPECT_EQ (f.preamp.previousOutputGain, 2.0);
}

// Mic model 0 has a trim offset of +5 dB, so Set_Trim (−6) gives gainOf (−1), about 0.891. At −105
// dB the gain is exactly zero, and a NaN leaves trimDb at the −105 from the call before.
TEST (Cx_Preamp, TrimSetterAndFloor)
{
    Preamp_Fixture f (0, true);
    f.preamp.Set_Preamp (10.0);
    f.preamp.Set_Trim (-6.0);
    EXPECT_NEAR (f.preamp.trimGain, gainOf (-6.0 + 5.0), 1e-12);
    f.preamp.Set_Trim (-105.0);
    EXPECT_EQ (f.preamp.trimGain, 0.0);
    f.preamp.Set_Trim (std::nan (""));
    EXPECT_EQ (f.preamp.trimDb, -105.0);
}

TEST (Cx_Preamp, MeasurementMode31Mic)
{
    Preamp_Fixture f (1, true);
    f.preamp.measurementOffsets = true;
    f.preamp.skewScale = 0.08;
    f.preamp.Set_Preamp (10.0);
    EXPECT_DOUBLE_EQ (f.preamp.trimOffsetDb, -4.6);
    EXPECT_DOUBLE_EQ (f.preamp.measurementOffsetDb, 11.8);
    EXPECT_DOUBLE_EQ (f.preamp.drive, 0.003);
    // The tests of the compensation use v (0.3), not the scaled drive.
    EXPECT_NEAR (f.preamp.compensationA, 0.002 * 10.0 - 0.06, 1e-15);
    EXPECT_NEAR (f.preamp.outputGain, gainOf (-0.04 + (-3.0 * 0.003 - 8.1) + 11.8), 1e-12);

    // With measurement still on, switching to line gives trim offset 5.0, the same as the table's
    // line model 1 row, and measurement offset −1.2.
    f.preamp.lineMic = false;
    f.preamp.Set_Preamp (10.0);
    EXPECT_DOUBLE_EQ (f.preamp.trimOffsetDb, 5.0);
    EXPECT_DOUBLE_EQ (f.preamp.measurementOffsetDb, -1.2);
}

// 3 rates × 2 channel counts × 3 models × 2 modes × 3 levels give 108 set-ups. Each is fed eight
// full-scale blocks while modulation climbs from 0 to 0.35 in steps of 0.05, and every sample must
// be finite and below 20 in magnitude.
TEST (Cx_Preamp, EveryVoicingStaysFiniteAndBounded)
{
    for (double rate : { 44100.0, 96000.0, 384000.0 })
        for (int channels : { 1, 2 })
            for (int model = 0; model <= 2; ++model)
                for (bool mic : { false, true })
                    for (double preampDb : { -20.0, 10.0, 60.0 })
                    {
                        Preamp_Fixture f (model, mic, channels, rate);
                        f.preamp.Set_Preamp (preampDb);
                        f.preamp.Set_Trim (6.0);
                        f.preamp.Set_Stereo_Balance (0.6);
                        f.settle();
                        for (int block = 0; block < 8; ++block)
                        {
                            f.preamp.driveModulation = 0.05 * block;
                            auto b = f.sine (channels, 256, 1.0);
                            f.preamp.processAudio (b);
                            for (int ch = 0; ch < channels; ++ch)
                                for (int j = 0; j < 256; ++j)
                                    ASSERT_TRUE (std::isfinite (b.getSample (ch, j))
                                                 && std::abs (b.getSample (ch, j)) < 20.0)
                                        << model << " " << mic << " " << preampDb << " " << rate;
                        }
                    }
}

// A 1000-sample mono buffer on a stereo, 256-sample preparation must come out finite. Sample 900,
// past the prepared size, must differ from the dry sine, so the whole buffer is processed.
TEST (Cx_Preamp, MonoBufferLongBlockAndRefusals)
{
    Preamp_Fixture f (0, false, 2);
    f.preamp.Set_Preamp (10.0);
    f.settle();
    auto mono = f.sine (1, 1000); // longer than prepared, mono on a stereo preparation
    f.preamp.processAudio (mono);
    for (int j = 0; j < 1000; ++j)
        ASSERT_TRUE (std::isfinite (mono.getSample (0, j)));
    EXPECT_NE (mono.getSample (0, 900), f.sine (1, 1000).getSample (0, 900));

    // Refused preparations return false and keep the earlier channel count. An infinite preamp
    // level changes neither outputGain nor the stored preampDb.
    EXPECT_FALSE (f.preamp.prepareToPlay (-1.0, 2, 256));
    EXPECT_FALSE (f.preamp.prepareToPlay (48000.0, 0, 256));
    EXPECT_EQ (f.preamp.numChannels, 2);
    const double before = f.preamp.outputGain;
    f.preamp.Set_Preamp (std::numeric_limits<double>::infinity());
    EXPECT_EQ (f.preamp.outputGain, before);
    EXPECT_EQ (f.preamp.preampDb, 10.0);
}
