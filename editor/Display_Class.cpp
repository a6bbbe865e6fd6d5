/*
 * Sorts a screen by its pixel size into a named class carrying a default UI scale and window size
 * limits, then clamps those values so the limits stay consistent.
 */
#include "editor/Display_Class.h"

Display_Class Display_Class::classify (int width, int height)
{
    Display_Class c;
    // A zero or negative size gets the name "Unknown" and keeps every default.
    if (width <= 0 || height <= 0)
    {
        c.name = "Unknown";
        return c;
    }

    const float W = (float) width, H = (float) height;
    auto set = [&c] (const char* name, float scale, float minW, float minH, float maxW)
    {
        c.name = name;
        c.defaultScale = scale;
        c.minWidth = minW;
        c.minHeight = minH;
        c.maxWidth = maxW;
    };

    // The first matching band wins: 2560 x 1080 is "Wide" (1280 >= 1080), while 1920 x 1080 is
    // "Full HD" with scale 1.022 * 1080 / 1456, about 0.758.
    if (W >= 1850.0f && W / 2.0f >= H)
        set ("Wide", 0.95f * H / 1456.0f, 0.18f * W, 0.35f * H, 0.55f * W);
    else if (W >= 1850.0f && W <= 2100.0f)
        set ("Full HD", 1.022f * H / 1456.0f, 0.27f * W, 0.27f * H, 0.9f * W);
    else if (W >= 2101.0f)
        set ("WQHD Over", 0.979f * H / 1456.0f, 0.27f * W, 0.27f * H, 0.9f * W);
    else if (H >= 1001.0f)
        set ("Note x1000", 1.02f * H / 1456.0f, 0.53f * W, 0.3f * H, 0.94f * W);
    else if (H >= 821.0f)
        set ("Note x820", 1.03f * H / 1456.0f, 0.53f * W, 0.3f * H, 0.94f * W);
    else
        set ("Note Small", (float) (0.58 * (double) height / 820.0), 0.53f * W, 0.3f * H, 0.94f * W);

    // A portrait display overrides whatever matched.
    if (H > W)
        set ("Vertical", 0.93f * W / 1456.0f, 0.7f * W, 0.18f * H, 0.97f * W);

    // Screens under 1101 pixels high reserve 140 pixels; a 1440-high screen reserves 216, leaving
    // a maximum height of 1224.
    c.bottomMargin = height < 1101 ? 140 : (int) (0.15 * (double) height);
    c.maxHeight = juce::jmax (1.0f, (float) (height - c.bottomMargin));

    // Clamping keeps the scale within the class limits and neither minimum above its maximum.
    c.defaultScale = juce::jlimit (minScale, maxScale, c.defaultScale);
    c.minWidth = juce::jmin (c.minWidth, c.maxWidth);
    c.minHeight = juce::jmin (c.minHeight, c.maxHeight);
    return c;
}
