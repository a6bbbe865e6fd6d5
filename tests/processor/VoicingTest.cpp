// Model selection, band control, section switches, "Condition", the master gain and the measurement host:
// parameters go in through the parameter tree, a block applies them, and the tests read what the setters wrote.
#include "tests/common/Processor_Test_Access.h"
#include "tests/processor/ProcessorTestUtils.h"

#include "dsp/drive/Cx_Preamp.h"
#include "dsp/drive/Cx_Spice.h"
#include "dsp/dynamics/Cx_2254_Comp.h"
#include "dsp/dynamics/Def_Comp_Component.h"
#include "dsp/dynamics/Master_SComp.h"
#include "dsp/filters/Cx_EQ_Analog_Flavor.h"
#include "dsp/filters/Cx_EQ_Filter.h"
#include "dsp/filters/Cx_EQ_Mid_PEQ.h"
#include "dsp/filters/Cx_EQ_Shelf_1_Low.h"
#include "dsp/filters/Cx_EQ_Shelf_2_Hi.h"
#include "dsp/flavor/Analog_Flavor.h"
#include "dsp/stereo/Cx_Imager.h"
#include "processor/PlugD_Host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

using namespace test_utils;

namespace
{
using Settings = std::vector<std::pair<const char*, float>>;

// "Power" off keeps the blocks from moving anything that glides while it processes (the console
// colouration's emphasis), so the tests read exactly what the setters wrote.
// Power off from the start, so no block runs the stages and the values stay as the setters left them.
std::unique_ptr<QM_Plugin_Template> makeQuiet (double rate = 48000.0)
{
    // "Power" is set before preparation, so the preparation already sees it off.
    // setRateAndBufferSizeDetails gives the processor the same rate that the preparation uses, and
    // settle then lets blocks apply the starting values.
    auto p = std::make_unique<QM_Plugin_Template>();
    setParameter (*p, "Power", 0.0f);
    p->setRateAndBufferSizeDetails (rate, 256);
    p->prepareToPlay (rate, 256);
    settle (*p);
    return p;
}

// One change at a time, each applied by its own block, as a user turning controls one after another.
void apply (QM_Plugin_Template& p, const Settings& settings)
{
    // Order matters. Each setting is applied by one block before the next is set, so a test can
    // check that a later setter leaves an earlier one's effect intact, as the "Routing" cases
    // below do in both orders.
    for (const auto& [id, value] : settings)
    {
        setParameter (p, id, value);
        settle (p, 1);
    }
}

double dbToGain (double db)
{
    // -100 dB or lower gives exactly 0. -99 dB gives 10^(-99/20) ≈ 1.12e-5, the value the silence
    // check below expects just above the threshold.
    return db > -100.0 ? std::pow (10.0, db / 20.0) : 0.0;
}

// Fractional deviations of frequency, Q and gain; a band's multiplier is expected at 1 + offset ×
// amount.
struct Offsets
{
    double frequency, q, gain;
};

// The channel-mismatch offset lists, entries 1..16.
Offsets offsetRow (int r)
{
    // r runs from 1 to 16 and indexes r - 1. Row 1 is all zeros, so it leaves every multiplier at
    // 1. For example, offsetRow (5) is { 0.04, 0.0, 0.06 } and offsetRow (7) is { -0.03, 0.01,
    // 0.03 }.
    static const double f[]
        = { 0.0, 0.05, -0.05, 0.02, 0.04, -0.1, -0.03, 0.06, 0.09, -0.04, -0.08, 0.03, 0.08, -0.06, 0.07, -0.08 };
    static const double q[]
        = { 0.0, 0.01, 0.04, -0.01, 0.0, 0.02, 0.01, 0.0, -0.04, 0.03, 0.01, -0.02, -0.04, 0.0, 0.02, 0.03 };
    static const double g[]
        = { 0.0, 0.03, -0.02, 0.01, 0.06, -0.06, 0.03, -0.03, -0.05, 0.07, -0.01, 0.05, 0.01, 0.06, -0.01, 0.04 };
    return { f[r - 1], q[r - 1], g[r - 1] };
}

void expectMultipliers (const All_EQ_Component& band, const Offsets& left, const Offsets& right, double amount,
                        const std::string& where)
{
    // All six multipliers, left and right, must lie within 1e-6 of 1 + offset × amount: an offset
    // of 0.04 at amount 0.3 expects 1.012. Amount 0 with zero offsets demands that every
    // multiplier be 1.
    constexpr double tol = 1e-6;
    EXPECT_NEAR (band.leftFrequencyMultiplier, 1.0 + left.frequency * amount, tol) << where;
    EXPECT_NEAR (band.leftQMultiplier, 1.0 + left.q * amount, tol) << where;
    EXPECT_NEAR (band.leftGainMultiplier, 1.0 + left.gain * amount, tol) << where;
    EXPECT_NEAR (band.rightFrequencyMultiplier, 1.0 + right.frequency * amount, tol) << where;
    EXPECT_NEAR (band.rightQMultiplier, 1.0 + right.q * amount, tol) << where;
    EXPECT_NEAR (band.rightGainMultiplier, 1.0 + right.gain * amount, tol) << where;
}

// Eleven bands with the flavour shelf last, so a caller can drop it with pop_back.
std::vector<const All_EQ_Component*> stereoBands (QM_Plugin_Template& p)
{
    return { &Processor_Test_Access (p).eqHighShelf->band1, &Processor_Test_Access (p).eqHighShelf->band2,
             &Processor_Test_Access (p).eqMidPeak->band,    &Processor_Test_Access (p).eqLowShelf->band1,
             &Processor_Test_Access (p).eqLowShelf->band2,  &Processor_Test_Access (p).eqLowShelf->band3,
             &Processor_Test_Access (p).eqFilter->hpPeak,   &Processor_Test_Access (p).eqFilter->hpFilter,
             &Processor_Test_Access (p).eqFilter->lpShelf,  &Processor_Test_Access (p).eqFilter->lpPeak,
             &Processor_Test_Access (p).flavourShelf->band };
}
} // namespace

//==============================================================================
TEST (Voicing, PreampModelTableWithPreampEnableAndCompressorFamily)
{
    // One row per "Preamp Select" index, holding the values that the preamp, the drive meter and
    // the channel compressor take while the preamp is enabled.
    struct Row
    {
        int position;
        double softClip, driveScale, gainOffset, meterScale, w1, w2, thresholdOffset;
        bool texture;
    };
    const Row rows[] = { { 1, 0.05, 1.2, 0.0, 0.38, 1.25, 0.8, 0.0, true },
                         { 0, 0.08, 1.4, -0.35, 0.3, 0.8, 1.25, -3.4, true },
                         { 1, 0.01, 1.1, -0.69, 0.37, 1.0, 1.0, -2.1, false } };

    // One processor serves all twelve combinations, so each check also shows that nothing from the
    // previous combination is left behind.
    auto p = makeQuiet();
    // The family and "Preamp Enable" change on their own (the model stays), so every setter has to leave the
    // compressor voiced for the full combination.
    for (const int family : { 0, 1 })
        for (const bool enabled : { true, false })
            for (const int m : { 0, 1, 2 })
            {
                // Family, enable and model each get their own block, in that order.
                apply (*p, { { "Comp Select", (float) family },
                             { "Preamp Enable", enabled ? 1.0f : 0.0f },
                             { "Preamp Select", (float) m } });
                const auto where
                    = "family " + std::to_string (family) + (enabled ? " on" : " off") + " model " + std::to_string (m);
                const auto& r = rows[m];
                const auto& comp = *Processor_Test_Access (*p).channelComp;
                // The preamp-off mode is 3 whichever model is selected. The flavour compressor,
                // the imager and the spice stage must all report the same mode.
                const int mode = enabled ? m : 3;

                EXPECT_EQ (p->preampModel.load(), m) << where;
                EXPECT_EQ (Processor_Test_Access (*p).preamp->model, m) << where;
                EXPECT_EQ (Processor_Test_Access (*p).preampPosition.load(), r.position) << where;
                EXPECT_DOUBLE_EQ (Processor_Test_Access (*p).driveMeterScale, r.meterScale) << where;
                // With the preamp off, soft clip, drive scale and gain offset take fixed values
                // (0.001, -0.03 and 0.0) that do not depend on the model. Position, meter scale
                // and model still follow the selection.
                EXPECT_DOUBLE_EQ (Processor_Test_Access (*p).softClipModelAmount, enabled ? r.softClip : 0.001)
                    << where;
                EXPECT_DOUBLE_EQ (Processor_Test_Access (*p).preampDriveScale, enabled ? r.driveScale : -0.03) << where;
                EXPECT_DOUBLE_EQ (Processor_Test_Access (*p).preampModelGainOffset, enabled ? r.gainOffset : 0.0)
                    << where;

                // Only weights 1 and 3 carry the model. Weights 0 and 2 stay at 1.0 in every
                // combination, and all four are 1.0 with the preamp off.
                EXPECT_DOUBLE_EQ (comp.midSideGains[0], 1.0) << where;
                EXPECT_DOUBLE_EQ (comp.midSideGains[1], enabled ? r.w1 : 1.0) << where;
                EXPECT_DOUBLE_EQ (comp.midSideGains[2], 1.0) << where;
                EXPECT_DOUBLE_EQ (comp.midSideGains[3], enabled ? r.w2 : 1.0) << where;
                EXPECT_EQ (comp.textureEnabled, enabled && r.texture) << where;
                // Family 1 always gives 4.2. Family 0 takes the model's offset while the preamp is
                // enabled and -2.1 while it is disabled; for example, family 0 with model 1 on
                // gives -3.4.
                EXPECT_DOUBLE_EQ (comp.modelThresholdOffset, family == 1 ? 4.2 : (enabled ? r.thresholdOffset : -2.1))
                    << where;
                EXPECT_EQ (comp.midSide, family == 0) << where;
                // 0 while the preamp is enabled and 1 while it is disabled, for both families.
                EXPECT_DOUBLE_EQ (comp.preampOffset, enabled ? 0.0 : 1.0) << where;

                EXPECT_EQ (Processor_Test_Access (*p).flavourComp->preampMode, mode) << where;
                EXPECT_EQ (Processor_Test_Access (*p).imager->mode, mode) << where;
                EXPECT_EQ (Processor_Test_Access (*p).spice->emphasisMode, mode) << where;
            }

    // The family alone re-voices the compressor's threshold offset and mid/side use.
    apply (*p, { { "Preamp Enable", 1.0f }, { "Comp Select", 0.0f }, { "Preamp Select", 1.0f } });
    // Model 1 on with family 0 gives row 1's -3.4. Switching to family 1 and back must return
    // -3.4, so the family setter recomputes from the live model rather than keeping 4.2.
    EXPECT_DOUBLE_EQ (Processor_Test_Access (*p).channelComp->modelThresholdOffset, -3.4);
    apply (*p, { { "Comp Select", 1.0f } });
    EXPECT_DOUBLE_EQ (Processor_Test_Access (*p).channelComp->modelThresholdOffset, 4.2);
    EXPECT_FALSE (Processor_Test_Access (*p).channelComp->midSide);
    apply (*p, { { "Comp Select", 0.0f } });
    EXPECT_DOUBLE_EQ (Processor_Test_Access (*p).channelComp->modelThresholdOffset, -3.4);
    EXPECT_TRUE (Processor_Test_Access (*p).channelComp->midSide);
}

TEST (Voicing, ModelChangesRaiseTheEditorRequests)
{
    auto p = makeQuiet();
    // Each flag is cleared by hand before its change, so only the change under test can raise it.
    p->redMeterRequest = false;
    apply (*p, { { "Preamp Select", 2.0f } });
    EXPECT_TRUE (p->redMeterRequest.load());

    for (auto& r : p->compMeterRequests)
        r = false;
    p->backgroundImageReload = false;
    apply (*p, { { "Comp Select", 1.0f } });
    EXPECT_TRUE (p->backgroundImageReload.load());
    // Family 1 raises index 2 and leaves index 0 down; index 1 is not checked.
    EXPECT_TRUE (p->compMeterRequests[2].load()); // load the "32" face
    EXPECT_FALSE (p->compMeterRequests[0].load());
    apply (*p, { { "Comp Select", 0.0f } });
    EXPECT_TRUE (p->compMeterRequests[0].load()); // load the "25" face

    p->backgroundImageReload = false;
    // An equaliser model change raises the background reload too.
    apply (*p, { { "EQ Select", 1.0f } });
    EXPECT_TRUE (p->backgroundImageReload.load());
}

//==============================================================================
TEST (Voicing, EqualiserModelTable)
{
    // Expected values for one equaliser selection, grouped by where they are held: the processor's
    // offsets, the flavour compressor, the spice stage and the flavour stage's requested response.
    struct Row
    {
        bool eqOn;
        int model;
        double compensation, conditionOffset, imagerFactor, attack, release, highPass;
        int routing;
        double glue;
        int eqSelect, spiceModel;
        double mixFloor, emphasisGain;
        int emphasisFrequency, requestedIr;
        double highPassOffset; // at "Condition" 50
    };
    // The two equaliser-off rows differ only in emphasisFrequency. It follows the selected model
    // (660 for model 1, 4400 for model 2) as in the enabled rows, while the emphasis gain is 0.
    const Row rows[] = {
        { true, 0, 0.07, 0.0, 1.0, 0.4, 20.0, 320.0, 1, 1.0, 0, -10, 0.04, 1.0, 1100, 1, 50.0 },
        { true, 1, 0.0, 2.0, 1.1, 0.0, 0.0, 420.0, 2, 1.0, 1, -9, 0.05, 1.0, 660, 7, 52.0 },
        { true, 2, 0.07, -10.0, 0.7, -0.5, -20.0, 19.0, 1, 0.0, 2, -6, 0.03, 1.0, 4400, 13, 0.0 },
        // Equaliser off: its own row, the model-0 response group, no emphasis, whatever model is selected.
        { false, 2, 1.16, 0.0, 0.95, 0.0, 0.0, 340.0, 2, 1.0, 3, -6, 0.02, 0.0, 4400, 1, 0.0 },
        { false, 1, 1.16, 0.0, 0.95, 0.0, 0.0, 340.0, 2, 1.0, 3, -6, 0.02, 0.0, 660, 1, 0.0 },
    };
    for (const auto& r : rows)
    {
        // A fresh processor per row, so nothing from the previous row's selection carries over.
        auto p = makeQuiet();
        apply (*p, { { "EQ Select", (float) r.model }, { "EQ Enable", r.eqOn ? 1.0f : 0.0f } });
        const auto where = std::string (r.eqOn ? "on" : "off") + " model " + std::to_string (r.model);

        EXPECT_EQ (p->eqModel.load(), r.model) << where;
        EXPECT_DOUBLE_EQ (Processor_Test_Access (*p).eqCompensationOffset, r.compensation) << where;
        EXPECT_DOUBLE_EQ (Processor_Test_Access (*p).conditionModelOffset, r.conditionOffset) << where;
        EXPECT_DOUBLE_EQ (Processor_Test_Access (*p).eqImagerFactor, r.imagerFactor) << where;

        const auto& fc = *Processor_Test_Access (*p).flavourComp;
        EXPECT_DOUBLE_EQ (fc.attackOffset, r.attack) << where;
        EXPECT_DOUBLE_EQ (fc.releaseOffset, r.release) << where;
        EXPECT_DOUBLE_EQ (fc.highPassBase, r.highPass) << where;
        EXPECT_EQ (fc.routing, r.routing) << where;
        EXPECT_DOUBLE_EQ (fc.glueBase, r.glue) << where;
        EXPECT_NEAR (fc.highPassOffset, r.highPassOffset, 1e-9) << where;

        const auto& spice = *Processor_Test_Access (*p).spice;
        EXPECT_EQ (spice.eqSelect, r.eqSelect) << where;
        EXPECT_EQ (spice.model, r.spiceModel) << where;
        EXPECT_DOUBLE_EQ (spice.mixFloor, r.mixFloor) << where;
        EXPECT_DOUBLE_EQ (spice.emphasisGainDb, r.emphasisGain) << where;
        EXPECT_EQ (spice.emphasisFrequency, r.emphasisFrequency) << where;
        // The same Q of 1.0 for every row.
        EXPECT_DOUBLE_EQ (spice.emphasisQ, 1.0) << where;
        // The pre-emphasis and de-emphasis filters hold the same frequency and opposite gains.
        // These fields are float, so the row's doubles are narrowed before comparing.
        EXPECT_FLOAT_EQ (spice.preEmphasis.gain, (float) r.emphasisGain) << where;
        EXPECT_FLOAT_EQ (spice.deEmphasis.gain, (float) -r.emphasisGain) << where;
        EXPECT_FLOAT_EQ (spice.preEmphasis.frequency, (float) r.emphasisFrequency) << where;

        // 1, 7 and 13 for the enabled models 0 to 2, and 1 when off. These fit the 6 × column +
        // flavour + 1 numbering of the next test with flavour index 0.
        EXPECT_EQ (Processor_Test_Access (*p).analogFlavor->requestedIr, r.requestedIr) << where;
    }
}

TEST (Voicing, AnalogFlavorTablePerEqualiserModel)
{
    // level and hiDrive hold one value per equaliser column; the other fields depend only on the
    // flavour.
    struct Row
    {
        double level[3], hiDrive[3];
        int type;
        double conditionOffset, imagerFactor, midOffset, lowOffset;
        int stereoRow, stereoCase;
        double stereoAmount;
    };
    const Row rows[] = {
        { { 0.0, 0.02, 0.1 }, { 0.05, 0.1, 0.1 }, 1, 0.0, 1.0, 0.21, 0.0, 8, 3, 0.3 },
        { { -0.23, -0.12, -0.46 }, { 0.1, 0.2, -0.7 }, 2, 10.0, 2.2, 0.2, 0.1, 8, 3, 0.4 },
        { { -0.7, -0.54, -0.77 }, { -0.12, 0.3, 0.0 }, 3, -2.0, 2.6, 0.3, 0.15, 5, 4, 0.25 },
        { { -0.45, -0.48, -0.49 }, { 0.2, 0.2, -0.3 }, 4, 16.0, 1.7, 0.5, 0.1, 5, 4, 0.4 },
        { { -0.1, -0.04, -0.12 }, { -0.05, -0.05, -0.05 }, 5, -4.0, 0.9, 0.2, 0.05, 8, 3, 0.3 },
        { { -0.35, -0.03, -0.01 }, { 0.5, 0.5, 0.5 }, 6, -14.0, 0.5, 0.0, -0.3, 8, 3, 0.05 },
    };
    struct Eq
    {
        bool on;
        int model;
    };
    // While the equaliser is off the model-0 column and the first response group serve any model.
    for (const Eq eq : { Eq { true, 0 }, Eq { true, 1 }, Eq { true, 2 }, Eq { false, 2 } })
    {
        auto p = makeQuiet();
        apply (*p, { { "EQ Select", (float) eq.model }, { "EQ Enable", eq.on ? 1.0f : 0.0f } });
        // The column is the equaliser model while the equaliser is on and 0 while it is off.
        const int column = eq.on ? eq.model : 0;
        for (int c = 0; c < 6; ++c)
        {
            // The six flavours are stepped through on the same processor, so each setter must
            // replace the previous flavour's values.
            apply (*p, { { "Analog Flavor", (float) c } });
            const auto where = std::string (eq.on ? "on" : "off") + " model " + std::to_string (eq.model) + " flavour "
                               + std::to_string (c);
            const auto& r = rows[c];
            EXPECT_EQ (Processor_Test_Access (*p).analogFlavorChoice.load(), c) << where;
            // The stored index is one above the choice: choice 0 is index 1.
            EXPECT_EQ (Processor_Test_Access (*p).analogFlavorIndex.load(), c + 1) << where;
            // Six responses per column: model 2 with flavour 3 asks for 6 × 2 + 3 + 1 = 16, while
            // the same flavour with the equaliser off asks for 4.
            EXPECT_EQ (Processor_Test_Access (*p).analogFlavor->requestedIr, 6 * column + c + 1) << where;
            EXPECT_DOUBLE_EQ (Processor_Test_Access (*p).flavourLevelOffset, r.level[column]) << where;
            EXPECT_DOUBLE_EQ (Processor_Test_Access (*p).hiDriveOffset, r.hiDrive[column]) << where;
            EXPECT_EQ (Processor_Test_Access (*p).flavourComp->flavourType, r.type) << where;
            EXPECT_DOUBLE_EQ (Processor_Test_Access (*p).conditionFlavourOffset, r.conditionOffset) << where;
            EXPECT_DOUBLE_EQ (Processor_Test_Access (*p).flavorImagerFactor, r.imagerFactor) << where;
            EXPECT_DOUBLE_EQ (Processor_Test_Access (*p).midGainOffset, r.midOffset) << where;
            EXPECT_DOUBLE_EQ (Processor_Test_Access (*p).lowGainOffset, r.lowOffset) << where;
            EXPECT_EQ (Processor_Test_Access (*p).flavourStereoRow.load(), r.stereoRow) << where;
            EXPECT_EQ (Processor_Test_Access (*p).flavourStereoCase.load(), r.stereoCase) << where;
            EXPECT_DOUBLE_EQ (Processor_Test_Access (*p).flavourStereoAmount, r.stereoAmount) << where;
            // Stays at 1.0 outside measurement mode; MeasurementModeSettings expects 0.5 there for
            // the first flavour.
            EXPECT_DOUBLE_EQ (Processor_Test_Access (*p).conditionScale, 1.0) << where;
        }
    }
}

//==============================================================================
TEST (Voicing, BandGainShapingAndCrossGains)
{
    // One setting list, with the shaped band gains and cross gains it should leave; every
    // untouched band keeps a shaped gain of 0.
    struct Case
    {
        Settings settings;
        double hiShaped, midShaped, lowShaped, hiCross, lowCross;
    };
    // A 6 dB mid setting as a fraction: 6 × 0.055555 ≈ 0.33333. The mid band's shaped gain is 18 ×
    // fraction^power; for example, "Mid Freq" 2 at +6 gives 18 × 0.33333^1.25 ≈ 4.559, the 4.5590
    // in the table.
    const double third = 6.0 * 0.055555;
    // The high and low bands follow the same shape over 16 dB: +8 dB high gives 16 × 0.5^1.15 ≈
    // 7.210, and -8 dB gives its negative. Cross gains are k × gain for boosts only, with k per
    // model 0 to 2 of 0.038125, 0.020625 and 0.0275 (high) and 0.069375, 0.0675 and 0.085 (low).
    // They are 0 for cuts or frequency index 0.
    const Case cases[] = {
        { { { "Hi Gain", 16.0f } }, 16.0, 0.0, 0.0, 16.0 * 0.038125, 0.0 }, // default "12kHz"
        { { { "Hi Gain", 8.0f } }, 7.2100, 0.0, 0.0, 8.0 * 0.038125, 0.0 },
        { { { "Hi Gain", -8.0f } }, -7.2100, 0.0, 0.0, 0.0, 0.0 },
        // "10kHz" with a boost: the high band lifts the mid and low bands by k x gain, per model.
        { { { "Hi Freq", 1.0f }, { "Hi Gain", 10.0f } }, 16.0 * std::pow (10.0 / 16.0, 1.15), 0.0, 0.0, 0.38125, 0.0 },
        { { { "EQ Select", 1.0f }, { "Hi Freq", 1.0f }, { "Hi Gain", 10.0f } },
          16.0 * std::pow (10.0 / 16.0, 1.15),
          0.0,
          0.0,
          0.20625,
          0.0 },
        { { { "EQ Select", 2.0f }, { "Hi Freq", 1.0f }, { "Hi Gain", 10.0f } },
          16.0 * std::pow (10.0 / 16.0, 1.15),
          0.0,
          0.0,
          0.275,
          0.0 },
        { { { "Hi Freq", 0.0f }, { "Hi Gain", 10.0f } }, 16.0 * std::pow (10.0 / 16.0, 1.15), 0.0, 0.0, 0.0, 0.0 },
        // "Mid Freq" picks the power: "0.70kHz" boosts with 1.25 and cuts with 1.17, "OFF" uses 1.
        { { { "Mid Freq", 2.0f }, { "Mid Gain", 6.0f } }, 0.0, 4.5590, 0.0, 0.0, 0.0 },
        { { { "Mid Freq", 2.0f }, { "Mid Gain", -6.0f } }, 0.0, -18.0 * std::pow (third, 1.17), 0.0, 0.0, 0.0 },
        { { { "Mid Freq", 6.0f }, { "Mid Gain", 6.0f } }, 0.0, 18.0 * std::pow (third, 1.37), 0.0, 0.0, 0.0 },
        { { { "Mid Freq", 0.0f }, { "Mid Gain", 6.0f } }, 0.0, 18.0 * third, 0.0, 0.0, 0.0 },
        { { { "Low Gain", 16.0f } }, 0.0, 0.0, 16.0, 0.0, 16.0 * 0.069375 },
        { { { "Low Freq", 2.0f }, { "Low Gain", 8.0f } }, 0.0, 0.0, 16.0 * std::pow (0.5, 1.18), 0.0, 8.0 * 0.069375 },
        { { { "EQ Select", 1.0f }, { "Low Gain", 10.0f } }, 0.0, 0.0, 16.0 * std::pow (10.0 / 16.0, 1.18), 0.0, 0.675 },
        { { { "EQ Select", 2.0f }, { "Low Gain", 10.0f } }, 0.0, 0.0, 16.0 * std::pow (10.0 / 16.0, 1.18), 0.0, 0.85 },
        { { { "Low Freq", 0.0f }, { "Low Gain", 10.0f } }, 0.0, 0.0, 16.0 * std::pow (10.0 / 16.0, 1.18), 0.0, 0.0 },
        { { { "Low Gain", -10.0f } }, 0.0, 0.0, -16.0 * std::pow (10.0 / 16.0, 1.18), 0.0, 0.0 },
    };
    for (const auto& c : cases)
    {
        auto p = makeQuiet();
        apply (*p, c.settings);
        // The label names the last setting, the one that the case is about.
        const auto where = std::string (c.settings.back().first) + " " + std::to_string (c.settings.back().second);
        EXPECT_NEAR (Processor_Test_Access (*p).hiShapedGain, c.hiShaped, 1e-4) << where;
        EXPECT_NEAR (Processor_Test_Access (*p).midShapedGain, c.midShaped, 1e-4) << where;
        EXPECT_NEAR (Processor_Test_Access (*p).lowShapedGain, c.lowShaped, 1e-4) << where;
        EXPECT_NEAR (Processor_Test_Access (*p).hiCrossGain, c.hiCross, 1e-6) << where;
        EXPECT_NEAR (Processor_Test_Access (*p).lowCrossGain, c.lowCross, 1e-6) << where;
    }
}

TEST (Voicing, HighBoostReachesTheMidBandWithTheConditionAndFlavourOffsets)
{
    // Model 0, "0.70kHz": the mid band works on x = input + 0.46 and stores 0.05555 x, so its input shows.
    auto p = makeQuiet();
    apply (*p, { { "Mid Freq", 2.0f }, { "Hi Freq", 1.0f }, { "Hi Gain", 10.0f } });
    const double a = 0.5;
    // The mid band's input sums the mid gain (0), a fixed -0.3, the high band's cross gain at +10
    // dB (10 × 0.038125 = 0.38125), 0.45 × a and the first flavour's mid offset 0.21. That totals
    // 0.51625, so the stored gain is 0.05555 × 0.97625 ≈ 0.054231.
    const double midInput = 0.0 - 0.3 + 0.38125 + 0.45 * a + 0.21;
    EXPECT_NEAR (Processor_Test_Access (*p).eqMidPeak->getNormalisedGain(), 0.05555 * (midInput + 0.46), 1e-9);
}

TEST (Voicing, CompressorMidBoostFollowsRoutingAndEqualiser)
{
    struct Case
    {
        Settings settings;
        double midBoost;
    };
    // Only a mid boost at a non-zero frequency index, with "Routing" 1 and the equaliser on, feeds
    // the compressor: 6 × 0.3888885 ≈ 2.333. "Routing" 0 gives 0 whether it is set before or after
    // the mid gain, and setting it back to 1 restores the boost, so both setters recompute the
    // value.
    const Case cases[] = {
        { { { "Mid Freq", 2.0f }, { "Mid Gain", 6.0f } }, 6.0 * 0.3888885 },
        { { { "Mid Freq", 2.0f }, { "Mid Gain", 6.0f }, { "Routing", 0.0f } }, 0.0 },
        { { { "Routing", 0.0f }, { "Mid Freq", 2.0f }, { "Mid Gain", 6.0f } }, 0.0 },
        { { { "Mid Freq", 2.0f }, { "Mid Gain", 6.0f }, { "Routing", 0.0f }, { "Routing", 1.0f } }, 6.0 * 0.3888885 },
        { { { "Mid Freq", 0.0f }, { "Mid Gain", 6.0f } }, 0.0 },
        { { { "Mid Freq", 2.0f }, { "Mid Gain", -6.0f } }, 0.0 },
        { { { "Mid Freq", 2.0f }, { "Mid Gain", 6.0f }, { "EQ Enable", 0.0f } }, 0.0 },
    };
    for (const auto& c : cases)
    {
        auto p = makeQuiet();
        apply (*p, c.settings);
        EXPECT_NEAR (Processor_Test_Access (*p).channelComp->routingOffset, c.midBoost, 1e-5)
            << c.settings.back().first << " " << c.settings.back().second;
    }
}

TEST (Voicing, SideChainEqualiserTakesTheBandsOnlyWhileTheEqualiserIsOn)
{
    auto p = makeQuiet();
    apply (*p, { { "Low Freq", 4.0f },
                 { "Low Gain", 10.0f },
                 { "Mid Freq", 2.0f },
                 { "Mid Gain", 4.0f },
                 { "Hi Freq", 2.0f },
                 { "Hi Gain", 8.0f } });
    const auto& engine = *Processor_Test_Access (*p).channelComp->mainEngine;
    // The condition's side-chain offset, expected to be 0.5 here.
    const double a = Processor_Test_Access (*p).conditionSidechainOffset;
    EXPECT_DOUBLE_EQ (a, 0.5);
    EXPECT_DOUBLE_EQ (Processor_Test_Access (*p).channelComp->sidechainMidFactor, 0.75);
    // Low shelf: 0.4 × 10 dB - 9.24 = -5.24 dB.
    EXPECT_NEAR (engine.sidechainLowShelf[0].gainDb, 0.4 * 10.0 - 9.24, 1e-5);
    // High shelf: 0.75 × (4 - 0.5) + 0.5 × (8 - 0.5) + 5.4 = 2.625 + 3.75 + 5.4 = 11.775 dB, where
    // 0.75 is the mid factor checked just above.
    EXPECT_NEAR (engine.sidechainHighShelf[0].gainDb, 0.75 * (4.0 - a) + 0.5 * (8.0 - a) + 5.4, 1e-5);

    // Every setter that feeds the side chain passes zero arguments while the equaliser is off.
    for (const auto& [id, value] : Settings { { "EQ Enable", 0.0f },
                                              { "Comp Select", 1.0f },
                                              { "Nuance Slam", 1.0f },
                                              { "Condition", 70.0f },
                                              { "Routing", 0.0f },
                                              { "Low Gain", 12.0f } })
    {
        // The settings pile up on one processor after the equaliser goes off, so each later setter
        // is checked with the equaliser still off. "Comp Select" comes before "Nuance Slam", so
        // family 1 is seen both without nuance and with it.
        apply (*p, { { id, value } });
        const bool is32 = Processor_Test_Access (*p).channelComp->family != 0,
                   nuance = Processor_Test_Access (*p).channelComp->nuance;
        EXPECT_DOUBLE_EQ (Processor_Test_Access (*p).channelComp->sidechainMidFactor, 0.0) << id;
        // With zero band arguments the shelves keep only a base gain that depends on family and
        // nuance. For family 0 these are -9.24 and 5.4, the same constants as in the equaliser-on
        // sums above.
        EXPECT_NEAR (engine.sidechainLowShelf[0].gainDb, is32 ? (nuance ? -5.35 : -7.35) : -9.24, 1e-5) << id;
        EXPECT_NEAR (engine.sidechainHighShelf[0].gainDb, is32 ? (nuance ? 5.0 : 6.0) : 5.4, 1e-5) << id;
    }
}

//==============================================================================
TEST (Voicing, SpiceDriveUpdate)
{
    struct Row
    {
        double c, slope1, slope2, offset1, offset2;
    };
    // Per equaliser model: the compensation factor c, and the slopes and offsets of the spice gain
    // and mix biases.
    const Row rows[]
        = { { -13.5, 1.7, 1.6, 0.0, 0.0 }, { -13.2, 1.3, 1.3, 0.02, 0.0 }, { -12.6, 1.0, 1.0, -0.02, -0.02 } };
    // The floor is 0.001 as a float, then widened, so the expected values use the exact
    // single-precision number rather than 0.001.
    const auto floor = (double) 0.001f;

    for (int model = 0; model < 3; ++model)
    {
        const auto& r = rows[model];
        const auto where = "model " + std::to_string (model);

        // Every band cut: the boost floor.
        auto p = makeQuiet();
        apply (
            *p,
            { { "EQ Select", (float) model }, { "Hi Gain", -16.0f }, { "Mid Gain", -18.0f }, { "Low Gain", -16.0f } });
        // ASSERT, since the floor expectations below hold only when every band's boost is 0.
        ASSERT_EQ (Processor_Test_Access (*p).eqHighShelf->getHighBoost(), 0.0f) << where;
        ASSERT_EQ (Processor_Test_Access (*p).eqMidPeak->getMidBoost(), 0.0) << where;
        ASSERT_EQ (Processor_Test_Access (*p).eqLowShelf->getLowBoost(), 0.0f) << where;
        // The preamp drive as a fraction; it adds to the boost term in both biases.
        const double drive = 0.01 * Processor_Test_Access (*p).preamp->drive;
        EXPECT_DOUBLE_EQ (Processor_Test_Access (*p).eqBoostCompensation, floor * r.c) << where;
        EXPECT_NEAR (Processor_Test_Access (*p).spice->gainBias, (floor + drive) * r.slope1 + r.offset1, 1e-12)
            << where;
        EXPECT_NEAR (Processor_Test_Access (*p).spice->mixBias, (floor + drive) * r.slope2 + r.offset2, 1e-12) << where;

        // Large boosts: the compensation keeps growing, the drive part stops at 0.18 in single precision.
        apply (*p, { { "Hi Gain", 16.0f }, { "Mid Gain", 18.0f }, { "Low Gain", 16.0f } });
        const double high = Processor_Test_Access (*p).eqHighShelf->getHighBoost(),
                     mid = Processor_Test_Access (*p).eqMidPeak->getMidBoost(),
                     low = Processor_Test_Access (*p).eqLowShelf->getLowBoost();
        // The boost term rebuilt with high and mid boosts weighted 0.8 and low 0.5, times 0.008,
        // rounded through float. Requiring it to exceed 0.18 makes sure that the bias checks see
        // the cap rather than the raw term.
        const auto e = (double) (float) (((high + mid) * 0.8 + low * 0.5) * 0.008);
        ASSERT_GT (e, 0.18) << where;
        EXPECT_DOUBLE_EQ (Processor_Test_Access (*p).eqBoostCompensation, e * r.c) << where;
        // The long constant is 0.18f widened to double. The compensation above still uses the
        // uncapped e.
        EXPECT_NEAR (Processor_Test_Access (*p).spice->gainBias, (0.18000000715255737 + drive) * r.slope1 + r.offset1,
                     1e-12)
            << where;
        EXPECT_NEAR (Processor_Test_Access (*p).spice->mixBias, (0.18000000715255737 + drive) * r.slope2 + r.offset2,
                     1e-12)
            << where;
    }

    // Equaliser off: no compensation and both biases 0.5 d - 0.03, d from the preamp only while it is on.
    auto p = makeQuiet();
    apply (*p, { { "Hi Gain", 12.0f }, { "EQ Enable", 0.0f } });
    // For example, a drive of 40 gives d = 0.4 and biases of 0.5 × 0.4 - 0.03 = 0.17.
    const double d = 0.01 * Processor_Test_Access (*p).preamp->drive;
    // EXPECT_EQ: the compensation must be exactly 0, not merely small.
    EXPECT_EQ (Processor_Test_Access (*p).eqBoostCompensation.load(), 0.0);
    EXPECT_NEAR (Processor_Test_Access (*p).spice->gainBias, 0.5 * d - 0.03, 1e-12);
    EXPECT_NEAR (Processor_Test_Access (*p).spice->mixBias, 0.5 * d - 0.03, 1e-12);
    // With the preamp off, d counts as 0, which leaves -0.03.
    apply (*p, { { "Preamp Enable", 0.0f } });
    EXPECT_NEAR (Processor_Test_Access (*p).spice->gainBias, -0.03, 1e-12);
    EXPECT_NEAR (Processor_Test_Access (*p).spice->mixBias, -0.03, 1e-12);
}

//==============================================================================
TEST (Voicing, ConditionAmountShapeTermAndItsTargets)
{
    // a is the expected condition amount and shape the expected shape term.
    struct Case
    {
        const char* name;
        Settings settings;
        double a, shape;
    };
    // a is ("Condition" + model offset + flavour offset) / 100, never below 0. "Console1" adds 16,
    // so 0 gives 0.16; "Fake" takes 14, so 10 clamps to 0; model 1 adds 2; model 2 takes 10, but
    // only while the equaliser is on. For each model the shape term rises below a = 0.5 and falls
    // above it, and both lines pass through 0 there: 2.1 × 0.5 - 1.05 = 0 and -0.92 × 0.5 + 0.46 =
    // 0.
    const Case cases[] = {
        { "50, model 0, None", { { "Condition", 50.0f } }, 0.5, 0.0 },
        { "0, model 0, None", { { "Condition", 0.0f } }, 0.0, -1.05 },
        { "100, model 0, None", { { "Condition", 100.0f } }, 1.0, -0.92 + 0.46 },
        { "0, Console1", { { "Analog Flavor", 3.0f }, { "Condition", 0.0f } }, 0.16, 2.1 * 0.16 - 1.05 },
        { "100, Console1", { { "Analog Flavor", 3.0f }, { "Condition", 100.0f } }, 1.16, -0.92 * 1.16 + 0.46 },
        { "10, Fake: never below 0", { { "Analog Flavor", 5.0f }, { "Condition", 10.0f } }, 0.0, -1.05 },
        { "30, model 1", { { "EQ Select", 1.0f }, { "Condition", 30.0f } }, 0.32, 1.96 * 0.32 - 0.98 },
        { "80, model 1", { { "EQ Select", 1.0f }, { "Condition", 80.0f } }, 0.82, -1.42 * 0.82 + 0.71 },
        { "80, model 2", { { "EQ Select", 2.0f }, { "Condition", 80.0f } }, 0.7, -1.4 * 0.7 + 0.7 },
        { "40, model 2", { { "EQ Select", 2.0f }, { "Condition", 40.0f } }, 0.3, 2.02 * 0.3 - 1.01 },
        { "60, model 2, EQ off",
          { { "EQ Select", 2.0f }, { "EQ Enable", 0.0f }, { "Condition", 60.0f } },
          0.6,
          -0.92 * 0.6 + 0.46 },
    };
    for (const auto& c : cases)
    {
        auto p = makeQuiet();
        apply (*p, c.settings);
        // One more block after the last change, since the block itself sets the imager amount.
        settle (*p, 1);
        // The raw stored percent, so the expectations use the value that the parameter actually
        // holds.
        const auto percent = (double) p->parameterState.getRawParameterValue ("Condition")->load();
        const double a = c.a;
        EXPECT_NEAR (Processor_Test_Access (*p).conditionAmount, a, 1e-9) << c.name;
        EXPECT_NEAR (Processor_Test_Access (*p).conditionShapeTerm, c.shape, 1e-9) << c.name;
        EXPECT_DOUBLE_EQ (Processor_Test_Access (*p).conditionValue, percent) << c.name;
        // The fade follows the raw percent, not a: "Console1" at 100 gives 1.0 while a is 1.16.
        EXPECT_NEAR (p->conditionFade, percent * 0.01, 1e-12) << c.name;
        EXPECT_NEAR (Processor_Test_Access (*p).softClipConditionAmount, 0.15 * a, 1e-9) << c.name;
        // Capped at 0.6: a = 1.16 gives 0.6, and a = 0.32 gives 0.32.
        EXPECT_NEAR (Processor_Test_Access (*p).stereoConditionAmount, std::min (a, 0.6), 1e-9) << c.name;
        EXPECT_NEAR (Processor_Test_Access (*p).conditionSidechainOffset, a, 1e-9) << c.name;
        EXPECT_NEAR (Processor_Test_Access (*p).preamp->balanceAmount, a, 1e-9) << c.name;

        const auto& spice = *Processor_Test_Access (*p).spice;
        // 0.6 × a + 0.7 reaches its cap of 1.25 once a exceeds about 0.917. The cases with a of
        // 1.0 and 1.16 both expect 1.25, and a = 0.5 expects 1.0.
        EXPECT_NEAR (spice.driveBase, std::min (0.6 * a + 0.7, 1.25), 1e-9) << c.name;
        EXPECT_NEAR (spice.mixAdd, 0.15 * a, 1e-9) << c.name;
        EXPECT_NEAR (spice.blend, 0.3 * a + 0.2, 1e-9) << c.name;
        EXPECT_NEAR (spice.mixOffset, 0.5 * a, 1e-9) << c.name;
        EXPECT_NEAR (spice.mixFloorAdd, 0.1 * a, 1e-9) << c.name;

        const auto& comp = *Processor_Test_Access (*p).channelComp;
        EXPECT_NEAR (comp.condition, a, 1e-9) << c.name;
        EXPECT_NEAR (comp.mainEngine->modern[0].left->optoMix, 0.1 * a + 0.48, 1e-9) << c.name;
        EXPECT_NEAR (comp.mainEngine->modern[0].right->optoMix, 0.1 * a + 0.48, 1e-9) << c.name;

        // The block sets the imager from condition x flavour x equaliser factors (no nuance here).
        EXPECT_NEAR (Processor_Test_Access (*p).imager->getAmount(),
                     a * Processor_Test_Access (*p).flavorImagerFactor * Processor_Test_Access (*p).eqImagerFactor,
                     1e-9)
            << c.name;
    }
}

TEST (Voicing, NuanceSlamScalesTheImagerAndSpice)
{
    auto p = makeQuiet();
    // a = (40 + 16 "Console1" + 2 model "31") / 100.
    apply (*p, { { "EQ Select", 1.0f }, { "Analog Flavor", 3.0f }, { "Condition", 40.0f }, { "Nuance Slam", 1.0f } });
    settle (*p, 1);
    EXPECT_DOUBLE_EQ (Processor_Test_Access (*p).nuanceSpiceFactor, 1.25);
    EXPECT_DOUBLE_EQ (Processor_Test_Access (*p).nuanceImagerFactor, 1.5);
    EXPECT_TRUE (Processor_Test_Access (*p).channelComp->nuance);
    // The nuance factor 1.5 × a of 0.58 × the "Console1" imager factor 1.7 × model 1's equaliser
    // imager factor 1.1 ≈ 1.6269.
    EXPECT_NEAR (Processor_Test_Access (*p).imager->getAmount(), 1.5 * 0.58 * 1.7 * 1.1, 1e-9);

    // Set by hand to a non-zero value, so the check below shows that switching nuance off resets
    // it to 0.
    Processor_Test_Access (*p).channelComp->nuanceParallel = 77.0;
    apply (*p, { { "Nuance Slam", 0.0f } });
    settle (*p, 1);
    EXPECT_DOUBLE_EQ (Processor_Test_Access (*p).nuanceSpiceFactor, 1.0);
    EXPECT_DOUBLE_EQ (Processor_Test_Access (*p).nuanceImagerFactor, 1.0);
    EXPECT_FALSE (Processor_Test_Access (*p).channelComp->nuance);
    EXPECT_EQ (Processor_Test_Access (*p).channelComp->nuanceParallel, 0.0);
    // Without nuance the same product loses only its factor of 1.5.
    EXPECT_NEAR (Processor_Test_Access (*p).imager->getAmount(), 0.58 * 1.7 * 1.1, 1e-9);
}

TEST (Voicing, CompEnableSwitchesTheConsoleReductionSource)
{
    auto p = makeQuiet();
    apply (*p, { { "Comp Enable", 0.0f } });
    EXPECT_FALSE (Processor_Test_Access (*p).channelComp->enabled);
    // The spice stage's reduction source follows the compressor switch: 0 while the compressor is
    // off, 1 while it is on.
    EXPECT_EQ (Processor_Test_Access (*p).spice->reductionSource, 0);
    apply (*p, { { "Comp Enable", 1.0f } });
    EXPECT_TRUE (Processor_Test_Access (*p).channelComp->enabled);
    EXPECT_EQ (Processor_Test_Access (*p).spice->reductionSource, 1);
}

//==============================================================================
TEST (Voicing, StereoVariationOfTheHighModuleByCombination)
{
    // One equaliser and preamp combination, the offsets the high shelf takes on its left channel,
    // and the scale k of the variation.
    struct Case
    {
        int eqModel, preampModel;
        bool preampOn;
        Offsets left;
        double k;
    };
    // Each preamp-off case expects the same offsets and k as one of the enabled cases for its
    // equaliser model, not those of the model it selects. For example, equaliser 0 with preamp 1
    // off matches preamp 0 on.
    const Case cases[] = {
        { 0, 1, true, offsetRow (7), -0.45 },       { 0, 2, true, { -0.06, 0.0, 0.06 }, -0.6 },
        { 0, 0, true, offsetRow (12), 0.8 },        { 0, 1, false, offsetRow (12), 0.8 },
        { 1, 0, true, offsetRow (5), 0.66 },        { 1, 2, true, { -0.04, 0.03, 0.07 }, 0.225 },
        { 1, 1, true, { 0.06, 0.0, -0.03 }, 0.54 }, { 1, 0, false, { 0.06, 0.0, -0.03 }, 0.54 },
        { 2, 0, true, offsetRow (5), -0.125 },      { 2, 1, true, offsetRow (8), 0.6 },
        { 2, 2, true, offsetRow (5), 0.225 },       { 2, 1, false, offsetRow (5), 0.225 },
    };
    const double conditionAmounts[] = { 0.5, 0.52, 0.4 }; // "Condition" 50 plus each model's offset
    // The other channel's offsets, the same for every case.
    const Offsets fixedRight { -0.11, 0.0, 0.06 };
    for (const auto& c : cases)
    {
        auto p = makeQuiet();
        apply (*p, { { "EQ Select", (float) c.eqModel },
                     { "Preamp Select", (float) c.preampModel },
                     { "Preamp Enable", c.preampOn ? 1.0f : 0.0f } });
        const auto where = "EQ " + std::to_string (c.eqModel) + " preamp " + std::to_string (c.preampModel)
                           + (c.preampOn ? " on" : " off");
        // The depth is k × the condition amount capped at 0.6. Equaliser 1 with preamp 0 gives
        // 0.66 × 0.52 = 0.3432, so row 5's frequency offset of 0.04 expects a left multiplier of
        // 1.013728. A negative k turns each offset the other way.
        const double amount = c.k * std::min (conditionAmounts[c.eqModel], 0.6);
        // The shelf takes the row on the left, the peak mirrors it.
        expectMultipliers (Processor_Test_Access (*p).eqHighShelf->band1, c.left, fixedRight, amount, where + " shelf");
        expectMultipliers (Processor_Test_Access (*p).eqHighShelf->band2, fixedRight, c.left, amount, where + " peak");
    }
}

TEST (Voicing, FlavourShelfStereoVariation)
{
    struct Case
    {
        float flavour;
        double a;
        int row;
        Offsets right;
        double amount;
    };
    // Each case's a is 0.5 plus the flavour's condition offset / 100 (-2 gives 0.48, +16 gives
    // 0.66). Its row and amount are the flavour's stereo row and amount from the flavour table
    // above, and the right-hand offsets differ by stereo case.
    const Case cases[] = {
        { 0.0f, 0.5, 8, { 0.12, 0.02, 0.01 }, 0.3 }, // "None": case 3
        { 2.0f, 0.48, 5, { 0.02, 0.0, -0.06 }, 0.25 }, // "CRN-H": case 4
        { 3.0f, 0.66, 5, { 0.02, 0.0, -0.06 }, 0.4 }, // "Console1"
    };
    for (const auto& c : cases)
    {
        auto p = makeQuiet();
        apply (*p, { { "Analog Flavor", c.flavour } });
        // Here the row goes on the left and the depth is a × amount: "Console1" gives 0.66 × 0.4 =
        // 0.264.
        expectMultipliers (Processor_Test_Access (*p).flavourShelf->band, offsetRow (c.row), c.right, c.a * c.amount,
                           "flavour " + std::to_string (c.flavour));
    }
}

TEST (Voicing, ConditionZeroLeavesEveryMultiplierAtOne)
{
    auto p = makeQuiet();
    // 80 comes first, so the multipliers are shown to move and their later return to 1 is a real
    // reset.
    apply (*p, { { "Condition", 80.0f } });
    EXPECT_NE (Processor_Test_Access (*p).eqHighShelf->band1.leftFrequencyMultiplier, 1.0f);
    EXPECT_NE (Processor_Test_Access (*p).flavourShelf->band.leftFrequencyMultiplier, 1.0f);

    // Also where the model ("31": +2) or the flavour ("Console1": +16) keeps the condition amount above 0.
    for (const auto& s : Settings { { "Condition", 0.0f },
                                    { "Preamp Select", 2.0f },
                                    { "EQ Select", 1.0f },
                                    { "Analog Flavor", 3.0f },
                                    { "Hi Gain", 6.0f } })
    {
        // The settings pile up: after "Condition" 0, each later change keeps that value and adds
        // its own, and each resulting state is checked.
        apply (*p, { s });
        auto bands = stereoBands (*p);
        if (Processor_Test_Access (*p).conditionAmount > 0.0)
            bands.pop_back(); // the flavour shelf follows the condition amount itself
        // With zero offsets and amount 0, every remaining multiplier must be 1 within 1e-6.
        for (const auto* band : bands)
            expectMultipliers (*band, { 0.0, 0.0, 0.0 }, { 0.0, 0.0, 0.0 }, 0.0, s.first);
    }
}

//==============================================================================
TEST (Voicing, MasterGainFollowsEveryTerm)
{
    // One rate and setting list, with the terms in dB that the master gain sums besides those read
    // back from the processor.
    struct Case
    {
        double rate;
        Settings settings;
        double masterDb, preampOffset, eqCompensation, oversamplingOffset, flavourLevel;
        float loudness; // the flavour stage's level offset at this rate
    };
    const Case cases[] = {
        { 48000.0, {}, 0.0, 0.0, 0.07, 0.0, 0.0, 6.58f },
        { 44100.0,
          { { "MasterGain", 6.0f }, { "Preamp Select", 1.0f }, { "Analog Flavor", 1.0f }, { "OverSampling", 1.0f } },
          6.0,
          -0.35,
          0.07,
          -0.05,
          -0.23,
          7.31f },
        { 96000.0,
          { { "Hi Freq", 1.0f },
            { "Hi Gain", 10.0f },
            { "Low Freq", 2.0f },
            { "Low Gain", 6.0f },
            { "EQ Enable", 0.0f },
            { "MasterGain", -20.0f },
            { "Preamp Select", 2.0f },
            { "Analog Flavor", 3.0f } },
          -20.0,
          -0.69,
          1.16,
          0.0,
          -0.45,
          0.55f },
        { 48000.0,
          { { "EQ Select", 2.0f },
            { "Preamp Enable", 0.0f },
            { "Analog Flavor", 5.0f },
            { "Hi Freq", 1.0f },
            { "Hi Gain", 10.0f },
            { "Low Freq", 2.0f },
            { "Low Gain", 6.0f },
            { "Mid Gain", -7.0f },
            { "Condition", 90.0f } },
          0.0,
          0.0,
          0.07,
          0.0,
          -0.01,
          6.58f },
    };
    for (const auto& c : cases)
    {
        auto p = makeQuiet (c.rate);
        apply (*p, c.settings);
        const auto where = "rate " + std::to_string (c.rate) + ", " + std::to_string (c.settings.size()) + " settings";
        const bool eqOn = Processor_Test_Access (*p).eqEnabled;
        if (!eqOn)
        {
            // With the equaliser off the cross gains are exactly 0, even though the third case
            // boosts the high and low bands first.
            EXPECT_EQ (Processor_Test_Access (*p).hiCrossGain.load(), 0.0) << where;
            EXPECT_EQ (Processor_Test_Access (*p).lowCrossGain.load(), 0.0) << where;
        }
        // The mid term is 0.9 dB, plus the mid band's compensation only while the equaliser is on.
        const double m = eqOn ? Processor_Test_Access (*p).eqMidPeak->getMidCompensation() + 0.9 : 0.9;
        const double a = Processor_Test_Access (*p).conditionAmount;
        // u sums, in dB, the master setting, the mid term, both cross gains, the condition shape
        // term, the boost compensation less 2.05 scaled by a, and the case's fixed offsets. With
        // the defaults at 48 kHz those fixed offsets come to 0.07 + 6.58 = 6.65 dB.
        const double u = c.masterDb + m + Processor_Test_Access (*p).lowCrossGain
                         + Processor_Test_Access (*p).hiCrossGain + Processor_Test_Access (*p).conditionShapeTerm
                         + (Processor_Test_Access (*p).eqBoostCompensation - 2.05) * a + c.preampOffset
                         + c.eqCompensation + c.oversamplingOffset + c.flavourLevel + (double) c.loudness;
        // The factor is 10^(u / 20): u = 6 dB gives about 1.995.
        EXPECT_NEAR (Processor_Test_Access (*p).masterGainFactor, std::pow (10.0, 0.05 * u), 1e-12) << where;
    }
}

TEST (Voicing, NoiseLevelAndTheSilentMasterGain)
{
    struct Case
    {
        float condition, masterGain;
        double noise;
    };
    // The cases fit a × (0.00021 - 4.2e-6 × g) for a master gain g above 0, while 0 or a cut
    // leaves a × 0.00021. So 100 with +10 gives 0.00021 - 0.000042 = 0.000168, and 50 with +20
    // gives 0.000063.
    const Case cases[] = { { 50.0f, 0.0f, 0.000105 },
                           { 100.0f, 10.0f, 0.000168 },
                           { 100.0f, -10.0f, 0.00021 },
                           { 0.0f, 10.0f, 0.0 },
                           { 50.0f, 20.0f, 0.000105 - 20.0 * 4.2e-06 * 0.5 } };
    for (const auto& c : cases)
    {
        auto p = makeQuiet();
        apply (*p, { { "Condition", c.condition }, { "MasterGain", c.masterGain } });
        EXPECT_NEAR (Processor_Test_Access (*p).noiseLevel, c.noise, 1e-12) << c.condition << " " << c.masterGain;
    }

    // U of -100 dB or less is silence, exactly; just above it is a tiny gain.
    auto p = makeQuiet();
    // At 0 dB the factor yields u0, the sum of every other term; passing target - u0 puts the
    // total u exactly at the target.
    Processor_Test_Access (*p).Set_MasterVol (0.0);
    const double u0 = 20.0 * std::log10 (Processor_Test_Access (*p).masterGainFactor.load());
    // A total of -99 dB gives about 1.12e-5, not yet silence.
    Processor_Test_Access (*p).Set_MasterVol (-99.0 - u0);
    EXPECT_NEAR (Processor_Test_Access (*p).masterGainFactor, dbToGain (-99.0), 1e-12);
    EXPECT_GT (Processor_Test_Access (*p).masterGainFactor.load(), 0.0);
    for (const double u : { -100.5, -150.0 })
    {
        Processor_Test_Access (*p).Set_MasterVol (u - u0);
        // EXPECT_EQ: silence is exactly 0.
        EXPECT_EQ (Processor_Test_Access (*p).masterGainFactor.load(), 0.0) << u;
    }
}

//==============================================================================
TEST (Voicing, MeasurementHostTable)
{
    struct Case
    {
        const char* path;
        const char* fileName;
        bool nameContains, nameStartsWith, pathContains;
    };
    // The "contains" test on the name ignores case, so the lower-case name still matches; the
    // "starts with" test does not. The path test searches the whole path, so a matching folder
    // counts on its own. A name split across folders matches nothing, and an empty path gives an
    // empty file name and no flag.
    const Case cases[] = {
        { "/Applications/PluginDoctor.app", "PluginDoctor.app", true, true, true },
        { "/Applications/plugindoctor.app", "plugindoctor.app", true, false, true },
        { "/Applications/PluginDoctor/Host.app", "Host.app", false, false, true },
        { "/opt/tools/MyPluginDoctor", "MyPluginDoctor", true, false, true },
        { "/Applications/PluginHost.app", "PluginHost.app", false, false, false },
        { "/Plugin/Doctor.app", "Doctor.app", false, false, false },
        { "", "", false, false, false },
    };
    for (const auto& c : cases)
    {
        const PlugD_Host host { juce::String (c.path) };
        EXPECT_EQ (host.hostPath, juce::String (c.path)) << c.path;
        EXPECT_EQ (host.hostFileName, juce::String (c.fileName)) << c.path;
        EXPECT_EQ (host.nameContains, c.nameContains) << c.path;
        EXPECT_EQ (host.nameStartsWith, c.nameStartsWith) << c.path;
        EXPECT_EQ (host.pathContains, c.pathContains) << c.path;
        // Any single flag makes a measurement host.
        EXPECT_EQ (host.isMeasurementHost(), c.nameContains || c.nameStartsWith || c.pathContains) << c.path;
    }
}

TEST (Voicing, MeasurementModeSettings)
{
    auto normal = makeQuiet();
    // A host path that matches nothing leaves measurement mode off and every measurement setting
    // neutral.
    Processor_Test_Access (*normal).applyHostDetection (PlugD_Host ("/usr/bin/ardour"));
    EXPECT_FALSE (Processor_Test_Access (*normal).measurementMode.load());
    EXPECT_DOUBLE_EQ (Processor_Test_Access (*normal).measurementValue, 1.0);
    EXPECT_DOUBLE_EQ (Processor_Test_Access (*normal).preamp->skewScale, 1.0);
    EXPECT_FALSE (Processor_Test_Access (*normal).channelComp->measurementOn);

    // The host is detected at construction, before the preparation applies the parameters.
    auto p = std::make_unique<QM_Plugin_Template>();
    Processor_Test_Access (*p).applyHostDetection (PlugD_Host ("/Applications/PluginDoctor.app"));
    p->setRateAndBufferSizeDetails (48000.0, 256);
    p->prepareToPlay (48000.0, 256);
    // Unlike makeQuiet, "Power" goes off only after preparation, so the preparation runs with the
    // detection already applied.
    setParameter (*p, "Power", 0.0f);
    settle (*p);

    EXPECT_TRUE (Processor_Test_Access (*p).measurementMode.load());
    EXPECT_DOUBLE_EQ (Processor_Test_Access (*p).measurementValue, 0.5);
    EXPECT_DOUBLE_EQ (Processor_Test_Access (*p).preamp->skewScale, 0.08);
    EXPECT_TRUE (Processor_Test_Access (*p).preamp->measurementOffsets);
    EXPECT_TRUE (Processor_Test_Access (*p).channelComp->measurementOn);
    EXPECT_DOUBLE_EQ (Processor_Test_Access (*p).channelComp->measurementSetting, 8.0);
    EXPECT_TRUE (Processor_Test_Access (*p).eqLowShelf->measurementOn);
    EXPECT_DOUBLE_EQ (Processor_Test_Access (*p).eqLowShelf->measurementSetting, -0.14);
    EXPECT_TRUE (Processor_Test_Access (*p).eqHighShelf->measurementOn);
    EXPECT_TRUE (Processor_Test_Access (*p).eqMidPeak->measurementOn);

    // "None" halves the condition and its shelf variation; the other flavours keep them.
    EXPECT_DOUBLE_EQ (Processor_Test_Access (*p).conditionScale, 0.5);
    EXPECT_DOUBLE_EQ (Processor_Test_Access (*p).flavourStereoAmount, 0.1);
    // The condition scale of 0.5 applied to an amount of 0.5.
    EXPECT_NEAR (Processor_Test_Access (*p).conditionAmount, 0.25, 1e-12);
    apply (*p, { { "Analog Flavor", 1.0f } });
    // Flavour 1 restores the scale of 1 and its table stereo amount of 0.4.
    EXPECT_DOUBLE_EQ (Processor_Test_Access (*p).conditionScale, 1.0);
    EXPECT_DOUBLE_EQ (Processor_Test_Access (*p).flavourStereoAmount, 0.4);

    // The equaliser's channel mismatch is half as deep ("M-AIR": a = 0.6 in both).
    apply (*normal, { { "Analog Flavor", 1.0f } });
    // Flavour 1 puts the capped amount at 0.6 in both processors, so any difference in depth comes
    // from measurement mode alone.
    for (auto* q : { normal.get(), p.get() })
        ASSERT_NEAR (Processor_Test_Access (*q).stereoConditionAmount, 0.6, 1e-12);
    const double depthNormal = Processor_Test_Access (*normal).eqHighShelf->band1.leftFrequencyMultiplier - 1.0;
    const double depthMeasured = Processor_Test_Access (*p).eqHighShelf->band1.leftFrequencyMultiplier - 1.0;
    // A non-zero normal depth keeps the halving check from passing trivially.
    EXPECT_NE (depthNormal, 0.0);
    EXPECT_NEAR (depthMeasured, 0.5 * depthNormal, 1e-6);

    // Oversampling costs -0.35 dB here instead of -0.05 dB.
    apply (*p, { { "OverSampling", 1.0f } });
    apply (*normal, { { "OverSampling", 1.0f } });
    EXPECT_DOUBLE_EQ (Processor_Test_Access (*p).oversamplingGainOffset, -0.35);
    EXPECT_DOUBLE_EQ (Processor_Test_Access (*normal).oversamplingGainOffset, -0.05);
}
