/*
 * Shared drawing toolkit for the generated pictures: it loads fonts, maps model numbers to tints,
 * runs pixel-level texture passes, and draws panel parts such as plates, wells, screws, lamps,
 * knobs, scales, keys and switch banks. The larger parts are built from the smaller ones: plate
 * calls brush and screw, lamp calls glow, keyFace calls brush, glow and caption, segments calls
 * punch and caption, and scaleLabel calls caption. brush and punch write straight into the image's
 * pixels, so whatever they act on must already be painted into that image. Fonts::load must finish
 * before any thread starts drawing, and until it succeeds each font falls back to a default face
 * of the requested height.
 */
#include "resources/generator/art/Art_Style.h"

#include <cmath>

namespace corvex::art
{
namespace
{
// Set by Fonts::load; a face whose file could not be read stays null, and fontOf then falls back
// to a default font.
juce::Typeface::Ptr monoFace, labelFace, valueFace;

// Gives a null pointer when the file cannot be read, which Fonts::load treats as failure.
juce::Typeface::Ptr loadFace (const juce::File& file)
{
    juce::MemoryBlock data;
    if (!file.loadFileAsData (data))
        return {};
    return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
}

// A null face gives the default typeface at the requested height, so text still draws before or
// after a failed load.
juce::Font fontOf (const juce::Typeface::Ptr& face, float height)
{
    if (face == nullptr)
        return juce::Font (height);
    return juce::Font (face).withHeight (height);
}

// A small, fast deterministic hash for texture noise.
inline float hashNoise (uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    // Keeps the low 24 bits and scales them to 0..1, then shifts by -0.5, so the result lies in
    // [-0.5, 0.5]: 0 gives -0.5 and 0xffffff gives +0.5.
    return (float) (x & 0xffffff) / (float) 0xffffff - 0.5f;
}
} // namespace

// Returns false if any of the three files fails to load, but faces that did load stay assigned.
bool Fonts::load (const juce::File& mono, const juce::File& label, const juce::File& value)
{
    monoFace = loadFace (mono);
    labelFace = loadFace (label);
    valueFace = loadFace (value);
    if (monoFace == nullptr || labelFace == nullptr || valueFace == nullptr)
        return false;
    // A typeface read from a file loads its glyphs on first use, into tables it does not lock. The pictures
    // are drawn on several threads, so every glyph they can ask for (and the fallback face's stand-ins for
    // characters a face lacks) is loaded here, before any thread starts.
    for (auto* face : { monoFace.get(), labelFace.get(), valueFace.get() })
        for (juce::juce_wchar c = 0x20; c < 0x3000; ++c)
            face->getStringWidth (juce::String::charToString (c));
    // The loop touches 12,256 characters per face, from space up to 0x2fff.
    return true;
}
juce::Font Fonts::mono (float height)
{
    return fontOf (monoFace, height);
}
juce::Font Fonts::label (float height)
{
    return fontOf (labelFace, height);
}
juce::Font Fonts::value (float height)
{
    return fontOf (valueFace, height);
}

// The model is clamped to 0..2, so out-of-range models reuse the nearest end colour: -1 gives the
// first tint and 5 gives the third.
juce::Colour preampTint (int model)
{
    static const juce::Colour tints[]
        = { juce::Colour (0xff5a4430), juce::Colour (0xff34485a), juce::Colour (0xff3c4a38) };
    return tints[juce::jlimit (0, 2, model)];
}
// Only two tints exist, so any model of 1 or more gets the second tint.
juce::Colour compressorTint (int model)
{
    static const juce::Colour tints[] = { juce::Colour (0xff5a2c2a), juce::Colour (0xff2c3c58) };
    return tints[juce::jlimit (0, 1, model)];
}
// Clamped the same way as preampTint: model 0, 1 or 2, with out-of-range values pinned to the
// ends.
juce::Colour equaliserTint (int model)
{
    static const juce::Colour tints[]
        = { juce::Colour (0xff2f4a3c), juce::Colour (0xff2a3452), juce::Colour (0xff463454) };
    return tints[juce::jlimit (0, 2, model)];
}

// Adds brushed-metal grain to the pixels already in `area`, lightening or darkening them in place
// without using Graphics.
void brush (juce::Image& image, juce::Rectangle<int> area, int seed, float strength)
{
    // Clipping to the image first keeps every pixel pointer below inside the bitmap.
    area = area.getIntersection (image.getBounds());
    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        // One shade offset per row, within ±0.175, so rows differ slightly from each other as well
        // as along their length.
        const float rowShade = hashNoise ((uint32_t) (seed * 7919 + y * 131)) * 0.35f;
        float streak = 0.0f;
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            // A one-pole filter along the row: 94% of the previous value plus 0.36 times fresh
            // noise. This makes the streak drift smoothly into horizontal grain instead of turning
            // into per-pixel speckle.
            streak = streak * 0.94f
                     + hashNoise ((uint32_t) seed + (uint32_t) y * 65537u + (uint32_t) x * 2654435761u) * 0.06f * 6.0f;
            auto* p = data.getPixelPointer (x, y);
            const int a = p[3];
            // Fully transparent pixels stay untouched, so the grain never spreads outside the
            // shape that was drawn.
            if (a == 0)
                continue;
            // The offset scales with alpha to match premultiplied colour. For example, streak plus
            // row shade of 0.2 at strength 0.045 and alpha 255 gives about +2.3 per channel.
            const float d = (streak + rowShade) * strength * 255.0f * (a / 255.0f);
            // Each channel is clamped to 0..alpha, so the result stays valid premultiplied colour
            // (no channel above its alpha).
            for (int c = 0; c < 3; ++c)
                p[c] = (juce::uint8) juce::jlimit (0, a, (int) std::lround (p[c] + d));
        }
    }
}

// Every random choice comes from `seed`, so the same seed repeats the same grime and scratches.
// All drawing is clipped to `area`.
void age (juce::Image& image, juce::Rectangle<int> area, int seed)
{
    juce::Graphics g (image);
    g.reduceClipRegion (area);
    juce::Random rng (seed);
    // Warm patina and grime in the corners, then fine scratches.
    for (int i = 0; i < 40; ++i)
    {
        const auto c = area.toFloat().getRelativePoint (rng.nextFloat(), rng.nextFloat());
        // Blob radius is 20 plus up to 12% of the area width; a 500-wide area gives 20 to 80.
        const float r = 20.0f + rng.nextFloat() * area.getWidth() * 0.12f;
        // A radial gradient from a faint brown at the centre to fully transparent at radius r, so
        // each blob has no hard edge.
        juce::ColourGradient grime (juce::Colour (0x2a3a2a10), c, juce::Colour (0x003a2a10), c.translated (r, 0), true);
        g.setGradientFill (grime);
        g.fillEllipse (juce::Rectangle<float> (r * 2, r * 2).withCentre (c));
    }
    // One scratch per 2,500 pixels of area: a 500×200 area gets 40 scratches, and very small areas
    // get none.
    for (int i = 0; i < area.getWidth() * area.getHeight() / 2500; ++i)
    {
        const auto a = area.toFloat().getRelativePoint (rng.nextFloat(), rng.nextFloat());
        const float len = 4.0f + rng.nextFloat() * 30.0f, ang = rng.nextFloat() * juce::MathConstants<float>::twoPi;
        g.setColour (
            (rng.nextBool() ? juce::Colours::white : juce::Colours::black).withAlpha (0.10f + rng.nextFloat() * 0.12f));
        g.drawLine (a.x, a.y, a.x + std::cos (ang) * len, a.y + std::sin (ang) * len, 0.6f);
    }
}

// Clears every pixel whose centre lies inside `hole` to transparent black. There is no
// antialiasing, so the edge is hard.
void punch (juce::Image& image, const juce::Path& hole)
{
    // Only the hole's bounding box, clipped to the image, is scanned.
    const auto area = hole.getBounds().getSmallestIntegerContainer().getIntersection (image.getBounds());
    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (hole.contains ((float) x + 0.5f, (float) y + 0.5f))
                data.setPixelColour (x, y, juce::Colours::transparentBlack);
}

// Draws a raised panel: drop shadow, vertical gradient, brushed grain, bevel, outline, and
// optionally four corner screws.
void plate (juce::Graphics& g, juce::Image& image, juce::Rectangle<float> r, juce::Colour tint, float corner, int seed,
            bool screws)
{
    // The base is graphite moved 55% of the way toward the tint.
    const auto base = Palette::graphite.interpolatedWith (tint, 0.55f);
    // Drop shadow under the plate.
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillRoundedRectangle (r.translated (0.0f, 1.5f), corner);
    juce::ColourGradient fill (base.brighter (0.18f), r.getX(), r.getY(), base.darker (0.35f), r.getX(), r.getBottom(),
                               false);
    g.setGradientFill (fill);
    g.fillRoundedRectangle (r.reduced (0.5f), corner);
    // brush works on the image's pixels, so it must come after the gradient fill. Inset by one
    // pixel so the outline drawn next covers the grain's edge.
    brush (image, r.reduced (1.0f).toNearestInt(), seed, 0.045f);
    // Soft bevel: light top-left edge, dark bottom-right edge.
    const float bevel = juce::jmax (1.0f, juce::jmin (r.getWidth(), r.getHeight()) * 0.012f);
    g.setColour (juce::Colours::white.withAlpha (0.16f));
    g.drawRoundedRectangle (r.reduced (bevel * 0.5f + 0.5f).translated (-0.5f, -0.5f), corner, bevel);
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.drawRoundedRectangle (r.reduced (bevel * 0.5f + 0.5f).translated (0.5f, 0.8f), corner, bevel * 0.8f);
    g.setColour (juce::Colours::black.withAlpha (0.8f));
    g.drawRoundedRectangle (r.reduced (0.5f), corner, 1.0f);
    if (screws)
    {
        // Screw radius is 2% of the shorter side, clamped to 3..9, and sits 2.2 radii in from each
        // corner. A plate 200 high gives radius 4 and a margin of 8.8.
        const float s = juce::jlimit (3.0f, 9.0f, juce::jmin (r.getWidth(), r.getHeight()) * 0.02f);
        const float m = s * 2.2f;
        // Seeded, so each plate's screw slot angles (0..3 radians) repeat for the same seed.
        juce::Random rng (seed);
        for (auto p : { r.getTopLeft().translated (m, m), r.getTopRight().translated (-m, m),
                        r.getBottomLeft().translated (m, -m), r.getBottomRight().translated (-m, -m) })
            screw (g, p, s, rng.nextFloat() * 3.0f);
    }
}

// Draws a recessed area: darker at the top, the fill colour at the bottom, with a dark rim.
void well (juce::Graphics& g, juce::Rectangle<float> r, float corner, juce::Colour fill)
{
    juce::ColourGradient grad (fill.darker (0.5f), r.getX(), r.getY(), fill, r.getX(), r.getBottom(), false);
    g.setGradientFill (grad);
    g.fillRoundedRectangle (r, corner);
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.drawRoundedRectangle (r.reduced (0.5f), corner, 1.2f);
    g.setColour (juce::Colours::white.withAlpha (0.10f));
    // A faint light line half a pixel below the bottom edge, between the corners, reads as the lit
    // lip of the recess.
    g.drawLine (r.getX() + corner, r.getBottom() + 0.5f, r.getRight() - corner, r.getBottom() + 0.5f, 1.0f);
}

void screw (juce::Graphics& g, juce::Point<float> c, float radius, float angle)
{
    auto r = juce::Rectangle<float> (radius * 2, radius * 2).withCentre (c);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillEllipse (r.translated (0.0f, 0.8f).expanded (0.6f));
    juce::ColourGradient grad (juce::Colour (0xff9a9da3), r.getX(), r.getY(), juce::Colour (0xff3a3c40), r.getRight(),
                               r.getBottom(), false);
    g.setGradientFill (grad);
    g.fillEllipse (r);
    g.setColour (juce::Colour (0xff1c1d20));
    // The slot runs through the centre at `angle` and reaches 75% of the radius on each side.
    const float dx = std::cos (angle) * radius * 0.75f, dy = std::sin (angle) * radius * 0.75f;
    g.drawLine (c.x - dx, c.y - dy, c.x + dx, c.y + dy, juce::jmax (1.0f, radius * 0.3f));
}

void caption (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> r, const juce::Font& font,
              juce::Colour colour, juce::Justification j)
{
    g.setFont (font);
    // The shadow's alpha follows the text colour's alpha, so faded text casts a faded shadow one
    // pixel below.
    g.setColour (juce::Colours::black.withAlpha (0.55f * colour.getFloatAlpha()));
    g.drawText (text, r.translated (0.0f, 1.0f), j, false);
    g.setColour (colour);
    g.drawText (text, r, j, false);
}

// Radial glow: full `strength` at the centre, 55% of it at 35% of the radius, and transparent at
// `radius`.
void glow (juce::Graphics& g, juce::Point<float> c, float radius, juce::Colour colour, float strength)
{
    juce::ColourGradient grad (colour.withMultipliedAlpha (strength), c, colour.withAlpha (0.0f),
                               c.translated (radius, 0.0f), true);
    grad.addColour (0.35, colour.withMultipliedAlpha (strength * 0.55f));
    g.setGradientFill (grad);
    g.fillEllipse (juce::Rectangle<float> (radius * 2, radius * 2).withCentre (c));
}

void lamp (juce::Graphics& g, juce::Point<float> c, float radius, juce::Colour colour, bool lit)
{
    auto r = juce::Rectangle<float> (radius * 2, radius * 2).withCentre (c);
    // A lit lamp's halo reaches 2.6 times the lens radius, and is drawn first so the bezel covers
    // its middle.
    if (lit)
        glow (g, c, radius * 2.6f, colour, 0.55f);
    // Bezel.
    g.setColour (juce::Colours::black.withAlpha (0.8f));
    g.fillEllipse (r.expanded (radius * 0.22f));
    juce::ColourGradient bezel (juce::Colour (0xff6a6d73), r.getX(), r.getY(), juce::Colour (0xff1a1b1e), r.getRight(),
                                r.getBottom(), false);
    g.setGradientFill (bezel);
    g.fillEllipse (r.expanded (radius * 0.12f));
    // Lens.
    const auto centre = lit ? colour.brighter (0.6f) : colour.withMultipliedSaturation (0.5f).darker (2.4f);
    const auto edge = lit ? colour.darker (0.3f) : Palette::glassDark;
    juce::ColourGradient lens (centre, c.translated (-radius * 0.2f, -radius * 0.25f), edge,
                               c.translated (radius, 0.0f), true);
    g.setGradientFill (lens);
    g.fillEllipse (r);
    // Specular highlight.
    g.setColour (juce::Colours::white.withAlpha (lit ? 0.55f : 0.22f));
    g.fillEllipse (juce::Rectangle<float> (radius * 0.7f, radius * 0.45f)
                       .withCentre (c.translated (-radius * 0.3f, -radius * 0.45f)));
}

// Maps 0 to arcStart and 1 to arcEnd in a straight line, with no clamping; 0.5 gives the midpoint
// and values outside 0..1 go past the ends.
float arcAngle (double fraction)
{
    return arcStart + (float) fraction * (arcEnd - arcStart);
}

void knobShadow (juce::Graphics& g, juce::Point<float> c, float radius)
{
    // Six circles of 7% black are drawn largest first and shifted down 10% of the radius. The area
    // under all of them builds to about 35% darkness, while the outer band gets only 7%, which
    // gives a soft edge.
    for (int i = 6; i >= 1; --i)
    {
        const float grow = radius * 0.035f * (float) i;
        g.setColour (juce::Colours::black.withAlpha (0.07f));
        g.fillEllipse (juce::Rectangle<float> ((radius + grow) * 2, (radius + grow) * 2)
                           .withCentre (c.translated (0.0f, radius * 0.1f)));
    }
}

// Angle 0 points straight up, and larger angles turn clockwise on screen, because direction is
// (sin a, -cos a) with y pointing down.
void knob (juce::Graphics& g, juce::Point<float> c, float radius, float angle, const Knob_Style& style)
{
    const auto skirt = juce::Rectangle<float> (radius * 2, radius * 2).withCentre (c);
    juce::ColourGradient body (style.skirt.brighter (0.55f), skirt.getX(), skirt.getY(), style.skirt.darker (0.8f),
                               skirt.getRight(), skirt.getBottom(), false);
    g.setGradientFill (body);
    g.fillEllipse (skirt);

    // Knurled edge: ridges that turn with the knob, lit from the top-left.
    const float inner = radius * 0.80f;
    // Each knurl is a light ridge at its angle plus a dark groove half a step further on. With
    // zero knurls the loop does not run.
    for (int i = 0; i < style.knurls; ++i)
    {
        const float a = angle + (float) i * juce::MathConstants<float>::twoPi / (float) style.knurls;
        const float sx = std::sin (a), sy = -std::cos (a);
        // Dot product with the direction toward the top-left. A ridge pointing straight up gives
        // 0.85 (alpha about 0.24), and one pointing to the bottom-right gives 0.
        const float light = 0.5f + 0.5f * (-sx * 0.7071f - sy * 0.7071f); // facing the light
        g.setColour (juce::Colours::white.withAlpha (0.05f + 0.22f * light));
        g.drawLine (c.x + sx * inner, c.y + sy * inner, c.x + sx * radius * 0.985f, c.y + sy * radius * 0.985f,
                    juce::jmax (0.7f, radius * 0.03f));
        const float b = a + juce::MathConstants<float>::pi / (float) style.knurls;
        const float bx = std::sin (b), by = -std::cos (b);
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.drawLine (c.x + bx * inner, c.y + by * inner, c.x + bx * radius * 0.985f, c.y + by * radius * 0.985f,
                    juce::jmax (0.7f, radius * 0.03f));
    }
    g.setColour (juce::Colours::black.withAlpha (0.85f));
    g.drawEllipse (skirt.reduced (0.5f), 1.0f);

    // Machined cap: dark anodised face with concentric turning marks and a sheen.
    const auto cap = juce::Rectangle<float> (inner * 2, inner * 2).withCentre (c);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.fillEllipse (cap.expanded (radius * 0.03f).translated (0.0f, radius * 0.03f));
    juce::ColourGradient capFill (style.cap.brighter (0.5f), cap.getX(), cap.getY(), style.cap.darker (0.6f),
                                  cap.getRight(), cap.getBottom(), false);
    g.setGradientFill (capFill);
    g.fillEllipse (cap);
    // Rings are drawn from 96% down to 20% of the cap radius, spaced at 6% of it but never closer
    // than 1.2 pixels.
    for (float rr = inner * 0.96f; rr > inner * 0.2f; rr -= juce::jmax (1.2f, inner * 0.06f))
    {
        g.setColour (juce::Colours::white.withAlpha (0.035f));
        g.drawEllipse (juce::Rectangle<float> (rr * 2, rr * 2).withCentre (c), 0.6f);
    }
    juce::ColourGradient sheen (juce::Colours::white.withAlpha (0.22f), c.translated (-inner * 0.45f, -inner * 0.55f),
                                juce::Colours::white.withAlpha (0.0f), c.translated (inner * 0.3f, inner * 0.2f), true);
    g.setGradientFill (sheen);
    g.fillEllipse (cap);
    g.setColour (juce::Colours::white.withAlpha (0.18f));
    g.drawEllipse (cap.reduced (0.6f), 0.9f);

    // Cream pointer line from the cap's centre region through the skirt.
    const float sx = std::sin (angle), sy = -std::cos (angle);
    const float w = juce::jmax (1.6f, radius * 0.085f);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    // The shadow stroke sits 0.8 px lower and is 0.8 px wider, and is drawn before the pointer so
    // the pointer covers it.
    g.drawLine (c.x + sx * radius * 0.30f, c.y + sy * radius * 0.30f + 0.8f, c.x + sx * radius * 0.97f,
                c.y + sy * radius * 0.97f + 0.8f, w + 0.8f);
    g.setColour (style.pointer);
    juce::Path line;
    line.startNewSubPath (c.x + sx * radius * 0.30f, c.y + sy * radius * 0.30f);
    line.lineTo (c.x + sx * radius * 0.97f, c.y + sy * radius * 0.97f);
    g.strokePath (line, juce::PathStrokeType (w, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// Draws `count` ticks spread evenly with both ends included; 11 ticks from -2.4 to 2.4 radians are
// 0.48 apart.
void scaleTicks (juce::Graphics& g, juce::Point<float> c, float r0, float r1, float fromAngle, float toAngle, int count,
                 juce::Colour colour, float width)
{
    g.setColour (colour);
    for (int i = 0; i < count; ++i)
    {
        // A single tick sits at fromAngle, which avoids dividing by count - 1 = 0; a count of 0
        // draws nothing.
        const float a = count > 1 ? fromAngle + (toAngle - fromAngle) * (float) i / (float) (count - 1) : fromAngle;
        const float sx = std::sin (a), sy = -std::cos (a);
        g.drawLine (c.x + sx * r0, c.y + sy * r0, c.x + sx * r1, c.y + sy * r1, width);
    }
}

void scaleLabel (juce::Graphics& g, juce::Point<float> c, float radius, float angle, const juce::String& text,
                 const juce::Font& font, juce::Colour colour)
{
    const auto p = c.translated (std::sin (angle) * radius, -std::cos (angle) * radius);
    // The text box is 4 px wider than the text so drawText does not cut it off, and it is centred
    // on the point at `radius` along `angle`.
    const float w = font.getStringWidthFloat (text) + 4.0f, h = font.getHeight();
    caption (g, text, juce::Rectangle<float> (w, h).withCentre (p), font, colour);
}

// Draws one push key. Key_State::on lights the lens and the legend, pressed lowers the key and
// tints its lens, and any other state draws it raised and dark.
void keyFace (juce::Graphics& g, juce::Image& image, juce::Rectangle<float> r, const juce::String& text,
              Key_State state, juce::Colour lampColour, float fontHeight, int seed)
{
    const float corner = juce::jmin (r.getWidth(), r.getHeight()) * 0.14f;
    const bool pressed = state == Key_State::pressed;
    // Inset 4% on each axis so the drop shadow stays within `r`.
    auto key = r.reduced (r.getWidth() * 0.04f, r.getHeight() * 0.04f);
    // Shadow and body; a pressed key sits lower with less shadow.
    g.setColour (juce::Colours::black.withAlpha (pressed ? 0.35f : 0.6f));
    g.fillRoundedRectangle (key.translated (0.0f, pressed ? 1.0f : 3.0f), corner);
    if (pressed)
        key = key.reduced (1.5f).translated (0.0f, 1.5f);
    juce::ColourGradient body (juce::Colour (pressed ? 0xff2c2e32 : 0xff4a4d54), key.getX(), key.getY(),
                               juce::Colour (pressed ? 0xff1e1f22 : 0xff1f2124), key.getX(), key.getBottom(), false);
    g.setGradientFill (body);
    g.fillRoundedRectangle (key, corner);
    brush (image, key.reduced (2.0f).toNearestInt(), seed, 0.03f);
    g.setColour (juce::Colours::white.withAlpha (pressed ? 0.06f : 0.2f));
    g.drawRoundedRectangle (key.reduced (1.0f), corner, 1.0f);
    g.setColour (juce::Colours::black.withAlpha (0.85f));
    g.drawRoundedRectangle (key.reduced (0.3f), corner, 1.0f);

    // Lens strip in the upper part, lit or dark glass; the legend below.
    auto lens = key.reduced (key.getWidth() * 0.16f, 0.0f)
                    .withHeight (juce::jmax (3.0f, key.getHeight() * 0.12f))
                    .withY (key.getY() + key.getHeight() * 0.14f);
    const bool lit = state == Key_State::on;
    if (lit)
        glow (g, lens.getCentre(), key.getWidth() * 0.45f, lampColour, 0.35f);
    g.setColour (juce::Colours::black.withAlpha (0.9f));
    g.fillRoundedRectangle (lens.expanded (1.2f), lens.getHeight() * 0.5f);
    juce::ColourGradient lensFill (
        lit ? lampColour.brighter (0.7f) : lampColour.darker (2.8f).withMultipliedSaturation (0.5f), lens.getCentreX(),
        lens.getCentreY(), lit ? lampColour : Palette::glassDark, lens.getRight(), lens.getCentreY(), true);
    g.setGradientFill (lensFill);
    g.fillRoundedRectangle (lens, lens.getHeight() * 0.5f);
    if (pressed)
    {
        g.setColour (lampColour.withAlpha (0.35f));
        g.fillRoundedRectangle (lens, lens.getHeight() * 0.5f);
    }
    // The legend uses all of the key below the lens strip.
    auto legend = key.withTrimmedTop (lens.getBottom() - key.getY());
    caption (g, text, legend, Fonts::label (fontHeight), lit ? Palette::cream : Palette::creamDim);
}

// Draws a bank of `labels.size()` equal side-by-side switches. Segment `lit` is on and segment
// `pressed` is pushed; an index that matches no segment leaves none in that state.
void segments (juce::Graphics& g, juce::Image& image, juce::Rectangle<float> r, const juce::StringArray& labels,
               int lit, int pressed, juce::Colour lampColour, float fontHeight, bool seeThrough, int seed)
{
    const int n = labels.size();
    const float corner = juce::jmin (r.getWidth(), r.getHeight()) * 0.18f;
    // Frame of the switch bank.
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.fillRoundedRectangle (r.translated (0.0f, 2.0f), corner);
    juce::ColourGradient frame (juce::Colour (0xff55585f), r.getX(), r.getY(), juce::Colour (0xff1b1c1f), r.getX(),
                                r.getBottom(), false);
    g.setGradientFill (frame);
    g.fillRoundedRectangle (r, corner);
    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (r.reduced (0.5f), corner, 1.0f);

    // Frame padding is 7% of the shorter side, at least 2. For a 300×40 bank with 3 labels: pad
    // 2.8, inner width 294.4, slots about 98.1 wide, each slot narrowed by 0.98 on each side.
    const float pad = juce::jmax (2.0f, juce::jmin (r.getWidth(), r.getHeight()) * 0.07f);
    auto inner = r.reduced (pad);
    const float w = inner.getWidth() / (float) n;
    for (int i = 0; i < n; ++i)
    {
        auto seg = juce::Rectangle<float> (inner.getX() + w * (float) i, inner.getY(), w, inner.getHeight())
                       .reduced (pad * 0.35f, 0.0f);
        const bool on = i == lit, down = i == pressed;
        if (down)
            seg = seg.reduced (1.0f).translated (0.0f, 1.0f);
        const float sc = corner * 0.6f;
        if (seeThrough)
        {
            // Cut the segment to clear glass so the light behind shows; unlit glass is tinted dark.
            juce::Path hole;
            hole.addRoundedRectangle (seg, sc);
            // Clearing the pixels makes the segment fully transparent, so whatever sits behind
            // this picture shows through. The translucent fill drawn next then tints it (lamp
            // colour when on, near-opaque dark when off).
            punch (image, hole);
            g.setColour (on ? lampColour.withAlpha (0.18f) : juce::Colour (0xd0141416));
            g.fillRoundedRectangle (seg, sc);
        }
        else
        {
            juce::ColourGradient fill (on ? lampColour.brighter (0.35f) : juce::Colour (0xff2a2c30), seg.getCentreX(),
                                       seg.getY(), on ? lampColour.darker (0.45f) : juce::Colour (0xff141517),
                                       seg.getCentreX(), seg.getBottom(), false);
            g.setGradientFill (fill);
            g.fillRoundedRectangle (seg, sc);
        }
        if (down)
        {
            g.setColour (juce::Colours::black.withAlpha (0.35f));
            g.fillRoundedRectangle (seg, sc);
            g.setColour (juce::Colours::black.withAlpha (0.6f));
            g.drawRoundedRectangle (seg.reduced (0.5f), sc, 2.0f);
        }
        else
        {
            g.setColour (juce::Colours::white.withAlpha (on ? 0.35f : 0.12f));
            g.drawRoundedRectangle (seg.reduced (0.5f), sc, 1.0f);
        }
        // Lit see-through glass gets cream text against the light behind it, while a lit opaque
        // segment gets dark text on its bright fill. Unlit text is dim cream, dimmer still when
        // pressed.
        const auto textColour = on ? (seeThrough ? Palette::cream : juce::Colour (0xff1a1208))
                                   : Palette::creamDim.withAlpha (down ? 0.6f : 0.85f);
        caption (g, labels[i], seg, Fonts::label (fontHeight), textColour);
    }
    juce::ignoreUnused (seed);
}
} // namespace corvex::art
