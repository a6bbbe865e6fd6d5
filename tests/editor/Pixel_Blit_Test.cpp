// The direct copy of a picture through the clip gives exactly what the renderer's tiled fill gives, and declines
// (drawing nothing) where it does not apply.
#include "widgets/Pixel_Blit.h"

#include <gtest/gtest.h>

namespace
{
// Pixels of every kind: clear, opaque, and translucent with all sorts of alpha.
juce::Image noise (juce::Image::PixelFormat format, int w, int h, int seed)
{
    // Created cleared, so every pixel starts fully transparent before it is set.
    juce::Image image (format, w, h, true);
    juce::Random random (seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // Kind 0 gives a clear pixel, kind 1 an opaque one, and kinds 2 and 3 a random alpha,
            // so about half the pixels are translucent.
            const int kind = random.nextInt (4);
            const auto alpha = (juce::uint8) (kind == 0 ? 0 : kind == 1 ? 255 : random.nextInt (256));
            image.setPixelAt (x, y,
                              juce::Colour ((juce::uint8) random.nextInt (256), (juce::uint8) random.nextInt (256),
                                            (juce::uint8) random.nextInt (256), alpha));
        }
    return image;
}

// Compares raw bytes row by row, covering width × pixelStride bytes of each line, so any padding
// at line ends is ignored; both images must have the same size and format.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly), pb (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        if (std::memcmp (pa.getLinePointer (y), pb.getLinePointer (y), (size_t) (a.getWidth() * pa.pixelStride)) != 0)
            return false;
    return true;
}
} // namespace

TEST (Pixel_Blit_Test, MatchesTheTiledFillPixelForPixel)
{
    // `origin` is the renderer context's origin and `place` is where the picture's top-left corner
    // lands.
    struct Case
    {
        juce::Image::PixelFormat dest, source;
        float opacity;
        juce::Point<int> origin, place;
    };
    // The cases cover every pairing of ARGB and RGB, negative offsets, partial opacity, 0.996
    // (which rounds to full), and zero opacity.
    const Case cases[] = {
        { juce::Image::ARGB, juce::Image::ARGB, 1.0f, { 0, 0 }, { 0, 0 } },
        { juce::Image::ARGB, juce::Image::ARGB, 1.0f, { 7, -3 }, { 5, 11 } },
        { juce::Image::ARGB, juce::Image::RGB, 1.0f, { 3, 4 }, { -6, 2 } },
        { juce::Image::RGB, juce::Image::RGB, 1.0f, { 0, 0 }, { 9, 1 } },
        { juce::Image::RGB, juce::Image::ARGB, 1.0f, { 2, 2 }, { 0, 0 } },
        { juce::Image::ARGB, juce::Image::ARGB, 0.5f, { 0, 0 }, { 1, 1 } }, // a faded face
        { juce::Image::ARGB, juce::Image::ARGB, 0.996f, { 0, 0 }, { 1, 1 } }, // rounds to full
        { juce::Image::RGB, juce::Image::RGB, 0.3f, { 4, 0 }, { 0, 3 } },
        { juce::Image::ARGB, juce::Image::ARGB, 0.0f, { 0, 0 }, { 0, 0 } },
    };
    // Each picture gets its own seed, so source and background differ, yet every run repeats the
    // same pixels.
    int seed = 1;
    for (const auto& c : cases)
    {
        const auto source = noise (c.source, 61, 47, seed++);
        const auto background = noise (c.dest, 90, 70, seed++);
        // A clip of several rectangles, as a repaint of a few meter strips gives, partly outside the picture.
        juce::RectangleList<int> clip;
        clip.add ({ 0, 0, 90, 3 });
        clip.add ({ 10, 12, 20, 30 });
        clip.add ({ 40, 5, 45, 9 });
        clip.add ({ 50, 40, 40, 30 });
        // The filled area is the placed picture shrunk by 2 pixels horizontally and 1 vertically;
        // for example, place (5, 11) gives x 7 to 63 and y 12 to 56, 57 × 45 pixels.
        const auto area = juce::Rectangle<int> (c.place.x, c.place.y, 61, 47).reduced (2, 1);

        auto expected = background.createCopy(), actual = background.createCopy();
        for (auto* target : { &expected, &actual })
        {
            // Both targets get the same renderer setup, so only the drawing call differs between
            // them.
            juce::LowLevelGraphicsSoftwareRenderer context (*target, c.origin, clip);
            juce::Graphics g (context);
            if (target == &actual)
            {
                // Every case here must be handled; a false return would mean nothing was drawn.
                ASSERT_TRUE (Pixel_Blit::fill (g, source, c.place.x, c.place.y, area, c.opacity));
                continue;
            }
            // The reference result: the renderer's own tiled image fill over the same area.
            g.setTiledImageFill (source, c.place.x, c.place.y, c.opacity);
            g.fillRect (area);
        }
        EXPECT_TRUE (samePixels (expected, actual))
            << "dest " << (int) c.dest << ", source " << (int) c.source << ", opacity " << c.opacity;
    }
}

TEST (Pixel_Blit_Test, DeclinesWhereItDoesNotApply)
{
    const auto source = noise (juce::Image::ARGB, 20, 20, 3);
    const auto background = noise (juce::Image::ARGB, 40, 40, 4);
    // Each variant leaves the graphics context in a state the direct copy cannot serve, so `fill`
    // must return false and leave the pixels untouched.
    auto untouched = [&] (auto&& prepare)
    {
        auto target = background.createCopy();
        juce::Graphics g (target);
        prepare (g);
        EXPECT_FALSE (Pixel_Blit::fill (g, source, 0, 0, { 0, 0, 20, 20 }, 1.0f));
        EXPECT_TRUE (samePixels (target, background));
    };
    untouched ([] (juce::Graphics& g) { g.addTransform (juce::AffineTransform::scale (2.0f)); });
    untouched ([] (juce::Graphics& g) { g.addTransform (juce::AffineTransform::rotation (0.3f)); });
    untouched (
        [] (juce::Graphics& g)
        {
            juce::Path round;
            round.addEllipse (0.0f, 0.0f, 15.0f, 15.0f);
            // A non-rectangular clip is refused like the scale and rotation transforms above.
            g.reduceClipRegion (round);
        });

    auto target = background.createCopy();
    juce::Graphics g (target);
    // An empty image is refused, returning false.
    EXPECT_FALSE (Pixel_Blit::fill (g, juce::Image(), 0, 0, { 0, 0, 20, 20 }, 1.0f)) << "no picture";
    g.reduceClipRegion (juce::Rectangle<int> (50, 50, 5, 5));
    // The clip lies outside the 40 × 40 target, so nothing is visible; this still counts as
    // handled and returns true, without drawing anything.
    EXPECT_TRUE (Pixel_Blit::fill (g, source, 0, 0, { 0, 0, 20, 20 }, 1.0f)) << "nothing visible is done";
    EXPECT_TRUE (samePixels (target, background));
}
