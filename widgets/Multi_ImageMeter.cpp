/*
 * Picks a frame of a strip from a level and paints it. setImage measures the frames and drops the
 * kept ones. updateFrame maps the level through Meter_Level to a frame index and its pixel offset.
 * paint copies that frame from keptImages, scaled once to the component's size, or draws it
 * straight from the strip. resized drops the kept frames because they were scaled to the old size.
 */
#include "widgets/Multi_ImageMeter.h"

#include "widgets/Meter_Level.h"
#include "widgets/Pixel_Blit.h"

Multi_ImageMeter::Multi_ImageMeter() = default;
Multi_ImageMeter::~Multi_ImageMeter() = default;

void Multi_ImageMeter::setImage (const juce::Image& newStrip, const int& frames, const bool& isVertical,
                                 const bool& isInverted)
{
    if (frames < 1)
        return;
    strip = newStrip;
    keptImages.clear();
    frameBytes = 0;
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

void Multi_ImageMeter::resized()
{
    keptImages.clear();
    frameBytes = 0;
}

const juce::Image& Multi_ImageMeter::scaledFrame (int w, int h)
{
    const int index = (int) frame;
    // A kept frame is reused only at the same size; otherwise it is redrawn and replaces the entry
    // for that index.
    auto found = keptImages.find (index);
    if (found != keptImages.end() && found->second.getWidth() == w && found->second.getHeight() == h)
        return found->second;
    const size_t bytes = (size_t) w * (size_t) h * 4u;
    // Past the budget, every kept frame is dropped, not only the oldest. A 200 × 200 meter takes
    // 160 000 bytes per frame, so about 26 frames fit in the 4 MiB budget.
    if (frameBytes + bytes > frameBudgetBytes)
    {
        keptImages.clear();
        frameBytes = 0;
    }
    juce::Image image (juce::Image::ARGB, w, h, true);
    {
        juce::Graphics g (image);
        g.drawImage (strip, 0, 0, w, h, (int) frameOffsetX, (int) frameOffsetY, (int) frameWidth, (int) frameHeight);
    }
    frameBytes += bytes;
    return keptImages[index] = image;
}

void Multi_ImageMeter::paint (juce::Graphics& g)
{
    if (!strip.isValid() || getWidth() < 1 || getHeight() < 1 || (int) frameWidth < 1 || (int) frameHeight < 1)
        return;
    // One device pixel per component pixel: the kept frame copied through the clip.
    if (g.getInternalContext().getPhysicalPixelScaleFactor() == 1.0f
        && Pixel_Blit::fill (g, scaledFrame (getWidth(), getHeight()), 0, 0, getLocalBounds(), 1.0f))
        return;
    g.drawImage (strip, 0, 0, getWidth(), getHeight(), (int) frameOffsetX, (int) frameOffsetY, (int) frameWidth,
                 (int) frameHeight);
}
