#pragma once

// The level-to-position mapping both image meters share.
class Meter_Level
{
public:
    // A linear level to 0..1 within the decibel window: 20 log10 (never below -100 dB, and -100 dB for levels at or
    // below zero or not a number), held to the window, scaled, then raised to `power` when that is not 1.
    // An empty window maps everything to 0.
    static float normalise (double level, float minDb, float maxDb, float scale, bool useScale, float power);

    // Re-derives scale = 1 / (maxDb - minDb) when the window differs from the one it was last derived for.
    static void deriveScale (float minDb, float maxDb, float& scale, float& scaledMinDb, float& scaledMaxDb);
};
