#include "dsp/util/CrossFade.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
enum class Kind
{
    routing,
    model
};

// The settings the preparation gives each cross-fade for a rate and block size.
void configure (CrossFade& fade, Kind kind, double rate, int blockSize)
{
    const double d = blockSize * 86.132592 / rate;
    const bool ok = kind == Kind::routing ? fade.setSettings (1e-05, 1.0 - 0.95 * d, 1.0 + 0.7 * d)
                                          : fade.setSettings (0.022, 1.0 - 0.8 * d, 1.0 + 0.8 * d);
    ASSERT_TRUE (ok);
}

struct BlockTrace
{
    // One letter per block: 'D' falling from full level to the floor, 'M' held at the floor,
    // 'R' ramped up, 'F' full level.
    std::string shape;
    std::vector<double> firstSample, lastSample;
};

// Runs constant-level blocks through an armed cross-fade until it disarms.
BlockTrace runUntilDisarmed (CrossFade& fade, int blockSize, int numChannels, int maxBlocks = 100000)
{
    BlockTrace trace;
    juce::AudioBuffer<double> block (numChannels, blockSize);
    for (int b = 0; b < maxBlocks && fade.isArmed(); ++b)
    {
        for (int ch = 0; ch < numChannels; ++ch)
            juce::FloatVectorOperations::fill (block.getWritePointer (ch), 1.0, blockSize);
        fade.Process (block);

        const double floor = fade.getMuteThreshold();
        bool allFloor = true, allOne = true, channelsAgree = true;
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < blockSize; ++i)
            {
                const double v = block.getSample (ch, i);
                allFloor = allFloor && v == floor;
                allOne = allOne && v == 1.0;
                channelsAgree = channelsAgree && v == block.getSample (0, i);
            }
        EXPECT_TRUE (channelsAgree) << "block " << b;
        // The first block falls from the signal's level (no step at its start) towards the floor.
        const bool falls = b == 0 && !allFloor && block.getSample (0, 0) == 1.0;
        trace.shape += falls ? 'D' : (allFloor ? 'M' : (allOne ? 'F' : 'R'));
        trace.firstSample.push_back (block.getSample (0, 0));
        trace.lastSample.push_back (block.getSample (0, blockSize - 1));
    }
    return trace;
}

// The muted blocks are the fall to the floor followed by blocks held at it.
std::string expectedShape (int muted, int ramped)
{
    return "D" + std::string ((size_t) (muted - 1), 'M') + std::string ((size_t) ramped, 'R') + "F";
}
} // namespace

TEST (CrossFade, EnvelopePerRateAndBlockSize)
{
    struct Case
    {
        Kind kind;
        double rate;
        int blockSize, muted, ramped;
    };
    const Case cases[] = {
        { Kind::routing, 44100, 512, 4, 20 },
        { Kind::model, 44100, 512, 2, 5 },
        { Kind::routing, 48000, 512, 6, 22 },
        { Kind::model, 48000, 512, 3, 5 },
        { Kind::routing, 48000, 480, 7, 23 },
        { Kind::model, 48000, 480, 3, 6 },
        { Kind::routing, 96000, 64, 193, 291 },
        { Kind::model, 96000, 64, 67, 83 },
        { Kind::routing, 48000, 1, 6342, 9170 },
        { Kind::model, 48000, 1, 2175, 2659 },
        // Decay below zero: the fade-in starts in the first (still muted) block.
        { Kind::routing, 44100, 1024, 1, 12 },
        { Kind::model, 44100, 1024, 1, 2 },
        { Kind::routing, 192000, 4096, 1, 12 },
        { Kind::model, 192000, 4096, 1, 3 },
        { Kind::routing, 44100, 10000, 1, 3 },
        { Kind::model, 44100, 10000, 1, 0 },
    };

    for (const auto& c : cases)
    {
        for (int numChannels : { 1, 2 })
        {
            SCOPED_TRACE (testing::Message() << (c.kind == Kind::routing ? "routing " : "model ") << c.rate << " Hz, "
                                             << c.blockSize << " samples, " << numChannels << " ch");
            CrossFade fade;
            configure (fade, c.kind, c.rate, c.blockSize);
            fade.arm();
            const auto trace = runUntilDisarmed (fade, c.blockSize, numChannels);
            EXPECT_EQ (trace.shape, expectedShape (c.muted, c.ramped));
            EXPECT_FALSE (fade.isArmed());
        }
    }
}

TEST (CrossFade, FadeInIsLinearWithinBlocksAndGrowsByTheFactorBetweenThem)
{
    // Routing cross-fade at 44100 Hz, 512 samples: blocks 1-4 are muted (the fade-in
    // level reaches threshold x growth in block 4), blocks 5-24 ramp.
    const double growth = 1.0 + 0.7 * (512 * 86.132592 / 44100.0);
    CrossFade fade;
    configure (fade, Kind::routing, 44100.0, 512);
    fade.arm();

    juce::AudioBuffer<double> block (2, 512);
    double level = 1e-05;
    for (int b = 1; b <= 24; ++b)
    {
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (block.getWritePointer (ch), 1.0, 512);
        fade.Process (block);
        const double previous = level;
        if (b >= 4)
            level *= growth;
        if (b <= 4)
            continue;

        SCOPED_TRACE (b);
        for (int j : { 0, 1, 255, 511 })
            EXPECT_NEAR (block.getSample (1, j), previous + j * (level - previous) / 512.0, 1e-15);
    }
    EXPECT_TRUE (fade.isArmed());
    EXPECT_LT (level, 1.0);
    EXPECT_GE (level * growth, 1.0);
}

TEST (CrossFade, ArmingIdleTwiceAndAfterCompletion)
{
    CrossFade fade;
    configure (fade, Kind::model, 44100.0, 512);

    // Idle: the block passes untouched.
    juce::AudioBuffer<double> block (2, 512);
    block.clear();
    block.setSample (0, 10, 0.25);
    fade.Process (block);
    EXPECT_EQ (block.getSample (0, 10), 0.25);
    EXPECT_FALSE (fade.isArmed());

    fade.arm();
    const auto first = runUntilDisarmed (fade, 512, 2);
    EXPECT_EQ (first.shape, expectedShape (2, 5));

    // Disarmed after completion: blocks pass untouched again.
    fade.Process (block);
    EXPECT_EQ (block.getSample (0, 10), 0.25);

    // Arming again gives the same cross-fade (its first block falls from the signal to the floor, with
    // no step); arming it while it runs changes nothing.
    fade.arm();
    fade.Process (block);
    EXPECT_NEAR (block.getSample (0, 10), 0.25 * (1.0 + 10 * (fade.getMuteThreshold() - 1.0) / 512.0), 1e-15);
    EXPECT_TRUE (fade.isAtFloor());
    fade.arm();
    EXPECT_TRUE (fade.isArmed());
    const auto rest = runUntilDisarmed (fade, 512, 2);
    EXPECT_EQ ("D" + rest.shape, first.shape);
    EXPECT_EQ (rest.firstSample, std::vector<double> (first.firstSample.begin() + 1, first.firstSample.end()));
    EXPECT_EQ (rest.lastSample, std::vector<double> (first.lastSample.begin() + 1, first.lastSample.end()));
}

TEST (CrossFade, EmptyBlockStillAdvancesTheLevels)
{
    CrossFade fade;
    configure (fade, Kind::model, 44100.0, 512);
    fade.arm();
    juce::AudioBuffer<double> empty (2, 0);
    fade.Process (empty);
    // The empty block was the first of the two muted ones.
    EXPECT_EQ (runUntilDisarmed (fade, 512, 2).shape, "M" + std::string (5, 'R') + "F");
}

TEST (CrossFade, RefusesSettingsThatWouldNeverEnd)
{
    CrossFade fade;
    ASSERT_TRUE (fade.setSettings (0.022, 0.2, 1.8));
    const double bad[][3] = {
        { 0.0, 0.2, 1.8 },   { -1.0, 0.2, 1.8 }, { 0.022, 1.0, 1.8 },       { 0.022, 0.2, 1.0 },
        { 0.022, 0.2, 0.5 }, { NAN, 0.2, 1.8 },  { 0.022, -INFINITY, 1.8 }, { 0.022, 0.2, INFINITY },
    };
    for (const auto& s : bad)
    {
        EXPECT_FALSE (fade.setSettings (s[0], s[1], s[2]));
        EXPECT_EQ (fade.getMuteThreshold(), 0.022);
        EXPECT_EQ (fade.getMuteDecay(), 0.2);
        EXPECT_EQ (fade.getFadeInGrowth(), 1.8);
    }
    fade.arm();
    EXPECT_EQ (runUntilDisarmed (fade, 64, 1).shape, expectedShape (2, 5));
}
