// Image meters: level to frame or value, the window and its clamps, and what each paint mode reveals.
#include "Synthetic_Strip.h"
#include "widgets/Multi_ImageMeter.h"
#include "widgets/One_ImageMeter.h"

#include <gtest/gtest.h>

TEST (Multi_ImageMeter, LevelMapsThroughTheDecibelWindow)
{
    Multi_ImageMeter meter;
    meter.minDb = -20.0f;
    meter.maxDb = 0.0f; // the owner never sets the scale: it follows the window
    meter.setImage (syntheticStrip (21, 4, 2), 21, true, false);
    const struct
    {
        double level, t;
    } cases[] = { { 0.0, 0.0 },
                  { -1.0, 0.0 },
                  { 0.05, 0.0 },
                  { 0.1, 0.0 },
                  { 0.31622776601683794, 0.5 },
                  { 1.0, 1.0 },
                  { 2.0, 1.0 },
                  { std::numeric_limits<double>::quiet_NaN(), 0.0 },
                  { std::numeric_limits<double>::infinity(), 1.0 } };
    for (const auto& c : cases)
    {
        meter.updateFrame (c.level);
        EXPECT_NEAR (meter.shownLevel, c.t, 1e-5) << "level " << c.level;
    }
    meter.updateFrame (0.31622776601683794); // -10 dB
    EXPECT_EQ (meter.frame, 10.0f);

    meter.power = 2.0f;
    meter.updateFrame (0.31622776601683794);
    EXPECT_NEAR (meter.shownLevel, 0.25, 1e-5);

    // An empty window shows the first frame rather than dividing by zero.
    meter.power = 1.0f;
    meter.minDb = meter.maxDb = -6.0f;
    meter.updateFrame (1.0);
    EXPECT_EQ (meter.frame, 0.0f);
}

TEST (Multi_ImageMeter, FramesRoundTiesToEvenAndOffsetsRoundUp)
{
    Multi_ImageMeter meter;
    meter.setImage (fractionalStrip (3, 4, 100), 3, true, false);
    meter.setBounds (0, 0, 4, 10);
    EXPECT_NEAR (meter.frameHeight, 33.333f, 1e-3f);
    meter.useScale = false;
    meter.minDb = -100.0f;
    meter.maxDb = 0.0f;
    const struct
    {
        double level;
        float frame, offset;
    } cases[] = { { std::pow (10.0, -75.0 / 20.0), 0.0f, 0.0f }, // t = 0.25: 0.5 frames, tie to 0
                  { std::pow (10.0, -25.0 / 20.0), 2.0f, 67.0f }, // t = 0.75: 1.5 frames, tie to 2
                  { std::pow (10.0, -50.0 / 20.0), 1.0f, 34.0f } }; // row 34, not 33
    for (const auto& c : cases)
    {
        meter.updateFrame (c.level);
        EXPECT_EQ (meter.frame, c.frame);
        EXPECT_EQ (meter.frameOffsetY, c.offset);
        EXPECT_EQ (frameAt (render (meter), 1, 0), (int) c.frame); // the first row drawn is the frame's own
    }
}

TEST (Multi_ImageMeter, InversionTakesEffectFromTheNextUpdate)
{
    Multi_ImageMeter meter;
    meter.setBounds (0, 0, 4, 2);
    meter.setImage (syntheticStrip (5, 4, 2), 5, true, true);
    EXPECT_EQ (meter.frame, 0.0f);
    EXPECT_EQ (frameAt (render (meter)), 0);
    meter.updateFrame (0.0);
    EXPECT_EQ (meter.frame, 4.0f);
    EXPECT_EQ (frameAt (render (meter)), 4);

    meter.setImage (syntheticStrip (5, 4, 2), 0, true, false); // no frames: refused
    EXPECT_EQ (meter.frameCount, 5.0f);
    EXPECT_TRUE (meter.inverted);
}

namespace
{
juce::Image solidImage (int w, int h)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear (image.getBounds(), juce::Colours::white);
    return image;
}

// Where the meter drew: the lit columns or rows of a render.
struct Coverage
{
    int left, right, top, bottom; // inclusive bounds of the drawn pixels, -1 when none
};

Coverage coverage (const juce::Image& out)
{
    Coverage c { -1, -1, -1, -1 };
    for (int y = 0; y < out.getHeight(); ++y)
        for (int x = 0; x < out.getWidth(); ++x)
            if (out.getPixelAt (x, y).getAlpha() > 127)
            {
                c.left = c.left < 0 ? x : juce::jmin (c.left, x);
                c.right = juce::jmax (c.right, x);
                c.top = c.top < 0 ? y : c.top;
                c.bottom = y;
            }
    return c;
}
} // namespace

TEST (One_ImageMeter, ValueIsClampedAndPicksTheSumZone)
{
    One_ImageMeter meter;
    meter.minDb = -20.0f;
    meter.maxDb = 0.0f;
    meter.setImage_with_Sum ({}, 2, solidImage (10, 6), 2.0f, 10, 3, 5, -4);
    EXPECT_EQ (meter.sumXHigh, 30);
    EXPECT_EQ (meter.sumXMid, 20);
    EXPECT_EQ (meter.sumXLow, 12);
    EXPECT_EQ (meter.sumY, 6);
    EXPECT_EQ (meter.overlayWidth, 20.0f);
    const auto levelFor = [] (double t) { return (float) std::pow (10.0, (-20.0 + 20.0 * t) / 20.0); };
    const struct
    {
        float level;
        double value;
        int sumX;
    } cases[] = { { 0.0f, 0.001, 12 },           { 5.0f, 0.997, 30 },         { levelFor (0.3), 0.3, 20 },
                  { levelFor (0.29), 0.29, 12 }, { levelFor (0.7), 0.7, 20 }, { levelFor (0.71), 0.71, 30 } };
    for (const auto& c : cases)
    {
        meter.updateValue (c.level);
        EXPECT_NEAR (meter.value, c.value, 1e-4) << "level " << c.level;
        EXPECT_EQ (meter.sumX, c.sumX) << "level " << c.level;
    }
}

TEST (One_ImageMeter, EachModeRevealsItsPartOfThePicture)
{
    const int W = 200, H = 100;
    const struct
    {
        int mode;
        double value;
        Coverage expected;
    } cases[] = {
        { 1, 0.25, { 150, 199, 0, 99 } }, // right part, growing to the left
        { 2, 0.25, { 0, 49, 0, 99 } }, // left part, growing to the right
        { 3, 0.25, { 0, 199, 75, 99 } }, // lower part, growing upwards
        { 4, 0.25, { 0, 199, 0, 24 } }, // upper part, growing downwards
        { 5, 0.25, { 0, 199, 75, 99 } }, // the whole picture slid up by the value
        { 2, 0.997, { 0, 198, 0, 99 } }, // never the whole width
        { 0, 0.5, { -1, -1, -1, -1 } }, // nothing
    };
    for (const auto& c : cases)
    {
        One_ImageMeter meter;
        meter.setBounds (0, 0, W, H);
        meter.setImage_with_Sum (solidImage (W, H), c.mode, {}, 1.0f, 0, 0, 0, 0);
        meter.sumVisible = false;
        meter.value = c.value;
        const auto got = coverage (render (meter));
        EXPECT_EQ (got.left, c.expected.left) << "mode " << c.mode;
        EXPECT_EQ (got.right, c.expected.right) << "mode " << c.mode;
        EXPECT_EQ (got.top, c.expected.top) << "mode " << c.mode;
        EXPECT_EQ (got.bottom, c.expected.bottom) << "mode " << c.mode;
    }
}

TEST (One_ImageMeter, OverlaysRideOnTheLevelEvenWithoutAPicture)
{
    One_ImageMeter meter;
    meter.setBounds (0, 0, 40, 100);
    meter.setImage_with_Sum ({}, 0, solidImage (4, 2), 1.0f, 10, 0, 0, 0);
    meter.updateValue (0.063f); // about 0.6 of the default window: the middle zone
    meter.value = 0.6;
    const auto got = coverage (render (meter));
    EXPECT_EQ (got.left, 10);
    EXPECT_EQ (got.right, 13);
    EXPECT_EQ (got.top, 40);
    EXPECT_EQ (got.bottom, 41);
}
