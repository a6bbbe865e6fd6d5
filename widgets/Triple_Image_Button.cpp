/*
 * Shows one of three segment pictures chosen by the first toggle that is on, with a glowing light
 * behind it for that segment. While the mouse is down over a toggle, a pressed picture replaces it
 * and that segment's light is hidden. setImage turns on press mode, so pressed pictures appear
 * only after it has run; set_Light_Image supplies the lights and their opacity. The pressed and
 * lightHeld flags carry state from mouseDown to mouseUp, which restores the normal look.
 */
#include "widgets/Triple_Image_Button.h"

#include "platform/Pointer_Layer.h"
#include "widgets/Image_Button_Parts.h"

Triple_Image_Button::Triple_Image_Button (QM_Plugin_Template& p, bool, bool)
    : processor (p)
{
    // Back to front: the lights, the picture, the toggles.
    light1 = Image_Button_Parts::makePicture();
    addAndMakeVisible (*light1);
    light2 = Image_Button_Parts::makePicture();
    addAndMakeVisible (*light2);
    light3 = Image_Button_Parts::makePicture();
    addAndMakeVisible (*light3);
    imageComponent = Image_Button_Parts::makePicture();
    addAndMakeVisible (*imageComponent);
    toggle1 = Image_Button_Parts::makeToggle();
    addAndMakeVisible (*toggle1);
    toggle2 = Image_Button_Parts::makeToggle();
    addAndMakeVisible (*toggle2);
    toggle3 = Image_Button_Parts::makeToggle();
    addAndMakeVisible (*toggle3);
    // Listening to all children lets clicks that land on the toggles reach this component's
    // mouseDown and mouseUp.
    addMouseListener (this, true);
}

Triple_Image_Button::~Triple_Image_Button()
{
    // Undoes the listener registered in the constructor.
    removeMouseListener (this);
}

void Triple_Image_Button::setImage (const juce::Image& i1, const juce::Image& i2, const juce::Image& i3,
                                    const juce::Image& i4, const juce::Image& i5, const juce::Image& i6,
                                    const juce::Image& i7, const juce::Image& i8, const juce::Image& i9,
                                    const juce::Image& i10, const juce::Image& i11, const juce::Image& i12)
{
    image1 = i1, image2 = i2, image3 = i3, image4 = i4, image5 = i5, image6 = i6;
    image7 = i7, image8 = i8, image9 = i9, image10 = i10, image11 = i11, image12 = i12;
    // Pressed pictures are shown only from here on, because before this call all twelve images may
    // still be empty.
    pressMode = true;
    Change_Image();
}

void Triple_Image_Button::set_Light_Image (const juce::Image& light1Image, const float& alpha1,
                                           const juce::Image& light2Image, const float& alpha2,
                                           const juce::Image& light3Image, const float& alpha3)
{
    Image_Button_Parts::show (*light1, light1Image);
    Image_Button_Parts::show (*light2, light2Image);
    Image_Button_Parts::show (*light3, light3Image);
    light1->setAlpha (alpha1);
    light2->setAlpha (alpha2);
    light3->setAlpha (alpha3);
    // Hides every light except the selected segment's; with nothing selected, all three stay
    // visible.
    Change_Image();
}

int Triple_Image_Button::selection() const
{
    return toggle1->getToggleState() ? 1 : toggle2->getToggleState() ? 2 : toggle3->getToggleState() ? 3 : 0;
}

const juce::Image& Triple_Image_Button::imageNumber (int n) const
{
    const juce::Image* images[] = { &image1, &image2, &image3, &image4,  &image5,  &image6,
                                    &image7, &image8, &image9, &image10, &image11, &image12 };
    // Out-of-range numbers are clamped, so 0 gives image1 and 20 gives image12.
    return *images[juce::jlimit (1, 12, n) - 1];
}

void Triple_Image_Button::Change_Image()
{
    const int j = selection();
    if (j == 0)
        return; // nothing selected: the picture and the lights stay as they are
    // Selection 2 shows image2.
    Image_Button_Parts::show (*imageComponent, imageNumber (j));
    light1->setVisible (j == 1);
    light2->setVisible (j == 2);
    light3->setVisible (j == 3);
}

void Triple_Image_Button::mouseDown (const juce::MouseEvent&)
{
    auto& pointer = Pointer_Layer::get();
    const bool over[] = { pointer.isOver (*toggle1), pointer.isOver (*toggle2), pointer.isOver (*toggle3) };
    juce::ImageComponent* lights[] = { light1.get(), light2.get(), light3.get() };
    bool* held[] = { &lightHeld1, &lightHeld2, &lightHeld3 };
    const int j = selection();
    // If the pointer is over more than one toggle, the picture for the last one wins.
    for (int k = 1; k <= 3; ++k)
    {
        if (!over[k - 1])
            continue;
        if (pressMode && j != 0)
        {
            // The selected segment's row of press pictures is offset by segment. For example,
            // selection 2 with segment 3 pressed gives 4 + 3 + 2 = image9.
            Image_Button_Parts::show (*imageComponent, imageNumber (4 + 3 * (j - 1) + (k - 1)));
            pressed = true;
        }
        if (lightsOn)
        {
            // The held flag tells mouseUp which lights need restoring.
            lights[k - 1]->setVisible (false);
            *held[k - 1] = true;
        }
    }
}

void Triple_Image_Button::mouseUp (const juce::MouseEvent&)
{
    if (pressMode && pressed)
    {
        // Puts back the picture for the current selection, which may have changed during the
        // click.
        Change_Image();
        pressed = false;
    }
    if (lightsOn && (lightHeld1 || lightHeld2 || lightHeld3))
    {
        // Re-shows one light from the toggle states and then clears every held flag.
        const int j = toggle1->getToggleState() ? 1 : toggle2->getToggleState() ? 2 : 3;
        light1->setVisible (j == 1);
        light2->setVisible (j == 2);
        light3->setVisible (j == 3);
        lightHeld1 = lightHeld2 = lightHeld3 = false;
    }
}
