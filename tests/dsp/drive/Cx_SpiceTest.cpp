/*
 * Checks Cx_Spice, which derives a reduction drive from compressor gain-reduction readings on each
 * block. It combines that drive with the condition amount and equaliser voicing into an input gain
 * and mix for its internal drive component, then blends the dry and driven signal by blend. For
 * emphasis modes 0 and 1 the whole chain is wrapped in a pre/de-emphasis pair. setConditionAmount
 * and setEqualiserVoicing store terms that processAudio reads, and the emphasis gain glides upward
 * across blocks. Table tests check the clamps, and a hand-built chain of All_Dist_Component and
 * two All_EQ_Components rebuilds the expected output.
 */
#include "dsp/drive/Cx_Spice.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// offset continues the phase from earlier blocks, so consecutive calls form one unbroken sine. The
// channel index adds phase so the channels differ.
juce::AudioBuffer<double> sine (int channels, int n, double frequency, double amplitude, double rate, int offset = 0)
{
    juce::AudioBuffer<double> b (channels, n);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < n; ++i)
            b.setSample (c, i, amplitude * std::sin (2.0 * M_PI * frequency * (i + offset) / rate + c));
    return b;
}

// Compares only the channels and samples that both buffers have. The result is the largest
// absolute difference, or 0 when either buffer is empty.
double largestDifference (const juce::AudioBuffer<double>& a, const juce::AudioBuffer<double>& b)
{
    double worst = 0.0;
    for (int c = 0; c < std::min (a.getNumChannels(), b.getNumChannels()); ++c)
        for (int i = 0; i < std::min (a.getNumSamples(), b.getNumSamples()); ++i)
            worst = std::max (worst, std::abs (a.getSample (c, i) - b.getSample (c, i)));
    return worst;
}
} // namespace

// Source 1 scales the main readings by 0.18 (0.625 → 0.1125), and source 0 scales the first-stage
// readings by 0.04. The smaller side counts, results are capped at 0.16 and floored at 0.0001, and
// negative or NaN readings land on the floor.
TEST (Cx_Spice, ReductionDriveFollowsTheChosenCompressorStageWithinLimits)
{
    struct Case
    {
        int source;
        double mainLeft, mainRight, firstLeft, firstRight;
        double expected;
    };
    // Main inputs are nuance x mix x (1 - gain): 1.25 x 1 x (1 - 0.5) = 0.625, and 1.25 x 0.8 = 1.0 for gain 0.2.
    const Case cases[] = {
        { 1, 0.0, 0.0, 0.0, 0.0, 0.0001 }, // no compression
        { 0, 0.0, 0.0, 0.0, 0.0, 0.0001 }, //
        { 1, 0.625, 0.625, 0.0, 0.0, 0.1125 }, // heavy, "Nuance Slam" on
        { 1, 1.0, 1.0, 0.0, 0.0, 0.16 }, // 0.18 capped
        { 1, 0.5, 0.25, 0.9, 0.9, 0.045 }, // the smaller side counts
        { 0, 0.9, 0.9, 0.5, 0.25, 0.01 }, // first stage: x 0.04
        { 0, 0.0, 0.0, 10.0, 10.0, 0.16 }, //
        { 1, -0.3, 0.2, 0.0, 0.0, 0.0001 }, // below the floor
        { 1, std::nan (""), 0.2, 0.0, 0.0, 0.0001 },
    };

    for (const auto& c : cases)
    {
        // A fresh instance for each case, so no reduction value carries over between cases.
        Cx_Spice spice;
        ASSERT_TRUE (spice.prepareToPlay (48000, 2, 64));
        spice.reductionSource = c.source;
        spice.mainReductionLeft = c.mainLeft;
        spice.mainReductionRight = c.mainRight;
        spice.firstReductionLeft = c.firstLeft;
        spice.firstReductionRight = c.firstRight;
        auto block = sine (2, 64, 440, 0.1, 48000);
        spice.processAudio (block);
        EXPECT_NEAR (spice.reductionDrive, c.expected, 1e-12) << "source " << c.source << " main " << c.mainLeft;
    }

    // Any other source keeps the stored value.
    Cx_Spice spice;
    ASSERT_TRUE (spice.prepareToPlay (48000, 2, 64));
    spice.mainReductionLeft = spice.mainReductionRight = 0.25;
    auto block = sine (2, 64, 440, 0.1, 48000);
    spice.processAudio (block);
    EXPECT_NEAR (spice.reductionDrive, 0.045, 1e-12);
    spice.reductionSource = 2;
    spice.mainReductionLeft = spice.mainReductionRight = 1.0;
    spice.processAudio (block);
    EXPECT_NEAR (spice.reductionDrive, 0.045, 1e-12);
}

// Checks the input gain and mix that the drive component receives. With full main reduction, a =
// 0.16 gives input gain (0.7 + 0.16)² = 0.7396 and mix 0.16 + 0.3. The mix is capped at 0.5 before
// the condition's mix offset is added, so at condition 2 it reaches 0.5 + 1.0 = 1.5.
TEST (Cx_Spice, InputGainAndMixLimits)
{
    struct Case
    {
        double condition, gainBias, mixBias, mainReduction;
        double inputGain, mix;
    };
    const Case cases[] = {
        // condition 0, "84", flat equaliser, preamp off, no compression
        { 0.0, 0.0017, 0.0016, 0.0, 1.0017 * 0.7001 * 0.7001, 0.04 },
        { 0.0, 10.0, 0.0, 0.0, 2.0, 0.04 }, // input gain capped at 2
        { 0.0, -1.0, 0.0, 0.0, 0.0001, 0.04 }, // floored at 0.0001
        { 0.0, 0.0, 0.3, 1.0, 0.86 * 0.86, 0.46 }, // a = 0.16: 0.16 + 0.3
        { 0.0, 0.0, 1.0, 0.0, 0.7001 * 0.7001, 0.5 }, // mix capped at 0.5 before the offset
        { 1.0, 0.0, 0.0, 0.0, 1.2501 * 1.2501, 0.1501 + 0.5 }, // driveBase capped at 1.25
        { 1.0, -0.2, -0.1, 0.0, 0.8 * 1.2501 * 1.2501, 0.14 + 0.5 }, // floor 0.1 + 0.04
        { 0.5, 0.0, 0.0, 0.0, 1.0001 * 1.0001, std::max (0.09, 0.0001 + 0.075) + 0.25 },
        { 2.0, 0.0, 1.0, 0.0, 1.2501 * 1.2501, 1.5 }, // the mix may pass 1
    };

    for (const auto& c : cases)
    {
        Cx_Spice spice;
        ASSERT_TRUE (spice.prepareToPlay (48000, 2, 128));
        // Voicing 0 switched on fixes the drive model at −10, which the checks below expect.
        ASSERT_TRUE (spice.setEqualiserVoicing (0, true));
        ASSERT_TRUE (spice.setConditionAmount (c.condition));
        spice.gainBias = c.gainBias;
        spice.mixBias = c.mixBias;
        spice.mainReductionLeft = spice.mainReductionRight = c.mainReduction;
        auto block = sine (2, 128, 440, 0.1, 48000);
        spice.processAudio (block);
        SCOPED_TRACE (testing::Message() << "condition " << c.condition << " gain bias " << c.gainBias << " mix bias "
                                         << c.mixBias);
        EXPECT_NEAR (spice.inputGain, c.inputGain, 1e-12);
        EXPECT_NEAR (spice.mix, c.mix, 1e-12);
        EXPECT_EQ (spice.drive.model, -10);
        // The drive component receives the same input gain and the mix cast to float, so nothing
        // rescales them in between.
        EXPECT_EQ (spice.drive.inputGain, spice.inputGain);
        EXPECT_EQ (spice.drive.mix, static_cast<float> (spice.mix));
    }
}

TEST (Cx_Spice, ConditionTerms)
{
    struct Case
    {
        double c, driveBase, mixAdd, blend, mixOffset, mixFloorAdd;
    };
    const Case cases[] = { { 0.0, 0.7, 0.0, 0.2, 0.0, 0.0 },
                           { 0.5, 1.0, 0.075, 0.35, 0.25, 0.05 },
                           { 0.16, 0.796, 0.024, 0.248, 0.08, 0.016 },
                           { 1.0, 1.25, 0.15, 0.5, 0.5, 0.1 },
                           { 1.5, 1.25, 0.225, 0.65, 0.75, 0.15 } };
    for (const auto& c : cases)
    {
        Cx_Spice spice;
        ASSERT_TRUE (spice.setConditionAmount (c.c));
        EXPECT_NEAR (spice.driveBase, c.driveBase, 1e-12) << c.c;
        EXPECT_NEAR (spice.mixAdd, c.mixAdd, 1e-12) << c.c;
        EXPECT_NEAR (spice.blend, c.blend, 1e-12) << c.c;
        EXPECT_NEAR (spice.mixOffset, c.mixOffset, 1e-12) << c.c;
        EXPECT_NEAR (spice.mixFloorAdd, c.mixFloorAdd, 1e-12) << c.c;
    }
    Cx_Spice spice;
    // NaN is refused, and blend still reads 0.5 afterwards.
    EXPECT_FALSE (spice.setConditionAmount (std::nan ("")));
    EXPECT_EQ (spice.blend, 0.5);
}

// Each voicing sets eqSelect, the emphasis centre, the drive model and the mix floor. Switching
// the equaliser off selects 3, model −6 and floor 0.02, with gain 0 and no glide. When on, the
// emphasis gain goes 1.0 → 1.3 → 1.69 over the blocks and then holds; the pre-emphasis follows it
// at +gain and the de-emphasis at −gain, both cast to float.
TEST (Cx_Spice, EqualiserVoicingAndEmphasisGlide)
{
    struct Case
    {
        int eqModel;
        bool eqOn;
        int eqSelect, frequency, model;
        double mixFloor;
        double glide[3]; // emphasis gain after blocks 1, 2, 3
    };
    const Case cases[] = {
        { 0, true, 0, 1100, -10, 0.04, { 1.3, 1.69, 1.69 } },
        { 1, true, 1, 660, -9, 0.05, { 1.3, 1.69, 1.69 } },
        { 2, true, 2, 4400, -6, 0.03, { 1.3, 1.69, 1.69 } },
        { 1, false, 3, 1100, -6, 0.02, { 0.0, 0.0, 0.0 } }, // frequency and Q kept, no glide
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "model " << c.eqModel << (c.eqOn ? " on" : " off"));
        Cx_Spice spice;
        ASSERT_TRUE (spice.prepareToPlay (96000, 2, 256));
        ASSERT_TRUE (spice.setEqualiserVoicing (c.eqModel, c.eqOn));
        EXPECT_EQ (spice.eqSelect, c.eqSelect);
        EXPECT_EQ (spice.emphasisFrequency, c.frequency);
        EXPECT_EQ (spice.emphasisQ, 1.0);
        EXPECT_EQ (spice.model, c.model);
        EXPECT_EQ (spice.mixFloor, c.mixFloor);
        EXPECT_EQ (spice.emphasisGainDb, c.eqOn ? 1.0 : 0.0);
        EXPECT_EQ (spice.preEmphasis.frequency, static_cast<float> (c.frequency));
        EXPECT_EQ (spice.preEmphasis.gain, c.eqOn ? 1.0f : 0.0f);
        EXPECT_EQ (spice.deEmphasis.gain, c.eqOn ? -1.0f : 0.0f);

        for (double expected : c.glide)
        {
            auto block = sine (2, 256, 1000, 0.1, 96000);
            spice.processAudio (block);
            EXPECT_NEAR (spice.emphasisGainDb, expected, 1e-12);
            EXPECT_EQ (spice.preEmphasis.gain, static_cast<float> (spice.emphasisGainDb));
            EXPECT_EQ (spice.deEmphasis.gain, static_cast<float> (-spice.emphasisGainDb));
        }
        EXPECT_EQ (spice.drive.model, c.model);
    }

    // Model 3 is refused and leaves eqSelect at 0.
    Cx_Spice spice;
    EXPECT_FALSE (spice.setEqualiserVoicing (3, true));
    EXPECT_EQ (spice.eqSelect, 0);

    // A negative gain does not glide (it would grow without bound).
    spice.emphasisGainDb = -1.0;
    ASSERT_TRUE (spice.prepareToPlay (48000, 2, 64));
    auto block = sine (2, 64, 1000, 0.1, 48000);
    spice.processAudio (block);
    EXPECT_EQ (spice.emphasisGainDb, -1.0);
}

// Rebuilds Cx_Spice's output from parts: pre-emphasis (modes 0 and 1 only), then the same
// sine-variant drive at model −6 with the input gain and mix that Cx_Spice computed. The
// emphasised and driven signals are mixed as (1 − blend) and blend, then de-emphasised. Emphasis
// modes are compared exactly only on the first block, while modes 2 and 3 are compared on every
// block.
TEST (Cx_Spice, OutputIsTheBlendOfDryAndDriveWithEmphasisOnlyForTheFirstTwoPreampModels)
{
    constexpr double rate = 48000;
    for (int mode : { 0, 1, 2, 3 })
    {
        SCOPED_TRACE (testing::Message() << "emphasis mode " << mode);
        Cx_Spice spice;
        ASSERT_TRUE (spice.prepareToPlay (rate, 2, 512));
        ASSERT_TRUE (spice.setEqualiserVoicing (2, true)); // model -6
        ASSERT_TRUE (spice.setConditionAmount (0.7));
        spice.emphasisMode = mode;
        spice.mainReductionLeft = spice.mainReductionRight = 0.4;

        // Reference: the same drive run by hand on the (emphasised) input, then blended.
        All_Dist_Component reference;
        reference.setSineVariant (true);
        ASSERT_TRUE (reference.prepareToPlay (rate, 2, 512));
        All_EQ_Component pre, de;
        pre.prepareToPlay (rate, 512, 2);
        de.prepareToPlay (rate, 512, 2);

        for (int blockIndex = 0; blockIndex < 3; ++blockIndex)
        {
            auto input = sine (2, 512, 220, 0.5, rate, 512 * blockIndex);
            auto output = input;
            spice.processAudio (output);

            // The EQs take the gain Cx_Spice holds after its block, with band type 1 at 4400 Hz
            // and Q 1, the centre that voicing 2 selects.
            pre.configure (1, 0, 4400.0f, 1.0f, static_cast<float> (spice.emphasisGainDb));
            de.configure (1, 0, 4400.0f, 1.0f, static_cast<float> (-spice.emphasisGainDb));
            auto expected = input;
            const bool emphasis = mode <= 1;
            if (emphasis)
                pre.processAudio (expected);
            auto driven = expected;
            reference.set_Param (-6, 1.0, spice.inputGain, spice.mix, 0.0, false);
            reference.processAudio (driven, false);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                    expected.setSample (
                        c, i, (1.0 - spice.blend) * expected.getSample (c, i) + spice.blend * driven.getSample (c, i));
            if (emphasis)
                de.processAudio (expected);

            if (blockIndex == 0 || !emphasis) // the glide re-designs the peaks from block 2 on
            {
                EXPECT_LT (largestDifference (output, expected), 1e-9) << "block " << blockIndex;
            }
            // Every mode must still differ from the input by more than 1e-3.
            EXPECT_GT (largestDifference (output, input), 1e-3); // the drive path is audible
        }
    }
}

// With blend 0, only the emphasis pair touches the signal. In mode 0 the pair cancels to within
// 1e-6 once the gain stops gliding (blocks 2 and 3), and mode 3 has no emphasis, so it must pass
// the signal through on every block.
TEST (Cx_Spice, EmphasisPairCancelsWithoutTheDrivePath)
{
    for (int mode : { 0, 3 })
    {
        Cx_Spice spice;
        ASSERT_TRUE (spice.prepareToPlay (44100, 2, 1024));
        spice.emphasisMode = mode;
        for (int blockIndex = 0; blockIndex < 4; ++blockIndex)
        {
            spice.blend = 0.0;
            auto input = sine (2, 1024, 1500, 0.5, 44100, 1024 * blockIndex);
            auto output = input;
            spice.processAudio (output);
            // While the peaks glide (first two blocks) they are not exact inverses of each other.
            if (mode == 3 || blockIndex >= 2)
            {
                EXPECT_LT (largestDifference (output, input), 1e-6) << "mode " << mode << " block " << blockIndex;
            }
        }
    }
}

TEST (Cx_Spice, LongBlocksRunInPiecesAndMonoIsSafe)
{
    // Both instances get 1000-sample blocks, but one was prepared for only 64 samples. A match to
    // within 1e-12 on the second block shows that splitting a long block into pieces does not
    // change the result.
    Cx_Spice small, large;
    ASSERT_TRUE (small.prepareToPlay (48000, 2, 64));
    ASSERT_TRUE (large.prepareToPlay (48000, 2, 1000));
    for (auto* s : { &small, &large })
    {
        s->emphasisMode = 2;
        s->mainReductionLeft = s->mainReductionRight = 0.3;
    }
    // First block settles the drive's ramps; the second must match sample for sample.
    for (int blockIndex = 0; blockIndex < 2; ++blockIndex)
    {
        auto a = sine (2, 1000, 330, 0.4, 48000, 1000 * blockIndex);
        auto b = a;
        small.processAudio (a);
        large.processAudio (b);
        if (blockIndex == 1)
        {
            EXPECT_LT (largestDifference (a, b), 1e-12);
        }
    }

    // An impulse at sample 10 in a one-channel buffer on a stereo preparation must give a finite,
    // non-zero sample at that position.
    juce::AudioBuffer<double> mono (1, 64);
    mono.clear();
    mono.setSample (0, 10, 0.5);
    small.processAudio (mono);
    EXPECT_TRUE (std::isfinite (mono.getSample (0, 10)));
    EXPECT_NE (mono.getSample (0, 10), 0.0);

    // A zero rate, three channels and a negative block size are each refused, and numChannels
    // keeps its default of 2.
    Cx_Spice refused;
    EXPECT_FALSE (refused.prepareToPlay (0.0, 2, 64));
    EXPECT_FALSE (refused.prepareToPlay (48000, 3, 64));
    EXPECT_FALSE (refused.prepareToPlay (48000, 2, -1));
    EXPECT_EQ (refused.numChannels, 2);
}
