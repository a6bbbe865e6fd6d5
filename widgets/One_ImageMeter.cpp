/*
 * Draws a meter body from one picture in one of five modes, plus a cap picture and an overlay that
 * ride on the level line. updateValue maps a level through Meter_Level and picks the cap's x from
 * three positions. paint draws the body, and paintOverChildren draws the cap and the overlay.
 * Resampled caches each stretched picture with its inked bounds and its longest run of identical
 * rows. visiblePart and overlayChange use these to limit drawing and repainting to pixels that can
 * change.
 */
#include "widgets/One_ImageMeter.h"

#include "widgets/Meter_Level.h"
#include "widgets/Pixel_Blit.h"

#include <cstring>

// Redraws only when the picture, the size or the cache's validity changes; juce::Image equality
// compares shared image data, not pixels.
const juce::Image& One_ImageMeter::Resampled::get (const juce::Image& picture, int w, int h)
{
    if (picture != source || w != width || h != height || !image.isValid())
    {
        source = picture;
        width = w;
        height = h;
        image = juce::Image (juce::Image::ARGB, juce::jmax (1, w), juce::jmax (1, h), true);
        {
            juce::Graphics g (image);
            g.drawImage (picture, 0, 0, w, h, 0, 0, picture.getWidth(), picture.getHeight());
        }
        // An all-clear picture leaves right at -1, which gives an empty ink rectangle.
        int left = image.getWidth(), right = -1, top = image.getHeight(), bottom = -1;
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x)
                if (pixels.getPixelPointer (x, y)[juce::PixelARGB::indexA] != 0)
                {
                    left = juce::jmin (left, x);
                    right = juce::jmax (right, x);
                    top = juce::jmin (top, y);
                    bottom = juce::jmax (bottom, y);
                }
        ink = right < 0 ? juce::Rectangle<int>()
                        : juce::Rectangle<int>::leftTopRightBottom (left, top, right + 1, bottom + 1);
        const auto rowBytes = (size_t) (pixels.width * pixels.pixelStride);
        uniformFrom = 0;
        uniformTo = 1;
        // Finds the longest run of rows byte-identical to the run's first row. For example, rows
        // 0–4 differing and rows 5–19 equal give uniformFrom 5 and uniformTo 20. With no repeats,
        // row 0 alone is the run.
        for (int start = 0; start < pixels.height;)
        {
            int end = start + 1;
            while (end < pixels.height
                   && std::memcmp (pixels.getLinePointer (start), pixels.getLinePointer (end), rowBytes) == 0)
                ++end;
            if (end - start > uniformTo - uniformFrom)
            {
                uniformFrom = start;
                uniformTo = end;
            }
            start = end;
        }
    }
    return image;
}

juce::Rectangle<int> One_ImageMeter::Resampled::visiblePart (const juce::Image& picture, int x, int y, int w,
                                                             int h) const
{
    // Ink bounds are known only for the picture and size last cached; otherwise the whole box
    // counts as visible.
    if (picture == source && w == width && h == height && image.isValid())
        return ink.translated (x, y);
    return { x, y, w, h };
}

void One_ImageMeter::drawStretched (juce::Graphics& g, Resampled& cache, const juce::Image& picture, int x, int y,
                                    int w, int h)
{
    const float pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (pixelScale == 1.0f)
    {
        // One device pixel per component pixel: a plain copy of the visible pixels through the clip's rectangles.
        const auto& image = cache.get (picture, w, h);
        const auto visible = cache.visiblePart (picture, x, y, w, h);
        if (Pixel_Blit::fill (g, image, x, y, visible, 1.0f))
            return;
        // When Pixel_Blit::fill declines, a tiled fill anchored at x, y draws the same pixels one
        // to one.
        g.setTiledImageFill (image, x, y, 1.0f);
        g.fillRect (visible);
        return;
    }
    // A high-density display gets the copy resampled to its own pixels, mapped back one to one.
    const auto& image
        = cache.get (picture, juce::roundToInt ((float) w * pixelScale), juce::roundToInt ((float) h * pixelScale));
    g.drawImage (image, x, y, w, h, 0, 0, image.getWidth(), image.getHeight());
}

One_ImageMeter::One_ImageMeter() = default;
One_ImageMeter::~One_ImageMeter() = default;

void One_ImageMeter::setImage_with_Sum (const juce::Image& newImage, const int& newMode, const juce::Image& newSum,
                                        const float& imageScale, const int& xBase, const int& yOffset, const int& xHigh,
                                        const int& xLow)
{
    image = newImage;
    mode = newMode;
    sumImage = newSum;
    // Example: xBase 10, xHigh 4 and imageScale 1.5 give sumXHigh (4 + 10) × 1.5 = 21 and sumXMid
    // 15.
    sumXHigh = (int) ((float) (xHigh + xBase) * imageScale);
    sumXMid = (int) ((float) xBase * imageScale);
    sumXLow = (int) ((float) (xLow + xBase) * imageScale);
    sumY = (int) ((float) yOffset * imageScale);
    // The cap's size doubles as the overlay size, so whichever of this and setOverlayImage runs
    // last sets both drawn sizes.
    overlayWidth = sumImage.isValid() ? imageScale * (float) sumImage.getWidth() : 0.0f;
    overlayHeight = sumImage.isValid() ? (float) sumImage.getHeight() * imageScale : 0.0f;
    sumVisible = true;
}

void One_ImageMeter::updateValue (float level)
{
    Meter_Level::deriveScale (minDb, maxDb, scale, scaledMinDb, scaledMaxDb);
    value = Meter_Level::normalise (level, minDb, maxDb, scale, useScale, power);
    // Held to 0.001..0.997, so the level line never reaches either edge.
    if (value > 0.997)
        value = 0.997;
    if (value < 0.001)
        value = 0.001;
    // Example: a value of 0.5 is in 0.3..0.7, so it picks sumXMid; values above 0.7 pick sumXHigh
    // and those below 0.3 pick sumXLow.
    sumX = value > 0.7 ? sumXHigh : value >= 0.3 ? sumXMid : sumXLow;
}

void One_ImageMeter::setOverlayImage (const juce::Image& overlay, float overlayScale)
{
    overlayImage = overlay;
    overlayWidth = overlay.isValid() ? (float) overlay.getWidth() * overlayScale : 0.0f;
    overlayHeight = overlay.isValid() ? (float) overlay.getHeight() * overlayScale : 0.0f;
    overlayVisible = true;
}

int One_ImageMeter::litTop() const
{
    // Example: a value of 0.25 in a 200-pixel meter gives (1 - 0.25) × 200 = 150.
    return (int) ((1.0 - value) * heightF);
}

juce::Rectangle<int> One_ImageMeter::capArea() const
{
    if (!sumVisible || !sumImage.isValid() || (int) overlayWidth < 1 || (int) overlayHeight < 1)
        return {};
    return capPicture.visiblePart (sumImage, sumX, (int) (sumY + (1.0 - value) * heightF), (int) overlayWidth,
                                   (int) overlayHeight);
}

juce::Rectangle<int> One_ImageMeter::overlayArea() const
{
    if (!overlayVisible || !overlayImage.isValid() || (int) overlayWidth < 1 || (int) overlayHeight < 1)
        return {};
    return overlayPicture.visiblePart (overlayImage, 0, (int) ((1.0 - value) * heightF), (int) overlayWidth,
                                       (int) overlayHeight);
}

juce::RectangleList<int> One_ImageMeter::overlayChange (int riseA, int riseB) const
{
    const int w = (int) overlayWidth, h = (int) overlayHeight;
    if (!overlayVisible || !overlayImage.isValid() || w < 1 || h < 1 || riseA == riseB)
        return {};
    const auto& cache = overlayPicture;
    // Without a cache that matches the current picture and size, the ink is unknown, so the whole
    // meter is reported as changed.
    if (!(cache.source == overlayImage && cache.width == w && cache.height == h && cache.image.isValid()))
        return juce::RectangleList<int> (getLocalBounds());
    // A fully transparent overlay changes nothing as it moves.
    if (cache.ink.isEmpty())
        return {};
    // Example: ink rows 10..30, identical rows 15..25, and rises 100 and 104 give lo 110, hi 134,
    // same0 119 and same1 125. So rows 110–119 and 125–134 change, while rows 119–125 show
    // identical rows either way.
    const int r1 = juce::jmin (riseA, riseB), r2 = juce::jmax (riseA, riseB);
    const int left = cache.ink.getX(), right = cache.ink.getRight();
    juce::RectangleList<int> change;
    // A box row y shows picture rows y - r1 and y - r2: outside [r1 + ink top, r2 + ink bottom) both are clear, and
    // for y in [r2 + from, r1 + to) both lie in the run of identical rows.
    const int lo = r1 + cache.ink.getY(), hi = r2 + cache.ink.getBottom();
    const int same0 = r2 + cache.uniformFrom, same1 = r1 + cache.uniformTo;
    auto band = [&] (int y0, int y1)
    {
        if (y1 > y0)
            change.addWithoutMerging (juce::Rectangle<int>::leftTopRightBottom (left, y0, right, y1));
    };
    // When the move is larger than the identical run, no rows match, and the whole span from lo to
    // hi changes.
    if (same0 >= same1)
        band (lo, hi);
    else
    {
        band (lo, juce::jmin (same0, hi));
        band (juce::jmax (same1, lo), hi);
    }
    change.clipTo (getLocalBounds());
    return change;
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
        // Mode 1 shows the right-hand part of the picture, W × v wide, in place at the picture's
        // own pixels.
        const int dx = (int) ((1.0 - v) * W);
        if (W - dx >= 1)
            g.drawImage (image, dx, 0, W - dx, H, dx, 0, W - dx, H);
        break;
    }
    case 2:
    {
        // Mode 2 shows the left-hand part, W × v wide, at the picture's own pixels.
        const int w = (int) (W * v);
        if (w >= 1)
            g.drawImage (image, 0, 0, w, H, 0, 0, w, H);
        break;
    }
    case 3:
    {
        // Mode 3 stretches the picture to the meter and clips it to the rows below the level line,
        // which comes from heightF.
        const int y0 = (int) ((1.0 - v) * heightF);
        if (H - y0 >= 1)
        {
            g.saveState();
            g.reduceClipRegion (0, y0, W, H - y0);
            drawStretched (g, barPicture, image, 0, 0, W, H);
            g.restoreState();
        }
        break;
    }
    case 4:
    {
        // Mode 4 shows the top H × v rows in place.
        const int h = (int) (H * v);
        if (h >= 1)
            g.drawImage (image, 0, 0, W, h, 0, 0, W, h);
        break;
    }
    case 5:
    {
        const int y0 = (int) ((1.0 - v) * heightF);
        // Mode 5 moves the whole picture, scaled to the meter, down to the level line; its part
        // below the bottom falls outside the component.
        g.drawImage (image, 0, y0, W, H, 0, 0, image.getWidth(), image.getHeight());
        break;
    }
    // Any other mode draws no body.
    default:
        break;
    }
}

void One_ImageMeter::paintOverChildren (juce::Graphics& g)
{
    // The cap and the overlay move down by the same rise as the level line.
    const double rise = (1.0 - value) * heightF;
    const int w = (int) overlayWidth, h = (int) overlayHeight;
    // A zero overlay size hides both the cap and the overlay.
    if (w < 1 || h < 1)
        return;
    if (sumVisible && sumImage.isValid())
        drawStretched (g, capPicture, sumImage, sumX, (int) (sumY + rise), w, h);
    if (overlayVisible && overlayImage.isValid())
        drawStretched (g, overlayPicture, overlayImage, 0, (int) rise, w, h);
}

void One_ImageMeter::resized()
{
    // litTop, the areas and painting all use this height from the last resize.
    heightF = (float) getHeight();
}
