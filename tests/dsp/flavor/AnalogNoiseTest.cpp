/*
 * Tests for the embedded noise loops and for the AnalogNoise player that mixes them into audio
 * blocks. The first test decodes every embedded loop with the WAV reader and measures its format,
 * level, seam and mains hum. The later tests check which loop a sample rate picks, that a prepared
 * player adds the loop scaled by the level and wraps at its end, that an unprepared player leaves
 * blocks alone, that decoded loops are cached per rate, and that decoding refuses input that
 * cannot loop. Small helpers read resources, measure RMS and single-frequency amplitude, and build
 * silent WAV files in memory.
 */
#include "dsp/flavor/AnalogNoise.h"
#include "resources/Resource.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
namespace Number = corvex::ResourceNumber;

// Format fields stay at zero and samples stays empty when no reader could be made for the
// resource.
struct Recording
{
    std::vector<float> samples;
    double sampleRate = 0.0;
    int channels = 0;
    int bits = 0;
};

// Reads only channel 0, because the channel array holds a single pointer. The memory stream reads
// the resource in place, and the true flag has the stream deleted if no reader can be made.
Recording readRecording (int number)
{
    Recording result;
    const auto item = corvex::resource (number);
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (
        format.createReaderFor (new juce::MemoryInputStream (item.data, item.size, false), true));
    if (reader == nullptr)
        return result;
    result.sampleRate = reader->sampleRate;
    result.channels = static_cast<int> (reader->numChannels);
    result.bits = static_cast<int> (reader->bitsPerSample);
    result.samples.resize (static_cast<size_t> (reader->lengthInSamples));
    float* channels[] = { result.samples.data() };
    reader->read (channels, 1, 0, static_cast<int> (result.samples.size()));
    return result;
}

// Root mean square, accumulated in double. For {1, -1} it gives 1; n of 0 divides by zero.
double rms (const float* x, size_t n)
{
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i)
        sum += static_cast<double> (x[i]) * x[i];
    return std::sqrt (sum / static_cast<double> (n));
}

// One DFT term at frequency f, which need not lie on a bin. It is scaled by 2/N so that a sine of
// amplitude A over whole cycles gives about A.
double toneAmplitude (const std::vector<float>& x, double f, double fs)
{
    double re = 0.0, im = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        const double phase = 2.0 * M_PI * f / fs * static_cast<double> (i);
        re += x[i] * std::cos (phase);
        im -= x[i] * std::sin (phase);
    }
    return 2.0 * std::hypot (re, im) / static_cast<double> (x.size());
}

// Writes a silent 24-bit WAV into memory. The inner scope destroys the writer before the block is
// returned, so the writer is done with the block by then. The stream is released only once a
// writer exists, so a failed creation leaves it to the unique_ptr.
juce::MemoryBlock makeWav (int channels, int samples, double rate)
{
    juce::MemoryBlock block;
    {
        auto stream = std::make_unique<juce::MemoryOutputStream> (block, false);
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (stream.get(), rate, static_cast<unsigned int> (channels), 24, {}, 0));
        if (writer == nullptr)
            return {};
        stream.release();
        juce::AudioBuffer<float> data (channels, samples);
        data.clear();
        writer->writeFromAudioSampleBuffer (data, 0, samples);
    }
    return block;
}
} // namespace

// Each loop must be mono, 24-bit, at its own rate, exactly six seconds long (288000 samples at 48
// kHz), near -14 dBFS RMS and below full scale.
TEST (AnalogNoise, EveryEmbeddedLoopIsSixSecondsOfHissAndHumWithoutASeam)
{
    for (int i = 0; i < Number::numNoiseRates; ++i)
    {
        const int rate = Number::noiseRates[i];
        SCOPED_TRACE (rate);
        const auto recording = readRecording (Number::noise (i));
        ASSERT_EQ (recording.channels, 1);
        EXPECT_EQ (recording.bits, 24);
        EXPECT_EQ (recording.sampleRate, rate);
        ASSERT_EQ (recording.samples.size(), static_cast<size_t> (6 * rate));

        const auto& x = recording.samples;
        const size_t n = x.size();
        const double level = rms (x.data(), n);
        EXPECT_NEAR (20.0 * std::log10 (level), -14.0, 0.5);
        float peak = 0.0f;
        double stepSquares = 0.0;
        for (size_t k = 0; k < n; ++k)
        {
            peak = std::max (peak, std::abs (x[k]));
            if (k > 0)
                stepSquares += static_cast<double> (x[k] - x[k - 1]) * (x[k] - x[k - 1]);
        }
        EXPECT_LT (peak, 1.0f);

        // The wrap is an ordinary step, and the level holds on both sides of it.
        const double typicalStep = std::sqrt (stepSquares / static_cast<double> (n - 1));
        EXPECT_LT (std::abs (x[0] - x[n - 1]), 3.0 * typicalStep);
        // Here edge is 50 ms, for example 2400 samples at 48 kHz. The first and last 50 ms must
        // each be within 1.5 dB of the whole loop's RMS.
        const auto edge = static_cast<size_t> (0.05 * rate);
        EXPECT_NEAR (20.0 * std::log10 (rms (x.data(), edge) / level), 0.0, 1.5);
        EXPECT_NEAR (20.0 * std::log10 (rms (x.data() + n - edge, edge) / level), 0.0, 1.5);

        // A faint 50 Hz mains hum, well below the hiss.
        const double hum = toneAmplitude (x, 50.0, rate);
        EXPECT_GT (hum, 0.004);
        EXPECT_LT (hum, 0.008);
    }
}

// Exact supported rates pick their own loop. 50000, 250000 and the fractional 44100.5 are not in
// the list and all fall back to the 48 kHz loop.
TEST (AnalogNoise, RecordingChoiceByRate)
{
    struct Case
    {
        double rate;
        int expectedRate;
    };
    const Case cases[] = { { 48000, 48000 },   { 22050, 22050 }, { 32000, 32000 },  { 44100, 44100 },
                           { 64000, 64000 },   { 88200, 88200 }, { 96000, 96000 },  { 176400, 176400 },
                           { 192000, 192000 }, { 50000, 48000 }, { 250000, 48000 }, { 44100.5, 48000 } };
    for (const auto& c : cases)
        EXPECT_EQ (AnalogNoise::recordingFor (c.rate), Number::noise (Number::noiseRateIndex (c.expectedRate)))
            << c.rate;
}

// The block starts silent, so each output sample must equal the single-precision product of the
// level and the loop sample, bit for bit. The read position then advances by the block length.
TEST (AnalogNoise, AddsTheLoopAtTheGivenLevelToEveryChannel)
{
    AnalogNoise noise;
    ASSERT_TRUE (noise.prepareToPlay (48000, 2, 512));
    const auto recording = noise.getCurrentRecording();
    ASSERT_NE (recording, nullptr);
    const auto& source = recording->buffer;
    ASSERT_EQ (source.getNumChannels(), 1);

    juce::AudioBuffer<double> block (2, 512);
    block.clear();
    noise.processAudio (block, 0.001);
    for (int i = 0; i < 512; ++i)
    {
        ASSERT_EQ (block.getSample (0, i), static_cast<double> (0.001f * source.getSample (0, i)));
        ASSERT_EQ (block.getSample (1, i), block.getSample (0, i)); // the mono loop reaches both channels
    }
    EXPECT_EQ (recording->position, 512);

    // A level of 0 only rounds the block to single precision.
    block.setSample (0, 3, 0.1);
    noise.processAudio (block, 0.0);
    EXPECT_EQ (block.getSample (0, 3), static_cast<double> (0.1f));
}

// The loop is started 100 samples before its end. Cases cover a block equal to the prepared size,
// one four times larger, and one of 300 samples.
TEST (AnalogNoise, WrapInsideABlockContinuesFromTheTop)
{
    struct Case
    {
        int preparedBlock;
        int block;
    };
    for (const auto& c : { Case { 512, 512 }, Case { 128, 512 }, Case { 512, 300 } })
    {
        AnalogNoise noise;
        ASSERT_TRUE (noise.prepareToPlay (48000, 2, c.preparedBlock));
        const auto recording = noise.getCurrentRecording();
        const int length = recording->buffer.getNumSamples();
        ASSERT_EQ (length, 288000);
        recording->position = length - 100;

        juce::AudioBuffer<double> block (2, c.block);
        block.clear();
        noise.processAudio (block, 1.0);
        for (int i = 0; i < c.block; ++i)
        {
            // For a 512-sample block, i = 99 reads 287999 and i = 100 reads 0, so the position
            // ends at 412.
            const int expectedIndex = i < 100 ? length - 100 + i : i - 100;
            ASSERT_EQ (block.getSample (1, i), static_cast<double> (recording->buffer.getSample (0, expectedIndex)))
                << "sample " << i << " of a " << c.block << "-sample block";
        }
        EXPECT_EQ (recording->position, c.block - 100);
    }
}

// Before prepareToPlay the block is untouched. After preparing for two channels, a one-channel
// block still receives noise.
TEST (AnalogNoise, MonoBlockAndMissingRecordingAreSafe)
{
    AnalogNoise noise;
    juce::AudioBuffer<double> mono (1, 64);
    mono.clear();
    noise.processAudio (mono, 1.0); // nothing prepared: nothing added
    EXPECT_EQ (mono.getMagnitude (0, 64), 0.0);

    ASSERT_TRUE (noise.prepareToPlay (44100, 2, 64));
    noise.processAudio (mono, 1.0);
    EXPECT_GT (mono.getMagnitude (0, 64), 0.0);
}

// Preparing again at the same rate reuses the decoded object and rewinds it to 0. 50000 maps to
// the 48 kHz loop, so the object is the same, while 44100 decodes a second one. After that, two
// loops are held.
TEST (AnalogNoise, KeepsOneDecodedRecordingPerRate)
{
    AnalogNoise noise;
    ASSERT_TRUE (noise.prepareToPlay (48000, 2, 256));
    const auto first = noise.getCurrentRecording();
    first->position = 1234;
    ASSERT_TRUE (noise.prepareToPlay (48000, 2, 256));
    EXPECT_EQ (noise.getCurrentRecording(), first);
    EXPECT_EQ (first->position, 0);
    ASSERT_TRUE (noise.prepareToPlay (50000, 2, 256)); // plays the 48 kHz loop too
    EXPECT_EQ (noise.getCurrentRecording(), first);
    ASSERT_TRUE (noise.prepareToPlay (44100, 2, 256));
    EXPECT_NE (noise.getCurrentRecording(), first);
    ASSERT_TRUE (noise.prepareToPlay (48000, 1, 256));
    EXPECT_EQ (noise.getNumLoadedRecordings(), 2);

    // A block still holding the old recording keeps it alive after a new one became current.
    EXPECT_GT (first->getReferenceCount(), 1);
}

// decodeRecording returns null for null data, for bytes that are not a WAV file, and for a file
// with no samples. At 8 kHz, 14 seconds are accepted and 15 are refused. An accepted file keeps
// all of its channels and starts at position 0.
TEST (AnalogNoise, RefusesRecordingsThatCannotLoop)
{
    EXPECT_EQ (AnalogNoise::decodeRecording (nullptr, 0), nullptr);
    const char garbage[] = "not a wave file at all";
    EXPECT_EQ (AnalogNoise::decodeRecording (garbage, sizeof (garbage)), nullptr);

    const auto empty = makeWav (1, 0, 48000);
    // This guard shows that a header was written, so the null result below comes from the zero
    // length and not from an empty block.
    ASSERT_GT (empty.getSize(), 0u);
    EXPECT_EQ (AnalogNoise::decodeRecording (empty.getData(), empty.getSize()), nullptr);

    const auto tooLong = makeWav (1, 15 * 8000, 8000);
    EXPECT_EQ (AnalogNoise::decodeRecording (tooLong.getData(), tooLong.getSize()), nullptr);

    const auto fine = makeWav (2, 14 * 8000, 8000);
    const auto decoded = AnalogNoise::decodeRecording (fine.getData(), fine.getSize());
    ASSERT_NE (decoded, nullptr);
    EXPECT_EQ (decoded->buffer.getNumChannels(), 2);
    EXPECT_EQ (decoded->buffer.getNumSamples(), 14 * 8000);
    EXPECT_EQ (decoded->position, 0);
}
