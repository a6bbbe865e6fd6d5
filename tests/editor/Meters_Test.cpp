// The level meters: level-to-value mapping of bars and glows, needle frames, cap zones, the freeze while a dialog
// covers the editor, the reader-owned display ramps, and the family pictures.
#include "tests/editor/Editor_Fixture.h"

#include "editor/Meter_Reading.h"
#include "widgets/Picture_Cache.h"

#include <cmath>

namespace
{
// Writes the display levels straight into the manager, so no audio has to run for the meters to
// read them.
void setLevels (QM_Meter_Manager& m, double left, double right)
{
    m.displayLevel[0] = left;
    m.displayLevel[1] = right;
}

// Converts decibels to linear gain: db (-20) is 0.1, and db (-6) is about 0.501.
double db (double decibels)
{
    return std::pow (10.0, decibels / 20.0);
}
} // namespace

class Meters_Test : public Editor_Fixture
{
protected:
    QM_Meter_Manager& manager (int index) { return *processor->meterManagers[(size_t) index]; }

    // Every bar and glow source at the same level; two ticks so that the bars (every other tick) are fed.
    void feedAll (Meter_Master& meters, double level)
    {
        for (int m : { 1, 2, 3, 4 })
            setLevels (manager (m), level, level);
        meters.tick();
        meters.tick();
    }
};

TEST_F (Meters_Test, LevelToValueTable)
{
    auto editor = editorAt (1.0f);
    auto& meters = *editor->meterMaster;
    auto& glows = *editor->meterOver;
    // Expected values per case: peak bars and glows are linear in dB (20 dB moves a peak bar
    // 20/49), VU values are a ratio raised to the 13th power, and silence and NaN rest at 0.001.
    const struct
    {
        const char* what;
        int reference;
        double level;
        double peakBar, vuBar, peakGlow, vuGlow;
    } cases[] = {
        { "silence", 0, 0.0, 0.001, 0.001, 0.001, 0.001 },
        { "0 dBFS", 0, 1.0, 48.6 / 49.0, 0.997, 51.1 / 51.5, 0.997 },
        { "VU at s - 16", 0, db (-16.0), 32.6 / 49.0, 0.997, 35.1 / 51.5, std::pow (134.0 / 134.25, 13.0) },
        { "-20 dB", 0, db (-20.0), 28.6 / 49.0, std::pow (110.0 / 114.0, 13.0), 31.1 / 51.5,
          std::pow (130.0 / 134.25, 13.0) },
        { "reference +20, -20 dB", 20, db (-20.0), 28.6 / 49.0, std::pow (90.0 / 114.0, 13.0), 31.1 / 51.5,
          std::pow (110.0 / 134.25, 13.0) },
        { "not a number", 0, std::nan (""), 0.001, 0.001, 0.001, 0.001 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The reference is applied before each feed, so the VU windows below are the ones in
        // force.
        editor->setMeterReference (c.reference);
        feedAll (meters, c.level);
        for (int i = 0; i < Meter_Master::numBars; ++i)
        {
            const bool peak = Meter_Master::isPeakBar (i);
            EXPECT_NEAR (meters.bars[(size_t) i]->value, peak ? c.peakBar : c.vuBar, 2e-4) << "bar " << i;
            // The glow expectation is clamped to the 0.001 to 0.997 range the glows keep, and 2e-4
            // absorbs float rounding in the mapping.
            EXPECT_NEAR (glows.glows[(size_t) i]->value, juce::jlimit (0.001, 0.997, peak ? c.peakGlow : c.vuGlow),
                         2e-4)
                << "glow " << i;
        }
    }
    // The reference moves the VU windows only.
    editor->setMeterReference (20);
    // Reference 20 lifts the VU bar floor from -130 to -110 dB and the VU glow floor from -150 to
    // -130, while the peak windows keep -48 and -50.5.
    EXPECT_EQ (meters.bars[1]->minDb, -110.0f);
    EXPECT_EQ (meters.bars[1]->maxDb, 4.0f);
    EXPECT_EQ (glows.glows[1]->minDb, -130.0f);
    EXPECT_EQ (glows.glows[1]->maxDb, 4.25f);
    EXPECT_EQ (meters.bars[0]->minDb, -48.0f);
    EXPECT_EQ (glows.glows[0]->minDb, -50.5f);
}

TEST_F (Meters_Test, BarsFollowTheirOwnChannels)
{
    auto editor = editorAt (1.0f);
    auto& meters = *editor->meterMaster;
    // Only the left of one source and the right of another are at full scale, so a bar that reads
    // the wrong source or channel would leave its rest value.
    setLevels (manager (QM_Plugin_Template::meterInputPeak), 1.0, 0.0);
    setLevels (manager (QM_Plugin_Template::meterOutputRms), 0.0, 1.0);
    meters.tick();
    EXPECT_GT (meters.bars[0]->value, 0.9); // input peak L
    EXPECT_EQ (meters.bars[3]->value, 0.001); // input peak R
    EXPECT_EQ (meters.bars[5]->value, 0.001); // output VU L
    EXPECT_EQ (meters.bars[6]->value, 0.997); // output VU R
}

TEST_F (Meters_Test, NeedleFrames)
{
    auto editor = editorAt (1.0f);
    auto& meters = *editor->meterMaster;
    const struct
    {
        double gain;
        float frame;
    } cases[] = { { 1.0, 400.0f }, { 0.0, 0.0f }, { 0.5, 280.0f }, { 0.1, 0.0f }, { db (-10.0), 200.0f } };
    for (const auto& c : cases)
    {
        setLevels (manager (QM_Plugin_Template::meterGainReduction), c.gain, c.gain);
        meters.tick();
        EXPECT_EQ (meters.grNeedle->frame, c.frame) << "gain " << c.gain;
    }
    // The combined reading is the larger channel: one quiet side does not pin the needle.
    setLevels (manager (QM_Plugin_Template::meterGainReduction), 0.5, 1.0);
    meters.tick();
    EXPECT_EQ (meters.grNeedle->frame, 400.0f);
}

TEST_F (Meters_Test, CapZones)
{
    auto editor = editorAt (1.0f);
    auto& bar = *editor->meterMaster->bars[0]; // cap at 1.1 s: a 3, c 1, d -2
    const struct
    {
        double level;
        int x;
    } cases[] = {
        { db (-8.0), 4 }, // v 0.82: upper zone, int ((3 + 1) x 1.1)
        { db (-25.0), 3 }, // v 0.48: middle, int (3 x 1.1)
        { db (-45.0), 1 }, // v 0.07: lower, int ((3 - 2) x 1.1)
    };
    for (const auto& c : cases)
    {
        setLevels (manager (QM_Plugin_Template::meterInputPeak), c.level, c.level);
        editor->meterMaster->tick();
        editor->meterMaster->tick();
        EXPECT_EQ (bar.sumX, c.x) << "value " << bar.value;
    }
    // int (-13 x 1.1f) truncates -14.3 to -14.
    EXPECT_EQ (bar.sumY, (int) (-13 * 1.1f));
}

TEST_F (Meters_Test, DialogFreezesEveryMeter)
{
    auto editor = editorAt (1.0f);
    auto& meters = *editor->meterMaster;
    feedAll (meters, db (-6.0));
    setLevels (manager (QM_Plugin_Template::meterGainReduction), 0.5, 0.5);
    meters.tick();
    const double bar = meters.bars[0]->value, glow = editor->meterOver->glows[0]->value;
    const float needle = meters.grNeedle->frame;

    // While the flag is set, a tick still advances meterTick, but no bar, glow or needle moves,
    // even with the levels at 0 and the reduction at 1.
    processor->overlayPanelShown = true;
    feedAll (meters, 0.0);
    setLevels (manager (QM_Plugin_Template::meterGainReduction), 1.0, 1.0);
    const int tickBefore = meters.meterTick;
    meters.tick();
    EXPECT_EQ (meters.meterTick, tickBefore + 1);
    EXPECT_EQ (meters.bars[0]->value, bar);
    EXPECT_EQ (editor->meterOver->glows[0]->value, glow);
    EXPECT_EQ (meters.grNeedle->frame, needle);

    // Once the flag is cleared, the next ticks follow the levels again: the bar drops to 0.001 and
    // the needle goes to 400.
    processor->overlayPanelShown = false;
    feedAll (meters, 0.0);
    EXPECT_EQ (meters.bars[0]->value, 0.001);
    EXPECT_EQ (meters.grNeedle->frame, 400.0f);
}

TEST_F (Meters_Test, ReaderAppliesPublishedRampSteps)
{
    // Prepared managers smooth the display: the reader's own ramps take the published step count.
    processor->prepareToPlay (48000.0, 256);
    auto& gr = manager (QM_Plugin_Template::meterGainReduction);
    const int steps = gr.getPublishedRampSteps();
    ASSERT_GT (steps, 1);
    setLevels (gr, 0.5, 0.5);
    double reading = 1.0;
    // Each read takes one ramp step down from 1.0, strictly lower each time, and the last step
    // lands on 0.5.
    for (int i = 1; i <= steps; ++i)
    {
        const double next = Meter_Reading::read (gr, Meter_Reading::combined);
        EXPECT_LT (next, reading);
        reading = next;
    }
    EXPECT_NEAR (reading, 0.5, 1e-6);
    // Peak meters: five steps to the target.
    auto& peak = manager (QM_Plugin_Template::meterInputPeak);
    setLevels (peak, 1.0, 1.0);
    // Four reads still fall short of 1.0; the fifth reaches it.
    for (int i = 0; i < 4; ++i)
        EXPECT_LT (Meter_Reading::read (peak, Meter_Reading::left), 1.0);
    EXPECT_NEAR (Meter_Reading::read (peak, Meter_Reading::left), 1.0, 1e-6);
    // Releases the managers so that no prepared state carries into other tests.
    processor->releaseResources();
}

TEST_F (Meters_Test, FamilyAndModelPictures)
{
    // Family 0 maps to face 272 and needle strip 273, whose 401 frames run from 0 to 400.
    processor->compFamily = 0;
    auto editor = editorAt (1.0f);
    auto& meters = *editor->meterMaster;
    EXPECT_EQ (meters.grFace->getImage(), Picture_Cache::get (272));
    EXPECT_EQ (meters.grNeedle->strip, Picture_Cache::get (273));
    EXPECT_EQ (meters.grNeedle->frameCount, 401.0f);
    EXPECT_EQ (meters.grFace->getBounds(), juce::Rectangle<int> (454, 177, 192, 99));

    // The load step alone leaves the pictures; only the OK step swaps in family 2's face 276 and
    // strip 277.
    meters.Set_Comp_Select_For_Meter_Load (2);
    EXPECT_EQ (meters.grFace->getImage(), Picture_Cache::get (272)); // loading shows nothing
    meters.Set_Comp_Select_For_Meter_OK (2);
    EXPECT_EQ (meters.grFace->getImage(), Picture_Cache::get (276));
    EXPECT_EQ (meters.grNeedle->strip, Picture_Cache::get (277));

    // Models 0 to 2 pick strips 269 to 271, each with 101 frames.
    for (int model : { 0, 1, 2 })
    {
        processor->preampModel = model;
        meters.set_RED_Image();
        EXPECT_EQ (meters.driveLamp->strip, Picture_Cache::get (269 + model));
        EXPECT_EQ (meters.driveLamp->frameCount, 101.0f);
    }
    // Model 2's strip 271, set by the last pass of the loop, is what stays.
    processor->preampModel = 7; // not a model: the strip stays
    meters.set_RED_Image();
    EXPECT_EQ (meters.driveLamp->strip, Picture_Cache::get (271));
    EXPECT_EQ (meters.driveLamp->getBounds(), juce::Rectangle<int> (221, 528, 28, 28));
}
