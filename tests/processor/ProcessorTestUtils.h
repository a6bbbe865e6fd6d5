#pragma once

#include "dsp/drive/Cx_Preamp.h"
#include "dsp/drive/Cx_Spice.h"
#include "dsp/flavor/Analog_Flavor.h"
#include "processor/PluginProcessor.h"
#include "tests/common/Processor_Test_Access.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <memory>

// Small helpers for driving the processor the way a host does.
namespace test_utils
{
inline void setParameter (QM_Plugin_Template& p, const juce::String& id, float value)
{
    auto* parameter = p.parameterState.getParameter (id);
    if (parameter == nullptr)
    {
        ADD_FAILURE() << "no parameter \"" << id << "\"";
        return;
    }
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

inline std::unique_ptr<QM_Plugin_Template> makePrepared (double rate, int block, int channels = 2)
{
    auto p = std::make_unique<QM_Plugin_Template>();
    juce::AudioProcessor::BusesLayout layout;
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    p->setBusesLayout (layout);
    p->setRateAndBufferSizeDetails (rate, block);
    p->prepareToPlay (rate, block);
    return p;
}

// A stereo processor, not yet prepared, whose drive stages take a fixed seed: two of them built alike
// render alike.
inline std::unique_ptr<QM_Plugin_Template> makeSeededStereo (double rate, int block, unsigned seed)
{
    auto p = std::make_unique<QM_Plugin_Template>();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    p->setBusesLayout (layout);
    Processor_Test_Access access (*p);
    for (auto* drive : { &access.preamp->stage1, &access.preamp->stage2, &access.spice->drive })
        drive->setSeedSource ([seed] { return seed; });
    p->setRateAndBufferSizeDetails (rate, block);
    return p;
}

// Runs silent blocks so that pending changes (and anything they post to the message thread) take effect.
inline void settle (QM_Plugin_Template& p, int blocks = 2)
{
    juce::AudioBuffer<float> buffer (p.getTotalNumOutputChannels(), p.getPreparedBlockSize());
    juce::MidiBuffer midi;
    for (int i = 0; i < blocks; ++i)
    {
        buffer.clear();
        p.processBlock (buffer, midi);
    }
}

// Runs silent blocks until the flavour convolution's background loader has installed the response the
// settings call for (its length holds over three rounds), failing the test after ten seconds.
inline void settleUntilResponseLoaded (QM_Plugin_Template& p)
{
    auto& flavor = *Processor_Test_Access (p).analogFlavor;
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + 10000.0;
    int lastLength = -1, steady = 0;
    while (juce::Time::getMillisecondCounterHiRes() < deadline)
    {
        settle (p, 2);
        const int length = flavor.getCurrentResponseLength();
        steady = (length > 0 && length == lastLength) ? steady + 1 : 0;
        lastLength = length;
        if (steady >= 3 && !flavor.reloadRequested)
            return;
        juce::Thread::sleep (10);
    }
    ADD_FAILURE() << "the flavour response did not load within ten seconds";
}

// Renders a signal through the processor in blocks of blockSize; returns the output.
inline juce::AudioBuffer<float> render (QM_Plugin_Template& p, const juce::AudioBuffer<float>& input, int blockSize)
{
    juce::AudioBuffer<float> output (input);
    juce::MidiBuffer midi;
    for (int start = 0; start < input.getNumSamples(); start += blockSize)
    {
        const auto n = juce::jmin (blockSize, input.getNumSamples() - start);
        juce::AudioBuffer<float> view (output.getArrayOfWritePointers(), output.getNumChannels(), start, n);
        p.processBlock (view, midi);
    }
    return output;
}

// Index of the first non-zero sample of a channel, -1 when there is none.
inline int impulseDelay (const juce::AudioBuffer<float>& output, int channel)
{
    for (int i = 0; i < output.getNumSamples(); ++i)
        if (output.getSample (channel, i) != 0.0f)
            return i;
    return -1;
}

inline bool allFinite (const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (!std::isfinite (b.getSample (c, i)))
                return false;
    return true;
}
} // namespace test_utils
