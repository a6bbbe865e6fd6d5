#include "widgets/Multi_ImageMeter.h"

#include "widgets/Meter_Level.h"

Multi_ImageMeter::Multi_ImageMeter() = default;
Multi_ImageMeter::~Multi_ImageMeter() = default;

void Multi_ImageMeter::setImage (const juce::Image& newStrip, const int& frames, const bool& isVertical,
                                 const bool& isInverted)
{
    if (frames < 1)
        return;
    strip = newStrip;
    frameCount = (float) frames;
    vertical = isVertical;
    const float w = strip.isValid() ? (float) strip.getWidth() : 0.0f;
    const float h = strip.isValid() ? (float) strip.getHeight() : 0.0f;
    if (vertical)
    {
        frameWidth = w;
        frameHeight = h / (float) frames;
        frameOffsetX = 0.0f;
    }
    else
    {
        frameWidth = w / (float) frames;
        frameHeight = h;
        frameOffsetY = 0.0f;
    }
    updateFrame (0.0);
    inverted = isInverted;
}

void Multi_ImageMeter::updateFrame (const double& level)
{
    Meter_Level::deriveScale (minDb, maxDb, scale, scaledMinDb, scaledMaxDb);
    const float t = Meter_Level::normalise (level, minDb, maxDb, scale, useScale, power);
    shownLevel = inverted ? 1.0 - t : t;
    // Ties go to the even frame (the framework's fast rounding); the frame never leaves the strip.
    const int index = juce::jlimit (0, juce::jmax (0, (int) frameCount - 1),
                                    juce::roundToInt ((frameCount - 1.0f) * (float) shownLevel));
    frame = (float) index;
    // Offsets round up to the next whole pixel, so a fractional frame height never shows the previous frame's edge.
    if (vertical)
        frameOffsetY = index == 0 ? 0.0f : (float) (int) (frameHeight * frame + 0.99999f);
    else
        frameOffsetX = index == 0 ? 0.0f : (float) (int) (frameWidth * frame + 0.99999f);
}

void Multi_ImageMeter::paint (juce::Graphics& g)
{
    if (!strip.isValid() || getWidth() < 1 || getHeight() < 1 || (int) frameWidth < 1 || (int) frameHeight < 1)
        return;
    g.drawImage (strip, 0, 0, getWidth(), getHeight(), (int) frameOffsetX, (int) frameOffsetY, (int) frameWidth,
                 (int) frameHeight);
}
