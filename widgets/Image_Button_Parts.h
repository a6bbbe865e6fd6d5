#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The parts the image buttons are made of.
namespace Image_Button_Parts
{
// A picture (or light): drawn stretched over its bounds, cached as an image.
std::unique_ptr<juce::ImageComponent> makePicture();
// An invisible but clickable toggle.
std::unique_ptr<juce::ToggleButton> makeToggle();
// Shows an image stretched to fit; nothing changes or repaints when that image is already shown.
void show (juce::ImageComponent& component, const juce::Image& image);
} // namespace Image_Button_Parts
