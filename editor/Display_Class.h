#pragma once

#include <juce_core/juce_core.h>

// The size rules the editor derives from the work area of its display: a class name, the default scale and the
// window's resize limits. All products are single precision, as the layout uses them.
struct Display_Class
{
    juce::String name { "None" };
    float defaultScale = 1.0f;
    float minWidth = 400.0f, minHeight = 300.0f, maxWidth = 3000.0f, maxHeight = 2000.0f;
    int bottomMargin = 140; // height kept free under the largest window

    // Classifies a work area of width x height pixels. An empty area gives scale 1.0 and the start limits; the
    // default scale always lies in [0.3, 5] and no minimum exceeds its maximum.
    static Display_Class classify (int width, int height);

    static constexpr float minScale = 0.3f, maxScale = 5.0f;
};
