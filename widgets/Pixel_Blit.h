#pragma once

#include <juce_graphics/juce_graphics.h>

// Copies a ready picture into a software-rendered frame without the renderer's tiled fill, which takes a division per
// pixel to wrap its pattern. Used where the same pixels are copied 30 times a second: the meters' resampled bars,
// caps and glows, and the cached static layers beneath and above them.
namespace Pixel_Blit
{
// Fills `area` (user coordinates) with `source` placed at (x, y) at the given opacity, through the context's clip:
// the pixels that g.setTiledImageFill (source, x, y, opacity) followed by g.fillRect (area) would give for an area
// inside the placed source, blended by the same per-pixel rule. Returns false without drawing anything when the
// context is not the framework's software renderer with a rectangle clip and a whole-pixel translation (a transform,
// a path clip, another renderer); the caller then draws the framework's way.
bool fill (juce::Graphics& g, const juce::Image& source, int x, int y, juce::Rectangle<int> area, float opacity);
} // namespace Pixel_Blit
