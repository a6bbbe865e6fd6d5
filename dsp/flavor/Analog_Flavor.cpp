#include "dsp/flavor/Analog_Flavor.h"

#include "dsp/util/Sample_Convert.h"
#include "resources/Resource.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <map>
#include <mutex>
#include <tuple>

namespace
{
struct RateConstants
{
    int rate;
    int delaySamples;
    float levelOffsetDb;
};

// The delay of each embedded set's main tap and the loudness the master gain adds back at that rate.
constexpr RateConstants rateConstants[]
    = { { 44100, 19, 7.31f }, { 48000, 20, 6.58f },   { 64000, 27, 3.95f },  { 88200, 29, 1.29f },
        { 96000, 32, 0.55f }, { 176400, 60, -4.73f }, { 192000, 64, -5.47f } };
constexpr int highRateThreshold = 200001; // from here on the top rate's constants apply

bool isResponseNumber (int number) noexcept
{
    return number >= 1 && number <= Analog_Flavor::numResponses;
}
} // namespace

Analog_Flavor::Analog_Flavor() = default;

int Analog_Flavor::responseNumber (int group, int choice) noexcept
{
    if (group < 0 || group >= numGroups || choice < 0 || choice >= numFlavours)
        return 0;
    return numFlavours * group + choice + 1;
}

bool Analog_Flavor::prepareToPlay (double sampleRate, int blockSize, int numChannels, int numOutputs)
{
    if (!(sampleRate > 0.0) || blockSize <= 0)
        return false;

    hostRate = static_cast<int> (sampleRate);
    numInputChannels = numChannels;
    numOutputChannels = numOutputs;
    preparedBlockSize = blockSize;

    const int lookupRate = hostRate >= highRateThreshold ? 192000 : hostRate;
    for (const auto& constants : rateConstants)
    {
        if (constants.rate == lookupRate)
        {
            irDelaySamples = constants.delaySamples;
            irLevelOffset = constants.levelOffsetDb;
        }
    }
    // Rates above the top set play the top set, which the engine resamples to the host rate.
    rateIndex = corvex::ResourceNumber::impulseResponseRateIndex (lookupRate);
    // Resampling stretches the delay of the main tap, and the engine's resampler adds one sample.
    if (hostRate >= highRateThreshold)
        irDelaySamples = static_cast<int> (std::floor (irDelaySamples * sampleRate / lookupRate)) + 1;

    convolutionChannels = juce::jlimit (1, 2, juce::jmin (numChannels, numOutputs));
    floatBuffer.setSize (juce::jmax (1, numChannels, numOutputs), blockSize);

    const juce::dsp::ProcessSpec spec { sampleRate, static_cast<juce::uint32> (blockSize),
                                        static_cast<juce::uint32> (convolutionChannels) };

    // The first prepare finishes every load still queued, so the stand-in response can be rebuilt safely;
    // the second builds the engine from the response of this rate (a response of another rate would be
    // resampled, off in level and delay).
    convolution.prepare (spec);
    if (rateIndex < 0)
        delayResponse = &delayResponseFor (hostRate, irDelaySamples, irLevelOffset);

    const int number = isResponseNumber (requestedIr) ? requestedIr : loadedIr;
    if (isResponseNumber (number))
        load (number);
    convolution.prepare (spec);

    loadedIr = requestedIr;
    reloadRequested = true;
    return true;
}

bool Analog_Flavor::IR_Select_Init (const int& group)
{
    if (group < 0 || group >= numGroups)
        return false;
    reloadRequested = true;
    return true;
}

void Analog_Flavor::updateImpulseResponse()
{
    if (requestedIr == loadedIr && !reloadRequested)
        return;

    // The engine cross-fades from the running response to the new one; its state is kept, so the signal
    // goes on through the change.
    loadedIr = requestedIr;
    loadPerformed = true;
    if (isResponseNumber (loadedIr))
        load (loadedIr);
    reloadRequested = false;
}

void Analog_Flavor::processAudio (juce::AudioBuffer<double>& buffer)
{
    if (numOutputChannels == 1 || numOutputChannels == 2)
        convolutionChannels = numOutputChannels;

    const int channels = juce::jmin (buffer.getNumChannels(), floatBuffer.getNumChannels());
    const int total = buffer.getNumSamples();
    if (channels <= 0 || preparedBlockSize <= 0)
        return;

    const auto convolved = static_cast<size_t> (
        juce::jmin (channels, convolutionChannels, static_cast<int> (floatBuffer.getNumChannels())));
    const bool convolve = isResponseNumber (loadedIr);

    // Blocks longer than prepared run in prepared-size pieces: the engine and the work buffer hold no more.
    for (int start = 0; start < total; start += preparedBlockSize)
    {
        const int n = juce::jmin (preparedBlockSize, total - start);

        for (int c = 0; c < channels; ++c)
            Sample_Convert::convert (buffer.getReadPointer (c, start), floatBuffer.getWritePointer (c), n);

        if (convolve)
        {
            juce::dsp::AudioBlock<float> block (floatBuffer.getArrayOfWritePointers(), convolved,
                                                static_cast<size_t> (n));
            convolution.process (juce::dsp::ProcessContextReplacing<float> (block));
        }

        for (int c = 0; c < channels; ++c)
            Sample_Convert::convert (floatBuffer.getReadPointer (c), buffer.getWritePointer (c, start), n);
    }
}

bool Analog_Flavor::responseData (int number, const void*& data, size_t& size) const noexcept
{
    if (!isResponseNumber (number))
        return false;

    if (rateIndex < 0)
    {
        if (delayResponse == nullptr)
            return false;
        data = delayResponse->getData();
        size = delayResponse->getSize();
        return size > 0;
    }

    const auto item = corvex::resource (
        corvex::ResourceNumber::impulseResponse (rateIndex, corvex::ResourceNumber::impulseResponsePosition (number)));
    data = item.data;
    size = item.size;
    return item.isValid();
}

void Analog_Flavor::load (int number)
{
    // From memory: the framework queues the request in preallocated storage and decodes on its loader thread.
    const void* data = nullptr;
    size_t size = 0;
    if (responseData (number, data, size))
        convolution.loadImpulseResponse (data, size, juce::dsp::Convolution::Stereo::yes,
                                         juce::dsp::Convolution::Trim::no, 0, juce::dsp::Convolution::Normalise::no);
}

// The engine's loader reads a response from memory on its own thread, after the call that handed it over
// returns, and possibly after this object is gone. So the stand-in responses live in one process-wide store
// that only grows (one entry per rate, delay and level ever used) and is never freed while the program runs.
const juce::MemoryBlock& Analog_Flavor::delayResponseFor (int rate, int delaySamples, float levelOffsetDb)
{
    struct Key
    {
        int rate, delay;
        float level;
        bool operator<(const Key& o) const noexcept
        {
            return std::tie (rate, delay, level) < std::tie (o.rate, o.delay, o.level);
        }
    };
    static std::mutex lock;
    static std::map<Key, std::unique_ptr<juce::MemoryBlock>> store;

    const std::lock_guard<std::mutex> guard (lock);
    auto& entry = store[Key { rate, delaySamples, levelOffsetDb }];
    if (entry != nullptr)
        return *entry;
    entry = std::make_unique<juce::MemoryBlock>();

    // A rate without its own set gets the plain delay the latency report promises, at the level that
    // cancels the loudness offset the master gain adds.
    juce::AudioBuffer<float> response (1, delaySamples + 1);
    response.clear();
    response.setSample (0, delaySamples, juce::Decibels::decibelsToGain (-levelOffsetDb));

    auto stream = std::make_unique<juce::MemoryOutputStream> (*entry, false);
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream.get(), static_cast<double> (rate), 1, 32, {}, 0));
    if (writer == nullptr)
        return *entry;
    stream.release(); // the writer owns it now
    writer->writeFromAudioSampleBuffer (response, 0, response.getNumSamples());
    return *entry;
}
