#include "dsp/drive/All_Dist_Component.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
// Worst relative error of the table-free atan the stereo curve takes four samples at a time.
constexpr double closeAtanError = 7e-13;

juce::AudioBuffer<double> makeBuffer (int channels, const std::vector<double>& samples)
{
    juce::AudioBuffer<double> b (channels, static_cast<int> (samples.size()));
    for (int ch = 0; ch < channels; ++ch)
        for (int j = 0; j < b.getNumSamples(); ++j)
            b.setSample (ch, j, samples[static_cast<size_t> (j)] * (ch == 0 ? 1.0 : -0.5));
    return b;
}

std::vector<double> testSignal (int n)
{
    std::vector<double> s;
    for (int j = 0; j < n; ++j)
        s.push_back (0.8 * std::sin (0.37 * j) + 0.1);
    return s;
}

// Prepared engine whose ramps start at their targets, as the owner arranges after preparation.
struct Engine_Fixture
{
    explicit Engine_Fixture (int channels = 2, int maxBlock = 64)
    {
        engine.setSeedSource ([] { return 12345u; });
        engine.setSineVariant (true);
        engine.prepareToPlay (48000.0, channels, maxBlock);
    }

    void set (int model, double amount, double gain, double mix, double postGain = 1.0, bool postOn = false)
    {
        engine.set_Param (model, amount, gain, mix, postGain, postOn);
        engine.previousInputGain = engine.inputGain;
        engine.previousWetGain = engine.mix;
        engine.previousDryGain = engine.mix;
    }

    All_Dist_Component engine;
};
} // namespace

TEST (All_Dist_Component, FreshEngineSilencesBeforeTheMix)
{
    All_Dist_Component engine;
    engine.prepareToPlay (44100.0, 2, 16);
    auto b = makeBuffer (2, testSignal (16));
    engine.processAudio (b, true);
    EXPECT_EQ (b.getMagnitude (0, 16), 0.0);
}

TEST (All_Dist_Component, UnityModelZeroPassesUnchanged)
{
    Engine_Fixture f;
    f.set (0, 0.0, 1.0, 1.0);
    auto b = makeBuffer (2, testSignal (32));
    const auto original = makeBuffer (2, testSignal (32));
    f.engine.processAudio (b, false);
    for (int ch = 0; ch < 2; ++ch)
        for (int j = 0; j < 32; ++j)
            EXPECT_EQ (b.getSample (ch, j), original.getSample (ch, j));
}

TEST (All_Dist_Component, InputGainRampsAcrossOneBlock)
{
    Engine_Fixture f;
    f.set (0, 0.0, 1.0, 1.0);
    f.engine.set_Param (0, 0.0, 0.5, 1.0, 1.0, false);

    auto b = makeBuffer (1, { 1.0, 1.0, 1.0, 1.0 });
    f.engine.processAudio (b, true);
    const double expected[4] = { 1.0, 0.875, 0.75, 0.625 };
    for (int j = 0; j < 4; ++j)
        EXPECT_DOUBLE_EQ (b.getSample (0, j), expected[j]);

    auto next = makeBuffer (1, { 1.0, 1.0, 1.0, 1.0 });
    f.engine.processAudio (next, true);
    for (int j = 0; j < 4; ++j)
        EXPECT_DOUBLE_EQ (next.getSample (0, j), 0.5);
}

TEST (All_Dist_Component, MixZeroReturnsTheExactInputForEveryModel)
{
    for (int model : { 16, 1, 6, -1, -2, -3, -4, -5, -6, -7, -8, -9, -10, -11, -12, -13, -14 })
    {
        Engine_Fixture f;
        f.set (model, 1.0, 3.0, 0.0);
        auto b = makeBuffer (2, testSignal (48));
        const auto original = makeBuffer (2, testSignal (48));
        f.engine.processAudio (b, false);
        for (int ch = 0; ch < 2; ++ch)
            for (int j = 0; j < 48; ++j)
                ASSERT_EQ (b.getSample (ch, j), original.getSample (ch, j)) << "model " << model;
    }
}

TEST (All_Dist_Component, MixRampGlidesWetAndDryFactors)
{
    Engine_Fixture f;
    f.set (0, 0.0, 1.0, 0.0);
    f.engine.set_Param (0, 0.0, 1.0, 1.0, 1.0, false);

    const int n = 8;
    juce::AudioBuffer<double> wet (2, n), dry (2, n);
    for (int ch = 0; ch < 2; ++ch)
        for (int j = 0; j < n; ++j)
        {
            wet.setSample (ch, j, 2.0);
            dry.setSample (ch, j, 3.0);
        }
    f.engine.processAudio_Post (wet, dry);
    for (int ch = 0; ch < 2; ++ch)
        for (int j = 0; j < n; ++j)
        {
            const double t = static_cast<double> (j) / n;
            EXPECT_NEAR (wet.getSample (ch, j), 2.0 * t + 3.0 * (1.0 - t), 1e-15);
        }
    EXPECT_EQ (f.engine.previousWetGain, 1.0);
    EXPECT_EQ (f.engine.previousDryGain, 1.0);
}

TEST (All_Dist_Component, MixAboveOneKeepsANegativeDryFactor)
{
    Engine_Fixture f;
    f.set (0, 0.0, 1.0, 1.5);
    juce::AudioBuffer<double> wet (1, 4), dry (1, 4);
    for (int j = 0; j < 4; ++j)
    {
        wet.setSample (0, j, 1.0);
        dry.setSample (0, j, 1.0);
    }
    f.engine.processAudio_Post (wet, dry);
    EXPECT_DOUBLE_EQ (wet.getSample (0, 3), 1.5 - 0.5);
}

TEST (All_Dist_Component, PostWorksOverTheShorterBufferAndSharedChannels)
{
    Engine_Fixture f (2);
    f.set (0, 0.0, 1.0, 0.5);
    juce::AudioBuffer<double> wet (2, 8), dry (1, 4);
    wet.clear();
    wet.setNotClear();
    for (int j = 0; j < 8; ++j)
        wet.setSample (0, j, 1.0);
    for (int j = 0; j < 4; ++j)
        dry.setSample (0, j, 1.0);
    f.engine.processAudio_Post (wet, dry);
    EXPECT_DOUBLE_EQ (wet.getSample (0, 3), 1.0);
    EXPECT_DOUBLE_EQ (wet.getSample (0, 4), 1.0); // untouched beyond the shorter length
    EXPECT_EQ (wet.getSample (1, 0), 0.0);
}

TEST (All_Dist_Component, SilentBufferRule)
{
    Engine_Fixture f (2);
    f.set (0, 0.0, 1.0, 0.25);
    f.engine.peakOn = true;
    f.engine.peakLevel = 7.0;

    juce::AudioBuffer<double> silent (2, 16);
    silent.clear();
    f.engine.processAudio (silent, true);
    EXPECT_EQ (f.engine.peakLevel, 0.0);

    // A silent wet buffer takes the scaled dry signal and loses its flag.
    juce::AudioBuffer<double> wet (2, 4), dry (2, 4);
    wet.clear();
    for (int ch = 0; ch < 2; ++ch)
        for (int j = 0; j < 4; ++j)
            dry.setSample (ch, j, 2.0);
    f.engine.processAudio_Post (wet, dry);
    EXPECT_FALSE (wet.hasBeenCleared());
    for (int ch = 0; ch < 2; ++ch)
        for (int j = 0; j < 4; ++j)
            EXPECT_DOUBLE_EQ (wet.getSample (ch, j), 1.5);
}

TEST (All_Dist_Component, PostGainOnlyAfterTheMixForNegativeModels)
{
    auto run = [] (int model, bool postOn, bool withPost)
    {
        Engine_Fixture f (1);
        f.set (model, 1.0, 1.0, 1.0, 2.0, postOn);
        auto b = makeBuffer (1, { 0.3, -0.2, 0.1, 0.05 });
        auto dry = makeBuffer (1, { 0.3, -0.2, 0.1, 0.05 });
        f.engine.processAudio (b, true);
        if (withPost)
            f.engine.processAudio_Post (b, dry);
        return b.getSample (0, 2);
    };
    // Negative model: untouched by processAudio, doubled by the mix.
    EXPECT_EQ (run (-12, true, false), run (-12, false, false));
    EXPECT_DOUBLE_EQ (run (-12, true, true), 2.0 * run (-12, false, true));
    // Positive model: doubled in processAudio, the mix adds nothing more.
    EXPECT_DOUBLE_EQ (run (16, true, false), 2.0 * run (16, false, false));
    EXPECT_DOUBLE_EQ (run (16, true, true), run (16, true, false));
}

TEST (All_Dist_Component, SkewAndWidthOnStereoOutputs)
{
    auto run = [] (int model, double amount, double skew)
    {
        Engine_Fixture f (2);
        f.set (model, 1.0, 1.0, 1.0);
        f.engine.set_StereoBalance (amount, skew);
        auto b = makeBuffer (2, testSignal (16));
        f.engine.processAudio (b, true);
        return b;
    };
    const auto plain = run (-12, 0.0, 0.0);
    const auto skewed = run (-12, 0.0, 0.1);
    for (int j = 0; j < 16; ++j)
    {
        EXPECT_DOUBLE_EQ (skewed.getSample (0, j), plain.getSample (0, j) * 0.9);
        EXPECT_DOUBLE_EQ (skewed.getSample (1, j), plain.getSample (1, j) * 1.1);
    }

    // Curve 16: skew and width per sample; the balance also moves the curve, so compare
    // against the waveshaper itself.
    const double amount = 0.5, w = 0.2 * amount;
    const auto curve = run (16, amount, 0.1);
    Distortion left, right;
    left.curve = right.curve = 16;
    left.inputBalance = 1.0 - 0.52 * amount;
    left.outputBalance = 1.0 + 0.52 * amount;
    right.inputBalance = 1.0 + 0.52 * amount;
    right.outputBalance = 1.0 - 0.52 * amount;
    // The block form takes the table-free atan (within 6.4e-13 of it, relative), the waveshaper the exact one.
    const auto input = makeBuffer (2, testSignal (16));
    for (int j = 0; j < 16; ++j)
    {
        const double l = left.processSample (input.getSample (0, j)) * 0.9 * (1.0 - 0.2 * w);
        const double r = right.processSample (input.getSample (1, j)) * 1.1 * (1.0 + 0.2 * w);
        EXPECT_NEAR (curve.getSample (0, j), l, closeAtanError * std::abs (l));
        EXPECT_NEAR (curve.getSample (1, j), r, closeAtanError * std::abs (r));
    }
}

TEST (All_Dist_Component, BalanceReachesOnlyTheSelectedModel)
{
    Engine_Fixture f;
    f.set (-12, 1.0, 1.0, 1.0);
    f.engine.set_StereoBalance (1.0, 0.0);
    EXPECT_DOUBLE_EQ (f.engine.algorithm12->balanceGain[0], 1.2);

    f.set (-9, 1.0, 1.0, 1.0);
    f.engine.set_StereoBalance (0.5, 0.05);
    EXPECT_DOUBLE_EQ (f.engine.algorithm12->balanceGain[0], 1.2);
    EXPECT_DOUBLE_EQ (f.engine.algorithm12->balanceGain[1], 0.8);
    EXPECT_DOUBLE_EQ (f.engine.balanceWidth, 0.1);
    EXPECT_DOUBLE_EQ (f.engine.balanceSkew, 0.05);
    EXPECT_DOUBLE_EQ (f.engine.waveshaperLeft.inputBalance, 0.74);
    EXPECT_DOUBLE_EQ (f.engine.waveshaperRight.outputBalance, 0.74);
}

TEST (All_Dist_Component, MeasuresPeakAndRmsAfterTheInputGain)
{
    Engine_Fixture f (2);
    f.set (0, 0.0, 2.0, 1.0);
    f.engine.peakOn = f.engine.rmsOn = true;
    juce::AudioBuffer<double> b (2, 4);
    const double left[4] = { 0.1, -0.3, 0.2, 0.0 };
    const double right[4] = { 0.5, 0.5, -0.5, -0.5 };
    for (int j = 0; j < 4; ++j)
    {
        b.setSample (0, j, left[j]);
        b.setSample (1, j, right[j]);
    }
    f.engine.processAudio (b, true);
    EXPECT_DOUBLE_EQ (f.engine.peakLevel, 1.0);
    EXPECT_DOUBLE_EQ (f.engine.rmsLevel, 1.0);

    Engine_Fixture mono (1);
    mono.set (0, 0.0, 2.0, 1.0);
    mono.engine.peakOn = mono.engine.rmsOn = true;
    juce::AudioBuffer<double> m (1, 4);
    for (int j = 0; j < 4; ++j)
        m.setSample (0, j, left[j]);
    mono.engine.processAudio (m, true);
    EXPECT_DOUBLE_EQ (mono.engine.peakLevel, 0.6);
    EXPECT_NEAR (mono.engine.rmsLevel, std::sqrt ((0.04 + 0.36 + 0.16) / 4.0), 1e-15);
}

TEST (All_Dist_Component, MonoBufferOnStereoEngineAndLongBlocks)
{
    // A stereo-prepared engine given a mono buffer runs the mono path and never reads channel 1.
    Engine_Fixture f (2, 16);
    f.set (-12, 1.0, 1.0, 1.0);
    auto mono = makeBuffer (1, testSignal (16));
    f.engine.processAudio (mono, false);
    EXPECT_DOUBLE_EQ (mono.getSample (0, 1), Drive_Algorithm_12::curve (testSignal (16)[1] * 0.52));

    // Blocks longer than prepared are worked in chunks; mix 0 must still return the input exactly.
    f.set (-5, 1.0, 2.0, 0.0);
    auto longBlock = makeBuffer (2, testSignal (100));
    const auto original = makeBuffer (2, testSignal (100));
    f.engine.processAudio (longBlock, false);
    for (int ch = 0; ch < 2; ++ch)
        for (int j = 0; j < 100; ++j)
            ASSERT_EQ (longBlock.getSample (ch, j), original.getSample (ch, j));
}

TEST (All_Dist_Component, RefusesBadInputAndChangesNothing)
{
    Engine_Fixture f (2, 32);
    f.set (-12, 1.0, 1.0, 0.5);
    EXPECT_FALSE (f.engine.prepareToPlay (0.0, 2, 32));
    EXPECT_FALSE (f.engine.prepareToPlay (48000.0, 3, 32));
    EXPECT_FALSE (f.engine.prepareToPlay (std::nan (""), 1, 32));
    EXPECT_EQ (f.engine.numChannels, 2);
    EXPECT_EQ (f.engine.getMaxBlockSize(), 32);

    EXPECT_FALSE (f.engine.set_Param (-5, 1.0, std::nan (""), 0.5, 1.0, false));
    EXPECT_FALSE (f.engine.set_Param (-5, 1.0, 1.0, 1e300, 1.0, false));
    EXPECT_FALSE (f.engine.set_StereoBalance (std::numeric_limits<double>::infinity(), 0.0));
    EXPECT_EQ (f.engine.model, -12);
    EXPECT_EQ (f.engine.mix, 0.5f);
    EXPECT_EQ (f.engine.balanceWidth, 0.0);
}

TEST (All_Dist_Component, DitherSeedIsInjectable)
{
    auto render = [] (std::uint32_t seed)
    {
        All_Dist_Component engine;
        engine.setSeedSource ([seed] { return seed; });
        engine.prepareToPlay (48000.0, 1, 8);
        engine.set_Param (-12, 1.0, 1.0, 1.0, 1.0, false);
        engine.previousWetGain = engine.previousDryGain = 1.0;
        engine.previousInputGain = 1.0;
        juce::AudioBuffer<double> b (1, 8);
        b.clear();
        b.setNotClear();
        engine.processAudio (b, true);
        return b.getSample (0, 3);
    };
    EXPECT_EQ (render (777u), render (777u));
    EXPECT_NE (render (777u), render (999u));
    EXPECT_NE (render (777u), 0.0); // silence becomes a tiny dither, never a denormal
    EXPECT_LT (std::abs (render (777u)), 1e-7);

    // A source that keeps returning 0 cannot hang preparation.
    All_Dist_Component engine;
    engine.setSeedSource ([] { return 0u; });
    EXPECT_TRUE (engine.prepareToPlay (48000.0, 2, 8));
    EXPECT_GE (engine.algorithm12->dither[0].state, 16386u);
}

// The stereo atan curve runs its input gain glide, level meters, curve and skew in one pass: every sample, the
// meters and the waveshapers' last values must equal the separate steps exactly, over a block whose length is
// not a multiple of four and with one sample far beyond the curve's fast range.
TEST (All_Dist_Component, StereoAtanCurveInOnePassEqualsTheSeparateSteps)
{
    const int n = 37;
    Engine_Fixture f (2, n);
    f.set (16, 1.0, 1.5, 1.0);
    f.engine.inputGain = 2.5; // glides from 1.5
    const double amount = 0.3, skew = -0.05, w = 0.2 * amount;
    f.engine.set_StereoBalance (amount, skew);
    f.engine.peakOn = f.engine.rmsOn = true;

    auto input = makeBuffer (2, testSignal (n));
    input.setSample (1, 5, 1e70);
    auto b = input;
    f.engine.processAudio (b, true);

    Distortion shapers[2];
    double peak = 0.0, rms = 0.0;
    const double skews[2] = { 1.0 - skew, 1.0 + skew }, widths[2] = { 1.0 - 0.2 * w, 1.0 + 0.2 * w };
    for (int ch = 0; ch < 2; ++ch)
    {
        auto& d = shapers[ch];
        d.curve = 16;
        d.inputBalance = ch == 0 ? 1.0 - 0.52 * amount : 1.0 + 0.52 * amount;
        d.outputBalance = ch == 0 ? 1.0 + 0.52 * amount : 1.0 - 0.52 * amount;
        const double step = (2.5 - 1.5) / static_cast<double> (static_cast<float> (n));
        double sum = 0.0;
        for (int j = 0; j < n; ++j)
        {
            const double x = input.getSample (ch, j) * (1.5 + j * step);
            peak = std::max (peak, std::abs (x));
            sum += x * x;
            const double expected = d.processSample (x) * skews[ch] * widths[ch];
            // Every sample takes the table-free atan: groups of four, and the last one of the block alone.
            ASSERT_NEAR (b.getSample (ch, j), expected, closeAtanError * std::abs (expected)) << ch << " at " << j;
        }
        rms = std::max (rms, std::sqrt (sum / n));
        const Distortion& engineShaper = ch == 0 ? f.engine.waveshaperLeft : f.engine.waveshaperRight;
        EXPECT_EQ (engineShaper.lastInput, d.lastInput);
        EXPECT_NEAR (engineShaper.lastOutput, d.lastOutput, closeAtanError * std::abs (d.lastOutput));
    }
    EXPECT_EQ (f.engine.peakLevel, peak);
    EXPECT_EQ (f.engine.rmsLevel, rms);
    EXPECT_EQ (f.engine.previousInputGain, 2.5);
}

// The owner's trim and the first stage in one call: the dry copy must hold exactly the trimmed samples, the block
// what trimming and then processAudio (buffer, true) give (within the rounding of the atan curve's merged factors
// where its one-pass form runs), the gain state the same; for trims and input gains that stay or glide, a post
// gain, and settings the one-pass form does not take (levels measured, other models, a DC bias, one channel).
TEST (All_Dist_Component, TrimThenProcessInOneCallEqualsTheSteps)
{
    struct Case
    {
        const char* name;
        int channels, model;
        double trimFrom, trimTo;
        bool postOn, glide;
        std::function<void (All_Dist_Component&)> change;
    };
    const auto none = [] (All_Dist_Component&) {};
    const Case cases[] = {
        { "steady", 2, 16, 0.7, 0.7, false, false, none },
        { "input gain glides", 2, 16, 0.7, 0.7, false, true, none },
        { "both glide", 2, 16, 0.7, 1.9, false, true, none },
        { "post gain", 2, 16, 1.2, 0.4, true, false, none },
        { "levels measured", 2, 16, 0.5, 0.8, false, false, [] (All_Dist_Component& e) { e.peakOn = true; } },
        { "sine clipper", 2, -14, 0.5, 0.8, false, true, none },
        { "DC bias", 2, 16, 0.5, 0.5, false, false, [] (All_Dist_Component& e) { e.dcBias = 0.01; } },
        { "one channel", 1, 16, 0.5, 0.8, false, true, none },
    };
    const int n = 38;
    for (const auto& c : cases)
    {
        Engine_Fixture oneCall (c.channels, n), separate (c.channels, n);
        for (auto* f : { &oneCall, &separate })
        {
            f->set (c.model, 1.0, 1.5, 0.6, 1.25, c.postOn);
            if (c.glide)
                f->engine.inputGain = 2.5; // glides from 1.5
            f->engine.set_StereoBalance (0.3, -0.05);
            c.change (f->engine);
        }
        const double step = c.trimFrom == c.trimTo ? 0.0 : (c.trimTo - c.trimFrom) / n;
        const auto input = makeBuffer (c.channels, testSignal (n));
        auto b = input, expected = input;
        juce::AudioBuffer<double> dry (c.channels, n);
        oneCall.engine.processTrimmed (b, dry, c.trimFrom, c.trimTo);

        for (int ch = 0; ch < c.channels; ++ch)
            for (int j = 0; j < n; ++j)
                expected.setSample (ch, j, expected.getSample (ch, j) * (c.trimFrom + j * step));
        separate.engine.processAudio (expected, true);
        for (int j = 0; j < n; ++j)
            for (int ch = 0; ch < c.channels; ++ch)
            {
                ASSERT_EQ (dry.getSample (ch, j), input.getSample (ch, j) * (c.trimFrom + j * step)) << c.name;
                const double e = expected.getSample (ch, j);
                ASSERT_NEAR (b.getSample (ch, j), e, 2e-15 * std::abs (e)) << c.name << ", " << ch << " at " << j;
            }
        EXPECT_EQ (oneCall.engine.previousInputGain, separate.engine.previousInputGain) << c.name;
        EXPECT_EQ (oneCall.engine.waveshaperLeft.lastOutput, separate.engine.waveshaperLeft.lastOutput) << c.name;
        EXPECT_EQ (oneCall.engine.waveshaperRight.lastInput, separate.engine.waveshaperRight.lastInput) << c.name;
    }
}

// A first stage's mix, the second stage and a gain after it in one call: exactly the samples and state of the
// three steps, on the sine clipper (whose one-pass form runs) with steady and gliding mixes and gains and a block
// whose length is not a multiple of four, with a silent stretch (which needs the clipper's dither, so the one-pass
// form stops after the first mix), and with settings the one-pass form does not take.
TEST (All_Dist_Component, MixClipAndGainInOnePassEqualTheSteps)
{
    const int n = 39;
    struct Setup
    {
        Engine_Fixture first { 2, n }, second { 2, n };
    };
    // glide: 1, the first mix glides; 2, the factors after it glide.
    auto prepare = [] (Setup& s, int glide)
    {
        s.first.set (16, 1.0, 1.5, 0.6);
        s.second.set (-14, 1.0, 1.3, 0.7);
        s.second.engine.set_StereoBalance (0.4, 0.0);
        if ((glide & 1) != 0)
            s.first.engine.mix = 0.8f;
        if ((glide & 2) != 0)
        {
            s.second.engine.mix = 0.45f;
            s.second.engine.inputGain = 2.1;
        }
    };
    for (const int glide : { 0, 1, 2, 3 })
        for (const bool silentStretch : { false, true })
        {
            Setup fused, separate;
            prepare (fused, glide);
            prepare (separate, glide);
            auto wet = makeBuffer (2, testSignal (n));
            auto dry = makeBuffer (2, testSignal (n));
            dry.applyGain (0.5);
            if (silentStretch)
                for (int j = 10; j < 20; ++j)
                    for (int ch = 0; ch < 2; ++ch)
                        wet.setSample (ch, j, 0.0), dry.setSample (ch, j, 0.0);
            auto expected = wet;
            const double gainFrom = 0.9, gainTo = (glide & 2) != 0 ? 1.4 : 0.9;
            auto gainAfter = [&] (juce::AudioBuffer<double>& b)
            {
                for (int ch = 0; ch < 2; ++ch)
                    for (int j = 0; j < n; ++j)
                        b.getWritePointer (ch)[j]
                            *= gainFrom + j * (gainFrom == gainTo ? 0.0 : (gainTo - gainFrom) / n);
            };

            fused.second.engine.processAfterMix (fused.first.engine, wet, dry, gainFrom, gainTo);
            separate.first.engine.processAudio_Post (expected, dry);
            separate.second.engine.processAudio (expected, false);
            gainAfter (expected);
            for (int ch = 0; ch < 2; ++ch)
                for (int j = 0; j < n; ++j)
                    ASSERT_EQ (wet.getSample (ch, j), expected.getSample (ch, j))
                        << ch << " at " << j << ", glide " << glide << (silentStretch ? ", silent stretch" : "");
            const auto& a = fused.second.engine;
            const auto& b = separate.second.engine;
            EXPECT_EQ (fused.first.engine.previousWetGain, separate.first.engine.previousWetGain);
            EXPECT_EQ (fused.first.engine.previousDryGain, separate.first.engine.previousDryGain);
            EXPECT_EQ (a.previousInputGain, b.previousInputGain);
            EXPECT_EQ (a.previousWetGain, b.previousWetGain);
            EXPECT_EQ (a.previousDryGain, b.previousDryGain);
            for (int ch = 0; ch < 2; ++ch)
            {
                EXPECT_EQ (a.algorithm14->lastOutput[ch], b.algorithm14->lastOutput[ch]);
                EXPECT_EQ (a.algorithm14->dither[ch].state, b.algorithm14->dither[ch].state);
            }
        }

    auto otherSettings = [&] (auto change)
    {
        Setup oneCall, separate;
        for (auto* s : { &oneCall, &separate })
        {
            prepare (*s, 3);
            change (*s);
        }
        auto wet = makeBuffer (2, testSignal (n)), dry = makeBuffer (2, testSignal (n));
        auto expected = wet;
        oneCall.second.engine.processAfterMix (oneCall.first.engine, wet, dry, 0.8, 1.1);
        separate.first.engine.processAudio_Post (expected, dry);
        separate.second.engine.processAudio (expected, false);
        for (int ch = 0; ch < 2; ++ch)
            for (int j = 0; j < n; ++j)
                ASSERT_EQ (wet.getSample (ch, j), expected.getSample (ch, j) * (0.8 + j * ((1.1 - 0.8) / n)))
                    << ch << " at " << j;
        EXPECT_EQ (oneCall.first.engine.previousWetGain, separate.first.engine.previousWetGain);
        EXPECT_EQ (oneCall.second.engine.previousInputGain, separate.second.engine.previousInputGain);
    };
    otherSettings ([] (Setup& s) { s.second.engine.model = -13; });
    otherSettings ([] (Setup& s) { s.second.engine.algorithm14->setAmount (6.0); }); // beyond the short sine's limits
    otherSettings ([] (Setup& s) { s.second.engine.set_StereoBalance (0.4, 0.1); }); // a skew after the clipper
    otherSettings ([] (Setup& s) { s.second.engine.rmsOn = true; });
    otherSettings ([] (Setup& s) { s.first.engine.set_Param (-12, 1.0, 1.5, 0.6, 2.0, true); }); // a gain after the mix
}

// Copying a block into the engine's wet buffer and processing it in one call must give exactly what the copy
// followed by processAudio (wet, true) gives, samples and state: for numbered models (whose one-pass form takes the
// input gain on the way) on one and two channels with a unity, a steady and a gliding gain and a skew, and for a
// curve, measured levels and a silent source, which take the steps.
TEST (All_Dist_Component, CopyWithTheInputGainEqualsCopyThenProcess)
{
    const int n = 41;
    for (const int model : { -10, -14, -1, 16 })
        for (const int channels : { 1, 2 })
            for (const auto& [from, to] : { std::pair { 1.0, 1.0 }, std::pair { 1.7, 1.7 }, std::pair { 0.6, 2.2 } })
            {
                Engine_Fixture direct (channels, n), copied (channels, n);
                for (auto* f : { &direct, &copied })
                {
                    f->set (model, 0.8, to, 0.5);
                    f->engine.previousInputGain = from;
                    f->engine.set_StereoBalance (0.3, 0.05);
                }
                const auto source = makeBuffer (channels, testSignal (n));
                juce::AudioBuffer<double> wet (channels, n), expected (channels, n);
                direct.engine.processCopyOf (source, wet);
                expected.makeCopyOf (source);
                copied.engine.processAudio (expected, true);
                for (int ch = 0; ch < channels; ++ch)
                    for (int j = 0; j < n; ++j)
                        ASSERT_EQ (wet.getSample (ch, j), expected.getSample (ch, j))
                            << "model " << model << ", " << channels << " channels, channel " << ch << " at " << j;
                EXPECT_EQ (direct.engine.previousInputGain, copied.engine.previousInputGain);
            }

    for (const bool silent : { false, true })
    {
        Engine_Fixture direct (2, 8), copied (2, 8);
        for (auto* f : { &direct, &copied })
        {
            f->set (-10, 0.8, 1.5, 0.5);
            f->engine.peakOn = !silent;
        }
        auto source = makeBuffer (2, testSignal (8));
        if (silent)
            source.clear();
        juce::AudioBuffer<double> wet (2, 8), expected (2, 8);
        direct.engine.processCopyOf (source, wet);
        expected.makeCopyOf (source);
        copied.engine.processAudio (expected, true);
        for (int ch = 0; ch < 2; ++ch)
            for (int j = 0; j < 8; ++j)
                ASSERT_EQ (wet.getSample (ch, j), expected.getSample (ch, j)) << (silent ? "silent" : "levels");
        EXPECT_EQ (direct.engine.peakLevel, copied.engine.peakLevel);
    }
}

// The mix and a blend into the dry block in one call must give exactly the samples and gain state of the mix
// followed by the blend: gains that stay, that glide, and a post gain after the mix. A silent wet block takes the
// steps: the mix copies the dry block into it, and the blend follows.
TEST (All_Dist_Component, MixAndBlendInOnePassEqualsTheTwoSteps)
{
    struct Case
    {
        const char* name;
        double previousMix, mix, postGain;
        bool postOn;
    };
    const Case cases[] = { { "steady", 0.4, 0.4, 1.0, false },
                           { "gliding", 0.1, 0.7, 1.0, false },
                           { "post gain", 0.3, 0.6, 1.7, true } };
    for (const auto& c : cases)
    {
        Engine_Fixture one, two;
        for (auto* f : { &one, &two })
        {
            f->set (-10, 1.0, 1.0, c.previousMix, c.postGain, c.postOn);
            f->engine.set_Param (-10, 1.0, 1.0, c.mix, c.postGain, c.postOn);
        }
        const int n = 37;
        auto wetA = makeBuffer (2, testSignal (n)), dryA = makeBuffer (2, testSignal (n));
        dryA.applyGain (0.3);
        auto wetB = wetA, dryB = dryA;
        const double keep = 0.65, blend = 0.35;

        one.engine.processAudio_Post (wetA, dryA);
        two.engine.processAudio_PostBlend (wetB, dryB, keep, blend);
        for (int ch = 0; ch < 2; ++ch)
            for (int j = 0; j < n; ++j)
                ASSERT_EQ (dryB.getSample (ch, j), dryA.getSample (ch, j) * keep + wetA.getSample (ch, j) * blend)
                    << c.name << " at " << ch << ", " << j;
        EXPECT_EQ (two.engine.previousWetGain, one.engine.previousWetGain) << c.name;
        EXPECT_EQ (two.engine.previousDryGain, one.engine.previousDryGain) << c.name;
    }

    Engine_Fixture one, two;
    for (auto* f : { &one, &two })
    {
        f->set (-10, 1.0, 1.0, 0.2);
        f->engine.set_Param (-10, 1.0, 1.0, 0.9, 1.0, false);
    }
    juce::AudioBuffer<double> wetA (2, 8);
    wetA.clear();
    auto dryA = makeBuffer (2, testSignal (8));
    auto wetB = wetA, dryB = dryA;
    one.engine.processAudio_Post (wetA, dryA);
    two.engine.processAudio_PostBlend (wetB, dryB, 0.5, 0.5);
    for (int ch = 0; ch < 2; ++ch)
        for (int j = 0; j < 8; ++j)
            ASSERT_EQ (dryB.getSample (ch, j), dryA.getSample (ch, j) * 0.5 + wetA.getSample (ch, j) * 0.5);
    EXPECT_EQ (two.engine.previousWetGain, one.engine.previousWetGain);
}

// The block forms take four samples at a time and the block's last ones alone, through the same curve, and a block
// that holds a sample the dither takes goes sample by sample: the output must not depend on where the host splits the
// signal. A stereo signal with exact zeros and a stretch of silence in it through the sine clipper (alone, and after
// a first stage's mix in one pass) and through the atan curve with its levels measured, once as one block and once in
// blocks of every length up to nine.
TEST (All_Dist_Component, OutputDoesNotDependOnTheBlockLength)
{
    const int n = 240;
    auto samples = testSignal (n);
    for (int j = 0; j < n; ++j)
        if (j % 29 == 0 || (j >= 100 && j < 130))
            samples[static_cast<size_t> (j)] = 0.0;
    const auto signal = makeBuffer (2, samples);
    struct Setup
    {
        const char* name;
        std::function<void (Engine_Fixture& first, Engine_Fixture& second)> prepare;
        bool afterMix;
    };
    const Setup setups[] = {
        { "sine clipper", [] (Engine_Fixture&, Engine_Fixture& s) { s.set (-14, 1.0, 1.3, 1.0); }, false },
        { "sine clipper after a mix",
          [] (Engine_Fixture& f, Engine_Fixture& s)
          {
              f.set (16, 1.0, 1.5, 0.6);
              s.set (-14, 1.0, 1.3, 0.7);
              s.engine.set_StereoBalance (0.4, 0.0);
          },
          true },
        { "atan curve with levels",
          [] (Engine_Fixture&, Engine_Fixture& s)
          {
              s.set (16, 1.0, 1.5, 1.0);
              s.engine.set_StereoBalance (0.3, -0.05);
              s.engine.peakOn = s.engine.rmsOn = true;
          },
          false },
        { "atan curve without levels",
          [] (Engine_Fixture&, Engine_Fixture& s)
          {
              s.set (16, 1.0, 1.5, 1.0);
              s.engine.set_StereoBalance (0.3, -0.05);
          },
          false },
    };
    for (const auto& setup : setups)
    {
        auto render = [&] (const std::vector<int>& lengths)
        {
            Engine_Fixture first (2, n), second (2, n);
            setup.prepare (first, second);
            juce::AudioBuffer<double> out (2, n);
            for (int start = 0, k = 0; start < n; ++k)
            {
                const int length = std::min (lengths[static_cast<size_t> (k) % lengths.size()], n - start);
                juce::AudioBuffer<double> block (2, length), dry (2, length);
                for (int ch = 0; ch < 2; ++ch)
                {
                    block.copyFrom (ch, 0, signal, ch, start, length);
                    dry.copyFrom (ch, 0, signal, ch, start, length);
                }
                dry.applyGain (0.5);
                if (setup.afterMix)
                    second.engine.processAfterMix (first.engine, block, dry, 1.0, 1.0);
                else
                    second.engine.processAudio (block, true);
                for (int ch = 0; ch < 2; ++ch)
                    out.copyFrom (ch, start, block, ch, 0, length);
                start += length;
            }
            return out;
        };
        const auto whole = render ({ n });
        const auto pieces = render ({ 1, 2, 3, 4, 5, 6, 7, 8, 9 });
        for (int ch = 0; ch < 2; ++ch)
            for (int j = 0; j < n; ++j)
                ASSERT_EQ (pieces.getSample (ch, j), whole.getSample (ch, j))
                    << setup.name << ", " << ch << " at " << j;
    }
}
