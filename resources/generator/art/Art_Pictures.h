#pragma once

#include "resources/generator/art/Picture_Table.h"

#include <juce_graphics/juce_graphics.h>

namespace corvex::art
{
// The table the pictures are drawn from; set once before drawing (pictures that depend on one another, such as a knob
// strip and its printed scale, read each other's sizes from it).
void usePictureTable (const std::vector<Picture_Entry>& entries);

// Draws picture `entry.number` at its exact size (all frames of a film strip, top to bottom).
// Unused numbers give a 1x1 transparent picture.
juce::Image paintPicture (const Picture_Entry& entry);
} // namespace corvex::art
