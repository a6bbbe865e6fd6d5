/*
 * Checks SimpleDelay against an exact reference: a seeded random signal per channel is pushed
 * through process or write in blocks of mixed sizes, and each output sample must equal the input
 * sample exactly the delay length earlier, with zeros before the first one. setDelay takes the
 * extra samples, a fixed part, the sample rate, the block size and the channel count, and returns
 * whether it accepted them. The cases cover block sizes at, below and above the prepared one,
 * bypass, repeated setDelay calls, channel counts that differ from the prepared ones, and refused
 * settings.
 */
#include "dsp/util/SimpleDelay.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A distinct, non-repeating signal per channel so a wrong offset or a swapped channel shows.
std::vector<std::vector<double>> makeSignal (int numChannels, int length)
{
    // The fixed seed makes every run produce the same signal, with values in [-1, 1).
    juce::Random random (1234);
    std::vector<std::vector<double>> signal ((size_t) numChannels, std::vector<double> ((size_t) length));
    for (auto& channel : signal)
        for (auto& x : channel)
            x = random.nextDouble() * 2.0 - 1.0;
    return signal;
}

// Feeds the signal through the delay in blocks of the given sizes (repeated), returns the output.
std::vector<std::vector<double>> runBlocks (SimpleDelay& delay, const std::vector<std::vector<double>>& input,
                                            const std::vector<int>& blockSizes)
{
    // The length comes from channel 0, so the input needs at least one channel, and every channel
    // must be at least as long as the first.
    const int numChannels = (int) input.size();
    const int length = (int) input[0].size();
    // Copying the input only sizes the output; every sample is overwritten below.
    auto output = input;
    juce::AudioBuffer<double> block;
    size_t next = 0;
    for (int start = 0; start < length;)
    {
        // The pattern repeats, and the last block is cut to what is left. For example, 12000
        // samples in blocks of 4096 gives 4096, 4096 and 3808. A 0 entry makes a zero-sample block
        // that still goes through process but does not advance start.
        const int n = std::min (blockSizes[next++ % blockSizes.size()], length - start);
        // avoidReallocating keeps the buffer's memory when the block size changes; the old content
        // is not kept because every sample is refilled below.
        block.setSize (numChannels, n, false, false, true);
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < n; ++i)
                block.setSample (ch, i, input[(size_t) ch][(size_t) (start + i)]);
        // The block is processed in place, so the same buffer is read back as output.
        delay.process (block);
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < n; ++i)
                output[(size_t) ch][(size_t) (start + i)] = block.getSample (ch, i);
        start += n;
    }
    return output;
}

// Bit-exact: output t is input t - delay, zeros before.
void expectDelayedBy (const std::vector<std::vector<double>>& input, const std::vector<std::vector<double>>& output,
                      int delay)
{
    for (size_t ch = 0; ch < input.size(); ++ch)
    {
        // The report is capped at three failures per channel; because of the &&, the counter only
        // advances on a mismatch.
        int mismatches = 0;
        for (size_t t = 0; t < input[ch].size(); ++t)
        {
            // Samples before the delay length must be exactly zero, so the history must start
            // empty. The comparison with != is exact, with no tolerance.
            const double expected = (int) t < delay ? 0.0 : input[ch][t - (size_t) delay];
            if (output[ch][t] != expected && mismatches++ < 3)
                ADD_FAILURE() << "channel " << ch << " sample " << t << ": " << output[ch][t] << " != " << expected;
        }
    }
}
} // namespace

// Each expected length equals the truncated 0.002 s at the rate plus the truncated extra. For
// example, 48000 Hz with 21.9 gives 96 + 21 = 117, and 22050 Hz with 1 gives 44 + 1 = 45.
TEST (SimpleDelay, DelaysByExactlyTheSetLengthForAnyBlockSizes)
{
    struct Case
    {
        int rate;
        double extra;
        int expectedDelay;
    };
    const Case cases[] = {
        { 44100, 0, 88 },   { 48000, 0, 96 },    { 44100, 19, 107 }, { 48000, 21.9, 117 },
        { 96000, 33, 225 }, { 192000, 67, 451 }, { 22050, 1, 45 },
    };
    // The patterns are the prepared size, single samples, a mix with a zero-sample block and
    // blocks past 512, and a block far beyond the prepared 512.
    const std::vector<std::vector<int>> blockPatterns = {
        { 512 },
        { 1 },
        { 64, 1, 0, 511, 2000, 3 },
        { 4096 },
    };

    for (const auto& c : cases)
        for (int numChannels : { 1, 2 })
            for (const auto& pattern : blockPatterns)
            {
                SCOPED_TRACE (testing::Message() << c.rate << " Hz, extra " << c.extra << ", " << numChannels
                                                 << " ch, first block " << pattern[0]);
                // A fresh delay for each combination keeps one run's history out of the next.
                SimpleDelay delay;
                ASSERT_TRUE (delay.setDelay (c.extra, 0.002, c.rate, 512, numChannels));
                EXPECT_EQ (delay.getDelayLength(), c.expectedDelay);
                EXPECT_FALSE (delay.isBypassed());

                const auto input = makeSignal (numChannels, 12000);
                expectDelayedBy (input, runBlocks (delay, input, pattern), c.expectedDelay);
            }
}

// With 19 extra samples at 44100 Hz the delay is 88 + 19 = 107.
TEST (SimpleDelay, ImpulseComesOutUnchangedAfterTheDelay)
{
    SimpleDelay delay;
    ASSERT_TRUE (delay.setDelay (19, 0.002, 44100, 256, 2));
    juce::AudioBuffer<double> block (2, 256);
    block.clear();
    block.setSample (0, 200, 0.123456789012345);
    block.setSample (1, 201, -1.0);
    delay.process (block);
    // A min/max of (0, 0) means the whole channel is silent. The impulses at 200 and 201 come out
    // at 307 and 308, which are past this 256-sample block.
    EXPECT_EQ (block.findMinMax (0, 0, 256), juce::Range<double> (0.0, 0.0));
    EXPECT_EQ (block.findMinMax (1, 0, 256), juce::Range<double> (0.0, 0.0));

    block.clear();
    delay.process (block);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 256; ++i)
        {
            // The impulses land at 200 + 107 - 256 = 51 and 52 of the second block; each value
            // must arrive with no change at all.
            const double expected = (ch == 0 && i == 200 + 107 - 256)   ? 0.123456789012345
                                    : (ch == 1 && i == 201 + 107 - 256) ? -1.0
                                                                        : 0.0;
            ASSERT_EQ (block.getSample (ch, i), expected) << ch << " " << i;
        }
}

TEST (SimpleDelay, BypassedDelaysPassTheBlockUntouched)
{
    const auto input = makeSignal (2, 3000);

    SimpleDelay unprepared;
    // Without any setDelay call the delay reports bypassed and passes audio straight through.
    EXPECT_TRUE (unprepared.isBypassed());
    expectDelayedBy (input, runBlocks (unprepared, input, { 512 }), 0);

    SimpleDelay zero;
    // Zero extra samples and a zero fixed part give a bypassed delay.
    ASSERT_TRUE (zero.setDelay (0, 0.0, 44100, 512, 2));
    EXPECT_TRUE (zero.isBypassed());
    expectDelayedBy (input, runBlocks (zero, input, { 512 }), 0);

    // Zero samples but a fixed part: not bypassed. At 400 Hz the fixed part is 0 samples.
    SimpleDelay tiny;
    // 400 Hz × 0.002 s = 0.8, which truncates to 0 samples. The nonzero fixed part still keeps the
    // delay active, yet the output must equal the input, also across 7-sample blocks.
    ASSERT_TRUE (tiny.setDelay (0, 0.002, 400, 512, 2));
    EXPECT_FALSE (tiny.isBypassed());
    EXPECT_EQ (tiny.getDelayLength(), 0);
    expectDelayedBy (input, runBlocks (tiny, input, { 512, 7 }), 0);

    // Whole samples without a fixed part.
    SimpleDelay samplesOnly;
    // The extra part is truncated: 5.7 becomes 5 samples.
    ASSERT_TRUE (samplesOnly.setDelay (5.7, 0.0, 44100, 512, 2));
    EXPECT_EQ (samplesOnly.getDelayLength(), 5);
    expectDelayedBy (input, runBlocks (samplesOnly, input, { 512 }), 5);
}

TEST (SimpleDelay, ChangingTheDelayRestartsCleanWithoutGrowingTheRing)
{
    SimpleDelay delay;
    ASSERT_TRUE (delay.setDelay (0, 0.002, 48000, 512, 2));
    // The ring size taken from the first preparation, with 96 samples at block size 512, is the
    // reference for the reuses below.
    const int ring = delay.getRingLength();
    const auto input = makeSignal (2, 4000);
    runBlocks (delay, input, { 512 });

    // Adding the impulse-response and oversampling latency reuses the ring.
    for (double extra : { 20.0, 23.0, 64.0 + 3.0, 0.0, 300.0 })
    {
        SCOPED_TRACE (extra);
        // Each new setting starts from an empty history: expectDelayedBy requires zeros for the
        // first 96 + extra samples, so anything left over from the previous run would fail. The
        // 0.0 case also shrinks the delay.
        ASSERT_TRUE (delay.setDelay (extra, 0.002, 48000, 512, 2));
        EXPECT_EQ (delay.getRingLength(), ring);
        expectDelayedBy (input, runBlocks (delay, input, { 512, 100 }), 96 + (int) extra);
    }

    // The same settings again still clear what the ring held.
    ASSERT_TRUE (delay.setDelay (300.0, 0.002, 48000, 512, 2));
    // 96 + 300 = 396.
    expectDelayedBy (input, runBlocks (delay, input, { 1000 }), 396);

    // A longer delay than the ring holds takes a new ring (preparation only).
    ASSERT_TRUE (delay.setDelay (5000.0, 0.002, 48000, 512, 2));
    // A delay of 5096 samples is larger than the ring, so the ring has to grow.
    EXPECT_GT (delay.getRingLength(), ring);
    expectDelayedBy (input, runBlocks (delay, input, { 512 }), 5096);
}

TEST (SimpleDelay, ChannelCountsThatDifferFromThePreparedOnes)
{
    const auto stereo = makeSignal (2, 2000);

    // Mono delay, stereo block: the second channel is left as it is.
    SimpleDelay mono;
    ASSERT_TRUE (mono.setDelay (0, 0.002, 44100, 512, 1));
    const auto out = runBlocks (mono, stereo, { 512 });
    // Only channel 0 is delayed, by 88 samples (44100 × 0.002 = 88.2, truncated).
    expectDelayedBy ({ stereo[0] }, { out[0] }, 88);
    // The channel beyond the prepared count is compared as a whole vector, so it must be unchanged
    // to the bit.
    EXPECT_EQ (out[1], stereo[1]);

    // Stereo delay, mono block: only channel 0 is used, and it is delayed correctly.
    SimpleDelay wide;
    ASSERT_TRUE (wide.setDelay (0, 0.002, 44100, 512, 2));
    // 333-sample blocks do not divide the 512 the delay was prepared for.
    expectDelayedBy ({ stereo[0] }, runBlocks (wide, { stereo[0] }, { 333 }), 88);
}

TEST (SimpleDelay, RefusesBadSettingsAndKeepsRunning)
{
    SimpleDelay delay;
    ASSERT_TRUE (delay.setDelay (19, 0.002, 44100, 512, 2));
    const auto input = makeSignal (2, 3000);
    // The signal is split at 1500 samples so that the two runs can be joined into one stream
    // afterwards.
    auto firstHalf = input, secondHalf = input;
    for (auto& ch : firstHalf)
        ch.resize (1500);
    for (auto& ch : secondHalf)
        ch.erase (ch.begin(), ch.begin() + 1500);

    const auto a = runBlocks (delay, firstHalf, { 512 });

    // The refused settings are a negative extra, a negative fixed part, NaN, infinity, a zero
    // rate, a zero block size, a negative channel count, and lengths no ring could hold: 1e12
    // samples, and 1e6 s at 192000 Hz, which is 1.92e11 samples.
    EXPECT_FALSE (delay.setDelay (-1, 0.002, 44100, 512, 2));
    EXPECT_FALSE (delay.setDelay (19, -0.002, 44100, 512, 2));
    EXPECT_FALSE (delay.setDelay (NAN, 0.002, 44100, 512, 2));
    EXPECT_FALSE (delay.setDelay (19, INFINITY, 44100, 512, 2));
    EXPECT_FALSE (delay.setDelay (19, 0.002, 0, 512, 2));
    EXPECT_FALSE (delay.setDelay (19, 0.002, 44100, 0, 2));
    EXPECT_FALSE (delay.setDelay (19, 0.002, 44100, 512, -1));
    EXPECT_FALSE (delay.setDelay (1.0e12, 0.002, 44100, 512, 2));
    EXPECT_FALSE (delay.setDelay (0, 1.0e6, 192000, 512, 2));
    // The length from the last accepted call, 107, stays in force.
    EXPECT_EQ (delay.getDelayLength(), 107);

    const auto b = runBlocks (delay, secondHalf, { 512 });
    auto joined = a;
    for (size_t ch = 0; ch < joined.size(); ++ch)
        joined[ch].insert (joined[ch].end(), b[ch].begin(), b[ch].end());
    // Compared with the whole input delayed by 107, output samples 1500 to 1606 must come from the
    // first half. This shows that refused calls neither cleared the history nor moved the read
    // point.
    expectDelayedBy (input, joined, 107);
}

// Blocks whose output is not needed only go into the history: they stay as they are, and every block that
// is processed afterwards still comes out exactly delayed, for blocks shorter and longer than the ring and
// writes that wrap around it.
TEST (SimpleDelay, WrittenBlocksKeepTheHistoryOfProcessedOnes)
{
    const std::vector<std::vector<int>> blockPatterns = { { 512 }, { 1, 700, 3 }, { 64, 2000, 5, 4096, 511 } };
    for (int numChannels : { 1, 2 })
        for (const auto& pattern : blockPatterns)
        {
            SCOPED_TRACE (testing::Message() << numChannels << " ch, first block " << pattern[0]);
            SimpleDelay delay;
            ASSERT_TRUE (delay.setDelay (19, 0.002, 44100, 512, numChannels));
            const int length = 16000;
            const auto input = makeSignal (numChannels, length);
            juce::AudioBuffer<double> block;
            size_t next = 0;
            int blockIndex = 0;
            for (int start = 0; start < length; ++blockIndex)
            {
                const int n = std::min (pattern[next++ % pattern.size()], length - start);
                block.setSize (numChannels, n, false, false, true);
                for (int ch = 0; ch < numChannels; ++ch)
                    for (int i = 0; i < n; ++i)
                        block.setSample (ch, i, input[(size_t) ch][(size_t) (start + i)]);
                // Blocks with an index of 2 modulo 3 are processed, and the others are only
                // written. For example, blocks 0 and 1 are written and block 2 is processed.
                const bool written = blockIndex % 3 != 2;
                if (written)
                    delay.write (block);
                else
                    delay.process (block);
                for (int ch = 0; ch < numChannels; ++ch)
                    for (int i = 0; i < n; ++i)
                    {
                        // A written block must come back unchanged. A processed sample must equal
                        // the input one delay length earlier, which means written blocks were
                        // stored in the history.
                        const int t = start + i, source = written ? t : t - delay.getDelayLength();
                        const double expected = source < 0 ? 0.0 : input[(size_t) ch][(size_t) source];
                        ASSERT_EQ (block.getSample (ch, i), expected)
                            << "block " << blockIndex << ", channel " << ch << ", sample " << t;
                    }
                start += n;
            }
        }
}
