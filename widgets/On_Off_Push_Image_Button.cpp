/*
 * Hosts the inner toggle so that it fills the component. In the on/off picture form only, a held
 * press swaps in pressImage. The inner button's buttonClicked restores the on or off picture after
 * a click, and mouseExit restores it if the pointer leaves first.
 */
#include "widgets/On_Off_Push_Image_Button.h"

On_Off_Push_Image_Button::On_Off_Push_Image_Button (int)
    : button (std::make_unique<On_Off_Push_Image_Button_E>())
{
    addAndMakeVisible (*button);
    addMouseListener (this, true);
}

On_Off_Push_Image_Button::~On_Off_Push_Image_Button()
{
    removeMouseListener (this);
}

void On_Off_Push_Image_Button::resized()
{
    button->setBounds (0, 0, getWidth(), getHeight());
}

void On_Off_Push_Image_Button::mouseDown (const juce::MouseEvent&)
{
    if (button->imageMode != 2 || !button->isMouseOver (false))
        return;
    button->setAlpha (0.99f);
    button->currentImage = pressImage;
    pressed = true;
    button->repaint();
}

void On_Off_Push_Image_Button::mouseExit (const juce::MouseEvent&)
{
    if (button->imageMode != 2 || !pressed)
        return;
    button->setAlpha (1.0f);
    button->currentImage = button->getToggleState() ? onImage : offImage;
    pressed = false;
    button->repaint();
}
