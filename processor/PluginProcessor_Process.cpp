// The road one audio block takes through the channel strip.
#include "dsp/filters/Halfband_Oversampler_2x.h"
#include "dsp/util/Block_Ramp.h"
#include "dsp/util/Juce_Compat.h"
#include "dsp/util/Wrapper_Kind.h"
#include "processor/PluginProcessor.h"

#include "dsp/drive/Cx_Preamp.h"
#include "dsp/drive/Cx_Spice.h"
#include "dsp/dynamics/Cx_2254_Comp.h"
#include "dsp/dynamics/Def_Comp_Component.h"
#include "dsp/filters/Cx_EQ_Analog_Flavor.h"
#include "dsp/filters/Cx_EQ_Cascade.h"
#include "dsp/filters/Cx_EQ_Filter.h"
#include "dsp/filters/Cx_EQ_Mid_PEQ.h"
#include "dsp/filters/Cx_EQ_Shelf_1_Low.h"
#include "dsp/filters/Cx_EQ_Shelf_2_Hi.h"
#include "dsp/flavor/AnalogNoise.h"
#include "dsp/flavor/Analog_Flavor.h"
#include "dsp/stereo/Cx_Imager.h"
#include "dsp/util/CrossFade.h"
#include "dsp/util/Lanes.h"
#include "dsp/util/Sample_Convert.h"
#include "dsp/util/SimpleDelay.h"

#include <cmath>
#include <limits>

namespace
{
// One generator per thread for the per-block drift.
// The road and the channel compressor draw from the same per-thread generator.
juce::Random& blockRandom()
{
    return Juce_Compat::threadRandom();
}

// Copies (and converts) samples between a host block and the double-precision work block.
template <typename From, typename To>
void copySamples (const juce::AudioBuffer<From>& from, int fromOffset, juce::AudioBuffer<To>& to, int toOffset,
                  int channels, int length)
{
    for (int c = 0; c < channels; ++c)
        Sample_Convert::convert (from.getReadPointer (c, fromOffset), to.getWritePointer (c, toOffset), length);
}

// The input's soft clip in place: y = 0.5 x limited to +-1.2, then 2 (y - k y y). Four samples at a time, each
// lane with the scalar loop's operations in its order.
LANES_CLONES void softClip (double* x, int n, double k) noexcept
{
    int i = 0;
    using Lanes::Doubles;
    const Doubles<4> half = Doubles<4>::expand (0.5), two = Doubles<4>::expand (2.0), low = Doubles<4>::expand (-1.2),
                     high = Doubles<4>::expand (1.2), kq = Doubles<4>::expand (k);
    for (; i + 3 < n; i += 4)
    {
        const Doubles<4> v = half * Lanes::loadAt<4> (x + i);
        // juce::jlimit's choice: the lower limit below it, else the upper one above it, else the value.
        const Doubles<4> y = Lanes::select (v < low, low, Lanes::select (high < v, high, v));
        Lanes::storeAt (two * (y - kq * y * y), x + i);
    }
    for (; i < n; ++i)
    {
        const auto y = juce::jlimit (-1.2, 1.2, 0.5 * x[i]);
        x[i] = 2.0 * (y - k * y * y);
    }
}

// x *= gain over a channel, compiled with the AVX clone (the same products, four at a time).
LANES_CLONES void scaleSamples (double* x, int n, double gain) noexcept
{
    for (int i = 0; i < n; ++i)
        x[i] *= gain;
}

void scale (juce::AudioBuffer<double>& buffer, int channels, double gain)
{
    for (int c = 0; c < channels; ++c)
        scaleSamples (buffer.getWritePointer (c), buffer.getNumSamples(), gain);
}

// The largest input sample taken as it stands: beyond it (and in single-precision steps of the road) the
// arithmetic would overflow into infinities.
constexpr double sampleLimit = static_cast<double> (std::numeric_limits<float>::max());

// Whether a channel may hold a NaN, an infinity or a sample beyond the limit: the sum of the magnitudes
// carries every one of them (it can also pass the limit with none there, and the mending then changes
// nothing). Four lanes at a time; this runs on every block.
LANES_CLONES bool hasBadSamples (const double* x, int n) noexcept
{
    double total = 0.0;
    int i = 0;
    auto sum = Lanes::Doubles<4>::expand (0.0);
    for (; i + 3 < n; i += 4)
        sum = sum + Lanes::abs (Lanes::loadAt<4> (x + i));
    total = (sum[0] + sum[1]) + (sum[2] + sum[3]);
    for (; i < n; ++i)
        total += std::abs (x[i]);
    return !(total <= sampleLimit);
}

// Host audio is outside input: a NaN or an infinity would lodge in every filter, envelope and delay it
// reaches and keep the channel silent or broken for good. A block that holds one has it replaced by
// silence (a sample beyond the limit is held at the limit); any other block is left untouched.
void mendBadSamples (juce::AudioBuffer<double>& buffer, int channels) noexcept
{
    const auto n = buffer.getNumSamples();
    for (int c = 0; c < channels; ++c)
    {
        if (!hasBadSamples (buffer.getReadPointer (c), n))
            continue;
        auto* x = buffer.getWritePointer (c);
        for (int i = 0; i < n; ++i)
            if (!(std::abs (x[i]) <= sampleLimit))
                x[i] = std::isfinite (x[i]) ? std::copysign (sampleLimit, x[i]) : 0.0;
    }
}
} // namespace

void QM_Plugin_Template::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    processChunked (buffer);
}

void QM_Plugin_Template::processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&)
{
    processChunked (buffer);
}

void QM_Plugin_Template::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    bypassChunked (buffer);
}

void QM_Plugin_Template::processBlockBypassed (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&)
{
    bypassChunked (buffer);
}

// Host blocks longer than prepared are cut into prepared-size pieces; everything the road uses was sized
// for that length. Each piece runs through the double-precision road in doubleBuffer (single precision)
// or in place (double precision). doubleBuffer's channel count follows each piece, so the number of
// channels it can take is the one prepared, not the one it was last given.
template <typename Sample> void QM_Plugin_Template::processChunked (juce::AudioBuffer<Sample>& buffer)
{
    if (!prepared)
        return;
    const auto total = buffer.getNumSamples();
    if (total == 0)
    {
        // Nothing to play: only take the pending changes (hosts send empty blocks to deliver them).
        const juce::ScopedNoDenormals noDenormals;
        applyPendingChanges();
        return;
    }

    const auto channels = juce::jmin (buffer.getNumChannels(), preparedBufferChannels);
    // Channels beyond the prepared ones belong to no bus of this processor.
    for (int c = channels; c < buffer.getNumChannels(); ++c)
        buffer.clear (c, 0, total);

    for (int offset = 0; offset < total; offset += preparedBlockSize)
    {
        const auto length = juce::jmin (preparedBlockSize, total - offset);
        if constexpr (std::is_same_v<Sample, double>)
        {
            juce::AudioBuffer<double> piece (buffer.getArrayOfWritePointers(), channels, offset, length);
            process (piece);
        }
        else
        {
            doubleBuffer.setSize (channels, length, false, false, true);
            copySamples (buffer, offset, doubleBuffer, 0, channels, length);
            process (doubleBuffer);
            copySamples (doubleBuffer, 0, buffer, offset, channels, length);
        }
    }
}

// The host's bypass runs the same road with the processing switched off, so that the dry path and the
// processed path stay continuous and the block in which the bypass changes cross-fades between them.
template <typename Sample> void QM_Plugin_Template::bypassChunked (juce::AudioBuffer<Sample>& buffer)
{
    const auto total = buffer.getNumSamples();
    if (!prepared || total == 0)
        return;

    if (metersActive == 1)
    {
        for (auto index : { meterInputPeak, meterInputRms, meterOutputPeak, meterOutputRms })
            meterManagers[static_cast<size_t> (index)]->process_Meter (0.0, 0.0, total);
        meterManagers[meterGainReduction]->process_Meter (1.0, 1.0, total);
    }

    const juce::ScopedValueSetter<bool> bypassing (hostBypassed, true);
    processChunked (buffer);
}

void QM_Plugin_Template::measureLevels (const juce::AudioBuffer<double>& buffer, int numChannels, double* peaks,
                                        double* rms) const
{
    const auto n = buffer.getNumSamples();
    if (numChannels < 1 || n < 1)
    {
        peaks[0] = peaks[1] = rms[0] = rms[1] = 0.0;
        return;
    }
    const auto measure = [&] (int channel, double& peak, double& level)
    {
        const auto* x = buffer.getReadPointer (channel);
        double p = 0.0, sum = 0.0;
        for (int i = 0; i < n; ++i)
        {
            p = juce::jmax (p, std::abs (x[i]));
            sum += x[i] * x[i];
        }
        peak = p;
        level = std::sqrt (sum / n);
    };
    measure (0, peaks[0], rms[0]);
    if (numChannels == 2)
        measure (1, peaks[1], rms[1]);
    else
    {
        peaks[1] = peaks[0];
        rms[1] = rms[0];
    }
}

void QM_Plugin_Template::process (juce::AudioBuffer<double>& buffer)
{
    const juce::ScopedNoDenormals noDenormals;
    const auto n = buffer.getNumSamples();
    const auto inputs = mainInputChannels();
    const auto channels = juce::jmin (inputs, buffer.getNumChannels());

    // Outputs beyond the main input's channels are silent
    for (int c = inputs; c < buffer.getNumChannels(); ++c)
        buffer.clear (c, 0, n);

    mendBadSamples (buffer, channels);

    // Pending parameter changes (a full application when requested)
    applyPendingChanges();
    // Nothing was heard since the preparation: the first block starts on the path it plays, with no fade.
    if (!heardSincePrepare)
        pathPlaying = powerOn && !hostBypassed;
    heardSincePrepare = true;

    // A view of the block's main channels
    workBuffer.setDataToReferTo (buffer.getArrayOfWritePointers(), channels, n);

    // Latency-aligned paths. Both delays run at every block, so whichever path plays next continues
    // from its own history: the dry path (the processing's whole latency) into dryBuffer, the processing's
    // own input delay in place.
    const bool playing = powerOn && !hostBypassed;
    const bool processing = playing || pathPlaying; // the processing runs in the block of a switch too
    // Only the block that moves from one path to the other plays both (the cross-fade below); in any
    // other block the path that is not heard only takes the block into its delay's history.
    if (processing && playing != pathPlaying)
    {
        dryBuffer.setSize (channels, n, false, false, true);
        for (int c = 0; c < channels; ++c)
            dryBuffer.copyFrom (c, 0, workBuffer, c, 0, n);
        powerOffDelay->process (dryBuffer);
    }
    else
        (processing ? powerOffDelay : powerOnDelay)->write (workBuffer);
    (processing ? powerOnDelay : powerOffDelay)->process (workBuffer);

    // Drift
    const auto r = blockRandom().nextInt (100);
    const bool noiseOff = analogNoiseMode == 0;
    driftValues[0] = noiseOff ? 0.0 : -6e-6 * r;
    driftValues[1] = noiseOff ? 0.0 : -2.4e-5 * r;

    // Input soft clip
    if (processing && channels > 0)
    {
        const auto k = softClipConditionAmount + softClipModelAmount + driftValues[0];
        for (int c = 0; c < channels; ++c)
            softClip (workBuffer.getWritePointer (c), n, k);
    }

    // Input meters (the host's bypass feeds the meters itself)
    if (metersActive == 1 && !hostBypassed)
    {
        double peaks[2], rms[2];
        measureLevels (workBuffer, channels, peaks, rms);
        inputPeakLevels[0] = peaks[0];
        inputPeakLevels[1] = peaks[1];
        inputRmsLevels[0] = rms[0];
        inputRmsLevels[1] = rms[1];
        meterManagers[meterInputPeak]->process_Meter (peaks[0], peaks[1], n);
        meterManagers[meterInputRms]->process_Meter (rms[0], rms[1], n);
    }

    // Analog noise
    if (processing && analogNoiseMode == 2)
        analogNoise->processAudio (workBuffer, noiseLevel);

    // The channel that feeds the second of the stage pair
    if (channels == 1)
        secondChannelIndex = 0;
    else if (channels == 2)
        secondChannelIndex = 1;

    // The working rate
    const bool oversampled = oversamplingOn && processing && channels > 0;
    double* channelPointers[2] = { nullptr, nullptr };
    int workingLength = n;
    const auto stageChannels = juce::jmin (channels, 2);
    if (oversampled)
    {
        juce::dsp::AudioBlock<double> block (workBuffer);
        auto up = oversampler->processSamplesUp (block);
        workingLength = static_cast<int> (up.getNumSamples());
        for (int c = 0; c < stageChannels; ++c)
            channelPointers[c] = up.getChannelPointer (static_cast<size_t> (c == 0 ? 0 : secondChannelIndex.load()));
    }
    else
    {
        for (int c = 0; c < stageChannels; ++c)
            channelPointers[c] = workBuffer.getWritePointer (c == 0 ? 0 : secondChannelIndex.load());
    }
    juce::AudioBuffer<double> processingBuffer (channelPointers, stageChannels, workingLength);

    auto& mainEngine = *channelComp->mainEngine;
    auto& firstStage = *channelComp->firstStage;
    const auto gL = mainEngine.finalGainLeft;
    const auto gR = mainEngine.finalGainRight;
    const auto modulation = [&]
    {
        const auto g = flavourComp->engine->finalGainLeft;
        return (0.5 - 0.5 * g) * preampDriveScale * (1.5 * conditionAmount + 0.25 + driftValues[1]);
    };

    // Preamp before the console colouration
    if (processing && stageChannels > 0)
    {
        if (preampEnabled && preampPosition == 0)
        {
            preamp->driveModulation = modulation();
            preamp->processAudio (processingBuffer);
        }
        else if (!preampEnabled)
            scale (processingBuffer, stageChannels, preampOffGain);
    }

    // Console colouration
    spice->mainReductionLeft = nuanceSpiceFactor * compMix * (1.0 - gL);
    spice->mainReductionRight = nuanceSpiceFactor * compMix * (1.0 - gR);
    spice->firstReductionLeft = 1.0 - firstStage.finalGainLeft;
    spice->firstReductionRight = 1.0 - firstStage.finalGainRight;
    if (processing && stageChannels > 0)
        spice->processAudio (processingBuffer);

    // Preamp after the console colouration
    if (processing && preampEnabled && preampPosition == 1 && stageChannels > 0)
    {
        preamp->driveModulation = modulation();
        preamp->processAudio (processingBuffer);
    }

    // Imager
    imager->Set_Imager_Amount (nuanceImagerFactor * conditionAmount * flavorImagerFactor * eqImagerFactor,
                               0.1 * (gL + gR), 3.1 - 1.05 * (gL + gR));
    const bool imagerRuns = processing && (preampEnabled || compEnabled) && imager->getNumChannels() == 2;
    if (imagerRuns && stageChannels == 2 && imager->getAmount() > 0.0)
        imager->processPassOne (processingBuffer);

    const auto equalise
        = [&] { Cx_EQ_Cascade::process (*eqFilter, *eqLowShelf, *eqHighShelf, *eqMidPeak, processingBuffer); };

    if (processing && stageChannels > 0)
    {
        // Equaliser before or after the compressor
        if (eqEnabled && routing == 1)
            equalise();
        channelComp->processAudio (processingBuffer);
        if (eqEnabled && routing == 0)
            equalise();

        // Imager pass 2, and the master gain after it, ramped at the working rate when it changed.
        const auto g = masterGainFactor.load();
        imager->processPassTwo (processingBuffer, previousMasterGain.load(), g, imagerRuns);
        previousMasterGain = g;
    }

    // Back to the host rate
    if (oversampled)
    {
        juce::dsp::AudioBlock<double> block (workBuffer);
        oversampler->processSamplesDown (block);
    }

    // Impulse-response reload
    analogFlavor->updateImpulseResponse();

    // Analog Flavor, its shelf and the flavour compressor
    if (processing && analogFlavorIndex > 0 && channels > 0)
    {
        analogFlavor->processAudio (workBuffer);
        flavourShelf->processAudio (workBuffer);
    }
    if (processing && channels > 0)
        flavourComp->processAudio (workBuffer);

    // Power or the host's bypass changed: the block moves from one path to the other
    if (playing != pathPlaying)
    {
        const double from = pathPlaying ? 1.0 : 0.0;
        for (int c = 0; c < channels; ++c)
        {
            auto* wet = workBuffer.getWritePointer (c);
            const auto* dry = dryBuffer.getReadPointer (c);
            const double step = Block_Ramp::step (from, 1.0 - from, n);
            for (int i = 0; i < n; ++i)
            {
                const double w = from + i * step;
                wet[i] = w * wet[i] + (1.0 - w) * dry[i];
            }
        }
    }
    pathPlaying = playing;

    // Output meters and the drive level. The drive stage measures its levels only while the meters run: measuring
    // keeps it off its one-pass forms, so the flags drop again as soon as the editor stops asking.
    const bool metering = metersActive == 1 && !hostBypassed;
    preamp->stage1.peakOn = metering;
    preamp->stage1.rmsOn = metering;
    if (metering)
    {
        double peaks[2], rms[2];
        measureLevels (workBuffer, channels, peaks, rms);
        if (channels < 2)
            rms[1] = 0.0;
        outputPeakLevels[0] = peaks[0];
        outputPeakLevels[1] = peaks[1];
        outputRmsLevels[0] = rms[0];
        outputRmsLevels[1] = rms[1];
        meterManagers[meterGainReduction]->process_Meter (mainEngine.finalGainLeft, mainEngine.finalGainRight, n);
        meterManagers[meterOutputPeak]->process_Meter (peaks[0], peaks[1], n);
        meterManagers[meterOutputRms]->process_Meter (rms[0], rms[1], n);
        driveLevel->setLevel ((preamp->stage1.rmsLevel + preamp->stage1.peakLevel) * driveMeterScale);
    }

    // Host gain reduction (only the wrapper kind that shows it)
    // Kept inside the normalised range: with little reduction the formula goes below 0, which the host
    // would otherwise be sent as it stands.
    if (wrapperKind == Wrapper_Kind::gainReductionHost && reductionParameter != nullptr)
        reductionParameter->setValueNotifyingHost (static_cast<float> (juce::jlimit (
            0.0, 1.0, 1.0 - juce::jmin (1.22 * mainEngine.finalGainLeft, 1.22 * mainEngine.finalGainRight))));

    // Cross-fades of path switches; the routing fade holds the floor while the oversampling is re-prepared.
    // On the dry path a switch is not heard, so nothing fades there.
    if (playing)
    {
        routingCrossFade->setHolding (oversamplingRequest.load() >= 0);
        if (routingCrossFade->isArmed())
            routingCrossFade->Process (buffer);
        if (modelCrossFade->isArmed())
            modelCrossFade->Process (buffer);
    }
    else
    {
        routingCrossFade->reset();
        modelCrossFade->reset();
    }
}

template void QM_Plugin_Template::processChunked (juce::AudioBuffer<float>&);
template void QM_Plugin_Template::processChunked (juce::AudioBuffer<double>&);
template void QM_Plugin_Template::bypassChunked (juce::AudioBuffer<float>&);
template void QM_Plugin_Template::bypassChunked (juce::AudioBuffer<double>&);
