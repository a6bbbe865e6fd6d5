#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A strip whose frame k is painted the solid colour with red = k, so a rendered pixel tells the frame shown.
inline juce::Image syntheticStrip (int frames, int frameWidth, int frameHeight, bool vertical = true)
{
    juce::Image strip (juce::Image::ARGB, vertical ? frameWidth : frameWidth * frames,
                       vertical ? frameHeight * frames : frameHeight, true);
    for (int k = 0; k < frames; ++k)
        strip.clear (vertical ? juce::Rectangle<int> (0, k * frameHeight, frameWidth, frameHeight)
                              : juce::Rectangle<int> (k * frameWidth, 0, frameWidth, frameHeight),
                     juce::Colour ((juce::uint8) k, 0x40, 0x80));
    return strip;
}

// Strip with a fractional frame height: row y belongs to frame floor(y / (height / frames)).
inline juce::Image fractionalStrip (int frames, int width, int height)
{
    juce::Image strip (juce::Image::ARGB, width, height, true);
    for (int y = 0; y < height; ++y)
        strip.clear ({ 0, y, width, 1 }, juce::Colour ((juce::uint8) (y * frames / height), 0x40, 0x80));
    return strip;
}

inline juce::Image render (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}

inline int frameAt (const juce::Image& rendered, int x = 1, int y = 1)
{
    return rendered.getPixelAt (x, y).getRed();
}
