#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

// Convolves the output with one of eighteen embedded responses: three equaliser-model groups of six flavours,
// one set per supported rate. Everything here runs on the audio thread (or while no block runs); the
// framework's loader thread builds each new response in the background.
class Analog_Flavor
{
public:
    static constexpr int numGroups = 3;
    static constexpr int numFlavours = 6;
    static constexpr int numResponses = numGroups * numFlavours;

    Analog_Flavor();

    // Per-rate constants, the convolution and the work buffer. The response the flavour selection has
    // requested is loaded for the new rate before the engine is built, so the first block already uses it.
    // Refuses a rate or block size that is not positive (returns false, changes nothing).
    bool prepareToPlay (double sampleRate, int blockSize, int numChannels, int numOutputs);

    // A change of the equaliser model (group 0..2): the next reload step loads the requested response.
    // Refuses any other group and changes nothing then.
    bool IR_Select_Init (const int& group);

    // Reload step, every block (also with the power off): loads the requested response when it changed
    // or a reload was requested.
    void updateImpulseResponse();

    // Flavour stage: the block through single precision and the convolution (the caller runs the shelf after it).
    void processAudio (juce::AudioBuffer<double>& buffer);

    // Number 1..18 of a group 0..2 and a flavour choice 0..5 ("None" .. "Fake"); 0 when either is out of range.
    static int responseNumber (int group, int choice) noexcept;

    // Whether this rate has its own set of responses; other rates use a plain delay at irDelaySamples.
    bool hasResponsesForRate() const noexcept { return rateIndex >= 0; }

    // Length in samples of the response the convolution currently runs (0 before one is built).
    int getCurrentResponseLength() const noexcept { return convolution.getCurrentIRSize(); }

    int irDelaySamples = 21;
    float irLevelOffset = 1.0f;
    int requestedIr = 0;
    int loadedIr = 0;
    bool reloadRequested = false;
    bool loadPerformed = false;

private:
    // Bytes of the WAV that response number n should play at the prepared rate.
    bool responseData (int number, const void*& data, size_t& size) const noexcept;
    void load (int number);
    static const juce::MemoryBlock& delayResponseFor (int rate, int delaySamples, float levelOffsetDb);

    juce::dsp::Convolution convolution;
    juce::AudioBuffer<float> floatBuffer;
    // The stand-in WAV for rates without a set, from a store that outlives every load.
    const juce::MemoryBlock* delayResponse = nullptr;
    int rateIndex = -1;
    int numInputChannels = 2;
    int numOutputChannels = 2;
    int convolutionChannels = 2;
    int hostRate = 0;
    int preparedBlockSize = 0;
};
