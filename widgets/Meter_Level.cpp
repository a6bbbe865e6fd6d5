/*
 * Two stateless helpers. deriveScale caches 1 / window width in fields the caller owns, and
 * normalise turns a linear level into 0..1 using that scale.
 */
#include "widgets/Meter_Level.h"

#include <algorithm>
#include <cmath>

float Meter_Level::normalise (double level, float minDb, float maxDb, float scale, bool useScale, float power)
{
    const float x = (float) level;
    // Example: a level of 0.1 gives 20 log10 0.1 = -20 dB. In a -60..0 window with scale 1/60,
    // that is t = 40/60 ≈ 0.67.
    float db = x > 0.0f ? std::max (-100.0f, 20.0f * std::log10 (x)) : -100.0f;
    db = std::max (std::min (db, maxDb), minDb);
    const float span = maxDb - minDb;
    float t = 0.0f;
    if (useScale)
        t = (db - minDb) * scale;
    else if (span > 0.0f)
        t = (db - minDb) / span;
    // A non-finite t, which can come from an unusable scale, falls back to 0.
    t = std::isfinite (t) ? std::min (std::max (t, 0.0f), 1.0f) : 0.0f;
    if (power != 1.0f)
        t = std::pow (t, power);
    return t;
}

void Meter_Level::deriveScale (float minDb, float maxDb, float& scale, float& scaledMinDb, float& scaledMaxDb)
{
    if (minDb == scaledMinDb && maxDb == scaledMaxDb)
        return;
    scale = maxDb > minDb ? 1.0f / (maxDb - minDb) : 0.0f;
    scaledMinDb = minDb;
    scaledMaxDb = maxDb;
}
