#include "widgets/One_ImageMeter.h"

#include "widgets/Meter_Level.h"

One_ImageMeter::One_ImageMeter() = default;
One_ImageMeter::~One_ImageMeter() = default;

void One_ImageMeter::setImage_with_Sum (const juce::Image& newImage, const int& newMode, const juce::Image& newSum,
                                        const float& imageScale, const int& xBase, const int& yOffset, const int& xHigh,
                                        const int& xLow)
{
    image = newImage;
    mode = newMode;
    sumImage = newSum;
    sumXHigh = (int) ((float) (xHigh + xBase) * imageScale);
    sumXMid = (int) ((float) xBase * imageScale);
    sumXLow = (int) ((float) (xLow + xBase) * imageScale);
    sumY = (int) ((float) yOffset * imageScale);
    overlayWidth = sumImage.isValid() ? imageScale * (float) sumImage.getWidth() : 0.0f;
    overlayHeight = sumImage.isValid() ? (float) sumImage.getHeight() * imageScale : 0.0f;
    sumVisible = true;
}

void One_ImageMeter::updateValue (float level)
{
    Meter_Level::deriveScale (minDb, maxDb, scale, scaledMinDb, scaledMaxDb);
    value = Meter_Level::normalise (level, minDb, maxDb, scale, useScale, power);
    if (value > 0.997)
        value = 0.997;
    if (value < 0.001)
        value = 0.001;
    sumX = value > 0.7 ? sumXHigh : value >= 0.3 ? sumXMid : sumXLow;
}

void One_ImageMeter::setOverlayImage (const juce::Image& overlay, float overlayScale)
{
    overlayImage = overlay;
    overlayWidth = overlay.isValid() ? (float) overlay.getWidth() * overlayScale : 0.0f;
    overlayHeight = overlay.isValid() ? (float) overlay.getHeight() * overlayScale : 0.0f;
    overlayVisible = true;
}

void One_ImageMeter::paint (juce::Graphics& g)
{
    const int W = getWidth(), H = getHeight();
    if (!image.isValid() || W < 1 || H < 1)
        return;
    const double v = value;
    switch (mode)
    {
    case 1:
    {
        const int dx = (int) ((1.0 - v) * W);
        if (W - dx >= 1)
            g.drawImage (image, dx, 0, W - dx, H, dx, 0, W - dx, H);
        break;
    }
    case 2:
    {
        const int w = (int) (W * v);
        if (w >= 1)
            g.drawImage (image, 0, 0, w, H, 0, 0, w, H);
        break;
    }
    case 3:
    {
        const int y0 = (int) ((1.0 - v) * heightF);
        if (H - y0 >= 1)
        {
            g.saveState();
            g.reduceClipRegion (0, y0, W, H - y0);
            g.drawImage (image, 0, 0, W, H, 0, 0, image.getWidth(), image.getHeight());
            g.restoreState();
        }
        break;
    }
    case 4:
    {
        const int h = (int) (H * v);
        if (h >= 1)
            g.drawImage (image, 0, 0, W, h, 0, 0, W, h);
        break;
    }
    case 5:
    {
        const int y0 = (int) ((1.0 - v) * heightF);
        g.drawImage (image, 0, y0, W, H, 0, 0, image.getWidth(), image.getHeight());
        break;
    }
    default:
        break;
    }
}

void One_ImageMeter::paintOverChildren (juce::Graphics& g)
{
    const double rise = (1.0 - value) * heightF;
    const int w = (int) overlayWidth, h = (int) overlayHeight;
    if (w < 1 || h < 1)
        return;
    if (sumVisible && sumImage.isValid())
        g.drawImage (sumImage, sumX, (int) (sumY + rise), w, h, 0, 0, sumImage.getWidth(), sumImage.getHeight());
    if (overlayVisible && overlayImage.isValid())
        g.drawImage (overlayImage, 0, (int) rise, w, h, 0, 0, overlayImage.getWidth(), overlayImage.getHeight());
}

void One_ImageMeter::resized()
{
    heightF = (float) getHeight();
}
