#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>

// 2x oversampling for one or two channels of doubles with the framework's polyphase IIR half-band design
// (one 2x stage, not maximum quality, integer latency): the same coefficients, the same latency, and per
// channel the same arithmetic in the same order as the framework's oversampler, so the same samples. Left
// and right run their recursions side by side in one register, and the direct and the delayed allpass
// paths of both filters take turns on every sample.
class Halfband_Oversampler_2x
{
public:
    static constexpr int maxChannels = 2;
    static constexpr int maxStages = 16;

    Halfband_Oversampler_2x();

    size_t getOversamplingFactor() const noexcept { return 2; }

    // Host-rate latency of the way up and down, made a whole number of samples by the fractional delay
    // that follows the way down.
    double getLatencyInSamples() const noexcept { return uncompensatedLatency + fractionalDelay; }

    // Sizes the working buffer for blocks of up to maxSamples host samples (allocates) and resets.
    void initProcessing (size_t maxSamples);
    void reset() noexcept;

    // Two samples for each host sample of the block's channels (at most two); the returned block views
    // the working buffer. Blocks longer than the prepared size, or with more channels, give an empty block.
    juce::dsp::AudioBlock<double> processSamplesUp (const juce::dsp::AudioBlock<const double>& input) noexcept;
    // Takes the working buffer back down into the block (the channels and length of the last way up).
    void processSamplesDown (juce::dsp::AudioBlock<double>& output) noexcept;

private:
    void runThiran (double* left, double* right, int n, bool twoChannels) noexcept;

    struct Path_Filter
    {
        std::array<double, maxStages> coefficients {};
        int directStages = 0;
        int stages = 0;
        std::array<std::array<double, maxStages>, maxChannels> state {};
    };

    Path_Filter up, down;
    std::array<double, maxChannels> downDelay {};

    double uncompensatedLatency = 0.0;
    double fractionalDelay = 0.0;
    int thiranDelay = 0;
    double thiranFraction = 0.0, thiranAlpha = 0.0;
    std::array<std::array<double, 2>, maxChannels> thiranInputs {}; // x[t-1], x[t-2]
    std::array<double, maxChannels> thiranOutput {};

    juce::AudioBuffer<double> buffer;
    size_t preparedSamples = 0;
    bool ready = false;
};
