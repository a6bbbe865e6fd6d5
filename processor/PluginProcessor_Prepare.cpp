// Playback preparation, the oversampling switch, latency reporting and the gain-reduction meter's ballistics.
#include "processor/PluginProcessor.h"

#include "dsp/drive/Cx_Preamp.h"
#include "dsp/drive/Cx_Spice.h"
#include "dsp/dynamics/Cx_2254_Comp.h"
#include "dsp/dynamics/Def_Comp_Component.h"
#include "dsp/filters/Cx_EQ_Analog_Flavor.h"
#include "dsp/filters/Cx_EQ_Filter.h"
#include "dsp/filters/Cx_EQ_Mid_PEQ.h"
#include "dsp/filters/Cx_EQ_Shelf_1_Low.h"
#include "dsp/filters/Cx_EQ_Shelf_2_Hi.h"
#include "dsp/filters/Halfband_Oversampler_2x.h"
#include "dsp/flavor/AnalogNoise.h"
#include "dsp/flavor/Analog_Flavor.h"
#include "dsp/stereo/Cx_Imager.h"
#include "dsp/util/CrossFade.h"
#include "dsp/util/SimpleDelay.h"
#include "processor/ParameterLayout.h"

namespace
{
// Meter ballistics as k of 1 - exp(-k / rate): 2.2 (single precision) over a time in seconds.
struct Ballistics
{
    double attack, release, silentRelease;
};
constexpr Ballistics peakBallistics { 2200.000047683716, 1.8333333730697632, 2.7500000596046448 };
constexpr Ballistics rmsBallistics { 8.800000190734863, 2.200000047683716, 4.400000095367432 };
constexpr Ballistics reductionBallistics { 4.400000095367432, 220.00000476837158, 2.200000047683716 };

// The processor this thread is preparing, if any: its full application switches oversampling directly.
thread_local const QM_Plugin_Template* preparingHere = nullptr;
} // namespace

int QM_Plugin_Template::mainInputChannels() const
{
    const auto* bus = getBus (true, 0);
    return bus != nullptr && bus->isEnabled() ? bus->getNumberOfChannels() : 0;
}

void QM_Plugin_Template::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    if (!(sampleRate > 0.0 && std::isfinite (sampleRate)) || samplesPerBlock < 1)
        return;

    {
        // The message thread may be switching oversampling (under this lock) while a host prepares on
        // another thread; the two never overlap.
        const juce::ScopedLock lock (getCallbackLock());
        const juce::ScopedValueSetter<const QM_Plugin_Template*> preparing (preparingHere, this);
        prepareLocked (sampleRate, samplesPerBlock);
    }
    reportLatency();
}

void QM_Plugin_Template::prepareLocked (double sampleRate, int samplesPerBlock)
{
    const auto hostBlock = samplesPerBlock;
    const auto channels = mainInputChannels();
    const auto outputs = getTotalNumOutputChannels();
    preparedSampleRate = sampleRate;
    preparedBlockSize = hostBlock;
    preparedChannels = channels;

    // Meters
    meterManagers[meterInputPeak]->prepare (sampleRate, peakBallistics.attack, peakBallistics.release,
                                            peakBallistics.silentRelease);
    meterManagers[meterOutputPeak]->prepare (sampleRate, peakBallistics.attack, peakBallistics.release,
                                             peakBallistics.silentRelease);
    meterManagers[meterInputRms]->prepare (sampleRate, rmsBallistics.attack, rmsBallistics.release,
                                           rmsBallistics.silentRelease);
    meterManagers[meterOutputRms]->prepare (sampleRate, rmsBallistics.attack, rmsBallistics.release,
                                            rmsBallistics.silentRelease);
    meterManagers[meterGainReduction]->prepare (sampleRate, reductionBallistics.attack, reductionBallistics.release,
                                                reductionBallistics.silentRelease);
    driveLevel->prepare();
    init_Meter();

    // Oversampler
    oversampler->reset();
    oversampler->initProcessing (static_cast<size_t> (hostBlock));

    // Flavour stage, flavour shelf, noise
    analogFlavor->prepareToPlay (sampleRate, hostBlock, channels, outputs);
    flavourShelf->sampleRate = sampleRate;
    flavourShelf->prepareToPlay (sampleRate, hostBlock, channels);
    analogNoise->prepareToPlay (sampleRate, channels, hostBlock);

    // Buffers the road uses, sized once here.
    preparedBufferChannels = juce::jmax (1, getTotalNumInputChannels(), outputs);
    doubleBuffer.setSize (preparedBufferChannels, hostBlock);
    dryBuffer.setSize (preparedBufferChannels, hostBlock);
    deferredChanges = 0;

    // Power-On delay and cross-fades
    latencyDelaySeconds = 0.002;
    powerOnDelay->setDelay (0.0, latencyDelaySeconds, static_cast<int> (sampleRate), hostBlock, channels);
    const auto d = hostBlock * 86.132592 / sampleRate;
    routingCrossFade->setSettings (1e-05, 1.0 - 0.95 * d, 1.0 + 0.7 * d);
    modelCrossFade->setSettings (0.022, 1.0 - 0.8 * d, 1.0 + 0.8 * d);
    routingCrossFade->reset();
    modelCrossFade->reset();

    // The modules at the working rate
    const bool wantOversampling = parameterState.getRawParameterValue ("OverSampling")->load() != 0.0f;
    prepareToPlay_MIX (wantOversampling, static_cast<int> (oversampler->getOversamplingFactor()), sampleRate, hostBlock,
                       channels, outputs);
    oversamplingOn = wantOversampling;
    oversamplingConfigured = true;

    // The response the parameters call for is loaded by the first block; the latency counts it from
    // the start, so the host is told the right delay at once.
    lineMicPanelRequest = true;
    {
        const auto eqOn = parameterState.getRawParameterValue ("EQ Enable")->load() != 0.0f;
        const auto group
            = eqOn ? juce::jlimit (0, 2, static_cast<int> (parameterState.getRawParameterValue ("EQ Select")->load()))
                   : 0;
        const auto choice
            = juce::jlimit (0, 5, static_cast<int> (parameterState.getRawParameterValue ("Analog Flavor")->load()));
        analogFlavor->loadedIr = Analog_Flavor::responseNumber (group, choice);
    }
    analogFlavor->reloadRequested = true;

    // Every parameter, including the oversampling switch, which sets the Power-Off delay and latency
    handover.take();
    applyAllPending = false;
    Params_Init();
    pathPlaying = powerOn; // playback starts on the path Power chose, with no fade

    // The full application has chosen the response; build it now, while no block runs, so the first block
    // already sounds through it instead of waiting for the convolution's background loader.
    analogFlavor->prepareToPlay (sampleRate, hostBlock, channels, outputs);

    // Every ramp starts where it stands
    previousMasterGain = masterGainFactor.load();
    channelComp->resetRamps();
    preamp->previousTrimGain = preamp->trimGain;
    preamp->previousOutputGain = preamp->outputGain;
    for (auto* stage : { &preamp->stage1, &preamp->stage2 })
    {
        stage->previousWetGain = stage->mix;
        stage->previousDryGain = stage->mix;
        stage->previousInputGain = stage->inputGain;
    }

    // The response group of the equaliser model. The response itself was built above for these settings:
    // loading it again at the first block would cross-fade into an engine without the signal's history.
    analogFlavor->IR_Select_Init (eqModel);
    analogFlavor->reloadRequested = false;
    heardSincePrepare = false;
    prepared = true;
}

void QM_Plugin_Template::releaseResources() { }

void QM_Plugin_Template::prepareToPlay_MIX (bool oversampled, int factor, double sampleRate, int hostBlockSize,
                                            int numChannels, int numOutputs)
{
    const auto hostBlock = hostBlockSize;
    const auto rate = oversampled ? factor * sampleRate : sampleRate;
    // Buffers are sized for the largest working block: twice the host block when oversampled.
    const auto workingBlock = oversampled ? factor * hostBlock : hostBlock;

    preamp->prepareToPlay (rate, numChannels, workingBlock);
    channelComp->prepareToPlay (rate, workingBlock, numChannels);
    spice->prepareToPlay (rate, numChannels, workingBlock);
    imager->prepareToPlay (rate, numOutputs);
    eqFilter->prepareToPlay (rate, workingBlock, numChannels);
    eqLowShelf->prepareToPlay (rate, workingBlock, numChannels);
    eqHighShelf->prepareToPlay (rate, workingBlock, numChannels);
    eqMidPeak->prepareToPlay (rate, workingBlock, numChannels);
    // The flavour compressor runs after the down-sampling, on host blocks, but is tuned for the working rate.
    flavourComp->prepareToPlay (rate, juce::jmax (hostBlock, workingBlock), numChannels);
    flavourComp->set_Def_Comp_Params();
    updateParams_EQ();
}

void QM_Plugin_Template::Set_But_OverSampling (const bool& on)
{
    if (preparingHere == this)
    {
        switchOversampling (on);
        return;
    }

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        switchOnMessageThread (on);
        return;
    }

    if (isNonRealtime())
    {
        // An offline render has no deadline to miss, and it runs many blocks in one tick of the message
        // thread's timer, which would leave a long gap: the rendering thread re-prepares itself, under the
        // callback lock (which the wrappers already hold around a block). Only the latency report, which
        // reaches the host's listeners, is left to the message thread.
        {
            const juce::ScopedLock lock (getCallbackLock());
            oversamplingRequest.store (-1);
            if (!prepared || (oversamplingConfigured && on == oversamplingOn))
                return;
            switchOversampling (on);
        }
        latencyReportPending = true;
        return;
    }

    // Re-preparing allocates: the message thread does it under the callback lock, from its timer. The audio
    // thread only leaves the state it wants (a later request replaces an earlier one, and the state already
    // in place withdraws it) and never waits.
    oversamplingRequest.store (oversamplingConfigured && on == oversamplingOn ? -1 : (on ? 1 : 0));
}

void QM_Plugin_Template::timerCallback()
{
    if (latencyReportPending.exchange (false))
        reportLatency();
    if (oversamplingRequest.load() < 0)
        return;

    {
        // The request is read under the lock, so a withdrawn or replaced one is never served late.
        const juce::ScopedLock lock (getCallbackLock());
        auto request = oversamplingRequest.load();
        if (request < 0)
            return;
        const bool on = request == 1;
        if (prepared && !(oversamplingConfigured && on == oversamplingOn))
            switchOversampling (on);
        oversamplingRequest.compare_exchange_strong (request, -1);
    }
    reportLatency();
}

void QM_Plugin_Template::switchOnMessageThread (bool on)
{
    {
        const juce::ScopedLock lock (getCallbackLock());
        if (!prepared || (oversamplingConfigured && on == oversamplingOn))
            return; // nothing to re-prepare
        switchOversampling (on);
    }
    reportLatency();
}

void QM_Plugin_Template::switchOversampling (bool on)
{
    if (preparedBlockSize < 1)
        return;
    const auto channels = preparedChannels;
    const auto outputs = getTotalNumOutputChannels();

    oversamplingOn = on;
    oversamplingConfigured = true;
    oversampler->reset();
    oversampler->initProcessing (static_cast<size_t> (preparedBlockSize));
    prepareToPlay_MIX (on, static_cast<int> (oversampler->getOversamplingFactor()), preparedSampleRate,
                       preparedBlockSize, channels, outputs);

    const auto oversamplingLatency = static_cast<int> (std::lround (oversampler->getLatencyInSamples()));
    const auto loaded = analogFlavor->loadedIr;
    int extra = 0;
    if (loaded > 0)
        extra = analogFlavor->irDelaySamples + (on ? oversamplingLatency : 0);
    else if (loaded == 0)
        extra = on ? oversamplingLatency : 0;
    extraLatency = extra;
    reportedLatency = static_cast<int> (preparedSampleRate * latencyDelaySeconds + extra);
    ++latencySequence;
    powerOffDelay->setDelay (extra, latencyDelaySeconds, static_cast<int> (preparedSampleRate), preparedBlockSize,
                             channels);

    oversamplingGainOffset = on ? (measurementMode ? -0.35 : -0.05) : 0.0;
    updateMasterGain();
}

void QM_Plugin_Template::reportLatency()
{
    // Preparation and the message thread both get here. Each latency computed carries a sequence number, and
    // only a newer one than the last reported is reported, so a late report can never overwrite a newer value.
    int latency = 0;
    uint64_t sequence = 0;
    {
        const juce::ScopedLock lock (getCallbackLock());
        latency = reportedLatency.load();
        sequence = latencySequence;
    }
    const juce::ScopedLock reporting (latencyReportLock);
    if (sequence <= reportedSequence)
        return;
    reportedSequence = sequence;
    if (getLatencySamples() != latency)
        setLatencySamples (latency);
}

void QM_Plugin_Template::init_Meter()
{
    auto& meter = *meterManagers[meterGainReduction];
    if (compFamily == 0)
    {
        meter.setBallistics (2.200000047683716, 110.00000238418579, 2.200000047683716);
        meter.RAMP_TIME_Edit (1.5f, 5.5f);
        meter.setScale (true, 0.17, 1.3);
    }
    else
    {
        meter.setBallistics (2.444444497426351, 220.00000476837158, 22.000000476837158);
        meter.RAMP_TIME_Edit (1.6f, 5.5f);
        meter.setScale (true, 0.3, 1.3);
    }
}
