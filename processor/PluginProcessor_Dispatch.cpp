// Parameter dispatch, the hand-over to the audio thread and the full application of every parameter.
#include "dsp/util/Decibels.h"
#include "processor/PluginProcessor.h"

#include "dsp/drive/Cx_Preamp.h"
#include "dsp/drive/Cx_Spice.h"
#include "dsp/dynamics/Cx_2254_Comp.h"
#include "dsp/filters/Cx_EQ_Filter.h"
#include "dsp/filters/Cx_EQ_Mid_PEQ.h"
#include "dsp/filters/Cx_EQ_Shelf_1_Low.h"
#include "dsp/filters/Cx_EQ_Shelf_2_Hi.h"
#include "dsp/flavor/Analog_Flavor.h"
#include "dsp/util/CrossFade.h"
#include "processor/ParameterLayout.h"

namespace
{
using Parameter_Table::applicationOrder;

// Looks the parameter ID up in Parameter_Table; a negative result means the ID is not in the
// table, and parameterChanged drops it.
int indexOf (const juce::String& id)
{
    return Parameter_Table::indexOf (id.toRawUTF8());
}

// Any nonzero value counts as on, so a choice index of 1 and a value of 0.5 both read as true.
bool toBool (float v)
{
    return v != 0.0f;
}
// Truncates toward zero: 2.9 gives 2 and -0.5 gives 0.
int toInt (float v)
{
    return static_cast<int> (v);
}

// Choice values index tables: keep them inside their table whatever arrives.
int clampIndex (float v, int last)
{
    // For example, clampIndex (7.0f, 4) gives 4 and clampIndex (-1.0f, 4) gives 0.
    return juce::jlimit (0, last, toInt (v));
}
} // namespace

// May run on any thread. Apart from the lineMic mirror, it only posts the value into the
// hand-over. Notifications that arrive before construction has finished, or with an unknown ID,
// are dropped.
void QM_Plugin_Template::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (!constructed)
        return;
    const auto index = indexOf (parameterID);
    if (index < 0)
        return;
    // The editor-facing lineMic mirror is written here, as soon as the value is posted.
    // applyParameter writes it again when the audio thread applies it.
    if (index == ParameterIndex::lineMic)
        lineMic = toBool (newValue);
    handover.post (index, newValue);
}

// Runs first at each block start. For each watched parameter, it compares the raw value with the
// last value seen. On a difference, it refreshes the editor mirror for the three selectors and
// posts the value, even if parameterChanged already posted it.
void QM_Plugin_Template::pollSelectors()
{
    for (const auto index : Parameter_Table::watchedParameters)
    {
        const auto value = rawValues[static_cast<size_t> (index)]->load();
        if (value != lastSelectorValues[static_cast<size_t> (index)])
        {
            lastSelectorValues[static_cast<size_t> (index)] = value;
            switch (index)
            {
            case ParameterIndex::preampSelect:
                // Each mirror is clamped to its own table: preamp 0..2, compressor family 0..1, EQ
                // model 0..2.
                preampModel = clampIndex (value, 2);
                break;
            case ParameterIndex::compSelect:
                compFamily = clampIndex (value, 1);
                break;
            case ParameterIndex::eqSelect:
                eqModel = clampIndex (value, 2);
                break;
            default:
                break;
            }
            handover.post (index, value);
        }
    }
}

// Audio-thread block start. It polls the selectors, then merges the freshly posted bits with the
// switches deferred in earlier blocks. A pending full application replaces all of that.
void QM_Plugin_Template::applyPendingChanges()
{
    pollSelectors();
    // Bit i set means parameter i waits to be applied, so every index must stay below 64.
    // deferredChanges is cleared so that deferPathSwitches can rebuild it for this block.
    auto pending = handover.take() | deferredChanges;
    deferredChanges = 0;

    if (applyAllPending.exchange (false))
    {
        // The path state and the loaded response are captured before Params_Init. This lets fades
        // be armed for whatever the full application switched.
        const auto before = switchedPathState();
        const auto runningResponse = analogFlavor->loadedIr;
        const bool responseBuilt = !analogFlavor->reloadRequested;
        Params_Init();
        armFadesForChangedPaths (before);
        // The full application asks for the response again. When it is the one already running, a reload
        // would only cross-fade into an engine without the signal's history, at whatever block the loader
        // finishes: the restored sound would differ from the saved one.
        if (responseBuilt && analogFlavor->requestedIr == runningResponse)
            analogFlavor->reloadRequested = false;
        // The bits taken above are discarded, because Params_Init has just applied every parameter
        // from its raw value.
        return;
    }
    if (pending == 0)
        return;

    // Path switches still waiting for their fade are removed here and carried into deferredChanges
    // for a later block.
    pending = deferPathSwitches (pending);
    // Parameters are applied in the table's fixed order rather than the order they were posted,
    // each with the latest value posted.
    for (const auto index : applicationOrder)
        if ((pending >> index) & 1u)
            applyParameter (index, handover.value (index), false);
}

// Reads the applied state (appliedPreampModel, preamp->lineMic) rather than the editor-facing
// mirrors, so comparisons are made against what is actually playing.
QM_Plugin_Template::Path_State QM_Plugin_Template::switchedPathState() const
{
    return { appliedPreampModel, preamp->lineMic, routing.load(), oversamplingOn.load() };
}

// The preamp model and line/mic share one fade, and routing and oversampling share the other. Any
// other index gets nullptr.
CrossFade* QM_Plugin_Template::fadeFor (int index) const
{
    switch (index)
    {
    case ParameterIndex::preampSelect:
    case ParameterIndex::lineMic:
        return modelCrossFade.get();
    case ParameterIndex::routing:
    case ParameterIndex::overSampling:
        return routingCrossFade.get();
    default:
        return nullptr;
    }
}

// A change of the preamp model, the line/mic stage, the routing or the oversampling changes the signal
// path. While the path plays, such a change waits until its cross-fade has taken the signal down to the
// floor, so the switch itself is never heard at full level; whatever made the change (editor, automation,
// a preset, undo) gets the same fade.
uint64_t QM_Plugin_Template::deferPathSwitches (uint64_t pending)
{
    // When nothing plays, or fades are turned off, every switch goes through in this block.
    if (!pathPlaying || !pathSwitchFades)
        return pending;
    const auto state = switchedPathState();
    for (const auto index : { ParameterIndex::preampSelect, ParameterIndex::lineMic, ParameterIndex::routing,
                              ParameterIndex::overSampling })
    {
        const auto bit = uint64_t { 1 } << index;
        // Before anything has been heard, a switch that can be made in this block is applied
        // directly without a fade.
        if ((pending & bit) == 0 || (!heardSincePrepare && switchesAtOnce (index)))
            continue;
        const auto v = handover.value (index);
        // The posted value is normalised the same way applyParameter normalises it. For example,
        // routing 0.7 reads as 1; if the applied routing is already 1, nothing changes and the bit
        // simply applies now.
        const bool changes = index == ParameterIndex::preampSelect ? clampIndex (v, 2) != state.preampModel
                             : index == ParameterIndex::lineMic    ? toBool (v) != state.lineMic
                             : index == ParameterIndex::routing    ? (toBool (v) ? 1 : 0) != state.routing
                                                                   : toBool (v) != state.oversampling;
        auto* fade = fadeFor (index);
        // If the fade has already reached the floor, the switch is applied in this block.
        // Otherwise the fade is armed and the bit is held back, and it is retried at each block
        // start until the floor is reached.
        if (!changes || fade->isAtFloor())
            continue;
        fade->arm();
        deferredChanges |= bit;
        pending &= ~bit;
    }
    return pending;
}

// After a full application, the switch has already been made. This only arms the fades of the
// paths whose applied state differs from before.
void QM_Plugin_Template::armFadesForChangedPaths (const Path_State& before)
{
    if (!pathPlaying || !pathSwitchFades)
        return;
    // An oversampling switch left to the message thread comes later, in a block that is heard: the fade
    // holds the floor until it is made.
    if (oversamplingRequest.load() >= 0)
        routingCrossFade->arm();
    // Before anything has been heard, the switch just made was inaudible. Only a pending
    // oversampling request still needs the floor.
    if (!heardSincePrepare)
        return;
    const auto after = switchedPathState();
    if (before.preampModel != after.preampModel || before.lineMic != after.lineMic)
        modelCrossFade->arm();
    if (before.routing != after.routing || before.oversampling != after.oversampling)
        routingCrossFade->arm();
}

// Before anything was heard a path switch needs no fade, if it can be made in this block: every switch
// but a re-preparation for oversampling that the message thread makes later.
bool QM_Plugin_Template::switchesAtOnce (int index) const
{
    // Every switch other than oversampling can always be made at once. Oversampling can be made at
    // once only in an offline render, where the calling thread switches it directly.
    return index != ParameterIndex::overSampling || isNonRealtime();
}

// lastSelectorValues is synced first, so the next pollSelectors does not re-post values that were
// just applied. Then every parameter is applied from its raw value as a full application.
void QM_Plugin_Template::Params_Init()
{
    for (const auto index : Parameter_Table::watchedParameters)
        lastSelectorValues[static_cast<size_t> (index)] = rawValues[static_cast<size_t> (index)]->load();

    for (const auto index : applicationOrder)
        applyParameter (index, rawValues[static_cast<size_t> (index)]->load(), true);
}

void QM_Plugin_Template::applyParameter (int index, float v, bool fullApplication)
{
    namespace PI = ParameterIndex;
    switch (index)
    {
    case PI::trim:
        preamp->Set_Trim (v);
        break;
    case PI::lineMic:
        preamp->lineMic = toBool (v);
        // Re-applies the stored preamp gain, so the newly selected line or mic stage takes it.
        preamp->Set_Preamp (preamp->preampDb);
        lineMic = toBool (v);
        break;
    case PI::preampGain:
        preamp->Set_Preamp (v);
        // Preamp gain feeds the Spice biases through preamp->drive, so they are recomputed.
        updateSpiceDrive();
        break;
    case PI::preampSelect:
        Set_Pre_Select (clampIndex (v, 2));
        break;
    case PI::compSelect:
        Set_Comp_Select (clampIndex (v, 1));
        break;
    case PI::eqSelect:
        Set_EQ_Sel (clampIndex (v, 2));
        break;
    case PI::routing:
        Set_Rounting_Select (toBool (v));
        break;
    case PI::analogFlavor:
        Set_AnalogFlavor_Select (clampIndex (v, 5));
        break;
    case PI::threshold:
        // Maps the control onto dB: 0 gives -25 dB and 10 gives -14 dB.
        channelComp->thresholdDb = 1.1 * static_cast<double> (v) - 25.0;
        channelComp->updateParams_Comp();
        break;
    case PI::ratio:
        channelComp->ratioIndex = static_cast<float> (clampIndex (v, 4));
        channelComp->updateParams_Comp();
        break;
    case PI::recovery:
        channelComp->recoveryIndex = clampIndex (v, 4);
        channelComp->updateParams_Comp();
        break;
    case PI::gainMakeup:
        // Converts dB to a linear factor; 6 dB gives about 2.0.
        channelComp->makeupGain = Decibels::toGain (v);
        break;
    case PI::compMix:
    {
        // Percent to fraction: 50 gives 0.5. Both the compressor and the compMix field store it.
        const auto m = 0.01 * static_cast<double> (v);
        channelComp->mix = m;
        channelComp->updateParams_Comp();
        compMix = m;
        break;
    }
    case PI::nuanceSlam:
        Set_Comp_Nuance1 (toBool (v));
        break;
    case PI::hiFreq:
        hiFreqIndex = clampIndex (v, 3);
        // Outside a full application, each band change re-applies its whole band from the stored
        // values. A full application only stores the value here.
        if (!fullApplication)
            Set_Hi_EQ();
        break;
    case PI::hiGain:
        hiGainDb = v;
        if (!fullApplication)
            Set_Hi_EQ();
        break;
    case PI::midHiQ:
        midHiQ = clampIndex (v, 1);
        if (!fullApplication)
            Set_Mid_EQ();
        break;
    case PI::midFreq:
        midFreqIndex = clampIndex (v, 6);
        if (!fullApplication)
            Set_Mid_EQ();
        break;
    case PI::midGain:
        midGainDb = v;
        if (!fullApplication)
            Set_Mid_EQ();
        break;
    case PI::lowFreq:
        lowFreqIndex = clampIndex (v, 4);
        if (!fullApplication)
            Set_Lo_EQ();
        break;
    case PI::lowGain:
        lowGainDb = v;
        if (!fullApplication)
            Set_Lo_EQ();
        break;
    case PI::highPass:
        highPassIndex = clampIndex (v, 4);
        // Uses the eqModel value stored when this runs, together with the clamped index.
        eqFilter->updateParam_HP (eqModel, highPassIndex);
        break;
    case PI::lowPass:
        lowPassIndex = clampIndex (v, 5);
        eqFilter->updateParam_LP (eqModel, lowPassIndex);
        break;
    case PI::preampEnable:
        Set_Sec_Pre (toBool (v));
        break;
    case PI::compEnable:
        Set_Sec_Comp (toBool (v));
        break;
    case PI::eqEnable:
        eqEnabled = toBool (v);
        // Re-runs the model selection with the current model, so the enable flag takes effect
        // through Set_EQ_Sel.
        Set_EQ_Sel (eqModel);
        break;
    case PI::overSampling:
        Set_But_OverSampling (toBool (v));
        break;
    case PI::condition:
        Set_Condition (v);
        break;
    case PI::masterGain:
        Set_MasterVol (v);
        break;
    case PI::power:
        powerOn = toBool (v);
        break;
    case PI::analogNoise:
        analogNoiseMode = clampIndex (v, 2);
        // Compressor noise is on for modes 1 and 2 and off for mode 0.
        channelComp->noiseEnabled = analogNoiseMode == 1 || analogNoiseMode == 2;
        break;
    default:
        break;
    }
}

// Derives the Spice gain and mix biases from the positive EQ boosts, a per-model row, and the
// preamp drive.
void QM_Plugin_Template::updateSpiceDrive()
{
    struct Row
    {
        double c, slope1, slope2, offset1, offset2;
    };
    static constexpr Row rows[]
        = { { -13.5, 1.7, 1.6, 0.0, 0.0 }, { -13.2, 1.3, 1.3, 0.02, 0.0 }, { -12.6, 1.0, 1.0, -0.02, -0.02 } };

    const auto high = juce::jmax (0.0, static_cast<double> (eqHighShelf->getHighBoost()));
    const auto mid = juce::jmax (0.0, eqMidPeak->getMidBoost());
    const auto low = juce::jmax (0.0, static_cast<double> (eqLowShelf->getLowBoost()));

    // The value is rounded through float. For example, high 6, mid 0 and low 4 give (6·0.8 +
    // 4·0.5)·0.008 = 0.0544.
    auto e = static_cast<double> (static_cast<float> (((high + mid) * 0.8 + low * 0.5) * 0.008));
    // Sets a floor of 0.001. The negated test also replaces NaN.
    if (!(e >= 0.001))
        e = static_cast<double> (0.001f);

    // eqModel, clamped to 0..2, picks the row. With row 0, 0.0544 gives a compensation of
    // 0.0544·(-13.5) = -0.7344.
    const auto& row = rows[juce::jlimit (0, 2, eqModel.load())];
    auto slope1 = row.slope1, slope2 = row.slope2, offset1 = row.offset1, offset2 = row.offset2;
    eqBoostCompensation = e * row.c;

    // With the EQ off there is no compensation, and flat slopes and offsets are used.
    if (!eqEnabled)
    {
        eqBoostCompensation = 0.0;
        slope1 = slope2 = 0.5;
        offset1 = offset2 = -0.03;
        e = 0.0;
    }

    // The boost term is capped at 0.18, and 1% of the preamp drive is added. For example, 0.0544
    // with drive 10 gives 0.1544; row 0 then gives a gainBias of 0.26248 and a mixBias of 0.24704.
    auto d = e > 0.18 ? static_cast<double> (0.18f) : e;
    if (preampEnabled)
        d += 0.01 * preamp->drive;

    spice->gainBias = d * slope1 + offset1;
    spice->mixBias = d * slope2 + offset2;
}
