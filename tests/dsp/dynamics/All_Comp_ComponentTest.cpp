/*
 * Checks the All_Comp_Component compressor engine against detectors driven by hand and against
 * recorded results, using gtest. The helpers build a stereo 1 kHz tone and a prepared engine from
 * a Settings block, whose fields go into the long positional Parameter call. Each test calls
 * prepareToPlay, then Parameter, then processAudio, and some tests set public fields between those
 * steps. The reference tests rebuild the engine's per-sample detector loop from a bare detector
 * object and require the output to match sample by sample. The fingerprint test renders every
 * algorithm, routing and layout, and compares energy, a random projection and the final gains
 * against a recorded table.
 */
#include "dsp/dynamics/All_Comp_Component.h"
#include "tests/dsp/dynamics/Sidechain_Shelf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>

namespace
{
// Sample rate shared by every engine, every reference detector and the tone phase, so all filter
// and time coefficients are computed from the same value.
constexpr double rate = 48000.0;
// The largest block the engines are prepared for. Tests that pass longer buffers rely on the
// engine splitting them into chunks of this length.
constexpr int blockSize = 512;

// Builds a 1 kHz stereo sine of n samples. The right channel is 0.8 times as loud and 0.3 rad
// ahead, so linked detection sees two channels that differ. At 48 kHz one period is 48 samples.
juce::AudioBuffer<double> stereoTone (double amplitude, int n = blockSize)
{
    juce::AudioBuffer<double> b (2, n);
    for (int i = 0; i < n; ++i)
    {
        // Worked value: for i = 12 the phase is 2π·1000·12/48000 = π/2, so the left sample is the
        // full amplitude.
        const double phase = 2.0 * juce::MathConstants<double>::pi * 1000.0 * i / rate;
        b.setSample (0, i, amplitude * std::sin (phase));
        b.setSample (1, i, 0.8 * amplitude * std::sin (phase + 0.3));
    }
    return b;
}

// Plain settings: no side-chain filter, no glue, no imager; only what a test names differs.
struct Settings
{
    // floorDb bounds the deepest gain reduction, as FloorLimitsTheReduction checks. For example,
    // -60 dB is a linear gain of 10^(-3) = 0.001.
    float threshold = -20.0f, ratio = 4.0f, attack = 1.0f, release = 50.0f, knee = 0.0f, floorDb = -60.0f;
    // Routing takes 0, 1 or 2, and Parameter refuses 3. glueType 4 leaves the glue settings as
    // they were (see GlueTypeOutsideTheTablesKeepsGlueSettings).
    int algorithm = 2, routing = 0, glueType = 4;
    // 100 means only the processed path is heard. 0 gives back the input, and values in between
    // blend the two linearly (see HalfMixIsHalfOfEachPathRenderedAlone).
    float mixPercent = 100.0f;
    bool bypass = false;
};

// Builds an engine of constructor kind 4, prepares it, then applies Settings. This helper uses
// EXPECT rather than ASSERT because gtest's ASSERT macros can only be used in functions that
// return void.
std::unique_ptr<All_Comp_Component> makeEngine (const Settings& s, int channels = 2)
{
    auto e = std::make_unique<All_Comp_Component> (4);
    e->prepareToPlay (rate, blockSize, channels);
    // Only the positions filled from Settings change from test to test. Every other argument stays
    // fixed, and the order must match Parameter's declaration, so a change there must be made here
    // and in each direct Parameter call below.
    EXPECT_TRUE (e->Parameter (s.threshold, s.ratio, s.attack, s.release, s.knee, 0.0f, s.floorDb, s.algorithm, 0.0f,
                               0.0f, false, 0, false, s.routing, false, true, s.glueType, 0.0f, 0.0f, s.mixPercent,
                               s.bypass, false, false, false));
    return e;
}
} // namespace

// For each routing, the engine's output must equal the input times the gain from a reference
// detector, fed the detector input that routing defines. Routing 0 feeds the input. Routing 1
// feeds a weighted mix of the last output and the input. Routing 2 feeds the last gained signal.
TEST (All_Comp_Component, EachRoutingFeedsTheDetectorFromItsOwnPoint)
{
    for (int routing = 0; routing <= 2; ++routing)
    {
        SCOPED_TRACE (routing);
        Settings s;
        s.routing = routing;
        auto engine = makeEngine (s);
        // The weights are set after Parameter and read while processing. The reference loop below
        // repeats the literals 0.3 and 0.7, so change both together.
        engine->feedbackWeight = 0.3;
        engine->feedforwardWeight = 0.7;

        // The same VCA detector driven by hand with the detector input each routing defines.
        Master_A_Comp reference;
        // The reference is prepared at the same rate and given the same threshold, ratio, attack,
        // release and knee, so its coefficients equal those of the engine's algorithm-2 detector.
        reference.prepareToPlay (rate);
        reference.Parameter (s.threshold, s.ratio, s.attack, s.release, s.knee, 0.0f);

        const auto input = stereoTone (0.7);
        auto block = input;
        // The same buffer is passed as audio and key, so the detector's external input is the
        // signal itself.
        engine->processAudio (block, block);

        // Both feedback memories start at zero, as in a freshly prepared engine. For example, with
        // routing 1 the first detector input is 0.3·0 + 0.7·in.
        double previousOut[2] = { 0.0, 0.0 }, gainedSide[2] = { 0.0, 0.0 };
        double maxDifference = 0.0, minGain = 1.0;
        for (int i = 0; i < blockSize; ++i)
        {
            const double in[2] = { input.getSample (0, i), input.getSample (1, i) };
            double det[2];
            for (int c = 0; c < 2; ++c)
                det[c] = routing == 0 ? in[c] : routing == 1 ? 0.3 * previousOut[c] + 0.7 * in[c] : gainedSide[c];
            // One linked call returns a single gain for both channels. The lower clamp of 0.001
            // equals the default -60 dB floor.
            const double g = std::max (reference.left->processStereo (det[0], det[1]), 0.001);
            minGain = std::min (minGain, g);
            for (int c = 0; c < 2; ++c)
            {
                previousOut[c] = in[c] * g;
                gainedSide[c] = in[c] * g;
                // The engine must apply exactly that gain to each channel, with no makeup and no
                // dry signal at 100 % mix.
                maxDifference = std::max (maxDifference, std::abs (block.getSample (c, i) - in[c] * g));
            }
        }
        // A tolerance of 1e-12 leaves room only for round-off between the engine's arithmetic and
        // this loop's.
        EXPECT_LT (maxDifference, 1e-12);
        EXPECT_LT (minGain, 0.9); // the case really compresses
    }
}

// With algorithm 0 and routing 2, the threshold offset equals feedbackAmount times the square root
// of the lower channel gain. At rest the gain is 1, so the offset is the full 20 dB.
TEST (All_Comp_Component, ThresholdFeedbackRaisesTheThresholdAtRestAndSinksWithTheGain)
{
    Settings s;
    s.algorithm = 0;
    s.routing = 2;
    s.threshold = -40.0f;
    auto engine = makeEngine (s);
    // Set after Parameter and read on every processed sample.
    engine->feedbackAmount = 20.0;

    juce::AudioBuffer<double> silence (2, blockSize);
    silence.clear();
    // Silence leaves the gain at 1, so the offset is 20·sqrt(1) = 20 and the effective threshold
    // is -40 + 20 = -20 dB.
    engine->processAudio (silence, silence);
    EXPECT_DOUBLE_EQ (engine->thresholdOffset, 20.0);
    // Both detector instances, left of the first and right of the second, must carry the offset.
    EXPECT_DOUBLE_EQ (engine->modern[0].left->threshold, -20.0);
    EXPECT_DOUBLE_EQ (engine->modern[1].right->threshold, -20.0);

    // Routing 2 reaches its detector one sample late through the gained side chain.
    auto loud = stereoTone (1.0, 4 * blockSize);
    // Four prepared blocks of a full-scale tone in one call, so the engine processes them as four
    // chunks.
    engine->processAudio (loud, loud);
    EXPECT_LT (engine->gainLeft, 1.0);
    // The offset follows the last gains. For example, a minimum gain of 0.25 gives 20·0.5 = 10 dB,
    // pulling the threshold down to -30 dB.
    EXPECT_NEAR (engine->thresholdOffset, 20.0 * std::sqrt (std::min (engine->gainLeft, engine->gainRight)), 1e-12);
    EXPECT_LT (engine->thresholdOffset, 20.0);
}

// The linked OPTO detector with threshold feedback: its threshold follows the gain sample by sample. The
// engine's block step against the detector driven by hand, one sample at a time, with the threshold it sets,
// with and without the gain table and with and without the RMS stage.
TEST (All_Comp_Component, OptoThresholdFeedbackFollowsTheGainSampleBySample)
{
    // Each of the four table and RMS combinations gets its own engine and reference.
    for (const bool table : { false, true })
        for (const float rmsTime : { 0.0f, 5.0f })
        {
            SCOPED_TRACE (testing::Message() << "table " << table << " rms " << rmsTime);
            Settings s;
            s.algorithm = 4;
            s.routing = 2;
            s.threshold = -30.0f;
            s.knee = 6.0f;
            // Built by hand rather than with makeEngine, because the table choice and the feedback
            // amount are set before Parameter and the RMS time (Parameter's sixth argument) is not
            // zero here.
            auto engine = std::make_unique<All_Comp_Component> (4);
            engine->prepareToPlay (rate, blockSize, 2);
            engine->setDbTableLookup (table);
            engine->feedbackAmount = 12.0;
            ASSERT_TRUE (engine->Parameter (s.threshold, s.ratio, s.attack, s.release, s.knee, rmsTime, s.floorDb,
                                            s.algorithm, 0.0f, 0.0f, false, 0, false, s.routing, false, true,
                                            s.glueType, 0.0f, 0.0f, s.mixPercent, s.bypass, false, false, false));

            Master_NewComp1 reference;
            reference.prepareToPlay (rate);
            reference.setUseDbTable (table);
            ASSERT_TRUE (reference.Parameter (s.threshold, s.ratio, s.attack, s.release, s.knee, rmsTime));
            // The reference starts from whatever threshold Parameter gave the engine's opto
            // detector, so the two begin from the same value.
            reference.left->threshold = reference.right->threshold = engine->opto[0].left->threshold;

            const auto input = stereoTone (0.9, 3 * blockSize);
            auto block = input;
            engine->processAudio (block, block);

            double gainedSide[2] = { 0.0, 0.0 };
            double maxDifference = 0.0, minGain = 1.0, lowestThreshold = 1e9, highestThreshold = -1e9;
            for (int i = 0; i < input.getNumSamples(); ++i)
            {
                const double in[2] = { input.getSample (0, i), input.getSample (1, i) };
                // Routing 2 feeds the detector the previous sample's gained signal, so the first
                // sample sees silence. One linked call gives the gain for both channels.
                const double g = std::max (reference.left->process_LR (gainedSide[0], gainedSide[1]), 0.001);
                // The offset is applied after each sample and takes effect on the next one. For
                // example, g = 1 adds 12 dB and g = 0.25 adds 6 dB.
                reference.Add_Threshold_For_FeedBack (12.0 * std::sqrt (g));
                // Tracks the threshold's range so the test can show the feedback really moved it
                // by more than 1 dB.
                lowestThreshold = std::min (lowestThreshold, reference.left->threshold);
                highestThreshold = std::max (highestThreshold, reference.left->threshold);
                minGain = std::min (minGain, g);
                for (int c = 0; c < 2; ++c)
                {
                    gainedSide[c] = in[c] * g;
                    maxDifference = std::max (maxDifference, std::abs (block.getSample (c, i) - in[c] * g));
                }
            }
            EXPECT_LT (maxDifference, 1e-10);
            EXPECT_LT (minGain, 0.7); // the case really compresses
            EXPECT_GT (highestThreshold - lowestThreshold, 1.0); // and the threshold really moves
            // The engine's detector state after the last sample must match the reference. This
            // shows that exactly one detector step ran per sample across the three chunks.
            EXPECT_NEAR (engine->opto[0].left->threshold, reference.left->threshold, 1e-9);
            EXPECT_NEAR (engine->opto[0].left->lastInputLevel, reference.left->lastInputLevel, 1e-9);
        }
}

// Three fresh engines render the same input at mix 100, 0 and 50. The half mix must be the average
// of the other two, sample by sample.
TEST (All_Comp_Component, HalfMixIsHalfOfEachPathRenderedAlone)
{
    const auto input = stereoTone (0.9);
    // Each render copies the input, so every engine starts from identical samples.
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
            EXPECT_NEAR (dry.getSample (c, i), input.getSample (c, i), 1e-15);
            // For example, a wet sample of 0.3 against an input of 0.9 must give a half-mix sample
            // of 0.6.
            EXPECT_NEAR (half.getSample (c, i), 0.5 * wet.getSample (c, i) + 0.5 * input.getSample (c, i), 1e-12);
            wetChange = std::max (wetChange, std::abs (wet.getSample (c, i) - input.getSample (c, i)));
        }
    // The wet path must change the signal by more than 0.1, so that the mix comparison is not a
    // trivial identity.
    EXPECT_GT (wetChange, 0.1);
}

// Compresses first so the reported gain is below 1. Then it switches bypass on through Parameter,
// without preparing again, and expects audio equal to the input and a reported gain of exactly 1.
TEST (All_Comp_Component, BypassLeavesAudioAndReportsUnityGain)
{
    Settings s;
    auto engine = makeEngine (s);
    auto warmUp = stereoTone (1.0);
    engine->processAudio (warmUp, warmUp);
    ASSERT_LT (engine->finalGainLeft, 1.0);

    s.bypass = true;
    // The 21st argument is bypass. It is passed as the literal true, not from s.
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

// A 0 dB DC signal, 80 dB over a -80 dB threshold at ratio 50, asks for 80·(1 − 1/50) = 78.4 dB of
// reduction. That is more than either floor, so the gain must settle exactly at the floor.
TEST (All_Comp_Component, FloorLimitsTheReduction)
{
    for (float floorDb : { -60.0f, -6.0f })
    {
        Settings s;
        s.algorithm = 0;
        s.threshold = -80.0f;
        s.ratio = 50.0f;
        s.floorDb = floorDb;
        auto engine = makeEngine (s);
        // Four prepared blocks give the detector time to settle on the constant input.
        juce::AudioBuffer<double> block (2, 4 * blockSize);
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (block.getWritePointer (c), 1.0, block.getNumSamples());
        engine->processAudio (block, block);
        // For example, -60 dB gives 0.001 and -6 dB gives 10^(-0.3) ≈ 0.501.
        const double floorGain = std::pow (10.0, 0.05 * floorDb);
        EXPECT_NEAR (std::min (engine->gainLeft, engine->gainRight), floorGain, 1e-12) << floorDb;
    }
}

// A one-channel buffer must drive only the left detector, leave the right one's envelope at zero,
// and report equal left and right gains.
TEST (All_Comp_Component, OneChannelBlockUsesOnlyTheLeftDetector)
{
    Settings s;
    s.algorithm = 0;
    auto engine = makeEngine (s);
    juce::AudioBuffer<double> mono (1, blockSize);
    for (int i = 0; i < blockSize; ++i)
        mono.setSample (0, i, 0.9 * std::sin (0.1 * i));
    engine->processAudio (mono, mono);
    EXPECT_GT (engine->modern[0].left->envelope, 0.0);
    EXPECT_EQ (engine->modern[0].right->envelope, 0.0);
    EXPECT_EQ (engine->finalGainLeft, engine->finalGainRight);
}

TEST (All_Comp_Component, GlueTypeOutsideTheTablesKeepsGlueSettings)
{
    auto engine = std::make_unique<All_Comp_Component> (4);
    engine->prepareToPlay (rate, blockSize, 2);
    // Passes the glue type and amount at Parameter's 17th and 18th positions. Every other argument
    // stays fixed.
    auto glue = [&engine] (int type, float amount)
    {
        return engine->Parameter (-20.0f, 4.0f, 1.0f, 50.0f, 0.0f, 0.0f, -60.0f, 0, 0.0f, 0.0f, false, 0, false, 0,
                                  false, true, type, amount, 0.0f, 100.0f, false, false, false, false);
    };
    // Type 1 with amount 50 sets a makeup table value of 12.5 and a glue filter of type 6 with a
    // gain of 50·0.17 = 8.5 dB, and raises the makeup target above unity.
    ASSERT_TRUE (glue (1, 50.0f));
    EXPECT_EQ (engine->glueMakeupTable, 12.5);
    EXPECT_EQ (engine->glueFilter[0].filterType, 6);
    EXPECT_NEAR (engine->glueFilter[0].gainDb, 50.0 * 0.17, 1e-12);
    EXPECT_GT (engine->glueMakeupTarget, 1.0);

    // Type 4 with amount 80 leaves everything from the previous call in place. The filter gain is
    // still 8.5 dB, computed from 50, not 80·0.17 = 13.6.
    ASSERT_TRUE (glue (4, 80.0f));
    EXPECT_EQ (engine->glueMakeupTable, 12.5);
    EXPECT_EQ (engine->glueFilter[1].filterType, 6);
    EXPECT_NEAR (engine->glueFilter[1].gainDb, 50.0 * 0.17, 1e-12);

    // Type 2 with amount 0 resets the makeup table to 0 and the makeup target to unity.
    ASSERT_TRUE (glue (2, 0.0f));
    EXPECT_EQ (engine->glueMakeupTable, 0.0);
    EXPECT_EQ (engine->glueMakeupTarget, 1.0);
}

// Each call carries exactly one bad argument: a NaN threshold, algorithm 6 (the fingerprint cases
// use 0 to 5), or routing 3. Each call must return false and leave the stored threshold and the
// active algorithm as makeEngine set them.
TEST (All_Comp_Component, RefusesBadArgumentsAndChangesNothing)
{
    Settings s;
    auto engine = makeEngine (s);
    const double before = engine->threshold;
    EXPECT_FALSE (engine->Parameter (std::nanf (""), 4.0f, 1.0f, 50.0f, 0.0f, 0.0f, -60.0f, 2, 0.0f, 0.0f, false, 0,
                                     false, 0, false, true, 4, 0.0f, 0.0f, 100.0f, false, false, false, false));
    // The threshold of -5 differs from the stored -20, so a partly applied call would show up in
    // the final check.
    EXPECT_FALSE (engine->Parameter (-5.0f, 4.0f, 1.0f, 50.0f, 0.0f, 0.0f, -60.0f, 6, 0.0f, 0.0f, false, 0, false, 0,
                                     false, true, 4, 0.0f, 0.0f, 100.0f, false, false, false, false));
    EXPECT_FALSE (engine->Parameter (-5.0f, 4.0f, 1.0f, 50.0f, 0.0f, 0.0f, -60.0f, 2, 0.0f, 0.0f, false, 0, false, 3,
                                     false, true, 4, 0.0f, 0.0f, 100.0f, false, false, false, false));
    EXPECT_EQ (engine->threshold, before);
    EXPECT_EQ (engine->getActiveAlgorithm(), 2);
}

// A 3·512 + 17 = 1553-sample call must give the same samples as a second engine fed 512, 512, 512
// and then 17 samples in separate calls. Mix 50 makes the dry path take part as well.
TEST (All_Comp_Component, LongerBlockThanPreparedIsProcessedInChunks)
{
    Settings s;
    s.mixPercent = 50.0f;
    auto chunked = makeEngine (s);
    const auto input = stereoTone (0.8, 3 * blockSize + 17);
    auto block = input;
    chunked->processAudio (block, block);

    auto reference = makeEngine (s);
    for (int start = 0; start < input.getNumSamples(); start += blockSize)
    {
        // The last part is 1553 − 1536 = 17 samples.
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

// The key has a loud left channel and a silent right one, and the audio is quiet. With the
// unlinked detector (16th argument false) and the external key (last argument true), kind 4 leaves
// the right gain at 1. Kind 1 gives the right channel the same gain as the left.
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
        key.clear (1, 0, blockSize);
        auto block = stereoTone (0.1);
        // The second argument is the detector's key, separate from the audio being processed.
        engine.processAudio (block, key);
        EXPECT_LT (engine.gainLeft, 0.9);
        if (kind == 1)
            EXPECT_EQ (engine.gainRight, engine.gainLeft);
        else
            EXPECT_EQ (engine.gainRight, 1.0);
    }
}

// Guards the engine's sound against refactoring: every algorithm, routing and channel layout, with both
// parallel paths, modulation, every side-chain filter, glue glide, mix and imager on, rendered from a
// fixed signal in blocks longer than prepared (so chunking runs too). The recorded values came from the
// code before any speed work; the engine runs in double precision, so they must hold to double round-off.
namespace
{
// Three numbers per channel summarize a render: its energy, a sum weighted by random signs, and
// the last reported gain.
struct Engine_Fingerprint
{
    double sumOfSquares[2];
    // Unlike the energy, this sum changes when samples move or flip sign, so it catches changes in
    // timing or phase.
    double projection[2];
    double finalGain[2];
};

// Linked and unlinked both render two channels and differ only in Parameter's linked flag. Mono
// renders one channel.
enum class Layout
{
    linked,
    unlinked,
    mono
};

// Derives many engine options from the case number, so that the 72 cases between them switch table
// lookup, feedback mixing, variable ratio, forced glue, variable blend, RMS, shelves and external
// keying on and off.
Engine_Fingerprint renderEngine (int algorithm, int routing, Layout layout, bool externalKey)
{
    const int channels = layout == Layout::mono ? 1 : 2;
    // Kind 0, unlike the kind-4 engines made by makeEngine.
    All_Comp_Component e (0);
    // Table lookup is on when algorithm + routing is even. For example, algorithm 3 with routing 1
    // uses it, and algorithm 2 with routing 1 does not.
    e.setDbTableLookup ((algorithm + routing) % 2 == 0);
    e.feedbackAmount = 12.0;
    e.feedbackWeight = 0.6;
    e.feedforwardWeight = 0.4;
    e.variableRatio = routing == 1 ? 1.5 : 0.0;
    e.glueForced = layout == Layout::unlinked;
    e.modern[0].variableBlend = e.master[0].variableBlend = routing == 2;
    // Prepared for 256 samples but fed 512 per call, so every call is split into two chunks.
    e.prepareToPlay (rate, 256, channels);
    // RMS time 2 is used only with routing 0. The glue amount is 0 for the unlinked layout and 50
    // otherwise, and the last argument selects the external key.
    EXPECT_TRUE (e.Parameter (-24.0f, 4.0f, 3.0f, 120.0f, 6.0f, routing == 0 ? 2.0f : 0.0f, -40.0f, algorithm, 30.0f,
                              40.0f, false, 60, false, routing, false, layout == Layout::linked, 1,
                              layout == Layout::unlinked ? 0.0f : 50.0f, 20.0f, 80.0f, false, false, false,
                              externalKey));
    // Set after Parameter, so they act on the engine as Parameter left it.
    e.set_Variable_Attack_Amount (2.0);
    e.set_Variable_Release_Amount (50.0);
    // Shelves are configured straight on the public filter fields, and calcBiquad recomputes their
    // coefficients from those fields. Routing-1 cases run with both shelves off.
    if (routing != 1)
    {
        for (auto& f : e.sidechainLowShelf)
        {
            f.filterType = 7;
            f.reciprocalQ = 0.95;
            f.shelfSlope = 3.6;
            // Bilinear prewarp term tan(π·f/fs). At 200 Hz and 48 kHz this is tan(0.01309) ≈
            // 0.01309.
            f.K = std::tan (juce::MathConstants<double>::pi * 200.0 / rate);
            f.gainDb = -6.0;
            f.calcBiquad();
        }
        for (auto& f : e.sidechainHighShelf)
        {
            f.filterType = 8;
            f.reciprocalQ = 0.88;
            f.shelfSlope = 3.5;
            f.K = std::tan (juce::MathConstants<double>::pi * 5000.0 / rate);
            f.gainDb = 4.0;
            f.calcBiquad();
        }
        e.sidechainLowShelfOn = e.sidechainHighShelfOn = true;
    }

    // 16 blocks of 512 give 8192 samples.
    constexpr int blocks = 16;
    constexpr int n = 512;
    juce::AudioBuffer<double> signal (2, blocks * n), key (2, blocks * n);
    // A fixed seed makes the noise identical on every run, which the recorded values depend on.
    juce::Random random (5);
    for (int i = 0; i < blocks * n; ++i)
    {
        // The level in dB rises from -40 at the ends to -40 + 46 = +6 at the middle (i = 4096), a
        // linear peak of about 2.0. This sweeps the detector from far below to far above
        // threshold.
        const double envelope = std::pow (10.0, (-40.0 + 46.0 * std::sin (M_PI * i / (blocks * n))) / 20.0);
        for (int c = 0; c < 2; ++c)
        {
            // 80 % sine and 20 % uniform noise in [-1, 1). Each channel's phase is offset by c
            // rad.
            signal.setSample (c, i,
                              envelope * (0.8 * std::sin (0.0311 * i + c) + 0.2 * (2.0 * random.nextDouble() - 1.0)));
            // The key is a slower, noise-free sine with a 2 rad offset per channel, so keyed cases
            // hear something other than the audio.
            key.setSample (c, i, envelope * std::sin (0.0077 * i + 2 * c));
        }
    }

    for (int b = 0; b < blocks; ++b)
    {
        // The glue setting steps 30, 34, …, 90 from block to block, so the glide runs throughout
        // the render.
        e.set_Glue_Filter (30.0 + 4.0 * b);
        if (b == blocks / 2)
            e.masterParallel = 0.0; // owners may switch a parallel path per block
        // A buffer that refers to the signal's own memory at offset b·n, so the engine writes its
        // output back into signal. In mono only channel 0 is processed, which is why every mono
        // case records the same untouched channel-1 energy.
        juce::AudioBuffer<double> view (signal.getArrayOfWritePointers(), channels, b * n, n);
        juce::AudioBuffer<double> keyView (key.getArrayOfWritePointers(), 2, b * n, n);
        // Without an external key, the audio itself is passed as the key.
        e.processAudio (view, externalKey ? keyView : view);
    }

    Engine_Fingerprint f {};
    // A second generator with its own seed. Channel 1 continues the same sequence after channel 0,
    // so the loop order is part of the recorded projections.
    juce::Random weights (11);
    for (int c = 0; c < 2; ++c)
    {
        for (int i = 0; i < blocks * n; ++i)
        {
            const double x = signal.getSample (c, i);
            f.sumOfSquares[c] += x * x;
            f.projection[c] += x * (2.0 * weights.nextDouble() - 1.0);
        }
    }
    // The gains the engine reports after its last block.
    f.finalGain[0] = e.finalGainLeft;
    f.finalGain[1] = e.finalGainRight;
    return f;
}

struct Engine_Case
{
    int algorithm, routing;
    Layout layout;
    bool externalKey;
    Engine_Fingerprint expected;
};

// 72 recorded cases, ordered by algorithm, then routing, then linked, linked with external key,
// unlinked and mono. Regenerate them only through the recording mode below.
const Engine_Case engineCases[] = {
    { 0,
      0,
      Layout::linked,
      false,
      { { 459.62830609092066, 368.45277638825735 },
        { 9.6978505779149469, 4.9003339567168434 },
        { 0.27249510342462341, 0.27249510342462341 } } },
    { 0,
      0,
      Layout::linked,
      true,
      { { 703.95955197449257, 558.71139618312122 },
        { 13.200064940470071, 5.5706755489361672 },
        { 0.37096576938114445, 0.37096576938114445 } } },
    { 0,
      0,
      Layout::unlinked,
      false,
      { { 354.71914254839578, 286.52050009281874 },
        { 7.574022828295516, 4.1369382823572707 },
        { 0.27449185110388563, 0.27338890285914924 } } },
    { 0,
      0,
      Layout::mono,
      false,
      { { 427.21269318604709, 2714.6116012572024 },
        { 8.6925639852513399, 15.927000117299755 },
        { 0.27454053418792185, 0.27454053418792185 } } },
    { 0,
      1,
      Layout::linked,
      false,
      { { 507.1256657359981, 407.6499803143322 },
        { 10.114713999158603, 5.1339205600577271 },
        { 0.3424811110975946, 0.3424811110975946 } } },
    { 0,
      1,
      Layout::linked,
      true,
      { { 683.10967185683512, 542.82895533957651 },
        { 12.032892954020539, 5.7887258834149451 },
        { 0.38590987417290878, 0.38590987417290878 } } },
    { 0,
      1,
      Layout::unlinked,
      false,
      { { 358.72430438934941, 289.93289688490262 },
        { 7.6202890600476128, 4.2119570552286492 },
        { 0.33197972729253139, 0.33143660339484027 } } },
    { 0,
      1,
      Layout::mono,
      false,
      { { 427.10258559755761, 2714.6116012572024 },
        { 8.5909720320376088, 15.927000117299755 },
        { 0.33030040952640771, 0.33030040952640771 } } },
    { 0,
      2,
      Layout::linked,
      false,
      { { 1349.2985993004424, 1040.055423836817 },
        { 15.817488674350797, 8.1485793308386096 },
        { 0.63037179764392659, 0.63037179764392659 } } },
    { 0,
      2,
      Layout::linked,
      true,
      { { 2556.1790324310373, 1938.9036699121507 },
        { 18.385986532476153, 12.339120392031781 },
        { 0.79287895457212709, 0.79287895457212709 } } },
    { 0,
      2,
      Layout::unlinked,
      false,
      { { 828.35084853522869, 651.27927516424688 },
        { 11.524788330200836, 6.2290193346409319 },
        { 0.6067420766233621, 0.60636504137922698 } } },
    { 0,
      2,
      Layout::mono,
      false,
      { { 1053.9012749905062, 2714.6116012572024 },
        { 12.626850596986518, 15.927000117299755 },
        { 0.60495493336031003, 0.60495493336031003 } } },
    { 1,
      0,
      Layout::linked,
      false,
      { { 692.21751226708625, 549.11041534105766 },
        { 12.328708744291411, 5.9531664466230785 },
        { 0.18099952776714728, 0.18099952776714728 } } },
    { 1,
      0,
      Layout::linked,
      true,
      { { 1273.1308519538529, 985.59289062042103 },
        { 15.970713278811013, 8.1873531511621529 },
        { 0.28871300969697389, 0.28871300969697389 } } },
    { 1,
      0,
      Layout::unlinked,
      false,
      { { 505.07745261865324, 403.53656904892227 },
        { 9.6717407510010798, 5.0831683020572678 },
        { 0.18091792240743626, 0.1809306085354242 } } },
    { 1,
      0,
      Layout::mono,
      false,
      { { 629.48395896866475, 2714.6116012572024 },
        { 10.902743408269915, 15.927000117299755 },
        { 0.18091792240743626, 0.18091792240743626 } } },
    { 1,
      1,
      Layout::linked,
      false,
      { { 677.66965054534887, 539.84859179127773 },
        { 11.508931000682473, 6.0280904105075983 },
        { 0.17205906749977973, 0.17205906749977973 } } },
    { 1,
      1,
      Layout::linked,
      true,
      { { 937.36777998531159, 735.26756353785299 },
        { 13.377297851642302, 6.9054307746065655 },
        { 0.23285960130761379, 0.23285960130761379 } } },
    { 1,
      1,
      Layout::unlinked,
      false,
      { { 454.56049736538307, 365.14311615484712 },
        { 8.54098397042406, 4.9057987206399511 },
        { 0.15917326244552429, 0.15913036439782871 } } },
    { 1,
      1,
      Layout::mono,
      false,
      { { 554.01646792592715, 2714.6116012572024 },
        { 9.499371101467176, 15.927000117299755 },
        { 0.1591480160187683, 0.1591480160187683 } } },
    { 1,
      2,
      Layout::linked,
      false,
      { { 1603.7839627316109, 1228.3264073224591 },
        { 16.306469123254896, 9.3233880111092269 },
        { 0.40506758240043178, 0.40506758240043178 } } },
    { 1,
      2,
      Layout::linked,
      true,
      { { 3240.281478334944, 2440.7727265451776 },
        { 19.016776035579124, 15.48058332090647 },
        { 0.70982551541019634, 0.70982551541019634 } } },
    { 1,
      2,
      Layout::unlinked,
      false,
      { { 962.34603463707742, 748.0561728296293 },
        { 12.125722096808847, 7.0902988039517973 },
        { 0.3650191533204451, 0.36374634888494789 } } },
    { 1,
      2,
      Layout::mono,
      false,
      { { 1237.2715452500029, 2714.6116012572024 },
        { 12.759282064468559, 15.927000117299755 },
        { 0.36236545840710693, 0.36236545840710693 } } },
    { 2,
      0,
      Layout::linked,
      false,
      { { 507.44961615491133, 406.55067051021626 },
        { 9.1668765980297486, 5.2037529957395838 },
        { 0.19253283899322501, 0.19253283899322501 } } },
    { 2,
      0,
      Layout::linked,
      true,
      { { 881.54716716601843, 691.63983499401127 },
        { 10.378220220035065, 7.5228660708808812 },
        { 0.30996850198368109, 0.30996850198368109 } } },
    { 2,
      0,
      Layout::unlinked,
      false,
      { { 388.32888696648808, 312.34068241248173 },
        { 7.3470024370519491, 4.532276620479549 },
        { 0.1925745198372649, 0.1920187407492196 } } },
    { 2,
      0,
      Layout::mono,
      false,
      { { 471.95090170928972, 2714.6116012572024 },
        { 8.3555288775319827, 15.927000117299755 },
        { 0.19258219327886927, 0.19258219327886927 } } },
    { 2,
      1,
      Layout::linked,
      false,
      { { 453.9676107299012, 365.57344516501439 },
        { 8.6193533285868043, 4.8299729709455175 },
        { 0.1806887306557082, 0.1806887306557082 } } },
    { 2,
      1,
      Layout::linked,
      true,
      { { 574.37683997369049, 458.69071350709913 },
        { 9.310812317899952, 5.5962750328050017 },
        { 0.21387457190343301, 0.21387457190343301 } } },
    { 2,
      1,
      Layout::unlinked,
      false,
      { { 383.91755239602736, 310.04962820623894 },
        { 7.1369584876860275, 4.4581915157300962 },
        { 0.2065456549008767, 0.20651187878292412 } } },
    { 2,
      1,
      Layout::mono,
      false,
      { { 459.39994471087164, 2714.6116012572024 },
        { 8.047280900195906, 15.927000117299755 },
        { 0.20500541018308294, 0.20500541018308294 } } },
    { 2,
      2,
      Layout::linked,
      false,
      { { 1106.4457455757163, 859.24446803558351 },
        { 10.332466220646777, 8.0894494015772782 },
        { 0.41766449558281393, 0.41766449558281393 } } },
    { 2,
      2,
      Layout::linked,
      true,
      { { 1844.9775459914254, 1408.3624294908075 },
        { 10.770073874572129, 9.5144903198954154 },
        { 0.60527528687108778, 0.60527528687108778 } } },
    { 2,
      2,
      Layout::unlinked,
      false,
      { { 833.36363121320369, 651.02461947607537 },
        { 8.1418816837533363, 6.8024602686415685 },
        { 0.44877127854269827, 0.44809920867156799 } } },
    { 2,
      2,
      Layout::mono,
      false,
      { { 1061.9037946807127, 2714.6116012572024 },
        { 8.8128890045771229, 15.927000117299755 },
        { 0.44635379679275772, 0.44635379679275772 } } },
    { 3,
      0,
      Layout::linked,
      false,
      { { 955.16309780518657, 748.67257386822303 },
        { 14.383579730591689, 7.0881347161747037 },
        { 0.25021817790708711, 0.25021817790708711 } } },
    { 3,
      0,
      Layout::linked,
      true,
      { { 1793.8908553651199, 1373.2613926590921 },
        { 17.083276293214979, 10.59657855780276 },
        { 0.41969030352782805, 0.41969030352782805 } } },
    { 3,
      0,
      Layout::unlinked,
      false,
      { { 678.10979284038672, 533.7279435967846 },
        { 11.232669365169604, 5.9594287240944919 },
        { 0.24014523871478335, 0.23776288445010757 } } },
    { 3,
      0,
      Layout::mono,
      false,
      { { 865.99099312590238, 2714.6116012572024 },
        { 12.577941448717834, 15.927000117299755 },
        { 0.24015271096990023, 0.24015271096990023 } } },
    { 3,
      1,
      Layout::linked,
      false,
      { { 671.89151994613383, 533.52854896742588 },
        { 11.508311777825911, 5.9752125715407338 },
        { 0.19599722720921425, 0.19599722720921425 } } },
    { 3,
      1,
      Layout::linked,
      true,
      { { 894.48289062705499, 702.37261232012702 },
        { 12.893464188444991, 6.945277677149674 },
        { 0.25174603505922211, 0.25174603505922211 } } },
    { 3,
      1,
      Layout::unlinked,
      false,
      { { 491.42204611695104, 393.14081668365185 },
        { 9.1458354301596057, 5.0499158231468844 },
        { 0.17896091218125845, 0.17737807070583719 } } },
    { 3,
      1,
      Layout::mono,
      false,
      { { 602.84993646948351, 2714.6116012572024 },
        { 10.211935475472663, 15.927000117299755 },
        { 0.17772685392902704, 0.17772685392902704 } } },
    { 3,
      2,
      Layout::linked,
      false,
      { { 1509.1902817277041, 1161.7040830678936 },
        { 15.993992584259054, 8.989292047731233 },
        { 0.43770987008305318, 0.43770987008305318 } } },
    { 3,
      2,
      Layout::linked,
      true,
      { { 3201.0472673530321, 2410.9665248412798 },
        { 18.184547891945108, 15.269064130969594 },
        { 0.72594635331690827, 0.72594635331690827 } } },
    { 3,
      2,
      Layout::unlinked,
      false,
      { { 1030.2390283183381, 784.27826340986292 },
        { 12.253745744939, 7.2462562734989771 },
        { 0.40080131861597063, 0.39895069687262719 } } },
    { 3,
      2,
      Layout::mono,
      false,
      { { 1350.7135209615135, 2714.6116012572024 },
        { 13.379258958123831, 15.927000117299755 },
        { 0.40120595946854948, 0.40120595946854948 } } },
    { 4,
      0,
      Layout::linked,
      false,
      { { 563.5908529816594, 450.39832869877716 },
        { 12.602695700792347, 5.5214390004719487 },
        { 0.12844465097334043, 0.12844465097334043 } } },
    { 4,
      0,
      Layout::linked,
      true,
      { { 1016.0784629957046, 793.51454017834067 },
        { 15.897086483198153, 7.8432209631601646 },
        { 0.2221741628045045, 0.2221741628045045 } } },
    { 4,
      0,
      Layout::unlinked,
      false,
      { { 454.78954624728556, 365.34130236633342 },
        { 10.517246049936167, 4.9896237131336294 },
        { 0.12070588240689487, 0.12045547870816485 } } },
    { 4,
      0,
      Layout::mono,
      false,
      { { 566.22774518759979, 2714.6116012572024 },
        { 11.959791976202014, 15.927000117299755 },
        { 0.1207047891564188, 0.1207047891564188 } } },
    { 4,
      1,
      Layout::linked,
      false,
      { { 691.37683937591135, 548.49344627817641 },
        { 12.761079478915065, 6.1415772990463093 },
        { 0.1877887079534514, 0.1877887079534514 } } },
    { 4,
      1,
      Layout::linked,
      true,
      { { 925.24290981604042, 725.53430882883947 },
        { 14.512817747063531, 7.2341557406339962 },
        { 0.22706554009992161, 0.22706554009992161 } } },
    { 4,
      1,
      Layout::unlinked,
      false,
      { { 535.18325135744635, 428.12100483798957 },
        { 10.560649977307442, 5.4031931574441252 },
        { 0.17813295754862091, 0.17808069892115891 } } },
    { 4,
      1,
      Layout::mono,
      false,
      { { 660.78095441605512, 2714.6116012572024 },
        { 11.798382816748035, 15.927000117299755 },
        { 0.1764163404232269, 0.1764163404232269 } } },
    { 4,
      2,
      Layout::linked,
      false,
      { { 1720.9007634012844, 1319.3758294556233 },
        { 16.940349124281404, 10.308424232176176 },
        { 0.43601804312169046, 0.43601804312169046 } } },
    { 4,
      2,
      Layout::linked,
      true,
      { { 2923.0159816067189, 2207.6752776292933 },
        { 18.148884998504933, 14.551733084659199 },
        { 0.62531707401950998, 0.62531707401950998 } } },
    { 4,
      2,
      Layout::unlinked,
      false,
      { { 1195.7365567886272, 923.60796097179866 },
        { 13.483144743652412, 8.7027725497468378 },
        { 0.4215617963818819, 0.42028059207082635 } } },
    { 4,
      2,
      Layout::mono,
      false,
      { { 1577.8829009125354, 2714.6116012572024 },
        { 14.783168632714224, 15.927000117299755 },
        { 0.41915259321861487, 0.41915259321861487 } } },
    { 5,
      0,
      Layout::linked,
      false,
      { { 612.66877696829897, 488.29520091275759 },
        { 12.181053253798746, 5.5933662392456132 },
        { 0.18485653673241348, 0.18485653673241348 } } },
    { 5,
      0,
      Layout::linked,
      true,
      { { 1151.294324875355, 895.23318362019108 },
        { 16.22662712009236, 7.8734904128866576 },
        { 0.31973504575854644, 0.31973504575854644 } } },
    { 5,
      0,
      Layout::unlinked,
      false,
      { { 455.67138383850272, 365.11189983908946 },
        { 9.556949310138199, 4.7506795451922041 },
        { 0.1863591334034306, 0.18573977029238051 } } },
    { 5,
      0,
      Layout::mono,
      false,
      { { 563.21192660653355, 2714.6116012572024 },
        { 10.888022093190223, 15.927000117299755 },
        { 0.18635930374097642, 0.18635930374097642 } } },
    { 5,
      1,
      Layout::linked,
      false,
      { { 560.27405692502782, 448.6149459351534 },
        { 10.396473984696923, 5.5167288309984039 },
        { 0.17934159595380661, 0.17934159595380661 } } },
    { 5,
      1,
      Layout::linked,
      true,
      { { 722.53768607489826, 573.76822941879902 },
        { 11.7539792995287, 6.3401185025372939 },
        { 0.22832533386144979, 0.22832533386144979 } } },
    { 5,
      1,
      Layout::unlinked,
      false,
      { { 441.50145480994479, 354.12271652945469 },
        { 8.4673495940128962, 4.855829972287605 },
        { 0.19196257192536875, 0.19075160280314413 } } },
    { 5,
      1,
      Layout::mono,
      false,
      { { 535.65252505786714, 2714.6116012572024 },
        { 9.5267622792368041, 15.927000117299755 },
        { 0.19048378637640984, 0.19048378637640984 } } },
    { 5,
      2,
      Layout::linked,
      false,
      { { 1244.4740162492517, 963.80422012096483 },
        { 15.949311403195104, 7.876341610088617 },
        { 0.4470343791018529, 0.4470343791018529 } } },
    { 5,
      2,
      Layout::linked,
      true,
      { { 2585.177393661204, 1961.6335826397312 },
        { 19.092370556052234, 13.334973019871606 },
        { 0.8306386970446018, 0.8306386970446018 } } },
    { 5,
      2,
      Layout::unlinked,
      false,
      { { 899.29985088299202, 704.3932723303119 },
        { 12.619501870974085, 6.6591093148609701 },
        { 0.47706838684438341, 0.47564309587510678 } } },
    { 5,
      2,
      Layout::mono,
      false,
      { { 1149.9834641138173, 2714.6116012572024 },
        { 13.924049294524231, 15.927000117299755 },
        { 0.47356984054069168, 0.47356984054069168 } } },
};
} // namespace

TEST (All_Comp_Component, EveryAlgorithmRoutingAndLayoutKeepsItsRecordedSound)
{
    // When the environment variable is set, the test prints fresh table rows in the table's own
    // format and checks nothing.
    if (std::getenv ("CORVEX_RECORD_ENGINE_FINGERPRINTS") != nullptr)
    {
        for (int a = 0; a <= 5; ++a)
            for (int r = 0; r <= 2; ++r)
                for (int l = 0; l <= 2; ++l)
                    for (int k = 0; k <= 1; ++k)
                    {
                        // The external key is rendered only for the linked layout, which gives 4
                        // rows per algorithm and routing pair: 6·3·4 = 72.
                        if (k == 1 && l != 0)
                            continue;
                        const auto f = renderEngine (a, r, (Layout) l, k == 1);
                        // %.17g prints enough digits for every double to read back to the same
                        // value.
                        std::printf (
                            "{ %d, %d, Layout::%s, %s, { { %.17g, %.17g }, { %.17g, %.17g }, { %.17g, %.17g } } },\n",
                            a, r,
                            l == 0   ? "linked"
                            : l == 1 ? "unlinked"
                                     : "mono",
                            k ? "true" : "false", f.sumOfSquares[0], f.sumOfSquares[1], f.projection[0],
                            f.projection[1], f.finalGain[0], f.finalGain[1]);
                    }
        return;
    }

    // The table must hold exactly the cases the recording loop produces.
    ASSERT_EQ (std::size (engineCases), 6u * 3u * 4u);
    for (const auto& c : engineCases)
    {
        SCOPED_TRACE (testing::Message() << "algorithm " << c.algorithm << " routing " << c.routing << " layout "
                                         << (int) c.layout << " key " << c.externalKey);
        const auto f = renderEngine (c.algorithm, c.routing, c.layout, c.externalKey);
        constexpr double tolerance = 1e-12;
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto& x = c.expected;
            // Energy is compared relative to its own size. The projection tolerance scales with
            // the square root of the energy. The gains use an absolute tolerance.
            EXPECT_NEAR (f.sumOfSquares[ch], x.sumOfSquares[ch], tolerance * x.sumOfSquares[ch]);
            EXPECT_NEAR (f.projection[ch], x.projection[ch], tolerance * std::sqrt (x.sumOfSquares[ch]));
            EXPECT_NEAR (f.finalGain[ch], x.finalGain[ch], tolerance);
        }
    }
}

// The side-chain filters that are on, whichever of them, shape the key the detector hears exactly as the same
// filters run over the key beforehand do: every combination, on the loops with a lean detector step (Modern
// linked and unlinked, OPTO linked) and on one without.
TEST (All_Comp_Component, SidechainFiltersShapeTheKeyAsTheSameFiltersRunBeforehand)
{
    struct Engine_Kind
    {
        int algorithm, routing;
        bool linked;
    };
    // Pairs of algorithm, routing and link flag. The first three are the lean-step loops and the
    // last is the general loop.
    const Engine_Kind kinds[] = { { 0, 2, true }, { 0, 0, false }, { 4, 1, true }, { 3, 2, true } };
    constexpr int n = 700; // longer than prepared: two chunks
    juce::AudioBuffer<double> signal (2, n), key (2, n);
    // Random samples in both buffers come from one seeded generator, so the two engines see the
    // same data each run.
    juce::Random random (3);
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < 2; ++c)
        {
            signal.setSample (c, i, 0.5 * std::sin (0.021 * i + c) + 0.1 * (2.0 * random.nextDouble() - 1.0));
            key.setSample (c, i, 0.7 * std::sin (0.0013 * i * (c + 1)) + 0.2 * (2.0 * random.nextDouble() - 1.0));
        }

    for (const auto& kind : kinds)
        for (int flags = 0; flags < 16; ++flags)
        {
            SCOPED_TRACE (testing::Message() << "algorithm " << kind.algorithm << " flags " << flags);
            // Both engines get identical settings. With filtersOn false, every side-chain filter
            // and the glue amount stay off, so the plain engine hears the key unshaped.
            const auto make = [&] (bool filtersOn)
            {
                auto e = std::make_unique<All_Comp_Component> (0);
                // Makeup is switched off, so glue can only act through its key filter and not
                // through the output level.
                e->glueMakeupEnable = false;
                e->feedbackAmount = 6.0;
                e->prepareToPlay (rate, blockSize, 2);
                const bool on = filtersOn;
                // The final true selects the external key, so the key buffer passed to
                // processAudio is what the detector hears.
                EXPECT_TRUE (e->Parameter (-30.0f, 4.0f, 2.0f, 80.0f, 4.0f, 0.0f, -60.0f, kind.algorithm, 0.0f, 30.0f,
                                           false, on && (flags & 1) ? 150 : 0, false, kind.routing, false, kind.linked,
                                           1, on && (flags & 8) ? 40.0f : 0.0f, 0.0f, 100.0f, false, false, false,
                                           true));
                for (auto& f : e->sidechainLowShelf)
                    setSidechainShelf (f, 7, 300.0, -5.0, rate);
                for (auto& f : e->sidechainHighShelf)
                    setSidechainShelf (f, 8, 4000.0, 6.0, rate);
                // The shelf switches are set after Parameter and read while processing.
                e->sidechainLowShelfOn = on && (flags & 2) != 0;
                e->sidechainHighShelfOn = on && (flags & 4) != 0;
                return e;
            };
            auto filtered = make (true);
            auto plain = make (false);

            // The key through copies of the filtered engine's own filters, in their order.
            juce::AudioBuffer<double> shapedKey (key);
            for (int c = 0; c < 2; ++c)
            {
                // The filters are copied before the filtered engine processes anything, so they
                // start from the same fresh state and coefficients. Running the copies leaves the
                // engine's own filters untouched.
                Biquad chain[4] = { filtered->sidechainHighPass[c], filtered->sidechainLowShelf[c],
                                    filtered->sidechainHighShelf[c], filtered->glueFilter[c] };
                // Bit k selects chain[k]. For example, flags 5 runs the high-pass and then the
                // high shelf.
                for (int k = 0; k < 4; ++k)
                    if ((flags >> k) & 1)
                        chain[k].processSamples (shapedKey.getWritePointer (c), n);
            }

            juce::AudioBuffer<double> a (signal), b (signal);
            filtered->processAudio (a, key);
            // The plain engine hears the pre-filtered key, so the two outputs can be equal only if
            // the engine filters the key in the same order with the same arithmetic.
            plain->processAudio (b, shapedKey);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                    ASSERT_EQ (a.getSample (c, i), b.getSample (c, i)) << "channel " << c << " sample " << i;
            // The reported gains must agree exactly too.
            EXPECT_EQ (filtered->finalGainLeft, plain->finalGainLeft);
        }
}
