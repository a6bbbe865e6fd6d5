/*
 * Drives four image meters from the processor's left-channel output level. The constructor makes
 * them ignore the mouse and sets each to zero. Set_Mater_Scale gives them their dB windows, and
 * layoutTubes sizes and places them from the shared UI scale. The timer feeds the peak and RMS
 * meter managers into them. Nothing here starts the timer, and the destructor stops it so no
 * callback reaches a dying component.
 */
#include "editor/For_Anime_Meter.h"

#include "editor/Meter_Reading.h"
#include "processor/PluginProcessor.h"
#include "widgets/Picture_Cache.h"

namespace
{
// Offsets in unscaled layout units, indexed by the Tube enum (A, B, C, D). A and C use one
// picture, and B and D use the other.
constexpr float tubeX[4] = { 4.0f, 12.0f, 58.0f, 50.0f };
constexpr int tubePicture[4] = { 167, 168, 167, 168 };
// Unscaled bar height. It is shrunk by the same 0.8 factor as the picture widths.
constexpr int barPictureHeight = 612;
} // namespace

For_Anime_Meter::For_Anime_Meter (QM_Plugin_Template& owner)
    : processor (owner)
{
    setInterceptsMouseClicks (false, false);
    for (auto& tube : tubeMeters)
    {
        tube = std::make_unique<One_ImageMeter>();
        tube->setInterceptsMouseClicks (false, false);
        tube->updateValue (0.0f);
    }
    // Children are added in the order B, D, A, C, so the peak tubes A and C sit above the RMS
    // tubes.
    for (const int i : { tubeB, tubeD, tubeA, tubeC })
        addAndMakeVisible (*tubeMeters[(size_t) i]);
}

For_Anime_Meter::~For_Anime_Meter()
{
    stopTimer();
}

void For_Anime_Meter::Set_Mater_Scale (const int& reference)
{
    for (int i = 0; i < 4; ++i)
    {
        auto& tube = *tubeMeters[(size_t) i];
        if (i == tubeA || i == tubeC)
        {
            tube.minDb = -48.0f;
            tube.maxDb = 1.0f;
            tube.power = 1.0f;
        }
        else
        {
            // The RMS window follows the reference. Reference 0 gives -130..-10 dB, and +6 gives
            // -124..-4 dB. The peak tubes keep a fixed -48..+1 dB.
            tube.minDb = (float) ((double) reference - 130.0);
            tube.maxDb = (float) ((double) reference - 10.0);
            tube.power = 13.8f;
        }
    }
}

void For_Anime_Meter::layoutTubes()
{
    const double s = (double) processor.uiScaleCurrent.load();
    for (int i = 0; i < 4; ++i)
    {
        auto& tube = *tubeMeters[(size_t) i];
        const auto picture = Picture_Cache::get (tubePicture[i]);
        // A missing picture gives zero width, so the tube collapses instead of sizing from an
        // invalid image.
        const double width = picture.isValid() ? picture.getWidth() : 0.0;
        // At scale 1.5, tube B sits at x 18 and is 612 × 0.8 × 1.5 = 734 pixels tall.
        tube.setBounds ((int) (tubeX[i] * s), 0, (int) (width * 0.8 * s), (int) (barPictureHeight * 0.8 * s));
        // The tube picture rides as the meter's cap: drawn at full size from the top of the lit part.
        tube.setImage_with_Sum (juce::Image(), 0, picture, (float) s, 0, 0, 0, 0);
    }
}

void For_Anime_Meter::timerCallback()
{
    // While hidden, the tubes keep their last reading and are not repainted.
    if (!isVisible())
        return;
    auto& peak = *processor.meterManagers[QM_Plugin_Template::meterOutputPeak];
    auto& rms = *processor.meterManagers[QM_Plugin_Template::meterOutputRms];
    // All four tubes read the left channel. The peak tubes get Meter_Reading::peakLift and the RMS
    // tubes a factor of 1.0.
    Meter_Reading::feed (*tubeMeters[tubeA], peak, Meter_Reading::left, Meter_Reading::peakLift);
    Meter_Reading::feed (*tubeMeters[tubeB], rms, Meter_Reading::left, 1.0);
    tubeMeters[tubeA]->repaint();
    tubeMeters[tubeB]->repaint();
    Meter_Reading::feed (*tubeMeters[tubeC], peak, Meter_Reading::left, Meter_Reading::peakLift);
    Meter_Reading::feed (*tubeMeters[tubeD], rms, Meter_Reading::left, 1.0);
    tubeMeters[tubeC]->repaint();
    tubeMeters[tubeD]->repaint();
}
