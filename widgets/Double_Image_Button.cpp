/*
 * Drives a two-segment selector. The constructor stacks the optional lights, the picture and two
 * invisible toggles, and binds each toggle to its parameter through an attachment. Change_Image
 * picks one of four pictures from the two toggle states and shows each light whose toggle is on. A
 * press over a toggle may open an undo step, swaps in a pressed picture and hides that segment's
 * light. The release redraws from the toggle states and resets the lights.
 */
#include "widgets/Double_Image_Button.h"

#include "platform/Pointer_Layer.h"
#include "processor/PluginProcessor.h"
#include "processor/Undo_Step.h"
#include "widgets/Image_Button_Parts.h"
#include "widgets/Parameter_Attachment.h"

Double_Image_Button::Double_Image_Button (QM_Plugin_Template& p, const juce::String& parameterId1,
                                          const juce::String& parameterId2, bool withLights)
    : processor (p)
    , lightsOn (withLights)
{
    // Back to front: the lights, the picture, the toggles.
    if (withLights)
    {
        light1 = Image_Button_Parts::makePicture();
        addAndMakeVisible (*light1);
        light2 = Image_Button_Parts::makePicture();
        addAndMakeVisible (*light2);
    }
    imageComponent = Image_Button_Parts::makePicture();
    addAndMakeVisible (*imageComponent);
    toggle1 = Image_Button_Parts::makeToggle();
    addAndMakeVisible (*toggle1);
    attachment1 = Parameter_Attachment::button (processor, parameterId1, *toggle1);
    toggle2 = Image_Button_Parts::makeToggle();
    addAndMakeVisible (*toggle2);
    attachment2 = Parameter_Attachment::button (processor, parameterId2, *toggle2);
    // Listening to nested children as well makes presses on the toggles reach mouseDown and
    // mouseUp here, with eventComponent naming the toggle that was hit.
    addMouseListener (this, true);
}

Double_Image_Button::~Double_Image_Button()
{
    attachment1.reset();
    attachment2.reset();
    removeMouseListener (this);
}

void Double_Image_Button::setImage (const juce::Image& i1, const juce::Image& i2, const juce::Image& i3,
                                    const juce::Image& i4, const juce::Image& i5, const juce::Image& i6,
                                    const juce::Image& i7, const juce::Image& i8)
{
    image1 = i1, image2 = i2, image3 = i3, image4 = i4;
    image5 = i5, image6 = i6, image7 = i7, image8 = i8;
    // The pressed pictures take part only once setImage has run; until then mouseDown leaves the
    // picture alone.
    pressMode = true;
    Change_Image();
}

void Double_Image_Button::set_Light_Image (const juce::Image& light1Image, const float& alpha1,
                                           const juce::Image& light2Image, const float& alpha2)
{
    // A selector built without lights never made its light components, so the call returns without
    // changing anything.
    if (light1 == nullptr || light2 == nullptr)
        return;
    Image_Button_Parts::show (*light1, light1Image);
    Image_Button_Parts::show (*light2, light2Image);
    light1->setAlpha (alpha1);
    light2->setAlpha (alpha2);
    Change_Image();
}

void Double_Image_Button::Change_Image()
{
    const bool on1 = toggle1->getToggleState(), on2 = toggle2->getToggleState();
    // Both on shows image1, only the first image2, only the second image3, neither image4; for
    // example, the first off and the second on shows image3.
    Image_Button_Parts::show (*imageComponent, on1 ? (on2 ? image1 : image2) : (on2 ? image3 : image4));
    if (lightsOn && light1 != nullptr && light2 != nullptr)
    {
        light1->setVisible (on1);
        light2->setVisible (on2);
    }
}

void Double_Image_Button::mouseDown (const juce::MouseEvent& e)
{
    auto& pointer = Pointer_Layer::get();
    const bool over1 = pointer.isOver (*toggle1), over2 = pointer.isOver (*toggle2);
    // Only a press that lands on a bound toggle opens an undo step; a press on an unbound toggle
    // or on the picture records none.
    if ((attachment1 != nullptr && e.eventComponent == toggle1.get())
        || (attachment2 != nullptr && e.eventComponent == toggle2.get()))
        Undo_Step::begin (processor); // the click is one undo step
    if (pressMode)
    {
        // The pressed picture follows the other segment: pressing the first shows image6 when the
        // second is on and image8 otherwise.
        if (over1)
            Image_Button_Parts::show (*imageComponent, toggle2->getToggleState() ? image6 : image8);
        else if (over2)
            Image_Button_Parts::show (*imageComponent, toggle1->getToggleState() ? image5 : image7);
        if (over1 || over2)
            pressed = true;
    }
    if (lightsOn && light1 != nullptr && light2 != nullptr)
    {
        if (over1)
        {
            light1->setVisible (false);
            lightHeld1 = true;
        }
        else if (over2)
        {
            light2->setVisible (false);
            lightHeld2 = true;
        }
    }
}

void Double_Image_Button::mouseUp (const juce::MouseEvent&)
{
    if (pressMode && pressed)
    {
        Change_Image();
        pressed = false;
    }
    if (lightsOn && light1 != nullptr && light2 != nullptr && (lightHeld1 || lightHeld2))
    {
        light1->setVisible (toggle1->getToggleState());
        light2->setVisible (!toggle1->getToggleState());
        lightHeld1 = lightHeld2 = false;
    }
}
