#pragma once

#include <juce_graphics/juce_graphics.h>

// Hands out the embedded pictures by resource number. The handle knows its size at once but decodes the PNG only when
// it is first drawn or read, through JUCE's image cache, so a bank of 138 pictures costs nothing until a screen shows
// them. Every caller asking for the same number shares one handle and one decoded copy.
class Picture_Cache
{
public:
    // Picture N, or a null image when the resource is missing or is not a PNG.
    static juce::Image get (int resourceNumber);
    // The same for any PNG bytes (kept alive by the caller for as long as the image lives).
    static juce::Image fromPng (const void* data, size_t size);
    // Whether the pixels behind a handle from this cache have been decoded yet.
    static bool isDecoded (const juce::Image& image);
};
