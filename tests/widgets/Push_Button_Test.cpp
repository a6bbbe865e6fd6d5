// On/off push buttons: which picture shows in each form and state.
#include "Synthetic_Strip.h"
#include "widgets/On_Off_Push_Image_Button.h"

#include <gtest/gtest.h>

namespace
{
juce::Image solid (juce::uint8 red, int w = 10, int h = 8)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear (image.getBounds(), juce::Colour (red, 0x40, 0x80));
    return image;
}

juce::MouseEvent mouseEventFor (juce::Component& c)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             { 5.0f, 4.0f },
             {},
             0.0f,
             0.0f,
             0.0f,
             0.0f,
             0.0f,
             &c,
             &c,
             now,
             { 5.0f, 4.0f },
             now,
             1,
             false };
}

struct Button_Fixture
{
    On_Off_Push_Image_Button outer { 1 };
    On_Off_Push_Image_Button_E& inner = *outer.button;

    Button_Fixture() { outer.setBounds (0, 0, 10, 8); }
    void onOffForm()
    {
        outer.onImage = solid (1);
        outer.offImage = solid (2);
        outer.pressImage = solid (3);
        inner.setImage (outer.onImage, outer.offImage, outer.pressImage, true);
    }
    int shown() { return frameAt (render (inner), 5, 4); }
};
} // namespace

TEST (On_Off_Push_Image_Button, StripFormShowsTheFrameOfTheStateAtSetImageOnly)
{
    Button_Fixture f;
    f.inner.setToggleState (true, juce::sendNotificationSync);
    f.inner.setImage (syntheticStrip (2, 10, 8), 2, false, true);
    EXPECT_EQ (f.shown(), 1); // the lower, "on" half
    f.inner.setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (f.shown(), 1); // still, until setImage again
    f.inner.setImage (syntheticStrip (2, 10, 8), 2, false, true);
    EXPECT_EQ (f.shown(), 0);

    // A press in the strip form changes nothing.
    f.outer.mouseDown (mouseEventFor (f.inner));
    EXPECT_FALSE (f.outer.pressed);
    EXPECT_EQ (f.shown(), 0);
}

TEST (On_Off_Push_Image_Button, OneFrameStretchedCoversTheButtonPlusOnePixel)
{
    Button_Fixture f;
    f.outer.setBounds (0, 0, 30, 20);
    f.inner.setImage (syntheticStrip (1, 10, 8), 1, false, true);
    for (bool state : { false, true })
    {
        f.inner.setToggleState (state, juce::sendNotificationSync);
        const auto out = render (f.inner);
        EXPECT_GE (out.getPixelAt (29, 19).getAlpha(), 250); // resampled edge, but covered
        EXPECT_GE (out.getPixelAt (0, 0).getAlpha(), 250);
    }
}

TEST (On_Off_Push_Image_Button, OnOffFormFollowsClicksAndThePressedPicture)
{
    Button_Fixture f;
    f.onOffForm();
    EXPECT_EQ (f.shown(), 2);

    // The state's picture after each click notification, at full opacity.
    f.inner.setAlpha (0.99f);
    f.inner.setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (f.shown(), 1);
    EXPECT_EQ (f.inner.getAlpha(), 1.0f);

    // Pressed look (as a press over the button leaves it), then the mouse leaving restores the state's picture.
    f.inner.currentImage = f.outer.pressImage;
    f.outer.pressed = true;
    EXPECT_EQ (f.shown(), 3);
    f.outer.mouseExit (mouseEventFor (f.inner));
    EXPECT_FALSE (f.outer.pressed);
    EXPECT_EQ (f.shown(), 1);

    // A press with the mouse elsewhere leaves everything as it was.
    f.outer.mouseDown (mouseEventFor (f.inner));
    EXPECT_FALSE (f.outer.pressed);
}

TEST (On_Off_Push_Image_Button, MissingPicturesAndBadFrameCountsDrawNothing)
{
    Button_Fixture f;
    f.inner.setImage (juce::Image(), 1, false, true);
    EXPECT_EQ (f.inner.stripFrames, 0);
    EXPECT_EQ (render (f.inner).getPixelAt (5, 4).getAlpha(), 0);
    f.inner.setImage (syntheticStrip (2, 10, 8), 0, false, true); // refused
    EXPECT_EQ (f.inner.stripFrames, 0);
    f.inner.setImage (juce::Image(), juce::Image(), juce::Image(), true);
    EXPECT_EQ (f.inner.stripFrames, 0);
    EXPECT_EQ (render (f.inner).getPixelAt (5, 4).getAlpha(), 0);
}
