// Model selection, equaliser band control, section switches, "Condition" and the master gain.
#include "dsp/util/Decibels.h"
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
#include "dsp/flavor/Analog_Flavor.h"
#include "dsp/stereo/Cx_Imager.h"

namespace
{
// Channel-mismatch offset lists, entries 1..16 (index 0 unused).
constexpr double frequencyOffsets[17]
    = { 0.0, 0.0, 0.05, -0.05, 0.02, 0.04, -0.1, -0.03, 0.06, 0.09, -0.04, -0.08, 0.03, 0.08, -0.06, 0.07, -0.08 };
constexpr double qOffsets[17]
    = { 0.0, 0.0, 0.01, 0.04, -0.01, 0.0, 0.02, 0.01, 0.0, -0.04, 0.03, 0.01, -0.02, -0.04, 0.0, 0.02, 0.03 };
constexpr double gainOffsets[17]
    = { 0.0, 0.0, 0.03, -0.02, 0.01, 0.06, -0.06, 0.03, -0.03, -0.05, 0.07, -0.01, 0.05, 0.01, 0.06, -0.01, 0.04 };

// One offset each for frequency, Q and gain. applyStereo turns each into a multiplier of 1 +
// offset × amount.
struct Triple
{
    double frequency, q, gain;
};

// The row is clamped to 1..16, so entry 0 is never read. Row 0 gives row 1 and row 17 gives row
// 16.
Triple rowTriple (int row)
{
    row = juce::jlimit (1, 16, row);
    return { frequencyOffsets[row], qOffsets[row], gainOffsets[row] };
}

// Sign-preserving power curve: the magnitude is range × (|g| × scaleFactor)^p. With range 16 and
// scale 1/16, g = 16 gives 16 for any p, while g = 8 with p = 1.15 gives 16 × 0.5^1.15 ≈ 7.21. So
// for p above 1, mid settings fall below the straight line.
double shaped (double g, double p, double range, double scaleFactor)
{
    const auto magnitude = range * std::pow (std::abs (g) * scaleFactor, p);
    return g < 0.0 ? -magnitude : magnitude;
}

// Applies a left and a right offset triple to a band with amount a, then re-designs it.
void applyStereo (All_EQ_Component& band, const Triple& left, const Triple& right, double a)
{
    // An amount of 0 leaves every multiplier at 1 on both sides. An offset of 0.05 at amount 0.2
    // gives 1.01.
    band.setLeftMultipliers (static_cast<float> (1.0 + left.frequency * a), static_cast<float> (1.0 + left.q * a),
                             static_cast<float> (1.0 + left.gain * a));
    band.setRightMultipliers (static_cast<float> (1.0 + right.frequency * a), static_cast<float> (1.0 + right.q * a),
                              static_cast<float> (1.0 + right.gain * a));
    band.updateParameter();
}
} // namespace

//==============================================================================
// Model selection

void QM_Plugin_Template::Set_Pre_Select (const int& index)
{
    const auto m = juce::jlimit (0, 2, index);
    // The red meter request is raised only when the clamped model differs from the one applied
    // before.
    if (m != appliedPreampModel)
        redMeterRequest = true;
    appliedPreampModel = m;
    preampModel = m;

    static constexpr int positions[] = { 1, 0, 1 };
    static constexpr double softClip[] = { 0.05, 0.08, 0.01 };
    static constexpr double driveScale[] = { 1.2, 1.4, 1.1 };
    static constexpr double gainOffset[] = { 0.0, -0.35, -0.69 };
    static constexpr double meterScale[] = { 0.38, 0.3, 0.37 };
    // Each table is indexed by the clamped model, so index 1 picks position 0, soft clip 0.08,
    // drive scale 1.4, gain offset -0.35 and meter scale 0.3.
    preampPosition = positions[m];
    softClipModelAmount = softClip[m];
    preampDriveScale = driveScale[m];
    preampModelGainOffset = gainOffset[m];
    driveMeterScale = meterScale[m];

    preamp->model = m;
    preamp->Set_Preamp (preamp->preampDb);

    // With "Preamp Enable" off, the compressor flavour, the imager and the spice all receive mode
    // 3 instead of the model.
    const auto mode = preampEnabled ? m : 3;
    // voiceChannelCompForPreamp reads appliedPreampModel, so it must run after that is stored
    // above.
    voiceChannelCompForPreamp();
    channelComp->updateParams_Comp();

    flavourComp->preampMode = mode;
    flavourComp->set_Def_Comp_Params();

    imager->mode = mode;
    imager->Set_Imager_Amount (imager->getAmount(), 1.0, 1.0);

    spice->emphasisMode = mode;

    // These overrides come after the table writes, so a disabled preamp still keeps the model's
    // position and drive meter scale.
    if (!preampEnabled)
    {
        softClipModelAmount = 0.001;
        preampDriveScale = -0.03;
        preampModelGainOffset = 0.0;
    }

    // Set_EQ_Stereo reads preampModel. updateMasterGain uses preampModelGainOffset, which is final
    // only at this point.
    Set_EQ_Stereo();
    updateMasterGain();
}

// The channel compressor's mid/side gains and threshold offset follow the preamp model, "Preamp Enable" and
// the compressor family.
void QM_Plugin_Template::voiceChannelCompForPreamp()
{
    const auto m = juce::jlimit (0, 2, appliedPreampModel);
    auto& comp = *channelComp;
    if (preampEnabled)
    {
        // w1 goes to mid/side slot 1 and w2 to slot 3. Model 0 gives 1.25 and 0.8, model 1 swaps
        // them, and model 2 leaves both at 1.0. Texture is enabled for models 0 and 1 only.
        static constexpr double w1[] = { 1.25, 0.8, 1.0 };
        static constexpr double w2[] = { 0.8, 1.25, 1.0 };
        static constexpr double thresholdOffsets[] = { 0.0, -3.4, -2.1 };
        comp.midSideGains[0] = 1.0;
        comp.midSideGains[1] = w1[m];
        comp.midSideGains[2] = 1.0;
        comp.midSideGains[3] = w2[m];
        comp.modelThresholdOffset = thresholdOffsets[m];
        comp.textureEnabled = m <= 1;
    }
    else
    {
        for (auto& g : comp.midSideGains)
            g = 1.0;
        comp.modelThresholdOffset = -2.1;
        comp.textureEnabled = false;
    }
    comp.midSide = true;
    // A nonzero family overrides both branches: the threshold offset becomes 4.2 and mid/side is
    // turned off whatever the preamp state.
    if (comp.family != 0)
    {
        comp.modelThresholdOffset = 4.2;
        comp.midSide = false;
    }
}

void QM_Plugin_Template::Set_Comp_Select (const int& index)
{
    const auto f = juce::jlimit (0, 1, index);
    compFamily = f;
    backgroundImageReload = true;
    channelComp->family = f;
    // The family's threshold offset and mid/side use apply at once, not only at the next preamp selection.
    voiceChannelCompForPreamp();
    channelComp->updateParams_Comp();
    applySidechainEq();
    // Request order: load "25", show "25", load "32", show "32"; the model selection raises the load request.
    compMeterRequests[f != 0 ? 2 : 0] = true;
    init_Meter();
}

void QM_Plugin_Template::Set_EQ_Sel (const int& index)
{
    const auto m = juce::jlimit (0, 2, index);
    eqModel = m;
    backgroundImageReload = true;

    // Set_AnalogFlavor_Select reads eqModel, which is stored above, and the flavour shelf then
    // takes the new model, so this order matters.
    analogFlavor->IR_Select_Init (m);
    Set_AnalogFlavor_Select (analogFlavorChoice);
    flavourShelf->updateParam_AF_Shelf (analogFlavorIndex, m, eqEnabled);

    spice->setEqualiserVoicing (m, eqEnabled);

    struct Row
    {
        double compensation, conditionOffset, imagerFactor, attack, release, highPass;
        int routing;
        double glue;
    };
    // Row fields in order: compensation, condition offset, imager factor, attack, release,
    // high-pass base, routing and glue. With the EQ off, the eqOff row applies whatever model is
    // chosen.
    static constexpr Row rows[] = { { 0.07, 0.0, 1.0, 0.4, 20.0, 320.0, 1, 1.0 },
                                    { 0.0, 2.0, 1.1, 0.0, 0.0, 420.0, 2, 1.0 },
                                    { 0.07, -10.0, 0.7, -0.5, -20.0, 19.0, 1, 0.0 } };
    static constexpr Row eqOff { 1.16, 0.0, 0.95, 0.0, 0.0, 340.0, 2, 1.0 };
    const auto& row = eqEnabled ? rows[m] : eqOff;
    eqCompensationOffset = row.compensation;
    conditionModelOffset = row.conditionOffset;
    eqImagerFactor = row.imagerFactor;
    flavourComp->attackOffset = row.attack;
    flavourComp->releaseOffset = row.release;
    flavourComp->highPassBase = row.highPass;
    flavourComp->routing = row.routing;
    flavourComp->glueBase = row.glue;

    // Rerunning Set_Condition folds the new conditionModelOffset into the condition amount. It
    // then refreshes the EQ, stereo mismatch and master gain from it.
    Set_Condition (conditionValue);
}

void QM_Plugin_Template::Set_AnalogFlavor_Select (const int& index)
{
    const auto c = juce::jlimit (0, 5, index);
    analogFlavorChoice = c;
    // analogFlavorIndex is one-based, so choice 0 gives 1.
    analogFlavorIndex = c + 1;

    const auto model = eqModel.load();
    // With the EQ off, the response is taken from group 0 whatever the model.
    const auto group = eqEnabled ? juce::jlimit (0, 2, model) : 0;
    analogFlavor->requestedIr = Analog_Flavor::responseNumber (group, c);

    struct Row
    {
        double level[3], hiDrive[3];
        int type;
        double conditionOffset, imagerFactor, midOffset, lowOffset;
        int stereoRow, stereoCase;
        double stereoAmount;
    };
    static constexpr Row rows[] = {
        { { 0.0, 0.02, 0.1 }, { 0.05, 0.1, 0.1 }, 1, 0.0, 1.0, 0.21, 0.0, 8, 3, 0.3 },
        { { -0.23, -0.12, -0.46 }, { 0.1, 0.2, -0.7 }, 2, 10.0, 2.2, 0.2, 0.1, 8, 3, 0.4 },
        { { -0.7, -0.54, -0.77 }, { -0.12, 0.3, 0.0 }, 3, -2.0, 2.6, 0.3, 0.15, 5, 4, 0.25 },
        { { -0.45, -0.48, -0.49 }, { 0.2, 0.2, -0.3 }, 4, 16.0, 1.7, 0.5, 0.1, 5, 4, 0.4 },
        { { -0.1, -0.04, -0.12 }, { -0.05, -0.05, -0.05 }, 5, -4.0, 0.9, 0.2, 0.05, 8, 3, 0.3 },
        { { -0.35, -0.03, -0.01 }, { 0.5, 0.5, 0.5 }, 6, -14.0, 0.5, 0.0, -0.3, 8, 3, 0.05 },
    };
    const auto& row = rows[c];
    // eqModel is not clamped here. A value outside 0..2 leaves the previous level and high-drive
    // offsets in place.
    const auto column = eqEnabled ? model : 0;
    if (column >= 0 && column <= 2)
    {
        flavourLevelOffset = row.level[column];
        hiDriveOffset = row.hiDrive[column];
    }
    flavourComp->flavourType = row.type;
    conditionFlavourOffset = row.conditionOffset;
    flavorImagerFactor = row.imagerFactor;
    midGainOffset = row.midOffset;
    lowGainOffset = row.lowOffset;
    flavourStereoRow = row.stereoRow;
    flavourStereoCase = row.stereoCase;
    flavourStereoAmount = row.stereoAmount;
    conditionScale = 1.0;
    // In measurement mode, choice 0 halves the condition scaling and narrows the flavour stereo
    // amount to 0.1.
    if (c == 0 && measurementMode)
    {
        conditionScale = 0.5;
        flavourStereoAmount = 0.1;
    }

    flavourShelf->updateParam_AF_Shelf (c + 1, model, eqEnabled);
    Set_Condition (conditionValue);
}

//==============================================================================
// Equaliser band control

// The compressor's side-chain equaliser follows the band controls; zero arguments while the EQ is off.
void QM_Plugin_Template::applySidechainEq()
{
    // The mid and high gains are lowered by the condition amount stored in
    // conditionSidechainOffset; the low gain is passed through as set.
    if (eqEnabled)
        channelComp->Set_Comp_SC_EQ (lowFreqIndex, lowGainDb, midFreqIndex, midGainDb - conditionSidechainOffset,
                                     hiFreqIndex, hiGainDb - conditionSidechainOffset, routing != 0);
    else
        channelComp->Set_Comp_SC_EQ (0, 0.0, 0, 0.0, 0, 0.0, false);
}

// The mid and low bands carry the high band's cross gain and the condition and flavour offsets.
void QM_Plugin_Template::applyMidBand (int model)
{
    // Example: a shaped gain of 6, no cross gain, condition 0.5 and a mid offset of 0.2 give 6 -
    // 0.3 + 0.225 + 0.2 = 6.125.
    eqMidPeak->updateParam_Mid (model, midFreqIndex, midHiQ,
                                midShapedGain - 0.3 + hiCrossGain + 0.45 * conditionAmount + midGainOffset);
}

void QM_Plugin_Template::applyLowBand (int model)
{
    eqLowShelf->updateParam_L_Shelf (
        model, lowFreqIndex,
        static_cast<float> (lowShapedGain - 0.1 + hiCrossGain + 0.05 * conditionAmount + lowGainOffset));
}

void QM_Plugin_Template::Set_Hi_EQ()
{
    // The cross gain applies only to boosts at a nonzero frequency index. For model 0 at +8 dB it
    // is 0.038125 × 8 = 0.305, added to the mid and low bands and to the master gain.
    static constexpr double crossFactors[] = { 0.038125, 0.020625, 0.0275 };
    const auto model = juce::jlimit (0, 2, eqModel.load());
    const auto gain = hiGainDb.load();
    hiCrossGain = (hiFreqIndex != 0 && gain > 0.0) ? crossFactors[model] * gain : 0.0;
    hiShapedGain = shaped (gain, 1.15, 16.0, 1.0 / 16.0);

    // Condition lowers the high shelf by 0.45 × amount, while applyMidBand raises the mid by the
    // same 0.45 × amount.
    const auto v = static_cast<float> (hiShapedGain + 0.35 - 0.45 * conditionAmount + hiDriveOffset);
    eqHighShelf->updateParam_H_Shelf (model, hiFreqIndex, v);
    // The mid and low bands are re-designed because hiCrossGain, which they carry, may have just
    // changed.
    applyMidBand (model);
    applyLowBand (model);

    applySidechainEq();
    updateSpiceDrive();
    updateMasterGain();
}

void QM_Plugin_Template::Set_Mid_EQ()
{
    // The exponent is picked by the mid frequency index: boost curves steepen with the index and
    // cut curves flatten.
    static constexpr double boostPowers[] = { 1.0, 1.22, 1.25, 1.28, 1.31, 1.34, 1.37 };
    static constexpr double cutPowers[] = { 1.0, 1.18, 1.17, 1.15, 1.13, 1.1, 1.07 };
    const auto index = juce::jlimit (0, 6, midFreqIndex.load());
    const auto gain = midGainDb.load();
    // 0.055555 is about 1/18, so ±18 dB maps to about ±18 and smaller settings are bent by the
    // chosen power.
    midShapedGain = shaped (gain, gain >= 0.0 ? boostPowers[index] : cutPowers[index], 18.0, 0.055555);

    const auto model = juce::jlimit (0, 2, eqModel.load());
    applyMidBand (model);

    applySidechainEq();
    updateSpiceDrive();
    updateMasterGain();

    // applyCompressorMidBoost also calls updateParams_Comp, so the compressor picks up the new
    // detector offset.
    applyCompressorMidBoost();
}

void QM_Plugin_Template::Set_Lo_EQ()
{
    const auto model = juce::jlimit (0, 2, eqModel.load());
    const auto gain = lowGainDb.load();
    // Here lowCrossGain feeds only updateMasterGain; the low band carries hiCrossGain instead.
    const auto k = model == 0 ? 0.069375 : (model == 1 ? 0.0675 : 0.085);
    lowCrossGain = (lowFreqIndex != 0 && gain > 0.0) ? k * gain : 0.0;
    lowShapedGain = shaped (gain, 1.18, 16.0, 1.0 / 16.0);

    applyLowBand (model);

    applySidechainEq();
    updateSpiceDrive();
    updateMasterGain();
}

void QM_Plugin_Template::updateParams_EQ()
{
    // The high band runs first because it sets hiCrossGain. The mid and low setters then re-design
    // their bands with that value.
    Set_Hi_EQ();
    Set_Mid_EQ();
    Set_Lo_EQ();
    const auto model = juce::jlimit (0, 2, eqModel.load());
    eqFilter->updateParam_HP (model, highPassIndex);
    eqFilter->updateParam_LP (model, lowPassIndex);
    // For EQ models 0 and 1 with the EQ on, the offset is condition × 100, so an amount of 0.4
    // gives 40.
    flavourComp->highPassOffset = (eqEnabled && model <= 1) ? conditionAmount * 100.0 : 0.0;
    flavourComp->set_Def_Comp_Params();
}

void QM_Plugin_Template::Set_EQ_Stereo()
{
    // Per combination of equaliser model, preamp model and "Preamp Enable": the offset row of the high
    // module and its amount factor. The mid, low and filter modules take rows further along the lists,
    // with smaller factors, so each module drifts its own way.
    const auto model = juce::jlimit (0, 2, eqModel.load());
    const auto pre = juce::jlimit (0, 2, preampModel.load());
    const bool on = preampEnabled;
    // Row 5 with factor 0.225 covers model 2 with the preamp off or on preamp model 2. A negative
    // k flips the sign of every offset taken from the row.
    int row = 5;
    double k = 0.225;
    if (model == 0)
    {
        if (on && pre == 1)
            row = 7, k = -0.45;
        else if (on && pre == 2)
            row = 14, k = -0.6;
        else
            row = 12, k = 0.8;
    }
    else if (model == 1)
    {
        if (on && pre == 0)
            row = 5, k = 0.66;
        else if (on && pre == 2)
            row = 10, k = 0.225;
        else
            row = 8, k = 0.54;
    }
    else if (on)
    {
        if (pre == 0)
            row = 5, k = -0.125;
        else if (pre == 1)
            row = 8, k = 0.6;
    }

    // The mismatch grows with "Condition" and vanishes at 0, also where a model or flavour offset keeps the
    // condition amount above 0 there.
    const auto a = conditionValue > 0.0 ? stereoConditionAmount * measurementValue : 0.0;
    // Shifts wrap within 1..16: row 14 shifted by 4 gives ((13 + 4) % 16) + 1 = 2.
    const auto rowAt = [row] (int shift) { return rowTriple (((row - 1 + shift) % 16) + 1); };

    const Triple highFixed { -0.11, 0.0, 0.06 };
    const auto high = rowAt (0);
    // Bands alternate which channel takes the row and which the fixed triple, so both channels
    // drift in different bands.
    applyStereo (eqHighShelf->band1, high, highFixed, k * a);
    applyStereo (eqHighShelf->band2, highFixed, high, k * a);

    const Triple midFixed { 0.05, -0.01, 0.03 };
    // The mid band gets 0.8 × k × a, the low bands 0.6 × and the filters 0.5 ×, so the high module
    // drifts most.
    applyStereo (eqMidPeak->band, rowAt (4), midFixed, 0.8 * k * a);

    const Triple lowFixed { -0.05, 0.02, -0.02 };
    const auto low = rowAt (8);
    applyStereo (eqLowShelf->band1, low, lowFixed, 0.6 * k * a);
    applyStereo (eqLowShelf->band2, lowFixed, low, 0.6 * k * a);
    applyStereo (eqLowShelf->band3, low, lowFixed, 0.6 * k * a);

    const Triple filterFixed { 0.03, 0.0, 0.0 };
    const auto filter = rowAt (12);
    applyStereo (eqFilter->hpPeak, filter, filterFixed, 0.5 * k * a);
    applyStereo (eqFilter->hpFilter, filterFixed, filter, 0.5 * k * a);
    applyStereo (eqFilter->lpShelf, filter, filterFixed, 0.5 * k * a);
    applyStereo (eqFilter->lpPeak, filterFixed, filter, 0.5 * k * a);
}

void QM_Plugin_Template::Set_Rounting_Select (const bool& preEq)
{
    // Routing 1 means the "Pre EQ" position, which applyCompressorMidBoost checks.
    routing = preEq ? 1 : 0;
    applySidechainEq();
    applyCompressorMidBoost();
}

// A mid boost ahead of the compressor ("Pre EQ") also pushes its detector.
void QM_Plugin_Template::applyCompressorMidBoost()
{
    const auto gain = midGainDb.load();
    // This applies only to mid boosts with the EQ on, routing 1 and a nonzero mid frequency index.
    // A +6 dB boost gives 6 × 0.3888885 ≈ 2.33.
    channelComp->routingOffset
        = (gain > 0.0 && eqEnabled && routing == 1 && midFreqIndex != 0) ? gain * 0.3888885 : 0.0;
    channelComp->updateParams_Comp();
}

//==============================================================================
// Section switches, condition and master gain

void QM_Plugin_Template::Set_Comp_Nuance1 (const bool& on)
{
    nuanceSpiceFactor = on ? 1.25 : 1.0;
    nuanceImagerFactor = on ? 1.5 : 1.0;
    channelComp->nuance = on;
    // Switching off also clears the parallel amount, so it does not linger for the next switch-on.
    if (!on)
        channelComp->nuanceParallel = 0.0;
    channelComp->updateParams_Comp();
    applySidechainEq();
}

void QM_Plugin_Template::Set_Sec_Pre (const bool& on)
{
    preampEnabled = on;
    // The compressor gets an offset of 1.0 while the preamp section is off.
    channelComp->preampOffset = on ? 0.0 : 1.0;
    channelComp->updateParams_Comp();
    // Rerunning the model selection passes mode 3 or the model on and applies or lifts the
    // disabled overrides. The red meter request stays down because the model is unchanged.
    Set_Pre_Select (preampModel);
    updateSpiceDrive();
}

void QM_Plugin_Template::Set_Sec_Comp (const bool& on)
{
    compEnabled = on;
    channelComp->enabled = on;
    if (on)
        channelComp->updateParams_Comp();
    else
        channelComp->Set_Param_For_Comp_Bypass (channelComp->condition);
    spice->reductionSource = on ? 1 : 0;
}

void QM_Plugin_Template::Set_Condition (const double& percent)
{
    conditionValue = percent;
    // Example: 50 % with a flavour offset of 10 and a model offset of 2 at scale 1 gives 0.62.
    // Sums below zero are clamped to 0.
    const auto a = juce::jmax (0.0, (percent + conditionFlavourOffset + conditionModelOffset) * 0.01 * conditionScale);
    conditionAmount = a;

    double shape = 0.0;
    // Each model's two linear pieces meet at 0 when a = 0.5. Model 0 gives -1.05 at a = 0 and
    // -0.46 at a = 1, and this term goes straight into the master gain.
    if (a != 0.5)
    {
        // With the EQ off, the model 0 curve applies.
        const auto model = eqEnabled ? eqModel.load() : 0;
        if (model == 2)
            shape = a >= 0.5 ? -1.4 * a + 0.7 : 2.02 * a - 1.01;
        else if (model == 1)
            shape = a >= 0.5 ? -1.42 * a + 0.71 : 1.96 * a - 0.98;
        else
            shape = a >= 0.5 ? -0.92 * a + 0.46 : 2.1 * a - 1.05;
    }
    conditionShapeTerm = shape;

    preamp->Set_Stereo_Balance (a);

    spice->setConditionAmount (a);

    channelComp->condition = a;
    channelComp->setMainModernDetection (0.1 * a + 0.48, 62.0);
    if (compEnabled)
        channelComp->updateParams_Comp();
    else
        channelComp->Set_Param_For_Comp_Bypass (a);

    imager->Set_Imager_Amount (a, 1.0, 1.0);

    conditionSidechainOffset = a;
    applySidechainEq();

    {
        const auto left = rowTriple (flavourStereoRow);
        const Triple right = flavourStereoCase == 4 ? Triple { 0.02, 0.0, -0.06 } : Triple { 0.12, 0.02, 0.01 };
        applyStereo (flavourShelf->band, left, right, a * flavourStereoAmount);
    }

    // The fade uses the raw percent, without the offsets, the scale or the clamp.
    conditionFade = percent * 0.01;
    softClipConditionAmount = 0.15 * a;

    // updateParams_EQ reads conditionAmount, stored above. stereoConditionAmount must be set
    // before Set_EQ_Stereo, which reads it.
    updateParams_EQ();
    // The stereo mismatch stops growing at an amount of 0.6.
    stereoConditionAmount = juce::jmin (a, 0.6);
    Set_EQ_Stereo();
    updateMasterGain();
}

void QM_Plugin_Template::Set_MasterVol (const double& db)
{
    masterGainDb = db;
    updateMasterGain();
}

void QM_Plugin_Template::updateMasterGain()
{
    double m = 0.9;
    // With the EQ off, the cross gains are zeroed here so that values left from earlier band
    // settings drop out of the sum.
    if (eqEnabled)
        m = eqMidPeak->getMidCompensation() + 0.9;
    else
    {
        hiCrossGain = 0.0;
        lowCrossGain = 0.0;
    }
    const auto c = conditionAmount.load();
    // All terms are in dB and are summed before a single conversion to a linear gain.
    const auto u = masterGainDb + m + lowCrossGain + hiCrossGain + conditionShapeTerm + (eqBoostCompensation - 2.05) * c
                   + preampModelGainOffset + eqCompensationOffset + oversamplingGainOffset + flavourLevelOffset
                   + static_cast<double> (analogFlavor->irLevelOffset);
    masterGainFactor = Decibels::toGain (u);
    // Example: condition 0.5 at 0 dB master gives 0.000105. A positive master gain subtracts
    // 4.2e-06 × dB × condition from that.
    noiseLevel = 0.00021 * c - (masterGainDb > 0.0 ? masterGainDb * 4.200000000000001e-06 * c : 0.0);
}
