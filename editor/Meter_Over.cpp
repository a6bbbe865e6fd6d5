/*
 * Creates one glow per bar and gives each the same manager, channel and peak lift as the bar
 * beneath it. It also sets the glows' dB windows for a meter reference and places them at the
 * processor's UI scale. Meter_Master's tick calls updateGlows; with show false a glow's ramp still
 * advances but its shown level is rolled back.
 */
#include "editor/Meter_Over.h"

#include "editor/Meter_Master.h"
#include "editor/Meter_Reading.h"
#include "processor/PluginProcessor.h"
#include "widgets/Picture_Cache.h"

namespace
{
// Design x of each glow in bar order, multiplied by uiScaleCurrent in All_setResize.
constexpr float glowX[8] = { 78.0f, 91.0f, 118.0f, 131.0f, 1261.0f, 1273.0f, 1300.0f, 1314.0f };
// The same order in which Meter_Master's tick feeds its bars, so each manager's display ramps
// advance in the same sequence.
constexpr int glowOrder[8] = { 0, 3, 4, 7, 1, 2, 5, 6 }; // peak glows, then VU glows, as the bars are read
} // namespace

Meter_Over::Meter_Over (QM_Plugin_Template& owner)
    : processor (owner)
{
    setInterceptsMouseClicks (false, false);
    for (auto& glow : glows)
    {
        glow = std::make_unique<One_ImageMeter>();
        glow->setInterceptsMouseClicks (false, false);
        glow->updateValue (0.0f);
        addAndMakeVisible (*glow);
    }
}

Meter_Over::~Meter_Over() = default;

void Meter_Over::Set_Mater_Scale (const int& reference)
{
    for (int i = 0; i < (int) glows.size(); ++i)
    {
        auto& glow = *glows[(size_t) i];
        if (Meter_Master::isPeakBar (i))
        {
            glow.minDb = -50.5f;
            glow.maxDb = 1.0f;
            glow.power = 1.0f;
        }
        else
        {
            // With reference 0 a VU glow spans -150 to -15.75 dB, a wider window than its bar's
            // -130 to -16.
            glow.minDb = (float) ((double) reference - 150.0);
            glow.maxDb = (float) ((double) reference - 15.75);
            glow.power = 13.0f;
        }
    }
}

void Meter_Over::All_setResize()
{
    const double s = (double) processor.uiScaleCurrent.load();
    for (int i = 0; i < (int) glows.size(); ++i)
    {
        auto& glow = *glows[(size_t) i];
        glow.setBounds ((int) (glowX[i] * s), (int) (189.0 * s), (int) (64.0 * s), (int) (510.0 * s));
        // Glow i takes picture 249 + i, so glow 0 uses 249 and glow 7 uses 256.
        glow.setOverlayImage (Picture_Cache::get (249 + i), (float) s);
    }
}

void Meter_Over::updateGlows (bool show)
{
    for (const int i : glowOrder)
    {
        auto& glow = *glows[(size_t) i];
        // The shown level and offset are kept so that a reading taken without showing can be
        // undone.
        const double shownValue = glow.value;
        const int shownX = glow.sumX;
        Meter_Reading::feed (glow, *processor.meterManagers[(size_t) Meter_Master::barManager (i)],
                             Meter_Master::barChannel (i), Meter_Master::isPeakBar (i) ? Meter_Reading::peakLift : 1.0);
        if (!show)
        {
            // Only the displayed state is restored; the ramp step taken by feed stays taken.
            glow.value = shownValue;
            glow.sumX = shownX;
        }
    }
}
