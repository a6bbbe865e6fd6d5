// Cost of the whole channel strip with every stage working (48 kHz stereo, 512-sample blocks, oversampling
// in), of the default settings with oversampling out and in, of "Power" off, and of each stage on its own
// with the every-stage settings. The whole-chain cases go through the single-precision processBlock a host
// calls. The counter "realtime" is audio seconds processed per CPU second: 100 means the stage could run a
// hundred such streams on one core.
#include "processor/PluginProcessor.h"
#include "tests/common/Processor_Test_Access.h"

#include "dsp/drive/Cx_Preamp.h"
#include "dsp/drive/Cx_Spice.h"
#include "dsp/dynamics/Cx_2254_Comp.h"
#include "dsp/dynamics/Def_Comp_Component.h"
#include "dsp/filters/Cx_EQ_Analog_Flavor.h"
#include "dsp/filters/Cx_EQ_Filter.h"
#include "dsp/filters/Cx_EQ_Mid_PEQ.h"
#include "dsp/filters/Cx_EQ_Shelf_1_Low.h"
#include "dsp/filters/Cx_EQ_Shelf_2_Hi.h"
#include "dsp/flavor/AnalogNoise.h"
#include "dsp/flavor/Analog_Flavor.h"
#include "dsp/stereo/Cx_Imager.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;
constexpr int channels = 2;

using Settings = std::vector<std::pair<const char*, float>>;

// Every stage on; the modules of this chain carry the settings the stage benchmarks use.
const Settings everyStageOn = {
    { "Preamp Enable", 1.0f }, { "Preamp", 30.0f },  { "Trim", 2.0f },          { "Comp Enable", 1.0f },
    { "Threshold", -10.0f },   { "Ratio", 3.0f },    { "Gain Makeup", 4.0f },   { "Nuance Slam", 1.0f },
    { "EQ Enable", 1.0f },     { "Hi Gain", 4.0f },  { "Mid Gain", -3.0f },     { "Low Gain", 3.0f },
    { "High Pass", 2.0f },     { "Low Pass", 3.0f }, { "Analog Flavor", 3.0f }, { "Analog Noise", 2.0f },
    { "OverSampling", 1.0f },  { "Power", 1.0f },
};

// A processor with the given settings, fed through its single-precision entry as a host calls it.
struct Chain
{
    std::unique_ptr<QM_Plugin_Template> processor;
    juce::AudioBuffer<float> hostInput; // one host block, single precision
    juce::AudioBuffer<double> hostBlock; // the same at the host rate, double precision
    juce::AudioBuffer<double> workBlock; // two host blocks: the working rate with oversampling in

    explicit Chain (const Settings& settings)
    {
        processor = std::make_unique<QM_Plugin_Template>();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::stereo());
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        processor->setBusesLayout (layout);
        processor->setRateAndBufferSizeDetails (rate, block);
        processor->prepareToPlay (rate, block);

        for (const auto& [id, value] : settings)
        {
            auto* parameter = processor->parameterState.getParameter (id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }

        // A -12 dBFS programme-like signal: a tone with some noise on it.
        hostInput.setSize (channels, block);
        juce::Random random (1);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < block; ++i)
                hostInput.setSample (c, i,
                                     0.2f * std::sin (0.0523f * static_cast<float> (i) + static_cast<float> (c))
                                         + 0.05f * (2.0f * random.nextFloat() - 1.0f));
        hostBlock.makeCopyOf (hostInput);
        workBlock.setSize (channels, 2 * block);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < 2 * block; ++i)
                workBlock.setSample (c, i, static_cast<double> (hostInput.getSample (c, i / 2)));

        // Apply the settings (the oversampling switch re-prepares here) and let the convolution's loader
        // build the response before anything is timed.
        run (8);
        juce::Thread::sleep (300);
        run (40);
    }

    void run (int blocks)
    {
        juce::AudioBuffer<float> buffer (channels, block);
        juce::MidiBuffer midi;
        for (int i = 0; i < blocks; ++i)
        {
            buffer.makeCopyOf (hostInput, true);
            processor->processBlock (buffer, midi);
        }
    }
};

// Made on first use (so a filtered run builds only what it times) and destroyed by main, inside the
// framework's lifetime: every stage on, the default settings with oversampling out and in, and "Power" off
// (every stage on behind it).
std::unique_ptr<Chain> theChain, defaultsHostRate, defaultsOversampled, powerOff, stagesOff;

Chain& chainWith (std::unique_ptr<Chain>& slot, const Settings& settings)
{
    if (slot == nullptr)
        slot = std::make_unique<Chain> (settings);
    return *slot;
}

Chain& chain()
{
    return chainWith (theChain, everyStageOn);
}

Settings powerOffSettings()
{
    auto settings = everyStageOn;
    settings.push_back ({ "Power", 0.0f });
    return settings;
}

// "Power" on with every switchable stage off: preamp, compressor and equaliser switches, the noise and
// the oversampling (the compressor's first stage, the console colouration and the flavour stage still
// run by design).
Settings stagesOffSettings()
{
    auto settings = everyStageOn;
    for (const auto* id : { "Preamp Enable", "Comp Enable", "EQ Enable", "Analog Noise", "OverSampling" })
        settings.push_back ({ id, 0.0f });
    return settings;
}

void setRealTime (benchmark::State& state)
{
    state.counters["realtime"]
        = benchmark::Counter (static_cast<double> (state.iterations()) * block / rate, benchmark::Counter::kIsRate);
}

// Whole host blocks through the processor's single-precision processBlock, the conversions included.
void runChain (benchmark::State& state, Chain& c)
{
    auto& p = *c.processor;
    juce::AudioBuffer<float> buffer (channels, block);
    juce::MidiBuffer midi;
    for (auto _ : state)
    {
        buffer.makeCopyOf (c.hostInput, true);
        p.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    setRealTime (state);
}

void BM_FullChain (benchmark::State& state)
{
    runChain (state, chain());
}
BENCHMARK (BM_FullChain);

void BM_DefaultSettingsOversamplingOut (benchmark::State& state)
{
    runChain (state, chainWith (defaultsHostRate, { { "OverSampling", 0.0f } }));
}
BENCHMARK (BM_DefaultSettingsOversamplingOut);

void BM_DefaultSettingsOversamplingIn (benchmark::State& state)
{
    runChain (state, chainWith (defaultsOversampled, { { "OverSampling", 1.0f } }));
}
BENCHMARK (BM_DefaultSettingsOversamplingIn);

void BM_PowerOff (benchmark::State& state)
{
    runChain (state, chainWith (powerOff, powerOffSettings()));
}
BENCHMARK (BM_PowerOff);

void BM_EveryStageOff (benchmark::State& state)
{
    runChain (state, chainWith (stagesOff, stagesOffSettings()));
}
BENCHMARK (BM_EveryStageOff);

// One stage on a copy of a block at the rate it runs at (working rate: two host blocks per host block).
void runStage (benchmark::State& state, bool workingRate, const std::function<void (juce::AudioBuffer<double>&)>& stage)
{
    const juce::ScopedNoDenormals noDenormals;
    const auto& source = workingRate ? chain().workBlock : chain().hostBlock;
    juce::AudioBuffer<double> buffer (source.getNumChannels(), source.getNumSamples());
    for (auto _ : state)
    {
        buffer.makeCopyOf (source, true);
        stage (buffer);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    setRealTime (state);
}

void BM_Preamp (benchmark::State& state)
{
    runStage (state, true, [] (auto& b) { Processor_Test_Access (*chain().processor).preamp->processAudio (b); });
}
BENCHMARK (BM_Preamp);

void BM_ConsoleColouration (benchmark::State& state)
{
    runStage (state, true, [] (auto& b) { Processor_Test_Access (*chain().processor).spice->processAudio (b); });
}
BENCHMARK (BM_ConsoleColouration);

void BM_EqualiserFilters (benchmark::State& state)
{
    runStage (state, true,
              [] (auto& b)
              {
                  Processor_Test_Access (*chain().processor).eqFilter->processHighPass (b);
                  Processor_Test_Access (*chain().processor).eqFilter->processLowPass (b);
              });
}
BENCHMARK (BM_EqualiserFilters);

void BM_EqualiserLowShelf (benchmark::State& state)
{
    runStage (state, true, [] (auto& b) { Processor_Test_Access (*chain().processor).eqLowShelf->processAudio (b); });
}
BENCHMARK (BM_EqualiserLowShelf);

void BM_EqualiserHighShelf (benchmark::State& state)
{
    runStage (state, true, [] (auto& b) { Processor_Test_Access (*chain().processor).eqHighShelf->processAudio (b); });
}
BENCHMARK (BM_EqualiserHighShelf);

void BM_EqualiserMidPeak (benchmark::State& state)
{
    runStage (state, true, [] (auto& b) { Processor_Test_Access (*chain().processor).eqMidPeak->processAudio (b); });
}
BENCHMARK (BM_EqualiserMidPeak);

void BM_ChannelCompressor (benchmark::State& state)
{
    runStage (state, true, [] (auto& b) { Processor_Test_Access (*chain().processor).channelComp->processAudio (b); });
}
BENCHMARK (BM_ChannelCompressor);

void BM_Imager (benchmark::State& state)
{
    runStage (state, true,
              [] (auto& b)
              {
                  Processor_Test_Access (*chain().processor).imager->processPassOne (b);
                  Processor_Test_Access (*chain().processor).imager->processPassTwo (b);
              });
}
BENCHMARK (BM_Imager);

void BM_FlavourConvolution (benchmark::State& state)
{
    runStage (state, false,
              [] (auto& b) { Processor_Test_Access (*chain().processor).analogFlavor->processAudio (b); });
}
BENCHMARK (BM_FlavourConvolution);

void BM_FlavourShelf (benchmark::State& state)
{
    runStage (state, false,
              [] (auto& b) { Processor_Test_Access (*chain().processor).flavourShelf->processAudio (b); });
}
BENCHMARK (BM_FlavourShelf);

void BM_FlavourCompressor (benchmark::State& state)
{
    runStage (state, false, [] (auto& b) { Processor_Test_Access (*chain().processor).flavourComp->processAudio (b); });
}
BENCHMARK (BM_FlavourCompressor);

void BM_OversamplerUpAndDown (benchmark::State& state)
{
    runStage (state, false,
              [] (auto& b)
              {
                  auto& oversampler = *Processor_Test_Access (*chain().processor).oversampler;
                  juce::dsp::AudioBlock<double> hostBlock (b);
                  auto up = oversampler.processSamplesUp (hostBlock);
                  benchmark::DoNotOptimize (up.getChannelPointer (0));
                  oversampler.processSamplesDown (hostBlock);
              });
}
BENCHMARK (BM_OversamplerUpAndDown);

// The framework's oversampler with the same design, for comparison with the processor's own.
void BM_FrameworkOversamplerUpAndDown (benchmark::State& state)
{
    static juce::dsp::Oversampling<double> oversampler (
        2, 1, juce::dsp::Oversampling<double>::filterHalfBandPolyphaseIIR, false, true);
    oversampler.initProcessing (block);
    runStage (state, false,
              [] (auto& b)
              {
                  juce::dsp::AudioBlock<double> hostBlock (b);
                  auto up = oversampler.processSamplesUp (hostBlock);
                  benchmark::DoNotOptimize (up.getChannelPointer (0));
                  oversampler.processSamplesDown (hostBlock);
              });
}
BENCHMARK (BM_FrameworkOversamplerUpAndDown);

void BM_Noise (benchmark::State& state)
{
    runStage (state, false,
              [] (auto& b)
              {
                  Processor_Test_Access (*chain().processor)
                      .analogNoise->processAudio (b, Processor_Test_Access (*chain().processor).noiseLevel.load());
              });
}
BENCHMARK (BM_Noise);
} // namespace

int main (int argc, char** argv)
{
    // The processor's parameter and oversampling machinery expects a message thread: this one.
    juce::ScopedJuceInitialiser_GUI framework;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    stagesOff.reset();
    powerOff.reset();
    defaultsOversampled.reset();
    defaultsHostRate.reset();
    theChain.reset();
    return 0;
}
