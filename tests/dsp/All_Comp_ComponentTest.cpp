/*
 * Checks the compressor engine's processed output and public state against expectations built by
 * hand. The areas covered are detector routing, threshold feedback, the dry/wet mix, bypass, the
 * gain floor, mono blocks, glue settings, refused arguments, long blocks and side-chain keying.
 * Most tests build the engine through makeEngine from a Settings value and change only the fields
 * they care about. Some then set public members such as the feedback weights before the first
 * processAudio call. Apart from the keying test, the program buffer is also passed as the key
 * buffer.
 */
#include "dsp/All_Comp_Component.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

// At 1 kHz and 48 kHz one period is 48 samples; the right channel is 0.8 of the level and 0.3 rad
// ahead, so the two detectors see different signals.
juce::AudioBuffer<double> stereoTone (double amplitude, int n = blockSize)
{
    juce::AudioBuffer<double> b (2, n);
    for (int i = 0; i < n; ++i)
    {
        const double phase = 2.0 * juce::MathConstants<double>::pi * 1000.0 * i / rate;
        b.setSample (0, i, amplitude * std::sin (phase));
        b.setSample (1, i, 0.8 * amplitude * std::sin (phase + 0.3));
    }
    return b;
}

// Plain settings: no side-chain filter, no glue, no imager; only what a test names differs.
struct Settings
{
    float threshold = -20.0f, ratio = 4.0f, attack = 1.0f, release = 50.0f, knee = 0.0f, floorDb = -60.0f;
    int algorithm = 2, routing = 0, glueType = 4;
    float mixPercent = 100.0f;
    bool bypass = false;
};

std::unique_ptr<All_Comp_Component> makeEngine (const Settings& s, int channels = 2)
{
    // Kind 4 is the kind the keying test shows keying each channel from its own side-chain
    // channel.
    auto e = std::make_unique<All_Comp_Component> (4);
    e->prepareToPlay (rate, blockSize, channels);
    // Parameter returns false when it refuses a setting, so a bad Settings fails the test at the
    // point where the engine is built.
    EXPECT_TRUE (e->Parameter (s.threshold, s.ratio, s.attack, s.release, s.knee, 0.0f, s.floorDb, s.algorithm, 0.0f,
                               0.0f, false, 0, false, s.routing, false, true, s.glueType, 0.0f, 0.0f, s.mixPercent,
                               s.bypass, false, false, false));
    return e;
}
} // namespace

TEST (All_Comp_Component, RoutingFeedsTheDetectorAsSpecified)
{
    for (int routing = 0; routing <= 2; ++routing)
    {
        SCOPED_TRACE (routing);
        Settings s;
        s.routing = routing;
        auto engine = makeEngine (s);
        // These weights must match the 0.3 and 0.7 in the reference formula below, or routing 1
        // cannot match.
        engine->feedbackWeight = 0.3;
        engine->feedforwardWeight = 0.7;

        // The same VCA detector driven by hand with the detector input each routing defines.
        Master_A_Comp reference;
        reference.prepareToPlay (rate);
        reference.Parameter (s.threshold, s.ratio, s.attack, s.release, s.knee, 0.0f);

        const auto input = stereoTone (0.7);
        auto block = input;
        engine->processAudio (block, block);

        double previousOut[2] = { 0.0, 0.0 }, gainedSide[2] = { 0.0, 0.0 };
        double maxDifference = 0.0, minGain = 1.0;
        for (int i = 0; i < blockSize; ++i)
        {
            const double in[2] = { input.getSample (0, i), input.getSample (1, i) };
            double det[2];
            for (int c = 0; c < 2; ++c)
                det[c] = routing == 0 ? in[c] : routing == 1 ? 0.3 * previousOut[c] + 0.7 * in[c] : gainedSide[c];
            // The clamp at 0.001 is 10^(-60/20), the default -60 dB floor.
            const double g = std::max (reference.left->processStereo (det[0], det[1]), 0.001);
            minGain = std::min (minGain, g);
            for (int c = 0; c < 2; ++c)
            {
                // With no glue or makeup, both the previous output and the gained side chain are
                // the input times the gain; the routings differ only in which one the detector
                // reads.
                previousOut[c] = in[c] * g;
                gainedSide[c] = in[c] * g;
                maxDifference = std::max (maxDifference, std::abs (block.getSample (c, i) - in[c] * g));
            }
        }
        // A bound of 1e-12 leaves no room for any other processing on the path.
        EXPECT_LT (maxDifference, 1e-12);
        EXPECT_LT (minGain, 0.9); // the case really compresses
    }
}

TEST (All_Comp_Component, ThresholdFeedbackRaisesTheThresholdAtRestAndSinksWithTheGain)
{
    Settings s;
    s.algorithm = 0;
    s.routing = 2;
    s.threshold = -40.0f;
    auto engine = makeEngine (s);
    engine->feedbackAmount = 20.0;

    juce::AudioBuffer<double> silence (2, blockSize);
    silence.clear();
    engine->processAudio (silence, silence);
    // Silence leaves the gain at 1, and sqrt(1) = 1, so the whole 20 dB is added: -40 dB becomes
    // -20 dB in each detector.
    EXPECT_DOUBLE_EQ (engine->thresholdOffset, 20.0);
    EXPECT_DOUBLE_EQ (engine->modern[0].left->threshold, -20.0);
    EXPECT_DOUBLE_EQ (engine->modern[1].right->threshold, -20.0);

    // Routing 2 reaches its detector one sample late through the gained side chain.
    auto loud = stereoTone (1.0, 4 * blockSize);
    engine->processAudio (loud, loud);
    EXPECT_LT (engine->gainLeft, 1.0);
    // The offset follows 20·sqrt(smaller gain); a gain of 0.25 gives 10 dB, lowering the effective
    // threshold to -30 dB.
    EXPECT_NEAR (engine->thresholdOffset, 20.0 * std::sqrt (std::min (engine->gainLeft, engine->gainRight)), 1e-12);
    EXPECT_LT (engine->thresholdOffset, 20.0);
}

TEST (All_Comp_Component, HalfMixIsHalfOfEachPathRenderedAlone)
{
    const auto input = stereoTone (0.9);
    auto render = [&input] (float mixPercent)
    {
        Settings s;
        s.mixPercent = mixPercent;
        auto engine = makeEngine (s);
        auto block = input;
        engine->processAudio (block, block);
        return block;
    };
    const auto wet = render (100.0f), dry = render (0.0f), half = render (50.0f);

    double wetChange = 0.0;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
        {
            // Mix 0 must return the input almost bit for bit, and mix 50 must be the plain average
            // of wet and dry.
            EXPECT_NEAR (dry.getSample (c, i), input.getSample (c, i), 1e-15);
            EXPECT_NEAR (half.getSample (c, i), 0.5 * wet.getSample (c, i) + 0.5 * input.getSample (c, i), 1e-12);
            wetChange = std::max (wetChange, std::abs (wet.getSample (c, i) - input.getSample (c, i)));
        }
    // Without real compression the averaging check above would pass trivially.
    EXPECT_GT (wetChange, 0.1);
}

TEST (All_Comp_Component, BypassLeavesAudioAndReportsUnityGain)
{
    Settings s;
    auto engine = makeEngine (s);
    // Warming up first pushes the reported gain below 1, so the unity check after bypass shows a
    // reset rather than an untouched starting value.
    auto warmUp = stereoTone (1.0);
    engine->processAudio (warmUp, warmUp);
    ASSERT_LT (engine->finalGainLeft, 1.0);

    s.bypass = true;
    engine->Parameter (s.threshold, s.ratio, s.attack, s.release, s.knee, 0.0f, s.floorDb, s.algorithm, 0.0f, 0.0f,
                       false, 0, false, s.routing, false, true, s.glueType, 0.0f, 0.0f, s.mixPercent, true, false,
                       false, false);
    const auto input = stereoTone (1.0);
    auto block = input;
    engine->processAudio (block, block);
    for (int i = 0; i < blockSize; ++i)
        ASSERT_EQ (block.getSample (0, i), input.getSample (0, i));
    EXPECT_EQ (engine->finalGainLeft, 1.0);
    EXPECT_EQ (engine->finalGainRight, 1.0);
}

TEST (All_Comp_Component, FloorLimitsTheReduction)
{
    for (float floorDb : { -60.0f, -6.0f })
    {
        Settings s;
        s.algorithm = 0;
        s.threshold = -80.0f;
        // A constant 1.0 (0 dB) against -80 dB at 50:1 asks for about 80·(1 − 1/50) = 78.4 dB of
        // reduction. That is beyond both floors, so the gain must settle at 0.001 for -60 dB and
        // about 0.501 for -6 dB.
        s.ratio = 50.0f;
        s.floorDb = floorDb;
        auto engine = makeEngine (s);
        // Four blocks give the 1 ms (48-sample) attack plenty of time to settle.
        juce::AudioBuffer<double> block (2, 4 * blockSize);
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (block.getWritePointer (c), 1.0, block.getNumSamples());
        engine->processAudio (block, block);
        const double floorGain = std::pow (10.0, 0.05 * floorDb);
        EXPECT_NEAR (std::min (engine->gainLeft, engine->gainRight), floorGain, 1e-12) << floorDb;
    }
}

TEST (All_Comp_Component, OneChannelBlockUsesOnlyTheLeftDetector)
{
    Settings s;
    s.algorithm = 0;
    auto engine = makeEngine (s);
    juce::AudioBuffer<double> mono (1, blockSize);
    for (int i = 0; i < blockSize; ++i)
        mono.setSample (0, i, 0.9 * std::sin (0.1 * i));
    engine->processAudio (mono, mono);
    // Only the left detector's envelope moves; the right gain is reported equal to the left.
    EXPECT_GT (engine->modern[0].left->envelope, 0.0);
    EXPECT_EQ (engine->modern[0].right->envelope, 0.0);
    EXPECT_EQ (engine->finalGainLeft, engine->finalGainRight);
}

TEST (All_Comp_Component, GlueTypeOutsideTheTablesKeepsGlueSettings)
{
    auto engine = std::make_unique<All_Comp_Component> (4);
    engine->prepareToPlay (rate, blockSize, 2);
    auto glue = [&engine] (int type, float amount)
    {
        return engine->Parameter (-20.0f, 4.0f, 1.0f, 50.0f, 0.0f, 0.0f, -60.0f, 0, 0.0f, 0.0f, false, 0, false, 0,
                                  false, true, type, amount, 0.0f, 100.0f, false, false, false, false);
    };
    ASSERT_TRUE (glue (1, 50.0f));
    // Type 1 at amount 50 sets makeup 12.5, filter type 6 and a gain of 50 × 0.17 = 8.5 dB.
    EXPECT_EQ (engine->glueMakeupTable, 12.5);
    EXPECT_EQ (engine->glueFilter[0].filterType, 6);
    EXPECT_NEAR (engine->glueFilter[0].gainDb, 50.0 * 0.17, 1e-12);
    EXPECT_GT (engine->glueMakeupTarget, 1.0);

    // Type 4 at amount 80 leaves every glue value from type 1, including the 8.5 dB that comes
    // from amount 50, not 80.
    ASSERT_TRUE (glue (4, 80.0f));
    EXPECT_EQ (engine->glueMakeupTable, 12.5);
    EXPECT_EQ (engine->glueFilter[1].filterType, 6);
    EXPECT_NEAR (engine->glueFilter[1].gainDb, 50.0 * 0.17, 1e-12);

    // Type 2 at amount 0 clears the makeup, bringing the target back to unity.
    ASSERT_TRUE (glue (2, 0.0f));
    EXPECT_EQ (engine->glueMakeupTable, 0.0);
    EXPECT_EQ (engine->glueMakeupTarget, 1.0);
}

TEST (All_Comp_Component, RefusesBadArgumentsAndChangesNothing)
{
    Settings s;
    auto engine = makeEngine (s);
    const double before = engine->threshold;
    // Three refusals: a NaN threshold, algorithm 6 and routing 3. Each must return false without
    // touching the earlier settings.
    EXPECT_FALSE (engine->Parameter (std::nanf (""), 4.0f, 1.0f, 50.0f, 0.0f, 0.0f, -60.0f, 2, 0.0f, 0.0f, false, 0,
                                     false, 0, false, true, 4, 0.0f, 0.0f, 100.0f, false, false, false, false));
    EXPECT_FALSE (engine->Parameter (-5.0f, 4.0f, 1.0f, 50.0f, 0.0f, 0.0f, -60.0f, 6, 0.0f, 0.0f, false, 0, false, 0,
                                     false, true, 4, 0.0f, 0.0f, 100.0f, false, false, false, false));
    EXPECT_FALSE (engine->Parameter (-5.0f, 4.0f, 1.0f, 50.0f, 0.0f, 0.0f, -60.0f, 2, 0.0f, 0.0f, false, 0, false, 3,
                                     false, true, 4, 0.0f, 0.0f, 100.0f, false, false, false, false));
    // The threshold and active algorithm 2 are still those set by makeEngine.
    EXPECT_EQ (engine->threshold, before);
    EXPECT_EQ (engine->getActiveAlgorithm(), 2);
}

TEST (All_Comp_Component, LongerBlockThanPreparedIsProcessedInChunks)
{
    Settings s;
    s.mixPercent = 50.0f;
    auto chunked = makeEngine (s);
    // 3 × 512 + 17 = 1553 samples, longer than the prepared block size; the half mix also sends
    // the dry path through the chunking.
    const auto input = stereoTone (0.8, 3 * blockSize + 17);
    auto block = input;
    chunked->processAudio (block, block);

    auto reference = makeEngine (s);
    // The reference engine gets pieces of 512, 512, 512 and 17 samples; matching within 1e-15
    // means the long call behaves exactly like separate calls.
    for (int start = 0; start < input.getNumSamples(); start += blockSize)
    {
        const int n = std::min (blockSize, input.getNumSamples() - start);
        juce::AudioBuffer<double> part (2, n);
        for (int c = 0; c < 2; ++c)
            part.copyFrom (c, 0, input, c, start, n);
        reference->processAudio (part, part);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                ASSERT_NEAR (block.getSample (c, start + i), part.getSample (c, i), 1e-15);
    }
}

TEST (All_Comp_Component, HostKindOneKeysBothChannelsFromTheFirstSidechainChannel)
{
    for (int kind : { 4, 1 })
    {
        SCOPED_TRACE (kind);
        All_Comp_Component engine (kind);
        engine.prepareToPlay (rate, blockSize, 2);
        ASSERT_TRUE (engine.Parameter (-30.0f, 8.0f, 1.0f, 50.0f, 0.0f, 0.0f, -60.0f, 0, 0.0f, 0.0f, false, 0, false, 0,
                                       false, false, 4, 0.0f, 0.0f, 100.0f, false, false, false, true));
        auto key = stereoTone (0.9);
        // The key is loud on the left and silent on the right; the program is quiet, so any gain
        // reduction comes from the key.
        key.clear (1, 0, blockSize);
        auto block = stereoTone (0.1);
        engine.processAudio (block, key);
        EXPECT_LT (engine.gainLeft, 0.9);
        // Kind 1 applies the first key channel's gain to both channels, while kind 4 leaves the
        // right channel, with its silent key, at unity.
        if (kind == 1)
            EXPECT_EQ (engine.gainRight, engine.gainLeft);
        else
            EXPECT_EQ (engine.gainRight, 1.0);
    }
}
