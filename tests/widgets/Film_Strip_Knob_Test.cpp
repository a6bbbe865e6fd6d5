// Film-strip and rotating knobs: the frame or angle drawn for a value.
#include "Synthetic_Strip.h"
#include "widgets/Multi_Image_Knob.h"
#include "widgets/Single_Image_Knob2.h"

#include <gtest/gtest.h>

namespace
{
struct Knob_Fixture
{
    Multi_Image_Knob knob { 0, true };

    Knob_Fixture (int frames, double min, double max, bool vertical = true)
    {
        knob.setRange (min, max);
        knob.setImage (syntheticStrip (frames, 8, 6, vertical), frames, !vertical);
        knob.setBounds (0, 0, 8, 6);
        knob.drawWidth = 8;
        knob.drawHeight = 6;
    }

    int shown (double value)
    {
        knob.setValue (value, juce::dontSendNotification);
        knob.Update();
        return frameAt (render (knob));
    }
};
} // namespace

TEST (Multi_Image_Knob, ValueSelectsTheNearestFrameWithTiesToEven)
{
    Knob_Fixture f (81, 0.0, 10.0);
    const struct
    {
        double value;
        int frame;
    } cases[]
        = { { 0.0, 0 }, { 10.0, 80 }, { 5.0, 40 }, { 40.5 / 8.0, 40 }, { 41.5 / 8.0, 42 }, { 0.06, 0 }, { 0.07, 1 } };
    for (const auto& c : cases)
        EXPECT_EQ (f.shown (c.value), c.frame) << "value " << c.value;
    EXPECT_EQ (f.knob.sourceY, 1 * 6); // the row offset of the last frame shown
}

TEST (Multi_Image_Knob, SideBySideStripsAndOneFrameStrips)
{
    Knob_Fixture sideBySide (5, 0.0, 4.0, false);
    EXPECT_EQ (sideBySide.shown (3.0), 3);
    EXPECT_EQ (sideBySide.knob.sourceX, 3 * 8);

    Knob_Fixture single (1, 0.0, 1.0);
    EXPECT_EQ (single.shown (0.0), 0);
    EXPECT_EQ (single.shown (1.0), 0);

    Multi_Image_Knob wide (0, true);
    wide.setRange (0.0, 1.0);
    wide.setImage (juce::Image (juce::Image::ARGB, 1000, 10, true), 3, true);
    EXPECT_EQ (wide.frameWidth, 333);
}

TEST (Multi_Image_Knob, RangeChangedAfterTheStripKeepsTheOldFactor)
{
    Knob_Fixture f (11, 0.0, 10.0);
    f.knob.setRange (0.0, 20.0);
    EXPECT_EQ (f.shown (20.0), 10); // 20 frames' worth, held to the last frame of the strip
    EXPECT_EQ (f.shown (5.0), 5);
}

TEST (Multi_Image_Knob, BadGeometryIsRefusedOrShowsTheFirstFrame)
{
    Knob_Fixture f (11, 0.0, 10.0);
    f.knob.setImage (syntheticStrip (4, 8, 6), 0, false); // no frames: refused, the old strip stays
    EXPECT_EQ (f.knob.frameCount, 11);
    EXPECT_EQ (f.shown (10.0), 10);

    Knob_Fixture empty (11, 3.0, 3.0); // a range of one value divides by nothing
    EXPECT_EQ (empty.shown (3.0), 0);

    f.knob.drawWidth = 0; // nothing to draw at no size
    f.knob.Update();
    EXPECT_EQ (render (f.knob).getPixelAt (1, 1).getAlpha(), 0);
}

TEST (Single_Image_Knob2, AngleFollowsTheValueLinearlyOrAlongTheSkew)
{
    const double k = Single_Image_Knob2::degreesToRadians;
    Single_Image_Knob2 knob (true);
    knob.setRange (0.8, 2.0);
    knob.startDegrees = -135.0;
    knob.skewed = true;
    knob.skewCentre = 1.0;
    const struct
    {
        double value, expectedDegrees;
    } cases[] = { { 0.8, -135.0 }, { 1.0, 0.0 }, { 2.0, 135.0 } };
    for (const auto& c : cases)
    {
        knob.setValue (c.value, juce::dontSendNotification);
        knob.update_Knob_Rad (270.0);
        EXPECT_NEAR (knob.angle, c.expectedDegrees * k, 1e-9) << "value " << c.value;
    }

    // The angle only moves when the owner asks again.
    knob.setValue (0.8, juce::dontSendNotification);
    EXPECT_NEAR (knob.angle, 135.0 * k, 1e-9);

    // A skew centre outside the range would divide by zero: the knob turns linearly instead.
    knob.skewCentre = 2.0;
    knob.setValue (1.4, juce::dontSendNotification);
    knob.update_Knob_Rad (270.0);
    EXPECT_NEAR (knob.angle, 0.0, 1e-9);

    knob.setRange (1.0, 1.0, 0.0);
    knob.update_Knob_Rad (270.0);
    EXPECT_NEAR (knob.angle, -135.0 * k, 1e-9);
}

TEST (Single_Image_Knob2, DrawsThePictureTurnedAboutItsCentre)
{
    // A picture lit only in its top half; turned half a revolution, the light is in the bottom half.
    juce::Image picture (juce::Image::ARGB, 20, 20, true);
    picture.clear ({ 0, 0, 20, 10 }, juce::Colours::white);
    Single_Image_Knob2 knob (true);
    knob.knobImage = picture;
    knob.setRange (0.0, 1.0);
    knob.setBounds (0, 0, 20, 20);
    knob.setValue (1.0, juce::dontSendNotification);
    knob.update_Knob_Rad (180.0 / (Single_Image_Knob2::degreesToRadians * 180.0 / juce::MathConstants<double>::pi));
    const auto out = render (knob);
    EXPECT_EQ (out.getPixelAt (10, 3).getAlpha(), 0);
    EXPECT_GT (out.getPixelAt (10, 16).getAlpha(), 200);
}
