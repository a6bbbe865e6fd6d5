// Cost of applying parameter changes on the audio thread: a block with one "Condition" change (which
// re-voices every band), a block with a band-gain change, and a block that applies every parameter.
#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace
{
// Owns a processor prepared for 48 kHz and 512-sample blocks, with one stereo buffer cleared once
// at construction. The buffer is not cleared again between blocks, so each block's output is the
// next block's input.
struct Processor
{
    std::unique_ptr<QM_Plugin_Template> p = std::make_unique<QM_Plugin_Template>();
    juce::AudioBuffer<float> buffer { 2, 512 };
    juce::MidiBuffer midi;

    Processor()
    {
        p->setRateAndBufferSizeDetails (48000.0, 512);
        p->prepareToPlay (48000.0, 512);
        buffer.clear();
    }

    // Takes the value in the parameter's own units and converts it to the 0..1 range before the
    // change goes out, as a host write would.
    void set (const char* id, float value)
    {
        auto* parameter = p->parameterState.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
};

// A null id times plain blocks. Otherwise the target changes every block: the first block gets
// `high`, the second `low`, then `high` again, so no block repeats the previous value.
void runWithChange (benchmark::State& state, const char* id, float low, float high)
{
    // Declared before the processor, so the framework is set up before the processor is built and
    // is torn down after it.
    juce::ScopedJuceInitialiser_GUI framework;
    Processor proc;
    bool flip = false;
    for (auto _ : state)
    {
        if (id != nullptr)
            proc.set (id, flip ? low : high);
        flip = !flip;
        proc.p->processBlock (proc.buffer, proc.midi);
        benchmark::DoNotOptimize (proc.buffer.getReadPointer (0));
    }
}
} // namespace

static void BM_BlockWithoutChange (benchmark::State& state)
{
    runWithChange (state, nullptr, 0.0f, 0.0f);
}
static void BM_BlockWithConditionChange (benchmark::State& state)
{
    runWithChange (state, "Condition", 30.0f, 70.0f);
}
static void BM_BlockWithHiGainChange (benchmark::State& state)
{
    runWithChange (state, "Hi Gain", -3.0f, 3.0f);
}

static void BM_BlockWithFullApplication (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI framework;
    Processor proc;
    for (auto _ : state)
    {
        // Raised again before every block, so that each timed block runs with it set, not only the
        // first.
        proc.p->applyAllPending = true;
        proc.p->processBlock (proc.buffer, proc.midi);
        benchmark::DoNotOptimize (proc.buffer.getReadPointer (0));
    }
}

BENCHMARK (BM_BlockWithoutChange);
BENCHMARK (BM_BlockWithConditionChange);
BENCHMARK (BM_BlockWithHiGainChange);
BENCHMARK (BM_BlockWithFullApplication);
BENCHMARK_MAIN();
