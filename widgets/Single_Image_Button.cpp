/*
 * Builds the switch from a picture component with a toggle on top, and binds the toggle to a
 * parameter when one matches. Each press on a bound toggle opens an undo step.
 */
#include "widgets/Single_Image_Button.h"

#include "processor/PluginProcessor.h"
#include "processor/Undo_Step.h"
#include "widgets/Image_Button_Parts.h"
#include "widgets/Parameter_Attachment.h"

Single_Image_Button::Single_Image_Button (QM_Plugin_Template& p, const juce::String& parameterId, bool, bool)
    : processor (p)
{
    imageComponent = Image_Button_Parts::makePicture();
    addAndMakeVisible (*imageComponent);
    toggle = Image_Button_Parts::makeToggle();
    addAndMakeVisible (*toggle);
    attachment = Parameter_Attachment::button (processor, parameterId, *toggle);
    // Listening with children included lets mouseDown see presses on the toggle, which lies above
    // the picture.
    addMouseListener (this, true);
}

Single_Image_Button::~Single_Image_Button()
{
    // The attachment goes first, while the toggle it is bound to still exists.
    attachment.reset();
    removeMouseListener (this);
}

void Single_Image_Button::setImage (const juce::Image& on, const juce::Image& off)
{
    onImage = on;
    offImage = off;
    Change_Image();
}

void Single_Image_Button::Change_Image()
{
    Image_Button_Parts::show (*imageComponent, toggle->getToggleState() ? onImage : offImage);
}

void Single_Image_Button::mouseDown (const juce::MouseEvent& e)
{
    // A click on a bound toggle is one undo step; the values still pending belong to the step before.
    if (attachment != nullptr && e.eventComponent == toggle.get())
        Undo_Step::begin (processor);
}
