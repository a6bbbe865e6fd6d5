// What the meters repaint: a bar only when its picture moves by a whole pixel, and a sliding glow only in the rows
// the slide can alter.
#include "tests/editor/Editor_Fixture.h"

#include "widgets/Picture_Cache.h"

namespace
{
// Paints the meter on its own into a fresh transparent image of its size, so that two renders can
// be compared pixel by pixel.
juce::Image render (One_ImageMeter& meter)
{
    juce::Image image (juce::Image::ARGB, meter.getWidth(), meter.getHeight(), true);
    juce::Graphics g (image);
    meter.paintEntireComponent (g, true);
    return image;
}
} // namespace

using Meter_Repaint_Test = Editor_Fixture;

TEST_F (Meter_Repaint_Test, GlowSlideChangesOnlyTheReportedRows)
{
    // Scale 1.37 gives sizes off whole multiples: 64 x 1.37 truncates to 87 and 510 x 1.37 to 698.
    for (const float s : { 1.0f, 0.5f, 1.37f })
    {
        One_ImageMeter glow;
        glow.setBounds (0, 0, (int) (64.0f * s), (int) (510.0f * s));
        glow.setOverlayImage (Picture_Cache::get (249), s);
        glow.minDb = -50.0f;
        glow.maxDb = 0.0f;
        // With nothing painted yet, any request reports the whole component.
        EXPECT_EQ (glow.overlayChange (10, 20).getBounds(), glow.getLocalBounds()) << "before the first paint";
        render (glow);
        for (const auto& [from, to] : { std::pair { -40.0f, -38.0f }, { -30.0f, -5.0f }, { -2.0f, -49.0f } })
        {
            glow.updateValue (juce::Decibels::decibelsToGain (from));
            const int riseA = glow.overlayRise();
            const auto a = render (glow);
            glow.updateValue (juce::Decibels::decibelsToGain (to));
            const int riseB = glow.overlayRise();
            const auto b = render (glow);
            const auto change = glow.overlayChange (riseA, riseB);
            // Each slide must report fewer rows than the full height, so the pixel check below
            // cannot pass by covering everything.
            EXPECT_LT (change.getBounds().getHeight(), glow.getHeight()) << "scale " << s;
            int outside = 0;
            // Any pixel that differs between the two renders but lies outside the reported region
            // counts as a miss.
            for (int y = 0; y < a.getHeight(); ++y)
                for (int x = 0; x < a.getWidth(); ++x)
                    if (a.getPixelAt (x, y) != b.getPixelAt (x, y) && !change.containsPoint ({ x, y }))
                        ++outside;
            EXPECT_EQ (outside, 0) << "scale " << s << ", " << from << " -> " << to << " dB";
        }
    }
}

TEST_F (Meter_Repaint_Test, BarsRepaintOnlyWhenAPixelMoves)
{
    auto editor = editorAt (1.0f);
    auto& meters = *editor->meterMaster;
    // Writes both channels of sources 1 to 4 and ticks twice, because the bars take a new level
    // only every other tick.
    auto feed = [&] (double level)
    {
        for (int m : { 1, 2, 3, 4 })
        {
            processor->meterManagers[(size_t) m]->displayLevel[0] = level;
            processor->meterManagers[(size_t) m]->displayLevel[1] = level;
        }
        meters.tick();
        meters.tick();
    };
    feed (0.02);
    const int afterFirst = meters.barRepaints;
    EXPECT_EQ (afterFirst, 8);
    // A relative change of 1e-7 is under 1e-6 dB, well short of any pixel.
    feed (0.02 * (1.0 + 1e-7)); // a level change far below one pixel
    EXPECT_EQ (meters.barRepaints, afterFirst);
    // Doubling the level is about +6 dB, which moves each bar again, so eight more repaints
    // follow.
    feed (0.04);
    EXPECT_EQ (meters.barRepaints, afterFirst + 8);
}
