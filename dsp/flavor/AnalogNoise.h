#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

// A decoded noise recording and the place the loop has reached in it.
class ReferenceCountedBuffer : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ReferenceCountedBuffer>;

    ReferenceCountedBuffer (const juce::String& nameToUse, int numChannels, int numSamples);

    juce::String name;
    juce::AudioBuffer<float> buffer;
    int position = 0;
};

// Adds a looping embedded noise recording (hiss and hum) to the block at a given level.
class AnalogNoise
{
public:
    AnalogNoise();

    // Chooses and decodes the recording for the rate (once per rate; later preparations reuse it and start it
    // from the top). A recording that cannot be read, is empty or is 15 seconds or
    // longer is refused: the previous one (or none) stays current and false is returned.
    bool prepareToPlay (double sampleRate, int numChannels, int maxBlockSize);

    // Noise stage: the block through single precision with the recording added at `level` to each prepared
    // channel (channel c takes recording channel c modulo the recording's channel count).
    void processAudio (juce::AudioBuffer<double>& buffer, double level);

    // Resource number of the recording played at a rate: exact rates first, any other rate the 48 kHz one.
    static int recordingFor (double sampleRate) noexcept;

    // Decodes a WAV noise recording; null for unreadable, empty or 15-second-or-longer recordings.
    static ReferenceCountedBuffer::Ptr decodeRecording (const void* data, size_t size);

    ReferenceCountedBuffer::Ptr getCurrentRecording() const noexcept { return currentRecording; }
    int getNumLoadedRecordings() const noexcept { return noiseRecordings.size(); }

    int noiseChannels = 0;

private:
    // Every recording decoded so far, at most one per rate: the audio thread never drops the last reference.
    juce::ReferenceCountedArray<ReferenceCountedBuffer> noiseRecordings;
    juce::Array<int> recordingNumbers;
    ReferenceCountedBuffer::Ptr currentRecording;
};
