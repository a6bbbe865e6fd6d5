/*
 * A toggle button that listens to its own clicks and paints an image. The strip form of setImage
 * picks frame 0 or 1 from lastState and fixes that frame's offset. The picture form keeps the on,
 * off and third images, and buttonClicked switches currentImage between on and off. paint draws
 * the chosen frame, stretched to the component or at frame size, enlarged by overdraw.
 */
#include "widgets/On_Off_Push_Image_Button_E.h"

On_Off_Push_Image_Button_E::On_Off_Push_Image_Button_E()
{
    addListener (this);
    setWantsKeyboardFocus (false);
    // lastState chooses the strip frame in setImage, so it must hold the current state before that
    // call.
    lastState = getToggleState();
}

On_Off_Push_Image_Button_E::~On_Off_Push_Image_Button_E()
{
    removeListener (this);
}

void On_Off_Push_Image_Button_E::setImage (const juce::Image& strip, const int& frames, const bool& isHorizontal,
                                           const bool& isStretched)
{
    if (frames < 1)
        return;
    imageMode = 0;
    // All three pictures become the strip, so on and off share its frames.
    currentImage = onImage = offImage = strip;
    if (!strip.isValid())
    {
        stripFrames = 0;
        return;
    }
    stripFrames = frames;
    horizontal = isHorizontal;
    stretch = isStretched;
    // A one-frame strip shows frame 0 in both states.
    const int frame = juce::jmin (lastState ? 1 : 0, frames - 1);
    if (horizontal)
    {
        frameHeight = strip.getHeight();
        frameWidth = strip.getWidth() / frames;
        frameOffsetX = frame * frameWidth;
    }
    else
    {
        frameWidth = strip.getWidth();
        frameHeight = strip.getHeight() / frames;
        frameOffsetY = frame * frameHeight;
    }
}

void On_Off_Push_Image_Button_E::setImage (const juce::Image& on, const juce::Image& off, const juce::Image& third,
                                           const bool& isStretched)
{
    imageMode = 2;
    currentImage = getToggleState() ? on : off;
    onImage = on;
    offImage = off;
    thirdImage = third;
    if (!currentImage.isValid())
    {
        stripFrames = 0;
        return;
    }
    stripFrames = 1;
    horizontal = false;
    stretch = isStretched;
    frameWidth = currentImage.getWidth();
    frameHeight = currentImage.getHeight();
}

void On_Off_Push_Image_Button_E::buttonClicked (juce::Button* b)
{
    if (b != this)
        return;
    lastState = getToggleState();
    // Only the picture form changes what is drawn, but lastState is updated in both forms.
    if (imageMode != 0)
    {
        setAlpha (1.0f);
        currentImage = lastState ? onImage : offImage;
        repaint();
    }
}

void On_Off_Push_Image_Button_E::paint (juce::Graphics& g)
{
    if (stripFrames < 1 || !currentImage.isValid() || frameWidth < 1 || frameHeight < 1)
        return;
    // overdraw (1 by default) enlarges the drawn size, truncated. For example, a stretched button
    // 40 wide draws 41 pixels wide.
    const int w = stretch ? (int) ((float) getWidth() + overdraw) : (int) ((float) frameWidth + overdraw);
    const int h = stretch ? (int) ((float) getHeight() + overdraw) : (int) ((float) frameHeight + overdraw);
    if (w < 1 || h < 1)
        return;
    const bool single = stripFrames == 1;
    // A single picture is drawn from its origin; a strip is drawn from the stored offset along its
    // axis.
    const int sx = single || !horizontal ? 0 : frameOffsetX;
    const int sy = single || horizontal ? 0 : frameOffsetY;
    g.drawImage (currentImage, 0, 0, w, h, sx, sy, frameWidth, frameHeight);
}
