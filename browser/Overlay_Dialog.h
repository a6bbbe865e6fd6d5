#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// What the save and delete dialogs share: a backdrop that dims the whole browser, a plate centred on it with two
// picture buttons, and the fades that open and close them.
namespace Overlay_Dialog
{
// Builds the backdrop (which passes its clicks to the dialog) and the plate, bottom to top.
void addBackdropAndPlate (juce::Component& dialog, juce::Label& backdrop, juce::ImageComponent& plate);
// Gives a picture button its normal and pointer-over faces (the over face also while pressed).
void setButtonImages (juce::ImageButton& button, const juce::Image& normal, const juce::Image& over);
// Places the plate (its picture's size, halved) at scale s and returns its top-left corner.
juce::Point<float> placePlate (const juce::Component& dialog, juce::ImageComponent& plate, juce::Point<int> plateSize,
                               double s);
// Places a button at (dx, dy) design pixels from the plate's corner, its picture's size halved.
void placeButton (juce::ImageButton& button, juce::Point<float> plateCorner, double dx, double dy,
                  juce::Point<int> size, double s);
// True for a click on the backdrop of a shown dialog that misses the plate: the click that closes it.
bool clickBesidePlate (const juce::MouseEvent& e, juce::Component& dialog, const juce::Label& backdrop,
                       const juce::ImageComponent& plate);
// True once a closing fade has ended on a dialog that still shows.
bool fadedOut (const juce::Component& dialog, const juce::ComponentAnimator& animator, const juce::Label& backdrop);

void fadeIn (juce::ComponentAnimator& animator, juce::Component& c);
void fadeOut (juce::ComponentAnimator& animator, juce::Component& c);
} // namespace Overlay_Dialog
