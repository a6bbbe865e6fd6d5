/*
 * Gives tests direct handles on a processor's private members: each field is a reference bound
 * once, at construction, to the processor member of the same name. Reads and writes through these
 * references reach the processor's own objects, so a test can inspect or change state and then run
 * the processor without copying anything back. Two forwarding methods call private processor
 * functions the same way. An instance holds no state of its own and is only usable while the
 * processor it was built around is alive.
 */
#pragma once

#include "dsp/filters/Halfband_Oversampler_2x.h"
#include "dsp/util/CrossFade.h"
#include "processor/PluginProcessor.h"

// The one way tests and benchmarks reach the processor's private state: the signal-processing modules
// and the values the audio thread derives. Build one around a processor where it is needed.
class Processor_Test_Access
{
public:
    // Every reference must be bound here because references cannot be reseated later; the
    // initializers follow the order of the member declarations, so a new member needs an entry in
    // both lists at matching positions. The reference members also mean an instance cannot be
    // copy-assigned.
    explicit Processor_Test_Access (QM_Plugin_Template& p)
        : processor (p)
        , analogFlavor (p.analogFlavor)
        , analogFlavorChoice (p.analogFlavorChoice)
        , analogFlavorIndex (p.analogFlavorIndex)
        , analogNoise (p.analogNoise)
        , channelComp (p.channelComp)
        , compEnabled (p.compEnabled)
        , compMix (p.compMix)
        , conditionAmount (p.conditionAmount)
        , conditionFlavourOffset (p.conditionFlavourOffset)
        , conditionModelOffset (p.conditionModelOffset)
        , conditionScale (p.conditionScale)
        , conditionShapeTerm (p.conditionShapeTerm)
        , conditionSidechainOffset (p.conditionSidechainOffset)
        , conditionValue (p.conditionValue)
        , driveMeterScale (p.driveMeterScale)
        , eqBoostCompensation (p.eqBoostCompensation)
        , eqCompensationOffset (p.eqCompensationOffset)
        , eqEnabled (p.eqEnabled)
        , eqFilter (p.eqFilter)
        , eqHighShelf (p.eqHighShelf)
        , eqImagerFactor (p.eqImagerFactor)
        , eqLowShelf (p.eqLowShelf)
        , eqMidPeak (p.eqMidPeak)
        , flavorImagerFactor (p.flavorImagerFactor)
        , flavourComp (p.flavourComp)
        , flavourLevelOffset (p.flavourLevelOffset)
        , flavourShelf (p.flavourShelf)
        , flavourStereoAmount (p.flavourStereoAmount)
        , flavourStereoCase (p.flavourStereoCase)
        , flavourStereoRow (p.flavourStereoRow)
        , hiCrossGain (p.hiCrossGain)
        , hiDriveOffset (p.hiDriveOffset)
        , hiShapedGain (p.hiShapedGain)
        , imager (p.imager)
        , lowCrossGain (p.lowCrossGain)
        , lowGainOffset (p.lowGainOffset)
        , lowShapedGain (p.lowShapedGain)
        , masterGainDb (p.masterGainDb)
        , masterGainFactor (p.masterGainFactor)
        , measurementMode (p.measurementMode)
        , measurementValue (p.measurementValue)
        , midGainDb (p.midGainDb)
        , midGainOffset (p.midGainOffset)
        , midHiQ (p.midHiQ)
        , midShapedGain (p.midShapedGain)
        , noiseLevel (p.noiseLevel)
        , nuanceImagerFactor (p.nuanceImagerFactor)
        , nuanceSpiceFactor (p.nuanceSpiceFactor)
        , oversampler (p.oversampler)
        , oversamplingGainOffset (p.oversamplingGainOffset)
        , oversamplingOn (p.oversamplingOn)
        , preamp (p.preamp)
        , preampDriveScale (p.preampDriveScale)
        , preampEnabled (p.preampEnabled)
        , preampModelGainOffset (p.preampModelGainOffset)
        , preampPosition (p.preampPosition)
        , reductionParameter (p.reductionParameter)
        , routing (p.routing)
        , secondChannelIndex (p.secondChannelIndex)
        , softClipConditionAmount (p.softClipConditionAmount)
        , softClipModelAmount (p.softClipModelAmount)
        , spice (p.spice)
        , stereoConditionAmount (p.stereoConditionAmount)
        , pathSwitchFades (p.pathSwitchFades)
        , routingCrossFade (p.routingCrossFade)
        , modelCrossFade (p.modelCrossFade)
    {
    }

    // Forwards db unchanged to the processor's own Set_MasterVol, so a test sees whatever state
    // that call derives.
    void Set_MasterVol (double db) { processor.Set_MasterVol (db); }
    // Passes host through by reference to the processor's host detection and returns nothing; its
    // effects show only in the processor's members.
    void applyHostDetection (const PlugD_Host& host) { processor.applyHostDetection (host); }

    // The processor every other member points into; an instance must not outlive it.
    QM_Plugin_Template& processor;
    // A reference to the processor's unique_ptr, not to the module, so it always shows the module
    // the processor currently holds; resetting or replacing through it swaps the processor's own
    // module.
    std::unique_ptr<Analog_Flavor>& analogFlavor;
    // Loads and stores through these atomic references act on the processor's atomics, so a value
    // a test stores is what processor code reading the same atomic sees next.
    std::atomic<int>& analogFlavorChoice;
    std::atomic<int>& analogFlavorIndex;
    std::unique_ptr<AnalogNoise>& analogNoise;
    std::unique_ptr<Cx_2254_Comp>& channelComp;
    std::atomic<bool>& compEnabled;
    std::atomic<double>& compMix;
    std::atomic<double>& conditionAmount;
    std::atomic<double>& conditionFlavourOffset;
    std::atomic<double>& conditionModelOffset;
    std::atomic<double>& conditionScale;
    std::atomic<double>& conditionShapeTerm;
    std::atomic<double>& conditionSidechainOffset;
    std::atomic<double>& conditionValue;
    std::atomic<double>& driveMeterScale;
    std::atomic<double>& eqBoostCompensation;
    std::atomic<double>& eqCompensationOffset;
    std::atomic<bool>& eqEnabled;
    std::unique_ptr<Cx_EQ_Filter>& eqFilter;
    std::unique_ptr<Cx_EQ_Shelf_2_Hi>& eqHighShelf;
    std::atomic<double>& eqImagerFactor;
    std::unique_ptr<Cx_EQ_Shelf_1_Low>& eqLowShelf;
    std::unique_ptr<Cx_EQ_Mid_PEQ>& eqMidPeak;
    std::atomic<double>& flavorImagerFactor;
    std::unique_ptr<Def_Comp_Component>& flavourComp;
    std::atomic<double>& flavourLevelOffset;
    std::unique_ptr<Cx_EQ_Analog_Flavor>& flavourShelf;
    std::atomic<double>& flavourStereoAmount;
    std::atomic<int>& flavourStereoCase;
    std::atomic<int>& flavourStereoRow;
    std::atomic<double>& hiCrossGain;
    std::atomic<double>& hiDriveOffset;
    std::atomic<double>& hiShapedGain;
    std::unique_ptr<Cx_Imager>& imager;
    std::atomic<double>& lowCrossGain;
    std::atomic<double>& lowGainOffset;
    std::atomic<double>& lowShapedGain;
    std::atomic<double>& masterGainDb;
    std::atomic<double>& masterGainFactor;
    std::atomic<bool>& measurementMode;
    std::atomic<double>& measurementValue;
    std::atomic<double>& midGainDb;
    std::atomic<double>& midGainOffset;
    std::atomic<int>& midHiQ;
    std::atomic<double>& midShapedGain;
    std::atomic<double>& noiseLevel;
    std::atomic<double>& nuanceImagerFactor;
    std::atomic<double>& nuanceSpiceFactor;
    // Null while the processor holds no oversampler, the same as the processor's own pointer.
    std::unique_ptr<Halfband_Oversampler_2x>& oversampler;
    std::atomic<double>& oversamplingGainOffset;
    std::atomic<bool>& oversamplingOn;
    std::unique_ptr<Cx_Preamp>& preamp;
    std::atomic<double>& preampDriveScale;
    std::atomic<bool>& preampEnabled;
    std::atomic<double>& preampModelGainOffset;
    std::atomic<int>& preampPosition;
    // A reference to the processor's pointer variable: assigning through it changes which
    // parameter the processor itself points at.
    juce::AudioParameterFloat*& reductionParameter;
    std::atomic<int>& routing;
    std::atomic<int>& secondChannelIndex;
    std::atomic<double>& softClipConditionAmount;
    std::atomic<double>& softClipModelAmount;
    std::unique_ptr<Cx_Spice>& spice;
    std::atomic<double>& stereoConditionAmount;
    // A plain bool shared with the processor, read and written without atomic operations, unlike
    // the flags above.
    bool& pathSwitchFades;
    // Like the module pointers, these follow whatever crossfade objects the processor holds at the
    // time of use.
    std::unique_ptr<CrossFade>& routingCrossFade;
    std::unique_ptr<CrossFade>& modelCrossFade;
};
