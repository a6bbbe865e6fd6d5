/*
 * Keeps an image of its owner at physical pixel size, together with the list of regions of that
 * image still valid. invalidate and invalidateAll only shrink that list. paint repaints just the
 * invalid regions into the image, marks the whole bounds valid, then copies the image to the
 * target. setFor installs or removes the cache on a component, and the component owns the
 * installed object.
 */
#include "editor/Layer_Image_Cache.h"

#include "widgets/Pixel_Blit.h"

Layer_Image_Cache::Layer_Image_Cache (juce::Component& c)
    : owner (c)
{
}

void Layer_Image_Cache::setFor (juce::Component& component, bool cached)
{
    // When the state already matches, nothing happens, so an installed cache keeps its image
    // instead of being replaced by an empty one.
    if (cached == isCached (component))
        return;
    component.setCachedComponentImage (cached ? new Layer_Image_Cache (component) : nullptr);
}

bool Layer_Image_Cache::isCached (const juce::Component& component)
{
    return dynamic_cast<Layer_Image_Cache*> (component.getCachedComponentImage()) != nullptr;
}

void Layer_Image_Cache::paint (juce::Graphics& g)
{
    if (onPaint)
        onPaint(); // may invalidate parts of the picture, which are then rebuilt below
    // At a pixel scale of 2.0, a 300×200 owner gets a 600×400 image.
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto bounds = owner.getLocalBounds();
    const auto imageBounds = bounds * scale;

    // A change of owner size or pixel scale discards the image and marks everything invalid. jmax
    // keeps a zero-sized owner from asking for an empty image.
    if (image.isNull() || image.getBounds() != imageBounds)
    {
        image = juce::Image (owner.isOpaque() ? juce::Image::RGB : juce::Image::ARGB,
                             juce::jmax (1, imageBounds.getWidth()), juce::jmax (1, imageBounds.getHeight()),
                             !owner.isOpaque());
        validArea.clear();
    }

    if (!validArea.containsRectangle (bounds))
    {
        juce::Graphics imageGraphics (image);
        auto& context = imageGraphics.getInternalContext();
        context.addTransform (juce::AffineTransform::scale (scale));
        // Excluding the valid rectangles confines the rebuild to what was invalidated, such as a
        // meter's strip.
        for (const auto& r : validArea)
            context.excludeClipRectangle (r);
        // On a transparent layer, the invalid area is first replaced with transparent pixels, so
        // new paint does not blend over stale pixels.
        if (!owner.isOpaque())
        {
            context.setFill (juce::Colours::transparentBlack);
            context.fillRect (bounds, true);
            context.setFill (juce::Colours::black);
        }
        // Passing true ignores the owner's alpha here; alpha is applied once, when the image is
        // drawn to the target.
        owner.paintEntireComponent (imageGraphics, true);
    }
    validArea = bounds;

    // Equal bounds means a pixel scale of 1, so no resampling is needed.
    if (image.getBounds() == bounds)
    {
        // Pixel for pixel: copied rectangle by rectangle through the clip, with the same blend and component alpha
        // as drawing the whole image (the framework's tiled fill where a direct copy does not apply).
        if (Pixel_Blit::fill (g, image, 0, 0, bounds, owner.getAlpha()))
            return;
        g.setTiledImageFill (image, 0, 0, owner.getAlpha());
        g.fillRect (bounds);
        return;
    }
    // The colour's alpha carries the owner's alpha into the draw. A 600×400 image in 300×200
    // bounds is drawn at scale 0.5.
    g.setColour (juce::Colours::black.withAlpha (owner.getAlpha()));
    g.drawImageTransformed (image,
                            juce::AffineTransform::scale ((float) bounds.getWidth() / (float) image.getWidth(),
                                                          (float) bounds.getHeight() / (float) image.getHeight()),
                            false);
}

bool Layer_Image_Cache::invalidateAll()
{
    validArea.clear();
    // Returning true tells the framework the cache handled the invalidation.
    return true;
}

bool Layer_Image_Cache::invalidate (const juce::Rectangle<int>& area)
{
    validArea.subtract (area);
    return true;
}

void Layer_Image_Cache::releaseResources()
{
    // A null image fails the size check in paint, so the next paint rebuilds everything.
    image = juce::Image();
}
