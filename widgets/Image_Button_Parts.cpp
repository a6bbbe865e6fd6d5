/*
 * Makes the parts the image buttons are assembled from: pictures cached as images, toggles that
 * flip on click but draw nothing and take no keyboard focus, and a setter that shows an image
 * stretched.
 */
#include "widgets/Image_Button_Parts.h"

namespace Image_Button_Parts
{
std::unique_ptr<juce::ImageComponent> makePicture()
{
    auto picture = std::make_unique<juce::ImageComponent>();
    picture->setBufferedToImage (true);
    return picture;
}

std::unique_ptr<juce::ToggleButton> makeToggle()
{
    auto toggle = std::make_unique<juce::ToggleButton>();
    toggle->setClickingTogglesState (true);
    toggle->setAlpha (0.0f);
    toggle->setWantsKeyboardFocus (false);
    return toggle;
}

void show (juce::ImageComponent& component, const juce::Image& image)
{
    component.setImage (image, juce::RectanglePlacement::stretchToFit);
}
} // namespace Image_Button_Parts
