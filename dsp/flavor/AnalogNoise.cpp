/*
 * Decodes embedded WAV noise recordings and mixes a looping one into audio blocks. prepareToPlay
 * maps the rate to a resource number, then either reuses a recording already decoded for that
 * number or decodes and caches a new one, and makes it current. processAudio adds the current
 * recording, scaled by level, to each prepared channel. The loop position lives in the shared
 * recording object, so it carries across blocks and is reset to 0 when a cached recording is
 * chosen again.
 */
#include "dsp/flavor/AnalogNoise.h"

#include "dsp/util/Lanes.h"
#include "resources/Resource.h"

namespace
{
constexpr double maximumRecordingSeconds = 15.0;
}

ReferenceCountedBuffer::ReferenceCountedBuffer (const juce::String& nameToUse, int numChannels, int numSamples)
    : name (nameToUse)
    , buffer (numChannels, numSamples)
{
}

AnalogNoise::AnalogNoise() = default;

int AnalogNoise::recordingFor (double sampleRate) noexcept
{
    namespace Number = corvex::ResourceNumber;
    // Any rate not in the table, fractional rates included, falls back to the 48 kHz recording.
    const int fallback = Number::noise (Number::noiseRateIndex (48000));
    if (sampleRate == 48000.0)
        return fallback;
    for (int i = 0; i < Number::numNoiseRates; ++i)
        if (sampleRate == static_cast<double> (Number::noiseRates[i]))
            return Number::noise (i);
    return fallback;
}

bool AnalogNoise::prepareToPlay (double sampleRate, int numChannels, int maxBlockSize)
{
    juce::ignoreUnused (maxBlockSize);
    noiseChannels = juce::jmax (0, numChannels);

    const int number = recordingFor (sampleRate);
    // A hit reuses the decoded buffer and restarts its loop; a miss decodes it and appends it to
    // both parallel arrays at the same index.
    const int cached = recordingNumbers.indexOf (number);
    if (cached >= 0)
    {
        currentRecording = noiseRecordings[cached];
        currentRecording->position = 0;
        return true;
    }

    const auto item = corvex::resource (number);
    auto recording = item.isValid() ? decodeRecording (item.data, item.size) : nullptr;
    // On failure the previous recording stays current, though noiseChannels already holds the new
    // count.
    if (recording == nullptr)
        return false;

    noiseRecordings.add (recording);
    recordingNumbers.add (number);
    currentRecording = recording;
    return true;
}

ReferenceCountedBuffer::Ptr AnalogNoise::decodeRecording (const void* data, size_t size)
{
    if (data == nullptr || size == 0)
        return nullptr;

    juce::WavAudioFormat wavFormat;
    std::unique_ptr<juce::AudioFormatReader> reader (
        wavFormat.createReaderFor (new juce::MemoryInputStream (data, size, false), true));
    if (reader == nullptr)
        return nullptr;

    // An empty recording would never advance the loop; an overlong one is not a noise loop.
    const auto length = reader->lengthInSamples;
    const auto channels = static_cast<int> (reader->numChannels);
    // At 48000 Hz, 720000 samples is exactly 15 seconds and is refused; the negated comparison
    // also refuses a NaN rate.
    if (length <= 0 || channels <= 0 || !(reader->sampleRate > 0.0)
        || static_cast<double> (length) / reader->sampleRate >= maximumRecordingSeconds)
        return nullptr;

    ReferenceCountedBuffer::Ptr recording (new ReferenceCountedBuffer ({}, channels, static_cast<int> (length)));
    if (!reader->read (recording->buffer.getArrayOfWritePointers(), channels, 0, static_cast<int> (length)))
        return nullptr;
    return recording;
}

namespace
{
// One pass per channel and stretch of the loop: each sample rounded to single precision, the recording's
// sample times the gain added in single precision (a product and a sum, each rounded), and the sum back
// in the block.
LANES_CLONES void addScaledNoise (double* io, const float* noise, float gain, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        io[i] = static_cast<double> (static_cast<float> (io[i]) + noise[i] * gain);
}
} // namespace

void AnalogNoise::processAudio (juce::AudioBuffer<double>& buffer, double level)
{
    const juce::ScopedNoDenormals noDenormals;

    // Holding a reference keeps the recording alive for the whole block.
    const ReferenceCountedBuffer::Ptr recording (currentRecording);
    if (recording == nullptr)
        return;

    const auto& source = recording->buffer;
    const int recordingLength = source.getNumSamples();
    const int recordingChannels = source.getNumChannels();
    const int channels = juce::jmin (buffer.getNumChannels(), noiseChannels);
    if (recordingLength <= 0 || recordingChannels <= 0 || channels <= 0)
        return;

    const auto gain = static_cast<float> (level);
    const int total = buffer.getNumSamples();
    // The clamp covers a stored position that lies past the end of the recording.
    int position = juce::jlimit (0, recordingLength - 1, recording->position);

    for (int offset = 0; offset < total;)
    {
        // With 1000 samples, position 900 and a 256-sample block, the first chunk is 100, the loop
        // wraps to 0, and the second chunk is 156.
        const int chunk = juce::jmin (recordingLength - position, total - offset);
        for (int c = 0; c < channels; ++c)
            addScaledNoise (buffer.getWritePointer (c, offset), source.getReadPointer (c % recordingChannels, position),
                            gain, chunk);
        offset += chunk;
        position += chunk;
        if (position >= recordingLength)
            position = 0;
    }

    recording->position = position;
}
