/*
 * Paints every picture of the generated art set from its table entry. paintPicture passes each
 * used entry to picture, which picks a painter by the entry's number range: knob strips, knob
 * scale backgrounds, gain-reduction meters, panels, browser and dialog parts, the flavour panel,
 * or controls. Each painter fills a fresh transparent image of the entry's size. Knob strips and
 * their scale backgrounds both read one static list built by knobPairs, so a knob's radius, centre
 * and label angles agree across the two pictures. The label-fitting shrink for unplaced scales
 * reads picture sizes through the table set by usePictureTable; until that is called, those knobs
 * keep their preferred radius.
 */
#include "resources/generator/art/Art_Pictures.h"
#include "resources/generator/art/Art_Style.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <tuple>

namespace corvex::art
{
namespace
{
using juce::Colour;
using juce::Graphics;
using juce::Image;
using juce::Rectangle;
using juce::String;
using juce::StringArray;
using Point = juce::Point<float>;

// Every picture starts as a cleared ARGB image, because the last argument asks for it to be
// cleared. Whatever a painter leaves unpainted stays transparent over what the editor lays beneath
// it.
Image blank (int w, int h)
{
    return Image (Image::ARGB, w, h, true);
}
// The image's own area as a float rectangle at the origin. Painters use it as the full drawing
// region.
Rectangle<float> bounds (const Image& i)
{
    return i.getBounds().toFloat();
}

// A borrowed pointer to the caller's entry list, set by usePictureTable. Only the address is kept,
// so that vector must outlive every later call to paintPicture.
const std::vector<Picture_Entry>* pictureTable = nullptr;

// Linear search returning the first entry with the given number. It returns nullptr when no table
// has been set or no entry matches; knobGeometryAsUsual then falls back to the preferred radius.
const Picture_Entry* tableEntry (int number)
{
    if (pictureTable == nullptr)
        return nullptr;
    for (const auto& e : *pictureTable)
        if (e.number == number)
            return &e;
    return nullptr;
}

// Indexed by preamp model 0 to 2. backgroundPicture reads it with number minus 351 for the badges,
// and the preamp selector keys use it as their legends.
const StringArray preampNames { "84", "31", "Mod" };
const StringArray eqNames { "84", "31", "MOD" };
// A parallel pair with flavourColours, indexed by flavour 0 to 5. flavourPicture derives the index
// as (number - 137) / 5 for the panel tiles and as number - 298 for the glows.
const StringArray flavourNames { "None", "M-AIR", "CRN-H", "Console1", "Console2", "Fake" };
const Colour flavourColours[] = { Colour (0xff8c97a6), Colour (0xff5ec8ff), Colour (0xffffa040),
                                  Colour (0xffe2c26a), Colour (0xffc86af0), Colour (0xff6ef0a8) };

// ----- knobs and their printed scales -----

struct Scale
{
    // One printed legend per position. Label i pairs with at[i], or with degrees[i] once the scale
    // is placed.
    StringArray labels;
    // Used only when the scale is neither placed nor stepped. The value goes through arcAngle,
    // where 0 is one end of the sweep and 1 the other.
    std::vector<double> at; // fraction of the arc of each label
    // Selects stepAngle spacing and the stepped tick and ring sizes. It also shrinks the knob
    // through knobRadius.
    bool stepped = false;
    // A stepped knob whose marks lie where its panel's click targets are: the knob's centre in its frame (pixels),
    // each position's angle (degrees clockwise from straight up) and the distance of the labels' centres.
    Point centre { -1.0f, -1.0f };
    // Must hold at least one value per label when non-empty. scaleAngle indexes it with the
    // label's index.
    std::vector<float> degrees;
    // Distance from the knob centre to the labels in frame pixels. knobGeometryAsUsual sizes a
    // placed knob from it, minus 21 pixels for the ring.
    float labelRadius = 0.0f;
    // Any non-empty degrees switches every consumer to centre, labelRadius and the explicit
    // angles.
    bool placed() const { return !degrees.empty(); }
};

// Spreads the labels evenly over the arc. Five labels get at = 0, 0.25, 0.5, 0.75 and 1. A single
// label gets 0 rather than dividing by zero.
Scale evenScale (const StringArray& labels, bool stepped)
{
    Scale s;
    s.labels = labels;
    s.stepped = stepped;
    for (int i = 0; i < labels.size(); ++i)
        s.at.push_back (labels.size() > 1 ? (double) i / (labels.size() - 1) : 0.0);
    return s;
}

// Stepped knobs spread their positions over an upper arc that widens with the count.
float stepAngle (int index, int count)
{
    // The span grows 50 degrees per gap and is capped at 270. Five positions span 200 degrees,
    // giving -100, -50, 0, 50 and 100. Seven positions would want 300 and are capped at 270. A
    // single position sits straight up at 0.
    const float span = juce::jmin (270.0f, 50.0f * (float) (count - 1)) * juce::MathConstants<float>::pi / 180.0f;
    return count > 1 ? -span * 0.5f + span * (float) index / (float) (count - 1) : 0.0f;
}

// Choosing the angle in this order lets one Scale drive the strip, the ticks and the labels the
// same way. Explicit degrees are converted to radians; otherwise stepped spacing or the arc
// fraction applies.
float scaleAngle (const Scale& s, int i)
{
    if (s.placed())
        return s.degrees[(size_t) i] * juce::MathConstants<float>::pi / 180.0f;
    return s.stepped ? stepAngle (i, s.labels.size()) : arcAngle (s.at[(size_t) i]);
}

// The knob takes a fraction of the smaller frame side. A 102 by 106 continuous frame gives 102 ×
// 0.35 = 35.7 pixels; stepped knobs use 0.27 to leave room for their wider label ring.
float knobRadius (double fw, double fh, bool stepped)
{
    return (float) juce::jmin (fw, fh) * (stepped ? 0.27f : 0.35f);
}

// Stacks e.frames knob renders vertically, one per position. With a placed scale, frame f takes
// the angle of label f, so the frame count should match the label count. Otherwise stepped strips
// spread over the frame count and continuous ones sweep f / (frames - 1) along the arc.
Image knobStrip (const Picture_Entry& e, const Knob_Style& style, bool stepped, float r, const Scale* placed = nullptr)
{
    auto img = blank (e.width, e.height);
    for (int f = 0; f < e.frames; ++f)
    {
        // A fresh Graphics per frame means the clip set below limits only this frame. The next
        // frame's shadow and knob then cannot paint into the previous band.
        Graphics g (img);
        // Flooring both edges of a possibly fractional frame height keeps the bands contiguous,
        // with no gap or overlap. With frameHeight 106.5, frame 1 runs from row 106 to row 213, a
        // height of 107.
        const float top = (float) std::floor (e.frameHeight * f);
        const float fh = (float) std::floor (e.frameHeight * (f + 1)) - top;
        g.reduceClipRegion (0, (int) top, e.width, (int) fh);
        // A placed centre is given in frame pixels, so it is moved down by the frame's top. Other
        // knobs sit in the middle of their frame.
        const Point c = placed != nullptr ? placed->centre.translated (0.0f, top)
                                          : Point ((float) e.frameWidth * 0.5f, top + (float) e.frameHeight * 0.5f);
        const float angle = placed != nullptr ? scaleAngle (*placed, f)
                            : stepped         ? stepAngle (f, e.frames)
                                              : arcAngle (e.frames > 1 ? (double) f / (e.frames - 1) : 0.0);
        // The shadow is drawn first so that the knob body covers its inner part.
        knobShadow (g, c, r);
        knob (g, c, r, angle, style);
    }
    return img;
}

// Printed scale labels around a knob, each set just outside the tick ring on its own angle, placed by their ink (not
// by their line box) and kept inside the picture.
struct Ring_Label
{
    // The text is laid out at the origin. ink is its tight bounding box there, and at is where
    // that box should land in the picture.
    juce::GlyphArrangement glyphs;
    Rectangle<float> ink, at;
};

// For each label, measures its ink and pushes the ink's centre outward from c along the label's
// angle by clearRadius plus reach. The nearest ink edge then just touches the clear circle. The
// angles vector must hold at least as many values as there are labels.
std::vector<Ring_Label> placeRingLabels (Point c, float clearRadius, const std::vector<float>& angles,
                                         const StringArray& labels, float fontH)
{
    std::vector<Ring_Label> out;
    const auto font = Fonts::value (fontH);
    for (int i = 0; i < labels.size(); ++i)
    {
        Ring_Label p;
        p.glyphs.addLineOfText (font, labels[i], 0.0f, 0.0f);
        p.ink = p.glyphs.getBoundingBox (0, -1, true);
        // Along the label's direction, the distance from the ink's centre to its edge.
        const float a = angles[(size_t) i], sx = std::sin (a), sy = -std::cos (a);
        const float halfW = p.ink.getWidth() * 0.5f, halfH = p.ink.getHeight() * 0.5f;
        // The centre-to-edge distance of a box along a direction is the smaller of the two axis
        // ratios; a near-zero component gives a huge value so that the other axis decides. For a
        // 20 by 10 ink box, reach is 10 at 90 degrees, 5 at 0 degrees and about 7.07 at 45
        // degrees.
        const float reach = juce::jmin (std::abs (sx) > 1e-4f ? halfW / std::abs (sx) : 1e9f,
                                        std::abs (sy) > 1e-4f ? halfH / std::abs (sy) : 1e9f);
        p.at = p.ink.withCentre (c.translated (sx * (clearRadius + reach), sy * (clearRadius + reach)));
        out.push_back (std::move (p));
    }
    return out;
}

// Labels keep two pixels from the picture's edge (their shadow falls one pixel below them).
Rectangle<float> labelArea (Rectangle<float> picture)
{
    return picture.reduced (2.0f);
}

// True only when every label box lies wholly inside the inset picture. An empty label list counts
// as fitting.
bool ringLabelsFit (Rectangle<float> picture, Point c, float clearRadius, const std::vector<float>& angles,
                    const StringArray& labels, float fontH)
{
    const auto inside = labelArea (picture);
    const auto placed = placeRingLabels (c, clearRadius, angles, labels, fontH);
    return std::all_of (placed.begin(), placed.end(),
                        [&inside] (const Ring_Label& p) { return inside.contains (p.at); });
}

// Draws the labels; where they still do not fit, a smaller face first (down to minFontH), then a push inwards. A label
// that would lie under a keep-out area (where the panel shows a value read-out) moves sideways out of it.
void ringLabels (Graphics& g, Rectangle<float> picture, Point c, float clearRadius, const std::vector<float>& angles,
                 const StringArray& labels, float fontH, float minFontH, Colour colour,
                 const std::vector<Rectangle<float>>& keepOut = {})
{
    // Steps the face down in half-pixel steps while the next step stays at or above minFontH and
    // the labels still overflow. From 13 with a minimum of 10, it tries 13, 12.5, … down to 10 at
    // most. Whatever still overflows is then clamped into the picture below.
    float h = fontH;
    while (h - 0.5f >= minFontH && !ringLabelsFit (picture, c, clearRadius, angles, labels, h))
        h -= 0.5f;
    auto placed = placeRingLabels (c, clearRadius, angles, labels, h);
    for (auto& p : placed)
    {
        // constrainedWithin moves the box rather than resizing it, so a label pushed past an edge
        // slides back inside with its size unchanged.
        p.at = p.at.constrainedWithin (labelArea (picture));
        // Each keep-out area is checked once, in order. A label overlapping the area grown by 1.5
        // pixels moves to whichever side its centre already lies on, leaving a 1.5-pixel gap, and
        // is then clamped into the picture again.
        for (const auto& area : keepOut)
            if (p.at.intersects (area.expanded (1.5f)))
            {
                if (p.at.getCentreX() < area.getCentreX())
                    p.at.setX (area.getX() - 1.5f - p.at.getWidth());
                else
                    p.at.setX (area.getRight() + 1.5f);
                p.at = p.at.constrainedWithin (labelArea (picture));
            }
        // The glyphs were laid out at the origin. Translating by the difference between at and ink
        // lands the ink's top-left exactly on the chosen box.
        const auto shift = juce::AffineTransform::translation (p.at.getX() - p.ink.getX(), p.at.getY() - p.ink.getY());
        // The shadow's alpha follows the label colour's own alpha, and the shadow is drawn one
        // pixel lower before the text so that the text stays on top.
        g.setColour (juce::Colours::black.withAlpha (0.55f * colour.getFloatAlpha()));
        p.glyphs.draw (g, shift.translated (0.0f, 1.0f));
        g.setColour (colour);
        p.glyphs.draw (g, shift);
    }
}

// The printed scale's rings around a knob of radius knobR: ticks from r0 to r1, labels clear of clearRadius.
struct Scale_Rings
{
    // r0 and r1 are the inner and outer tick radii, and clearRadius is the circle that labels must
    // stay outside of.
    float r0, r1, clearRadius;
};
Scale_Rings scaleRings (float knobR, bool stepped)
{
    // For knobR 30 stepped, this gives r0 33, r1 38 and clearRadius 42. A continuous knob of the
    // same size gets clearRadius 41.
    const float r0 = knobR + 3.0f, r1 = knobR + 8.0f;
    return { r0, r1, stepped ? r1 + 4.0f : r1 + 3.0f };
}

// Returns one angle per label in label order, which is the layout ringLabels and ringLabelsFit
// expect.
std::vector<float> scaleAngles (const Scale& s)
{
    std::vector<float> angles;
    for (int i = 0; i < s.labels.size(); ++i)
        angles.push_back (scaleAngle (s, i));
    return angles;
}

// A control's engraved name: small capitals in the plate captions' face, slightly spaced, a shade dimmer than the
// section titles. Sizes are in the pictures' pixels (drawn at 0.8x in the editor).
constexpr float nameHeight = 13.0f;
// The colour sits 35 percent of the way from cream toward creamDim.
const Colour nameColour = Palette::cream.interpolatedWith (Palette::creamDim, 0.35f);

// Slight extra kerning spreads the name's capitals, matching the engraved look described above.
juce::Font nameFont (float height = nameHeight)
{
    return Fonts::label (height).withExtraKerningFactor (0.06f);
}

// A thin wrapper so that every engraved name shares one font, colour and default centring.
void engrave (Graphics& g, const String& text, Rectangle<float> r, juce::Justification j = juce::Justification::centred,
              float height = nameHeight)
{
    caption (g, text, r, nameFont (height), nameColour, j);
}

// A knob's printed scale on a plate in the section's tint; centre and radius in this picture's pixels.
void knobScale (Graphics& g, Image& img, Point c, float knobR, float fontH, const Scale& s, Colour tint, int seed,
                float plateHeight = 0.0f, float plateWidth = 0.0f, float labelClear = 0.0f)
{
    // The plate covers the whole picture unless a plate height or width is given; number 328
    // passes 128 for the height. Label fitting still uses the whole picture, not the shortened
    // plate.
    auto face = bounds (img);
    if (plateHeight > 0.0f)
        face = face.withHeight (plateHeight);
    if (plateWidth > 0.0f)
        face = face.withWidth (plateWidth);
    plate (g, img, face.reduced (1.0f), tint, 8.0f, seed);
    auto rings = scaleRings (knobR, s.stepped);
    // A knob drawn smaller than usual keeps its labels where they were (over the panel's click targets), its marks
    // reaching out to them.
    if (labelClear > rings.clearRadius)
    {
        // The outer ticks stretch to 4 pixels short of the labels, so the marks still meet labels
        // left at their usual place.
        rings.r1 = labelClear - 4.0f;
        rings.clearRadius = labelClear;
    }
    const auto angles = scaleAngles (s);
    // Stepped scales get one bold tick per position only. Continuous scales get a thin arc at r0,
    // 21 evenly spaced minor ticks over the whole sweep, then a bold tick at each labelled angle.
    if (s.stepped)
    {
        for (const float a : angles)
            scaleTicks (g, c, rings.r0, rings.r1 + 2.0f, a, a, 1, Palette::cream, 2.0f);
    }
    else
    {
        g.setColour (Palette::creamDim.withAlpha (0.6f));
        juce::Path arc;
        arc.addCentredArc (c.x, c.y, rings.r0, rings.r0, 0.0f, arcStart, arcEnd, true);
        g.strokePath (arc, juce::PathStrokeType (1.0f));
        scaleTicks (g, c, rings.r0, rings.r1 - 2.0f, arcStart, arcEnd, 21, Palette::creamDim, 1.0f);
        for (const float a : angles)
            scaleTicks (g, c, rings.r0, rings.r1 + 1.0f, a, a, 1, Palette::cream, 1.8f);
    }
    // The labels start at the font size chosen in knobGeometry and may shrink to 10 pixels before
    // ringLabels clamps them inside the picture.
    ringLabels (g, bounds (img), c, rings.clearRadius, angles, s.labels, fontH, 10.0f, Palette::cream);
}

struct Knob_Pair
{
    // strip is the table number of the knob's frame strip, and background is the number of its
    // scale picture. Several pairs can share one background, and backgroundPicture then uses the
    // first match.
    int strip, background;
    // The frame size in strip pixels. It sets the preferred radius and, for unplaced scales, the
    // knob centre at the frame's middle.
    double fw, fh;
    Scale scale;
    // Used twice: mixed into the knob's skirt and cap by styleFor, and as the plate colour of the
    // scale picture.
    Colour tint;
    float frameToBackground; // drawn scale of the strip over that of its background
    // The control's engraved name and where it goes on the scale picture (empty when the section plate carries it).
    String name = {};
    // Selects the rectangle knobName uses. none draws nothing, and below also honours nameBottom.
    enum Name_Place
    {
        none,
        topLeft,
        topRight,
        below
    };
    Name_Place place = none;
    float plateWidth = 0.0f; // width of the drawn plate when narrower than the picture (0 = the whole picture)
    float nameBottom = 0.0f; // lowest visible row of the picture for a name set below the knob (0 = its height)
    float maxRadius = 0.0f; // a knob drawn smaller than usual to leave room for its name (strip pixels; 0 = usual)
    // The name's font height. knobName also derives its band height from it, as nameSize + 3.
    float nameSize = nameHeight;
};

// Numbers 351 to 353 are the three preamp model badges. They get a fixed 13-pixel label face and
// their own drawing path in backgroundPicture.
bool isPreampBadge (int number)
{
    return number >= 351 && number <= 353;
}

// The knob's radius in its strip and the face of its printed labels. The knobs sit at the top-left corner of their
// scale pictures, so on the small ones the labels above and left of the knob come close to the edge: there the knob
// is drawn smaller, just enough for its labels to fit in the face every other scale uses.
struct Knob_Geometry
{
    float radius, fontH;
};
// Where the knob turns in its scale picture.
Point knobCentre (const Knob_Pair& p)
{
    // A frame-pixel point is multiplied by frameToBackground to reach scale-picture pixels. Number
    // 399, with a 100 by 93 frame and k 1.25, centres at (62.5, 58.125).
    const float k = p.frameToBackground;
    if (p.scale.placed())
        return p.scale.centre * k;
    return { (float) p.fw * 0.5f * k, (float) p.fh * 0.5f * k };
}

// Declared ahead so that knobGeometry can wrap it.
Knob_Geometry knobGeometryAsUsual (const Knob_Pair& p);

// Both knobPicture and backgroundPicture call this, so the strip's knob and the ring around it
// always use the same radius. maxRadius can only lower the result, never raise it.
Knob_Geometry knobGeometry (const Knob_Pair& p)
{
    auto geometry = knobGeometryAsUsual (p);
    if (p.maxRadius > 0.0f)
        geometry.radius = juce::jmin (geometry.radius, p.maxRadius);
    return geometry;
}

// Unless the background is a badge, the label face is 36 percent of the scaled preferred radius,
// clamped to 11 to 15. A continuous 102 by 106 frame with k 1 gives 35.7 × 0.36 ≈ 12.85.
Knob_Geometry knobGeometryAsUsual (const Knob_Pair& p)
{
    const float preferred = knobRadius (p.fw, p.fh, p.scale.stepped);
    const float k = p.frameToBackground;
    const float fontH = isPreampBadge (p.background) ? 13.0f : juce::jlimit (11.0f, 15.0f, preferred * k * 0.36f);
    // Labels centred on the click targets: the knob fills what the ring of ticks and labels leaves inside them.
    if (p.scale.placed())
        return { juce::jlimit (preferred * 0.8f, preferred * 1.15f, p.scale.labelRadius - 21.0f), fontH };
    // An unplaced scale needs its background's size to test the labels. Without a table or a
    // matching entry, the preferred radius is returned untouched.
    const auto* scale = tableEntry (p.background);
    if (scale == nullptr)
        return { preferred, fontH };
    const Rectangle<float> picture (0.0f, 0.0f, (float) scale->width, (float) scale->height);
    const Point c = knobCentre (p);
    const auto angles = scaleAngles (p.scale);
    const float smallest = preferred * 0.75f;
    // Searches from the preferred radius down in half-pixel steps to 75 percent of it. It returns
    // the first radius whose scaled rings let every label fit at the chosen face. If none fits,
    // the smallest radius is returned anyway.
    for (float r = preferred; r >= smallest; r -= 0.5f)
        if (ringLabelsFit (picture, c, scaleRings (r * k, p.scale.stepped).clearRadius, angles, p.scale.labels, fontH))
            return { r, fontH };
    return { smallest, fontH };
}

Knob_Style styleFor (Colour tint)
{
    // Only the skirt and cap take the tint, at 25 and 20 percent. All other Knob_Style members
    // keep their defaults.
    Knob_Style s;
    s.skirt = Colour (0xff242529).interpolatedWith (tint, 0.25f);
    s.cap = Colour (0xff3a3d43).interpolatedWith (tint, 0.2f);
    return s;
}

// ----- faces, plates and overlays -----

void plainButton (Graphics& g, Image& img, Rectangle<float> r, const String& text, bool pressed, float fontH,
                  Colour accent = Palette::amber)
{
    // The corner is 22 percent of the height. The shadow sits 2.5 pixels below a raised face but
    // only 1 pixel below a pressed one, and the pressed face itself drops 1 pixel so that it reads
    // as sunk.
    const float corner = r.getHeight() * 0.22f;
    auto b = r.reduced (2.0f);
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.fillRoundedRectangle (b.translated (0.0f, pressed ? 1.0f : 2.5f), corner);
    if (pressed)
        b = b.translated (0.0f, 1.0f);
    juce::ColourGradient fill (Colour (pressed ? 0xff2a2b2f : 0xff4a4d54), b.getX(), b.getY(),
                               Colour (pressed ? 0xff1c1d20 : 0xff222428), b.getX(), b.getBottom(), false);
    g.setGradientFill (fill);
    g.fillRoundedRectangle (b, corner);
    // The brushed texture takes the button's width as its seed, so buttons of equal width share a
    // grain.
    brush (img, b.reduced (2.0f).toNearestInt(), (int) r.getWidth(), 0.03f);
    // A pressed button swaps the faint white rim and cream legend for the accent colour on both.
    // The black outline drawn next frames either state.
    g.setColour (pressed ? accent.withAlpha (0.7f) : juce::Colours::white.withAlpha (0.18f));
    g.drawRoundedRectangle (b.reduced (1.0f), corner, pressed ? 1.6f : 1.0f);
    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (b.reduced (0.3f), corner, 1.0f);
    caption (g, text, b, Fonts::label (fontH), pressed ? accent.brighter (0.4f) : Palette::cream);
}

// Pill switch with a lamp dot and a legend.
void lampSwitch (Graphics& g, Image& img, Rectangle<float> r, const String& text, bool lit, Colour colour, float fontH)
{
    const float corner = r.getHeight() * 0.3f;
    // The seed is the width plus one when lit, so the lit and unlit faces of one switch get
    // different textures.
    plate (g, img, r.reduced (1.0f), Palette::graphiteLight, corner, (int) r.getWidth() + (lit ? 1 : 0));
    const float lr = r.getHeight() * 0.17f;
    // The lamp sits half a height in from the left edge, and the legend starts after 0.95 heights,
    // clear of it.
    lamp (g, { r.getX() + r.getHeight() * 0.5f, r.getCentreY() }, lr, colour, lit);
    caption (g, text, r.withTrimmedLeft (r.getHeight() * 0.95f).withTrimmedRight (r.getHeight() * 0.2f),
             Fonts::label (fontH), lit ? Palette::cream : Palette::creamDim, juce::Justification::centredLeft);
}

void arrow (Graphics& g, Rectangle<float> r, bool left, Colour colour)
{
    // The triangle fills r's full height and points to the left or right edge at mid-height.
    juce::Path p;
    if (left)
        p.addTriangle (r.getRight(), r.getY(), r.getRight(), r.getBottom(), r.getX(), r.getCentreY());
    else
        p.addTriangle (r.getX(), r.getY(), r.getX(), r.getBottom(), r.getRight(), r.getCentreY());
    g.setColour (colour);
    g.fillPath (p);
}

// The preset bar's overlays: lit or pressed cap faces at given cells, transparent elsewhere.
void barCell (Graphics& g, Rectangle<float> cell, const String& text,
              int state) // 0 normal, 1 lit, 2 pressed, 3 unavailable
{
    // A pressed cell (state 2) drops its face 1.5 pixels and tucks its shadow to 0.5 pixels below.
    // A lit cell gets an amber gradient with dark text. An unavailable cell (state 3) differs from
    // normal only in its dimmed text.
    const float corner = 6.0f;
    auto b = cell.reduced (2.0f);
    if (state == 2)
        b = b.translated (0.0f, 1.5f);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.fillRoundedRectangle (b.translated (0.0f, state == 2 ? 0.5f : 2.0f), corner);
    const bool lit = state == 1;
    juce::ColourGradient fill (lit ? Palette::amber.brighter (0.2f) : Colour (state == 2 ? 0xff26272b : 0xff43464c),
                               b.getX(), b.getY(), lit ? Palette::amber.darker (0.5f) : Colour (0xff1d1e21), b.getX(),
                               b.getBottom(), false);
    g.setGradientFill (fill);
    g.fillRoundedRectangle (b, corner);
    g.setColour (juce::Colours::white.withAlpha (lit ? 0.4f : 0.14f));
    g.drawRoundedRectangle (b.reduced (1.0f), corner, 1.0f);
    const Colour tc = lit          ? Colour (0xff221406)
                      : state == 3 ? Palette::creamDim.withAlpha (0.3f)
                      : state == 2 ? Palette::amber
                                   : Palette::cream;
    // These four legends are drawn as shapes rather than text. Any other text becomes a caption at
    // 42 percent of the face height.
    if (text == "<" || text == ">" || text == "undo" || text == "redo")
    {
        auto a = b.withSizeKeepingCentre (b.getHeight() * 0.32f, b.getHeight() * 0.4f);
        if (text == "undo" || text == "redo")
        {
            juce::Path p;
            const bool undo = text == "undo";
            const auto c = b.getCentre();
            const float rr = b.getHeight() * 0.2f;
            // The arc's end point gives the arrow head its position through getCurrentPosition.
            // The head points left for undo and right for redo, nudged slightly off the tip.
            p.addCentredArc (c.x, c.y + rr * 0.3f, rr, rr, 0.0f, undo ? 1.9f : -1.9f, undo ? -1.2f : 1.2f, true);
            g.setColour (tc);
            g.strokePath (p, juce::PathStrokeType (2.4f));
            const auto tip = p.getCurrentPosition();
            arrow (g,
                   Rectangle<float> (rr * 0.8f, rr * 0.9f)
                       .withCentre (tip.translated (undo ? -rr * 0.3f : rr * 0.3f, -rr * 0.2f)),
                   undo, tc);
        }
        else
            arrow (g, a, text == "<", tc);
    }
    else
        caption (g, text, b, Fonts::label (b.getHeight() * 0.42f), tc);
}

Image presetBarPlate (int w, int h, int seed)
{
    auto img = blank (w, h);
    Graphics g (img);
    // The plate stops 2 pixels inside the picture on every side.
    plate (g, img, bounds (img).reduced (2.0f), Palette::graphite, 12.0f, seed);
    return img;
}

// Cells of the preset-bar plates (in picture pixels).
Rectangle<float> slotCell (int i)
{
    // Four cells 50 pixels wide on a 55-pixel pitch, starting at x 18, 73, 128 and 183. The A and
    // B faces use cells 0 and 1, and COPY and SAVE use cells 2 and 3.
    return { 18.0f + 55.0f * (float) i, 16.0f, 50.0f, 52.0f };
}
Rectangle<float> undoCell (int i)
{
    // Two cells 48 pixels wide on a 56-pixel pitch, at x 24 and 80.
    return { 24.0f + 56.0f * (float) i, 16.0f, 48.0f, 52.0f };
}

// ----- meters -----

Image ledBar (int w, int h, int number)
{
    // The editor lays the four bars of a meter out overlapping, each stretched a little narrower than its picture;
    // the column of lights is drawn where the bar's cap rides (near the picture's middle), narrow enough that the
    // neighbours never cover each other and the scale between the two inner columns stays readable. The picture
    // is otherwise transparent: the meter well behind it shows through.
    static constexpr float columnCentre[] = { 0.512f, 0.476f, 0.516f, 0.490f, 0.480f, 0.512f, 0.512f, 0.472f };
    // Numbers 245 to 248 map to columns 0 to 3 and numbers 265 to 268 to columns 4 to 7. The clamp
    // keeps any other number inside the eight-entry table.
    const int index = number >= 265 ? number - 265 + 4 : number - 245;
    const float centre = columnCentre[juce::jlimit (0, 7, index)] * (float) w;
    const float width = (float) w * 0.44f;

    auto img = blank (w, h);
    Graphics g (img);
    const int count = 48;
    // Forty-eight lights share the height less a 3-pixel margin at each end. Each light is 2
    // pixels shorter than its pitch, which leaves dark gaps between them.
    const float seg = (float) (h - 6) / (float) count;
    for (int i = 0; i < count; ++i)
    {
        const float t = (float) i / (float) (count - 1); // 0 at the bottom
        // With t = i / 47, lights 0 to 33 are green, 34 to 42 amber and 43 to 47 red.
        const Colour c = t > 0.9f ? Palette::red : t > 0.72f ? Palette::amber : Palette::green;
        // Lights count up from the bottom edge. Light 0's top sits one pitch above the lower
        // margin, plus 1 pixel of gap.
        auto r = Rectangle<float> (centre - width * 0.5f, (float) h - 3.0f - seg * (float) (i + 1) + 1.0f, width,
                                   seg - 2.0f);
        juce::ColourGradient fill (c.brighter (0.5f), r.getCentreX(), r.getCentreY(), c.darker (0.2f), r.getRight(),
                                   r.getCentreY(), true);
        g.setGradientFill (fill);
        g.fillRoundedRectangle (r, 1.5f);
        g.setColour (juce::Colours::white.withAlpha (0.35f));
        // A one-pixel highlight across the top of each light, inset 1.5 pixels at both sides.
        g.fillRect (r.withHeight (1.0f).reduced (1.5f, 0.0f));
    }
    return img;
}

Image needleStrip (const Picture_Entry& e, bool altStyle)
{
    auto img = blank (e.width, e.height);
    const float fw = (float) e.frameWidth, fh = (float) e.frameHeight;
    // Frames are stacked at exact multiples of the frame height, unlike knobStrip, which floors
    // its edges. Each frame is clipped to its band so that the long needle cannot reach a
    // neighbouring frame.
    for (int f = 0; f < e.frames; ++f)
    {
        Graphics g (img);
        const float top = fh * (float) f;
        g.reduceClipRegion (0, (int) top, e.width, (int) fh);
        // The pivot lies below the frame, at 1.28 frame heights from its top, so only the needle's
        // upper part shows and it swings in a shallow arc.
        const Point pivot (fw * 0.5f, top + fh * 1.28f);
        const float t = e.frames > 1 ? (float) f / (float) (e.frames - 1) : 0.0f; // 0 = 20 dB reduction, 1 = none
        // The frames sweep from -42 degrees at the first to +42 at the last. grFace uses the same
        // law, so the needle tracks the printed scale when both share one height.
        const float a = (-42.0f + 84.0f * t) * juce::MathConstants<float>::pi / 180.0f;
        const float len = fh * 1.15f;
        const Point tip (pivot.x + std::sin (a) * len, pivot.y - std::cos (a) * len);
        const Point base (pivot.x + std::sin (a) * fh * 0.45f, pivot.y - std::cos (a) * fh * 0.45f);
        g.setColour (juce::Colours::black.withAlpha (0.22f));
        // The shadow is offset 3 pixels right and down. The last 14 percent of the needle is then
        // redrawn in the tip colour over the body.
        g.drawLine (base.x + 3.0f, base.y + 3.0f, tip.x + 3.0f, tip.y + 3.0f, 2.2f);
        g.setColour (altStyle ? Colour (0xff1a0e08) : Colour (0xff101010));
        g.drawLine (base.x, base.y, tip.x, tip.y, 1.8f);
        g.setColour (altStyle ? Colour (0xffb02a1a) : Colour (0xff101010));
        g.drawLine (base.x + (tip.x - base.x) * 0.86f, base.y + (tip.y - base.y) * 0.86f, tip.x, tip.y, 2.0f);
    }
    return img;
}

Image grFace (int w, int h, bool altStyle, int seed)
{
    auto img = blank (w, h);
    Graphics g (img);
    const auto r = bounds (img);
    g.setColour (Colour (0xff121212));
    g.fillRoundedRectangle (r, 6.0f);
    auto face = r.reduced (6.0f);
    const Colour paper = altStyle ? Colour (0xfff3e2bc) : Colour (0xfff1e6c8);
    juce::ColourGradient back (paper.brighter (0.15f), face.getCentreX(), face.getBottom() * 0.55f,
                               paper.darker (0.35f), face.getX(), face.getY(), true);
    g.setGradientFill (back);
    g.fillRoundedRectangle (face, 4.0f);
    const float fh = (float) h;
    // The pivot and angle law match needleStrip, which keeps the printed scale under the needle's
    // sweep.
    const Point pivot ((float) w * 0.5f, fh * 1.28f);
    const float rr = fh * 1.0f;
    auto angleOf = [] (float t) { return (-42.0f + 84.0f * t) * juce::MathConstants<float>::pi / 180.0f; };
    // Arc with a red zone at heavy reduction.
    juce::Path arc;
    arc.addCentredArc (pivot.x, pivot.y, rr, rr, 0.0f, angleOf (0.0f), angleOf (1.0f), true);
    g.setColour (Colour (0xff1a1a1a));
    g.strokePath (arc, juce::PathStrokeType (1.4f));
    juce::Path red;
    // The red zone covers t from 0 to 0.25, the 20 to 15 dB end of the scale, drawn 3 pixels
    // outside the main arc.
    red.addCentredArc (pivot.x, pivot.y, rr + 3.0f, rr + 3.0f, 0.0f, angleOf (0.0f), angleOf (0.25f), true);
    g.setColour (Colour (0xffc0301e));
    g.strokePath (red, juce::PathStrokeType (4.0f));
    const char* labels[] = { "20", "15", "10", "7", "5", "3", "1", "0" };
    const float dbs[] = { 20, 15, 10, 7, 5, 3, 1, 0 };
    // Twenty-one ticks, one per dB. Every fifth tick is longer at 9 pixels, against 5 for the
    // others.
    for (int i = 0; i <= 20; ++i)
    {
        const float a = angleOf ((float) i / 20.0f);
        const float l = i % 5 == 0 ? 9.0f : 5.0f;
        g.setColour (Colour (0xff1a1a1a));
        g.drawLine (pivot.x + std::sin (a) * rr, pivot.y - std::cos (a) * rr, pivot.x + std::sin (a) * (rr + l),
                    pivot.y - std::cos (a) * (rr + l), 1.2f);
    }
    for (int i = 0; i < 8; ++i)
    {
        // A label's position is t = 1 - dB / 20, so 20 sits at the left end, 0 at the right and 7
        // at t = 0.65. The first two labels, 20 and 15, are printed red to match the zone.
        const float a = angleOf (1.0f - dbs[i] / 20.0f);
        const auto p = pivot.translated (std::sin (a) * (rr + 18.0f), -std::cos (a) * (rr + 18.0f));
        g.setFont (Fonts::value (13.0f));
        g.setColour (i < 2 ? Colour (0xffb02a1a) : Colour (0xff1a1a1a));
        g.drawText (labels[i], Rectangle<float> (24.0f, 14.0f).withCentre (p), juce::Justification::centred);
    }
    g.setFont (Fonts::label (12.0f));
    g.setColour (Colour (0xff2a2a2a));
    g.drawText (altStyle ? "GAIN REDUCTION" : "GR  dB",
                face.withTrimmedTop (face.getHeight() * 0.55f).withHeight (16.0f), juce::Justification::centred);
    // Glass reflection and the bezel.
    g.setColour (juce::Colours::white.withAlpha (0.12f));
    g.fillRoundedRectangle (face.withHeight (face.getHeight() * 0.35f), 4.0f);
    g.setColour (Colour (0xff000000));
    g.drawRoundedRectangle (face, 4.0f, 2.0f);
    // The seed is accepted for a uniform signature but takes no part in the drawing.
    juce::ignoreUnused (seed);
    return img;
}

// ----- the table's pictures -----

Image knobPicture (const Picture_Entry& e);
Image backgroundPicture (const Picture_Entry& e);
Image panelPicture (const Picture_Entry& e);
Image browserPicture (const Picture_Entry& e);
Image flavourPicture (const Picture_Entry& e);
Image controlPicture (const Picture_Entry& e);

const std::vector<Knob_Pair>& knobPairs()
{
    // Built once on first use by the static local initialiser. Every later call returns the same
    // list, so strip and background always read identical pairs.
    static const std::vector<Knob_Pair> pairs = []
    {
        std::vector<Knob_Pair> v;
        // A continuous scale with evenly spaced labels.
        const auto db = [] (std::initializer_list<const char*> l)
        { return evenScale (StringArray (l.begin(), (int) l.size()), false); };
        // A stepped scale with evenly spaced positions, unless at later places it.
        const auto steps = [] (std::initializer_list<const char*> l)
        { return evenScale (StringArray (l.begin(), (int) l.size()), true); };
        // The panels lay an invisible button over each position of a stepped knob; its marks and labels go there.
        // Centre (frame pixels), label distance and angles follow from those buttons' rectangles.
        const auto at = [] (Scale sc, float cx, float cy, float radius, std::vector<float> degrees)
        {
            // Places a stepped scale: its centre in frame pixels, its label distance and one angle
            // per position in degrees clockwise from straight up.
            sc.centre = { cx, cy };
            sc.labelRadius = radius;
            sc.degrees = std::move (degrees);
            return sc;
        };
        // Each preamp model gets its big gain knob, strip 358 + m over badge 351 + m. The three
        // trim strips 361 to 363 all name background 354 with model 0's tint, so backgroundPicture
        // draws 354 from the first of them.
        for (int m = 0; m < 3; ++m)
        {
            v.push_back (
                { 358 + m, 351 + m, 184, 196, db ({ "-20", "0", "+20", "+40", "+60", "+80" }), preampTint (m), 1.0f });
            v.push_back ({ 361 + m, 354, 84, 80, db ({ "-10", "-5", "0", "+5", "+10" }), preampTint (0), 1.0f });
        }
        for (int m = 0; m < 2; ++m)
        {
            // Compressor strips step by 5 and backgrounds by 6 between the two models: strips 364
            // to 368 over 309 to 314, then 369 to 373 over 315 to 320. Backgrounds 311 and 317 are
            // left out of the pairs and drawn by controlPicture instead.
            const int o = m * 5, b = m * 6;
            const auto t = compressorTint (m);
            v.push_back ({ 364 + o, 309 + b, 102, 106, db ({ "0", "5", "10", "15", "20" }), t, 1.0f });
            v.push_back ({ 365 + o, 310 + b, 112, 106, db ({ "DRY", "50", "WET" }), t, 1.0f });
            const auto ratio = steps ({ "1.5", "2", "3", "4", "6" });
            const auto recovery = steps ({ "100ms", "400ms", "800ms", "1.5s", "AUTO" });
            // The two models place their ratio positions differently, so each gets its own centre,
            // radius and five angles.
            v.push_back ({ 366 + o, 312 + b, 188, 192,
                           m == 0 ? at (ratio, 83.8f, 88.8f, 75.8f, { -57.7f, -30.9f, 0.9f, 33.3f, 57.5f })
                                  : at (ratio, 84.4f, 78.8f, 67.0f, { -68.2f, -34.7f, 1.1f, 36.9f, 67.8f }),
                           t, 1.0f });
            v.push_back ({ 367 + o, 313 + b, 200, 192,
                           m == 0 ? at (recovery, 95.6f, 88.1f, 77.1f, { -59.9f, -34.3f, 2.3f, 35.9f, 59.7f })
                                  : at (recovery, 95.0f, 83.8f, 74.5f, { -66.0f, -38.1f, 2.5f, 38.2f, 65.6f }),
                           t, 1.0f });
            v.push_back ({ 368 + o, 314 + b, 108, 96, db ({ "-20", "-10", "0", "+10" }), t, 1.0f });
        }
        for (int m = 0; m < 3; ++m)
        {
            // Each equaliser model has eight knobs, with strips 374 to 381 and backgrounds 321 to
            // 328 shifted by 8 per model.
            const int o = m * 8, b = m * 8;
            const auto t = equaliserTint (m);
            v.push_back (
                { 374 + o, 321 + b, 196, 178,
                  at (steps ({ "OFF", "10k", "12k", "16k" }), 78.1f, 70.0f, 77.2f, { 43.4f, 67.6f, 90.9f, 115.9f }), t,
                  1.0f });
            // Seven positions run clockwise past the bottom of the dial. The last two angles,
            // -178.3 and -144.8, continue the sweep beyond 180 degrees.
            v.push_back ({ 375 + o, 322 + b, 196, 182,
                           at (steps ({ "OFF", ".36", ".70", "1.6", "3.2", "4.8", "7.2" }), 91.9f, 66.9f, 68.5f,
                               { 34.9f, 64.1f, 90.5f, 118.2f, 148.7f, -178.3f, -144.8f }),
                           t, 1.0f });
            v.push_back ({ 376 + o, 323 + b, 196, 186,
                           at (steps ({ "OFF", "35", "60", "110", "220" }), 84.4f, 70.6f, 72.8f,
                               { 39.4f, 65.6f, 90.0f, 113.9f, 140.6f }),
                           t, 1.0f });
            v.push_back ({ 377 + o, 324 + b, 196, 200,
                           at (steps ({ "OFF", "45", "70", "160", "360" }), 90.6f, 86.2f, 74.2f,
                               { -75.1f, -50.0f, -22.1f, 6.4f, 37.9f }),
                           t, 1.0f });
            v.push_back ({ 378 + o, 325 + b, 182, 200,
                           at (steps ({ "6k", "8k", "10k", "14k", "18k", "OFF" }), 68.1f, 84.4f, 71.8f,
                               { -52.4f, -22.1f, 6.1f, 34.6f, 61.8f, 90.0f }),
                           t, 1.0f });
            v.push_back ({ 379 + o, 326 + b, 122, 108, db ({ "-16", "-8", "0", "+8", "+16" }), t, 1.0f });
            v.push_back ({ 380 + o, 327 + b, 122, 108, db ({ "-18", "-9", "0", "+9", "+18" }), t, 1.0f });
            v.push_back ({ 381 + o, 328 + b, 122, 108, db ({ "-16", "-8", "0", "+8", "+16" }), t, 1.0f });
        }
        v.push_back ({ 398, 346, 94, 82, db ({ "NEW", "AGED" }), Palette::graphite, 1.0f });
        // This is the only pair whose strip is drawn at a different scale from its background. Its
        // background pixels are 1.25 times its frame pixels.
        v.push_back ({ 399, 347, 100, 93, db ({ "-20", "-10", "0", "+10", "+20" }), Palette::graphite, 1.25f });

        // Names. Each goes where neither the scale, nor the value read-out that shows over the knob's lower part on
        // hover, nor a neighbouring control covers it. Threshold, Make-up, Mix and Trim are named on their section
        // plates, the preamp on its badge.
        for (auto& p : v)
        {
            const int b = p.background;
            // Among backgrounds 312 to 319, an offset of (b - 312) % 6 of 0 picks 312 and 318,
            // which are Ratio, and 1 picks 313 and 319, which are Recovery.
            if (b >= 312 && b <= 319 && (b - 312) % 6 <= 1)
            {
                // Ratio and Recovery: beneath the knob, above the Make-up and Mix plates that overlap the scale's foot.
                p.name = (b - 312) % 6 == 0 ? "RATIO" : "RECOVERY";
                p.place = Knob_Pair::below;
                p.nameBottom = 159.0f;
                // Leaves room below the knob for the name and an 11-pixel gap above nameBottom.
                // For compressor model 0's ratio, 159 - 13 - 11 - 88.8 = 46.2, which lowers its
                // usual 54.8-pixel radius.
                p.maxRadius = p.nameBottom - nameHeight - 11.0f - p.scale.centre.y;
            }
            else if (b >= 321 && b <= 344)
            {
                // (b - 321) % 8 walks the eight equaliser knobs of each model. Names 0 to 2 go
                // top-left, 3 and 4 below, and 5 to 7 top-right.
                const int k = (b - 321) % 8;
                static const char* names[]
                    = { "HI FREQ", "MID FREQ", "LOW FREQ", "HIGH PASS", "LOW PASS", "HI GAIN", "MID GAIN", "LOW GAIN" };
                p.name = names[k];
                p.place = k <= 2 ? Knob_Pair::topLeft : k <= 4 ? Knob_Pair::below : Knob_Pair::topRight;
                // The wide "84" gain plates stop short of the section's edge.
                if (k >= 5 && b <= 328)
                    p.plateWidth = 166.0f;
            }
            else if (b == 346)
            {
                p.name = "CONDITION";
                p.place = Knob_Pair::topRight;
                // The cap, together with the 12-pixel name, leaves a top-right corner free for
                // CONDITION.
                p.maxRadius = 20.5f;
                p.nameSize = 12.0f;
            }
            else if (b == 347)
            {
                p.name = "OUTPUT";
                p.place = Knob_Pair::topRight;
            }
        }
        return v;
    }();
    return pairs;
}

// The name on a knob's scale picture, in the corner or band its pair asks for.
void knobName (Graphics& g, const Image& img, const Knob_Pair& p, Point c, float r)
{
    if (p.place == Knob_Pair::none)
        return;
    // A narrowed plate also narrows the name's band, so the name never runs off the plate.
    const float w = p.plateWidth > 0.0f ? p.plateWidth : (float) img.getWidth();
    const float h = (float) img.getHeight();
    const float band = p.nameSize + 3.0f;
    switch (p.place)
    {
    // Top-left names start 9 pixels in and span 60 percent of the width. Top-right names run from
    // 30 percent of the width to 6 pixels short of its edge.
    case Knob_Pair::topLeft:
        engrave (g, p.name, { 9.0f, 4.0f, w * 0.6f, band }, juce::Justification::centredLeft, p.nameSize);
        break;
    case Knob_Pair::topRight:
        engrave (g, p.name, { w * 0.3f, 4.0f, w * 0.7f - 6.0f, band }, juce::Justification::centredRight, p.nameSize);
        break;
    case Knob_Pair::below:
    {
        // Under the knob's shadow, as far down as the picture shows.
        const float top = c.y + r + 5.0f, bottom = p.nameBottom > 0.0f ? p.nameBottom : h - 4.0f;
        // The face shrinks when the gap is tight. For compressor model 0's ratio, the name band
        // runs from 88.8 + 46.2 + 5 = 140 to 159, so the height stays at the full 13.
        const float height = juce::jmin (p.nameSize, bottom - top - 2.0f);
        engrave (g, p.name, Rectangle<float> (w, height + 3.0f).withCentre ({ c.x, (top + bottom) * 0.5f }),
                 juce::Justification::centred, height);
        break;
    }
    case Knob_Pair::none:
        break;
    }
}

Image knobPicture (const Picture_Entry& e)
{
    // Uses the first pair naming this strip and passes the placed scale, so that frame f shows
    // label f's angle. A number with no pair yields a transparent picture.
    for (const auto& p : knobPairs())
        if (p.strip == e.number)
            return knobStrip (e, styleFor (p.tint), p.scale.stepped, knobGeometry (p).radius,
                              p.scale.placed() ? &p.scale : nullptr);
    return blank (e.width, e.height);
}

Image backgroundPicture (const Picture_Entry& e)
{
    auto img = blank (e.width, e.height);
    Graphics g (img);
    // Only the first pair naming this background is drawn. The knob radius is scaled from strip
    // pixels to background pixels, which changes it only for number 399.
    for (const auto& p : knobPairs())
        if (p.background == e.number)
        {
            const Point c = knobCentre (p);
            const auto geometry = knobGeometry (p);
            const float r = geometry.radius * p.frameToBackground;
            if (e.number >= 351 && e.number <= 353)
            {
                // Preamp model badge: a plate in the model's tint under the big knob, the scale around the knob and
                // the model's name at the top, where neither the knob nor its shadow covers it. The knob sits below
                // the picture's middle; on its sides the knob is drawn small enough for the labels to fit.
                const auto tint = p.tint;
                // The plate takes the model's tint brightened and is seeded with the entry number,
                // so each badge gets its own texture.
                plate (g, img, bounds (img).reduced (1.0f), tint.brighter (0.3f), 16.0f, e.number);
                glow (g, c, r * 1.6f, tint.brighter (0.8f), 0.3f);
                const auto rings = scaleRings (r, false);
                // The badge uses 26 minor ticks reaching 3 pixels short of r1, plus a bold tick
                // per label at full length.
                scaleTicks (g, c, rings.r0, rings.r1 - 3.0f, arcStart, arcEnd, 26, Palette::creamDim, 1.0f);
                // The read-out rectangle below converts panel coordinates into badge pixels. It
                // subtracts the badge's panel origin (220, 524) and divides by 0.8, giving a box
                // at (26.875, 135.625) of size 100 by 27.5.
                const auto angles = scaleAngles (p.scale);
                for (const float a : angles)
                    scaleTicks (g, c, rings.r0, rings.r1, a, a, 1, Palette::cream, 2.0f);
                // The value read-out shows over the knob's foot, between the end labels.
                const Rectangle<float> readOut ((241.5f - 220.0f) / 0.8f, (632.5f - 524.0f) / 0.8f, 80.0f / 0.8f,
                                                22.0f / 0.8f);
                // The plate's window over the badge ends two pixels inside the picture: the labels stay clear of it.
                ringLabels (g, bounds (img).reduced (1.5f), c, rings.clearRadius, angles, p.scale.labels,
                            geometry.fontH, 10.0f, Palette::cream, { readOut });
                // The knob's name and the model's, side by side and centred.
                const float top = 3.0f, ring = c.y - rings.r1 - 4.0f;
                // The name band runs from 3 pixels below the top to 4 pixels above the outer
                // ticks. The model's face is capped at 19 pixels and shrinks to that band's height
                // when it is shorter.
                const String name ("PREAMP"), model (preampNames[e.number - 351]);
                const auto nameF = nameFont();
                const auto modelF = Fonts::value (juce::jmin (19.0f, ring - top));
                const float gap = 7.0f, nameW = nameF.getStringWidthFloat (name) + 2.0f,
                            modelW = modelF.getStringWidthFloat (model) + 2.0f;
                // The x position centres the whole run: name, 7-pixel gap and model, each measured
                // in its own font plus 2 pixels.
                const float x = ((float) e.width - nameW - gap - modelW) * 0.5f;
                engrave (g, name, { x, top + 1.0f, nameW, ring - top }, juce::Justification::centredLeft);
                caption (g, model, { x + nameW + gap, top, modelW, ring - top }, modelF, Palette::amber,
                         juce::Justification::centredLeft);
                return img;
            }
            // The "84" Low Gain scale reaches over the top of the Low Pass scale below it: its plate stops above, so
            // that the Low Pass labels stay in sight.
            const float labelClear
                = p.scale.placed() ? scaleRings (knobGeometryAsUsual (p).radius * p.frameToBackground, true).clearRadius
                                   : 0.0f;
            // Placed scales pass the clear radius of a knob at its usual, uncapped size, so a knob
            // shrunk by maxRadius keeps its labels in the usual spot. Only number 328 passes a
            // 128-pixel plate height.
            knobScale (g, img, c, r, geometry.fontH, p.scale, p.tint, e.number, e.number == 328 ? 128.0f : 0.0f,
                       p.plateWidth, labelClear);
            knobName (g, img, p, c, r);
            return img;
        }
    return img;
}

Image gainReductionPicture (const Picture_Entry& e)
{
    // Numbers 272 and 276 are the printed faces, and 276 is the alternate style. The other routed
    // numbers, 273 and 277, are needle strips, with 277 in the alternate style.
    if (e.number == 272 || e.number == 276)
        return grFace (e.width, e.height, e.number == 276, e.number);
    return needleStrip (e, e.number == 277);
}

// ----- section panels, backdrop and frame -----

struct Hole
{
    // A window in the plate's pixels. sectionPlate punches it out, 2 pixels inside, with 8-pixel
    // corners.
    Rectangle<float> area;
};

// Section plate with windows through which the knob backgrounds and badges beneath show.
Image sectionPlate (int w, int h, Colour tint, const String& title, const std::vector<Hole>& holes, int seed)
{
    auto img = blank (w, h);
    Graphics g (img);
    // The title is drawn between y 16 and 46, with a faint rule at y 48 across the middle 40
    // percent of the width.
    plate (g, img, bounds (img).reduced (1.0f), tint, 14.0f, seed, true);
    caption (g, title, Rectangle<float> (0.0f, 16.0f, (float) w, 30.0f), Fonts::label (22.0f));
    g.setColour (Palette::cream.withAlpha (0.35f));
    g.fillRect (Rectangle<float> ((float) w * 0.3f, 48.0f, (float) w * 0.4f, 1.0f));
    for (const auto& hole : holes)
    {
        // Recess shadow round the window, then the window itself.
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        // A dark shadow 1.5 pixels outside each window and a faint highlight 3 pixels out, shifted
        // down 1 pixel, are drawn before the window is punched out, so both remain around the
        // opening.
        g.drawRoundedRectangle (hole.area.expanded (1.5f), 9.0f, 3.0f);
        g.setColour (juce::Colours::white.withAlpha (0.1f));
        g.drawRoundedRectangle (hole.area.expanded (3.0f).translated (0.0f, 1.0f), 10.0f, 1.0f);
        juce::Path p;
        p.addRoundedRectangle (hole.area.reduced (2.0f), 8.0f);
        punch (img, p);
    }
    return img;
}

Rectangle<float> platePixels (float panelX, float panelY, float originX, float originY, float w, float h)
{
    // Converts editor-panel coordinates into plate pixels. It subtracts the plate's panel origin
    // and divides by 0.8; width and height pass through unchanged. With origin (3, 1), the panel
    // point (84, 56.5) becomes (101.25, 69.375).
    return { (panelX - originX) / 0.8f, (panelY - originY) / 0.8f, w, h };
}

Image compressorPlate (const Picture_Entry& e, int model)
{
    const auto px = [] (float x, float y, float w, float h) { return platePixels (x, y, 3.0f, 1.0f, w, h); };
    std::vector<Hole> holes { { px (84, 56.5f, 240, 152) },     { px (48.5f, 186, 134, 108) },
                              { px (33.5f, 289.5f, 188, 188) }, { px (181.5f, 289.5f, 200, 188) },
                              { px (52, 417.5f, 126, 118) },    { px (200, 417.5f, 148, 118) },
                              { px (127, 507, 127, 127) } };
    auto img = sectionPlate (e.width, e.height, compressorTint (model), "COMPRESSOR", holes, e.number);
    // Names of the knobs whose own scales leave no room for one (panel positions): Threshold beside the meter, above
    // its scale; Make-up and Mix beneath the value read-outs that show under their knobs.
    Graphics g (img);
    const auto at
        = [] (float x, float y, float w, float h) { return platePixels (x, y, 3.0f, 1.0f, w / 0.8f, h / 0.8f); };
    engrave (g, "THRESHOLD", at (8.0f, 168.0f, 71.0f, 14.0f), juce::Justification::centredRight);
    engrave (g, "MAKEUP", at (63.0f, 522.0f, 60.0f, 13.0f));
    engrave (g, "MIX", at (215.0f, 522.0f, 60.0f, 13.0f));
    return img;
}

Image equaliserPlate (const Picture_Entry& e, int model)
{
    const auto px = [] (float x, float y, float w, float h) { return platePixels (x, y, 3.0f, 1.0f, w, h); };
    std::vector<Hole> holes { { px (22, 124, 190, 174) },
                              { px (22, 245, 190, 174) },
                              { px (22, 364, 190, 178) },
                              { px (22, 478, 190, 188) },
                              { px (213, 478, 170, 188) } };
    return sectionPlate (e.width, e.height, equaliserTint (model), "EQUALIZER", holes, e.number);
}

Image masterPlate (const Picture_Entry& e)
{
    const auto px = [] (float x, float y, float w, float h) { return platePixels (x, y, 0.0f, 1.0f, w, h); };
    std::vector<Hole> holes { { px (50.7f, 246, 134, 22) }, { px (50.3f, 55.5f, 134, 92) },
                              { px (50.3f, 129, 134, 92) }, { px (53.5f, 276, 127, 111) },
                              { px (44, 381, 148, 140) },   { px (46, 490, 147, 149) } };
    auto img = sectionPlate (e.width, e.height, Palette::graphite, "MASTER", holes, e.number);
    return img;
}

Image preampPlate (const Picture_Entry& e)
{
    const auto px = [] (float x, float y, float w, float h) { return platePixels (x, y, 193.5f, 121.5f, w, h); };
    std::vector<Hole> holes { { px (242, 433, 107, 105) }, { px (220, 524, 184, 176) } };
    auto img = sectionPlate (e.width, e.height, Palette::graphite.brighter (0.1f), "PREAMP", holes, e.number);
    // Trim's name beside its scale (the value read-out covers the scale's foot).
    Graphics g (img);
    engrave (g, "TRIM", platePixels (330.0f, 458.0f, 193.5f, 121.5f, 40.0f / 0.8f, 14.0f / 0.8f));
    return img;
}

// The four section faces at editor scale, in the tints of the chosen compressor and equaliser.
Image panelFaces (const Picture_Entry& e)
{
    // Numbers 98 to 109 give k from 0 to 11. The compressor model is k / 6, the equaliser model is
    // (k % 6) / 2, and odd k are aged; for example, 105 gives k 7, compressor 1, equaliser 0 and
    // aged.
    const int k = e.number - 98;
    const int comp = k / 6, eq = (k % 6) / 2;
    const bool aged = k % 2 == 1;
    auto img = blank (e.width, e.height);
    const struct
    {
        Rectangle<float> r;
        Colour tint;
    } faces[] = { { { 193.0f, 121.0f, 194.0f, 630.0f }, Palette::graphite.brighter (0.1f) },
                  { { 373.0f, 121.0f, 353.0f, 628.0f }, compressorTint (comp) },
                  { { 723.0f, 121.0f, 353.0f, 628.0f }, equaliserTint (eq) },
                  { { 1070.0f, 121.0f, 200.0f, 630.0f }, Palette::graphite } };
    Graphics g (img);
    for (const auto& f : faces)
    {
        // Aged faces move 45 percent of the way toward a fixed colour before the plate is drawn.
        const auto tint = aged ? f.tint.interpolatedWith (Colour (0xff6a5430), 0.45f) : f.tint;
        // Each face's seed includes its x, so the four plates get different textures.
        plate (g, img, f.r, tint, 12.0f, e.number * 7 + (int) f.r.getX(), true);
    }
    // Ageing runs after all four plates are drawn and stays 3 pixels inside each face.
    if (aged)
        for (const auto& f : faces)
            age (img, f.r.reduced (3.0f).toNearestInt(), e.number * 13 + (int) f.r.getX());
    return img;
}

Image backdrop (const Picture_Entry& e)
{
    auto img = blank (e.width, e.height);
    Graphics g (img);
    const auto r = bounds (img);
    g.fillAll (Colour (0xff1b1c1f));
    brush (img, img.getBounds(), 287, 0.035f);
    // The radial gradient is transparent just above the centre and darkens toward the corners,
    // reaching 60 percent black there.
    juce::ColourGradient vignette (juce::Colours::transparentBlack, r.getCentreX(), r.getCentreY() * 0.8f,
                                   juce::Colours::black.withAlpha (0.6f), 0.0f, 0.0f, true);
    g.setGradientFill (vignette);
    g.fillAll();
    // Maker's mark in the logo area (the hot spot that opens the options menu).
    const Rectangle<float> logo (236.0f, 78.0f, 112.0f, 30.0f);
    // The dot sits 9 pixels into the logo box, at its vertical centre, ahead of the caption that
    // starts 20 pixels in.
    g.setColour (Palette::amber.withAlpha (0.9f));
    g.fillEllipse (Rectangle<float> (10.0f, 10.0f).withCentre ({ logo.getX() + 9.0f, logo.getCentreY() }));
    caption (g, "CORVEX", logo.withTrimmedLeft (20.0f), Fonts::label (21.0f), Palette::cream,
             juce::Justification::centredLeft);
    caption (g, "CHANNEL STRIP", logo.translated (20.0f, 22.0f).withHeight (14.0f), Fonts::label (11.0f),
             Palette::creamDim, juce::Justification::centredLeft);
    return img;
}

Image topFrame (const Picture_Entry& e)
{
    auto img = blank (e.width, e.height);
    Graphics g (img);
    const float s = 1.25f; // this picture spans the editor at 0.8x
    const auto r = bounds (img);
    plate (g, img, r, Palette::graphite, 0.0f, 288);
    // Clear the central window and the band of the preset bar; keep the outer bezel and the foot.
    const auto window = Rectangle<float> (22.0f * s, 22.0f * s, r.getWidth() - 44.0f * s, 764.0f * s - 22.0f * s);
    // The window spans the editor from a 22-pixel bezel on each side down to editor row 764,
    // scaled by s. Punching it out leaves only the bezel and the foot opaque.
    juce::Path hole;
    hole.addRoundedRectangle (window, 14.0f);
    punch (img, hole);
    g.setColour (juce::Colours::black.withAlpha (0.8f));
    g.drawRoundedRectangle (window.expanded (1.0f), 14.0f, 2.5f);
    g.setColour (juce::Colours::white.withAlpha (0.12f));
    g.drawRoundedRectangle (window.expanded (3.5f), 16.0f, 1.0f);
    // The four screws sit 11 editor pixels in from the sides. The lower pair sits 34 editor pixels
    // above the bottom, so they land above the foot captions.
    for (auto p :
         { Point (11.0f * s, 11.0f * s), Point (r.getRight() - 11.0f * s, 11.0f * s),
           Point (11.0f * s, r.getBottom() - 34.0f * s), Point (r.getRight() - 11.0f * s, r.getBottom() - 34.0f * s) })
        screw (g, p, 7.0f, 0.6f);
    caption (g, "CORVEX CHANNEL", Rectangle<float> (0.0f, 770.0f * s, r.getWidth(), 30.0f * s), Fonts::label (26.0f),
             Palette::cream);
    caption (g, "ANALOG CHANNEL STRIP", Rectangle<float> (0.0f, 796.0f * s, r.getWidth(), 20.0f * s),
             Fonts::label (15.0f), Palette::creamDim);
    // Meter slots: dark glass that lets the bars beneath show, with a printed dB scale beside them.
    const Rectangle<float> slots[]
        = { { 95.0f * s, 208.0f * s, 88.0f * s, 500.0f * s }, { 1274.0f * s, 208.0f * s, 89.0f * s, 500.0f * s } };
    const char* marks[] = { "0", "-6", "-12", "-18", "-24", "-36", "-48", "-60" };
    for (int i = 0; i < 2; ++i)
    {
        const auto slot = slots[i];
        // A nearly transparent fill, so the meter bars beneath show through the glass.
        g.setColour (Colour (0x18000000));
        g.fillRoundedRectangle (slot, 8.0f);
        g.setColour (juce::Colours::black.withAlpha (0.85f));
        g.drawRoundedRectangle (slot.expanded (2.0f), 9.0f, 3.0f);
        g.setColour (juce::Colours::white.withAlpha (0.14f));
        g.drawRoundedRectangle (slot.expanded (4.5f), 10.0f, 1.0f);
        caption (g, i == 0 ? "INPUT" : "OUTPUT", slot.withY (slot.getY() - 32.0f).withHeight (24.0f),
                 Fonts::label (17.0f));
        caption (g, "L        R", slot.withY (slot.getBottom() + 6.0f).withHeight (20.0f), Fonts::label (15.0f),
                 Palette::creamDim);
    }
    for (int m = 0; m < 8; ++m)
    {
        // Eight marks are spaced evenly from editor row 214 to row 703, about 69.9 editor pixels
        // apart, and scaled by s. Each mark is printed in both meter slots.
        const float y = (214.0f + 489.0f * (float) m / 7.0f) * s;
        for (float x : { 137.0f * s, 1315.0f * s })
            caption (g, marks[m], Rectangle<float> (30.0f, 14.0f).withCentre ({ x, y }), Fonts::value (12.0f),
                     Palette::cream.withAlpha (0.75f));
    }
    return img;
}

void inputJacks (Graphics& g, Point c, float r, bool stereo)
{
    // A stereo input gets two jacks offset 1.25 radii left and right, each captioned L or R. A
    // mono input gets one centred jack.
    const int count = stereo ? 2 : 1;
    for (int i = 0; i < count; ++i)
    {
        const auto jc = c.translated (stereo ? (i == 0 ? -r * 1.25f : r * 1.25f) : 0.0f, 0.0f);
        auto jr = Rectangle<float> (r * 2, r * 2).withCentre (jc);
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.fillEllipse (jr.translated (0.0f, 2.0f).expanded (2.0f));
        juce::ColourGradient ring (Colour (0xffc9ccd2), jr.getX(), jr.getY(), Colour (0xff55585e), jr.getRight(),
                                   jr.getBottom(), false);
        g.setGradientFill (ring);
        g.fillEllipse (jr);
        g.setColour (Colour (0xff101113));
        g.fillEllipse (jr.reduced (r * 0.28f));
        for (int p = 0; p < 3; ++p)
        {
            // Three pins at -2.1, 0 and 2.1 radians from straight up, 0.42 radii from the jack's
            // centre.
            const float a = -2.1f + 2.1f * (float) p;
            g.setColour (Colour (0xffb0b3b9));
            g.fillEllipse (Rectangle<float> (r * 0.2f, r * 0.2f)
                               .withCentre (jc.translated (std::sin (a) * r * 0.42f, -std::cos (a) * r * 0.42f)));
        }
        if (stereo)
            caption (g, i == 0 ? "L" : "R",
                     Rectangle<float> (20.0f, 16.0f).withCentre (jc.translated (0.0f, r + 12.0f)),
                     Fonts::label (13.0f));
    }
}

Image lineMicStrip (const Picture_Entry& e)
{
    // Numbers 235 to 238 give k from 0 to 3. Odd k are stereo, and k of 2 or more light the MIC
    // lamp.
    const int k = e.number - 235;
    const bool stereo = k % 2 == 1, mic = k >= 2;
    auto img = blank (e.width, e.height);
    Graphics g (img);
    const auto r = bounds (img);
    plate (g, img, r.reduced (2.0f), Palette::graphite, 10.0f, e.number, false);
    // The editor's bezel covers the strip's first 22 pixels (27.5 here, at 0.8x): what it carries sits in the rest.
    const float cx = (27.5f + r.getRight()) * 0.5f;
    inputJacks (g, { cx, 70.0f }, stereo ? 11.0f : 20.0f, stereo);
    for (int i = 0; i < 2; ++i)
    {
        // Row 0 is LINE and row 1 is MIC. A row's lamp lights when its kind matches the picture's
        // mode.
        const bool lit = (i == 1) == mic;
        const float y = 150.0f + 50.0f * (float) i;
        lamp (g, { cx, y }, 7.0f, Palette::amber, lit);
        caption (g, i == 0 ? "LINE" : "MIC",
                 Rectangle<float> (r.getWidth() - 27.5f, 16.0f).withCentre ({ cx, y + 18.0f }), Fonts::label (13.0f),
                 lit ? Palette::cream : Palette::creamDim);
    }
    // Rotating a quarter turn counter-clockwise about the caption's own centre makes INPUT read
    // from bottom to top.
    g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, cx, r.getCentreY() + 160.0f));
    caption (g, "INPUT", Rectangle<float> (200.0f, 30.0f).withCentre ({ cx, r.getCentreY() + 160.0f }),
             Fonts::label (22.0f), Palette::creamDim);
    return img;
}

// The preamp's top: the input jacks and the LINE / MIC legend, in the part of the picture over the preamp plate.
const Rectangle<float> lineMicArea { 245.0f, 155.0f, 200.0f, 308.0f };
Point lineMicLamp (bool mic)
{
    // The line lamp sits 60 pixels in and the mic lamp 140 pixels in, both 250 pixels down. The
    // plate and the overlays share this position, so an overlay's lamp lands exactly on the
    // plate's.
    return { lineMicArea.getX() + (mic ? 140.0f : 60.0f), lineMicArea.getY() + 250.0f };
}

Image lineMicPlate (const Picture_Entry& e)
{
    // Numbers 305 to 308 use the same k scheme as lineMicStrip: odd is stereo, and 2 or more is
    // mic.
    const int k = e.number - 305;
    const bool stereo = k % 2 == 1, mic = k >= 2;
    auto img = blank (e.width, e.height);
    Graphics g (img);
    plate (g, img, lineMicArea, Palette::graphite.brighter (0.1f), 12.0f, e.number, true);
    caption (g, "PREAMP", lineMicArea.withHeight (50.0f).translated (0.0f, 14.0f), Fonts::label (24.0f));
    inputJacks (g, { lineMicArea.getCentreX(), lineMicArea.getY() + 140.0f }, stereo ? 26.0f : 40.0f, stereo);
    caption (g, stereo ? "STEREO" : "MONO",
             Rectangle<float> (lineMicArea.getWidth(), 18.0f)
                 .withCentre ({ lineMicArea.getCentreX(), lineMicArea.getY() + 205.0f }),
             Fonts::label (14.0f), Palette::creamDim);
    for (bool isMic : { false, true })
    {
        const auto c = lineMicLamp (isMic);
        lamp (g, c, 9.0f, Palette::amber, isMic == mic);
        caption (g, isMic ? "MIC" : "LINE", Rectangle<float> (70.0f, 18.0f).withCentre (c.translated (0.0f, 24.0f)),
                 Fonts::label (15.0f), isMic == mic ? Palette::cream : Palette::creamDim);
    }
    return img;
}

Image lineMicOverlay (const Picture_Entry& e)
{
    // Numbers 239 to 241 light the line lamp and 242 to 244 the mic lamp. k % 3 picks the preamp
    // model whose tint colours the lamp.
    const int k = e.number - 239;
    const bool mic = k >= 3;
    auto img = blank (e.width, e.height);
    Graphics g (img);
    const auto c = lineMicLamp (mic);
    const auto tint = preampTint (k % 3).brighter (1.6f);
    lamp (g, c, 9.0f, tint.withSaturation (0.8f), true);
    return img;
}

Image panelPicture (const Picture_Entry& e)
{
    // The tests run in order and assume picture already routed the number here. After 288, only
    // 305 to 308 remain, and they fall through to lineMicPlate.
    const int n = e.number;
    if (n <= 109)
        return panelFaces (e);
    if (n <= 238)
        return lineMicStrip (e);
    if (n <= 244)
        return lineMicOverlay (e);
    if (n == 280 || n == 281)
        return compressorPlate (e, n - 280);
    if (n >= 282 && n <= 284)
        return equaliserPlate (e, n - 282);
    if (n == 285)
        return masterPlate (e);
    if (n == 286)
        return preampPlate (e);
    if (n == 287)
        return backdrop (e);
    if (n == 288)
        return topFrame (e);
    return lineMicPlate (e);
}
// ----- browser, dialogs and options -----

Image paneSurface (const Picture_Entry& e, bool lockColumn, float yScale)
{
    auto img = blank (e.width, e.height);
    Graphics g (img);
    plate (g, img, bounds (img).reduced (2.0f), Palette::graphite, 16.0f, e.number, false);
    // Only vertical positions are scaled: 1.0 for numbers 35 and 36, and 893/1008 for numbers 39
    // and 40. Horizontal layout stays fixed.
    const auto y = [yScale] (float v) { return v * yScale; };
    well (g, { 88.0f, y (78.0f), 514.0f, y (40.0f) }, 8.0f);
    well (g, { 70.0f, y (122.0f), 562.0f, y (714.0f) }, 8.0f);
    well (g, { 56.0f, y (844.0f), 580.0f, y (52.0f) }, 10.0f);
    if (lockColumn)
    {
        // The lock column is drawn only on the panes that ask for it, which are 36 and 40.
        const Rectangle<float> column (638.0f, y (96.0f), 360.0f, y (712.0f));
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.fillRoundedRectangle (column, 12.0f);
        g.setColour (juce::Colours::white.withAlpha (0.1f));
        g.drawRoundedRectangle (column, 12.0f, 1.0f);
        caption (g, "PRESET LOCK", column.withHeight (y (50.0f)).translated (0.0f, 12.0f), Fonts::label (26.0f));
        caption (g, "Keeps these controls when a preset loads",
                 column.withHeight (y (30.0f)).translated (0.0f, y (56.0f)), Fonts::label (17.0f), Palette::creamDim);
        caption (g, "Restore factory presets", { 654.0f, y (738.0f), 300.0f, y (40.0f) }, Fonts::label (22.0f),
                 Palette::amber, juce::Justification::centredLeft);
    }
    return img;
}

Image dialogPlate (const Picture_Entry& e, const String& title, bool withWell)
{
    auto img = blank (e.width, e.height);
    Graphics g (img);
    plate (g, img, bounds (img).reduced (2.0f), Palette::graphite, 18.0f, e.number, true);
    caption (g, title, { 0.0f, 22.0f, (float) e.width, 50.0f }, Fonts::label (36.0f));
    // The delete dialog shows the preset's name in a well; the save dialog's name field draws its own frame.
    if (withWell)
        well (g, { 160.0f, 84.0f, 520.0f, 56.0f }, 8.0f);
    return img;
}

Image optionsPlate (const Picture_Entry& e)
{
    auto img = blank (e.width, e.height);
    Graphics g (img);
    const auto r = bounds (img);
    plate (g, img, r.reduced (2.0f), Palette::graphite, 20.0f, e.number, true);
    // Converts editor coordinates into plate pixels, using origin (205, 142) and scale 0.6. The
    // editor point (660, 194) maps to about (758.3, 86.7).
    const auto px = [] (float x, float y) { return Point ((x - 205.0f) / 0.6f, (y - 142.0f) / 0.6f); };
    const auto label
        = [&] (const String& t, Point p, float size, Colour c, juce::Justification j = juce::Justification::centredLeft)
    { caption (g, t, Rectangle<float> (520.0f, size * 1.4f).withPosition (p), Fonts::label (size), c, j); };
    // Upper half: about, documentation, web and updates.
    g.setColour (juce::Colours::white.withAlpha (0.12f));
    // One horizontal rule splits the plate at half height. One vertical rule divides the upper
    // half 60 pixels left of centre.
    g.fillRect (40.0f, r.getHeight() * 0.5f, r.getWidth() - 80.0f, 1.5f);
    g.fillRect (r.getWidth() * 0.5f - 60.0f, 40.0f, 1.5f, r.getHeight() * 0.5f - 80.0f);
    label ("CORVEX CHANNEL", { 70.0f, 60.0f }, 54.0f, Palette::cream);
    label ("Analog channel strip", { 72.0f, 140.0f }, 30.0f, Palette::creamDim);
    label ("Halvern", { 72.0f, 300.0f }, 30.0f, Palette::amber);
    label ("Documentation", px (660.0f, 194.0f), 28.0f, Palette::creamDim);
    label ("Web", px (660.0f, 238.0f), 28.0f, Palette::creamDim);
    well (g, Rectangle<float> (130.0f / 0.6f, 22.0f / 0.6f).withPosition (px (811.0f, 194.0f)), 8.0f);
    label ("UPDATES", px (986.0f, 160.0f), 30.0f, Palette::cream);
    label ("Version", px (986.0f, 280.0f), 22.0f, Palette::creamDim);
    label ("Status", px (1117.0f, 280.0f), 22.0f, Palette::creamDim);
    // Lower half: the options.
    label ("OPTIONS", { 70.0f, r.getHeight() * 0.5f + 30.0f }, 30.0f, Palette::cream);
    label ("Knob weight", px (330.0f, 400.0f), 24.0f, Palette::creamDim);
    label ("Step modes", px (533.0f, 430.0f), 24.0f, Palette::creamDim);
    label ("Analog Flavor click", px (836.0f, 423.0f), 24.0f, Palette::creamDim);
    label ("Animations", px (1047.0f, 423.0f), 24.0f, Palette::creamDim);
    label ("Analog noise", px (315.0f, 560.0f), 24.0f, Palette::creamDim);
    label ("Reset options", px (760.0f, 574.0f), 24.0f, Palette::creamDim);
    return img;
}

Image browserPicture (const Picture_Entry& e)
{
    const int n = e.number;
    auto img = blank (e.width, e.height);
    Graphics g (img);
    const auto r = bounds (img);
    const float h = r.getHeight();
    // Each number or range maps to one control face. Cancel, Delete and Save buttons are 51–52,
    // 53–54 and 56–57, drawn pressed at 52, 54 and 57. The lamp switches 64 to 77 pair up per name
    // and light on odd numbers. The step-mode switches 87 to 90 light on even numbers. Numbers 35,
    // 36, 39, 40, 55, 58 and 85 return their own full pictures.
    if (n == 0)
    {
        knobShadow (g, r.getCentre(), 36.0f);
        knob (g, r.getCentre(), 36.0f, 0.0f, Knob_Style {});
    }
    else if (n == 2 || n == 3)
    {
        // Number 3 is the pressed face. Its arrow glyph drops one pixel with the button and turns
        // amber.
        const bool down = n == 3;
        plainButton (g, img, r, {}, down, 10.0f);
        juce::Path p;
        const auto c = r.getCentre().translated (0.0f, down ? 1.0f : 0.0f);
        p.addCentredArc (c.x, c.y, 13.0f, 13.0f, 0.0f, -2.2f, 2.6f, true);
        g.setColour (down ? Palette::amber : Palette::cream);
        g.strokePath (p, juce::PathStrokeType (3.2f));
        arrow (g, Rectangle<float> (10.0f, 10.0f).withCentre (c.translated (-13.0f, -6.0f)), false,
               down ? Palette::amber : Palette::cream);
    }
    else if (n == 19 || n == 20)
        segments (g, img, r, { "Auto", "Manual" }, n - 19, -1, Palette::amber, h * 0.5f, false, n);
    else if (n >= 21 && n <= 24)
        plainButton (g, img, r, n <= 22 ? "Check Now" : "Download Updater", n % 2 == 0, h * 0.55f);
    else if (n >= 25 && n <= 32)
        caption (g,
                 String (juce::CharPointer_UTF8 ("\xc2\xa9 ")) + String (2022 + n - 25)
                     + " Halvern. All rights reserved.",
                 r, Fonts::label (h * 0.62f), Palette::creamDim, juce::Justification::centredLeft);
    else if (n == 33 || n == 34)
        segments (g, img, r, { "FACTORY", "USER" }, n - 33, -1, Palette::amber, h * 0.48f, false, n);
    else if (n == 35 || n == 36)
        return paneSurface (e, n == 36, 1.0f);
    else if (n == 39 || n == 40)
        return paneSurface (e, n == 40, 893.0f / 1008.0f);
    else if (n == 37 || n == 38)
    {
        segments (g, img, r, { "Save", "Delete", "Import", "Export" }, -1, -1, Palette::amber, h * 0.46f, false, n);
        if (n == 37)
        {
            // The Delete cell is dimmed: nothing to delete.
            const float w = (r.getWidth() - 6.0f) / 4.0f;
            // The four segments share the width less 6 pixels. The darkened box covers the second
            // segment, inset 2 pixels from its edges.
            g.setColour (Colour (0xb0141517));
            g.fillRoundedRectangle (Rectangle<float> (3.0f + w + 2.0f, 4.0f, w - 4.0f, h - 8.0f), 5.0f);
        }
    }
    else if (n == 41 || n == 42)
    {
        plate (g, img, r.reduced (1.0f), Palette::graphiteLight, 8.0f, n);
        // Number 42 points left. Its two arrows sit 6 pixels either side of the centre, so the
        // pair reads as a double arrow.
        const bool left = n == 42;
        for (int i = 0; i < 2; ++i)
            arrow (g,
                   Rectangle<float> (12.0f, 18.0f)
                       .withCentre (r.getCentre().translated ((left ? -1.0f : 1.0f) * (i == 0 ? -6.0f : 6.0f), 0.0f)),
                   left, Palette::amber);
    }
    else if (n == 43)
    {
        g.setColour (Palette::cream);
        g.drawEllipse (3.0f, 3.0f, 14.0f, 14.0f, 2.4f);
        g.drawLine (15.0f, 15.0f, 22.0f, 22.0f, 3.2f);
    }
    else if (n >= 51 && n <= 57 && n != 55)
        plainButton (g, img, r,
                     n <= 52   ? "Cancel"
                     : n <= 54 ? "Delete"
                               : "Save",
                     n % 2 == 0 ? n != 56 : n == 57, h * 0.4f);
    else if (n == 55 || n == 58)
        return dialogPlate (e, n == 55 ? "Delete this preset?" : "Save preset as", n == 55);
    else if (n >= 64 && n <= 77)
    {
        // Each name covers two numbers, (n - 64) / 2 picks it, and odd numbers are the lit state.
        static const char* names[]
            = { "Trim", "Preamp", "Threshold", "Comp Mix", "OverSampling", "Analog Flavor", "MasterGain" };
        lampSwitch (g, img, r, names[(n - 64) / 2], n % 2 == 1, Palette::amber, h * 0.52f);
    }
    else if (n == 85)
        return optionsPlate (e);
    else if (n >= 87 && n <= 90)
        lampSwitch (g, img, r, n <= 88 ? "2 dB steps" : "5 dB steps", n % 2 == 0, Palette::green, h * 0.42f);
    else if (n >= 91 && n <= 93)
        segments (g, img, r, { "Disable", "Mute", "On" }, n - 91, -1, Palette::amber, h * 0.42f, false, n);
    else if (n == 94 || n == 95)
        lampSwitch (g, img, r, n == 94 ? "Double Click" : "Single Click", n == 95, Palette::green, h * 0.4f);
    else if (n == 96 || n == 97)
        lampSwitch (g, img, r, n == 96 ? "Off" : "On", n == 97, Palette::green, h * 0.42f);
    else if (n == 134)
    {
        glow (g, r.getCentre(), 23.0f, Palette::amber, 0.6f);
        lamp (g, r.getCentre(), 12.0f, Palette::amber, true);
        caption (g, "!", r, Fonts::label (18.0f), Colour (0xff2a1404));
    }
    return img;
}

// ----- the Analog Flavor panel -----

void flavourArt (Graphics& g, Rectangle<float> r, int flavour, float strength)
{
    // Sixty-one points span r's width. Each y is a fraction of r's height measured from its top,
    // so 0.5 is the middle. Any flavour outside 0 to 4 takes the default curve.
    const auto c = flavourColours[flavour];
    // Each flavour is a different response drawn as a glowing trace on dark glass.
    juce::Path trace;
    for (int i = 0; i <= 60; ++i)
    {
        const float x = (float) i / 60.0f;
        float y = 0.5f;
        switch (flavour)
        {
        case 0:
            y = 0.55f;
            break;
        case 1:
            y = 0.6f - 0.35f * x * x;
            break;
        case 2:
            y = 0.45f + 0.18f * std::sin (x * 9.0f) * (1.0f - x);
            break;
        case 3:
            y = 0.55f - 0.12f * std::exp (-std::pow ((x - 0.3f) * 6.0f, 2.0f)) - 0.1f * x;
            break;
        case 4:
            y = 0.5f + 0.15f * std::sin (x * 4.0f + 1.0f);
            break;
        default:
            y = 0.5f + 0.2f * std::sin (x * 17.0f) * std::sin (x * 3.0f);
            break;
        }
        const Point p (r.getX() + r.getWidth() * x, r.getY() + r.getHeight() * y);
        if (i == 0)
            trace.startNewSubPath (p);
        else
            trace.lineTo (p);
    }
    // A wide faint stroke, 8 percent of the height at a quarter of the strength's alpha, makes the
    // glow. The thin trace drawn over it is at least 1.5 pixels wide.
    g.setColour (c.withAlpha (0.25f * strength));
    g.strokePath (trace, juce::PathStrokeType (r.getHeight() * 0.08f, juce::PathStrokeType::curved,
                                               juce::PathStrokeType::rounded));
    g.setColour (c.withAlpha (strength));
    g.strokePath (trace, juce::PathStrokeType (juce::jmax (1.5f, r.getHeight() * 0.02f), juce::PathStrokeType::curved,
                                               juce::PathStrokeType::rounded));
}

Image flavourTile (const Picture_Entry& e, int flavour, int state) // 0 normal, 1 selected, 2 mouse over
{
    auto img = blank (e.width, e.height);
    Graphics g (img);
    const auto r = bounds (img);
    const float corner = r.getWidth() * 0.07f;
    const auto colour = flavourColours[flavour];
    plate (g, img, r.reduced (r.getWidth() * 0.02f), state == 2 ? Palette::graphiteLight : Palette::graphite, corner,
           e.number);
    // The screen is inset 10 percent of the width on every side and loses a further 20 percent of
    // the height at the bottom, leaving a band for the caption.
    auto screen = r.reduced (r.getWidth() * 0.1f).withTrimmedBottom (r.getHeight() * 0.2f);
    well (g, screen, corner * 0.6f, Colour (0xff0d0f12));
    // Normal tiles draw the trace at 0.7 strength; selected and hovered tiles draw it at full
    // strength.
    flavourArt (g, screen.reduced (6.0f), flavour, state == 0 ? 0.7f : 1.0f);
    caption (g, flavourNames[flavour], r.withTop (screen.getBottom() + 2.0f).withTrimmedBottom (r.getHeight() * 0.03f),
             Fonts::label (r.getHeight() * 0.11f), state == 1 ? colour.brighter (0.4f) : Palette::cream);
    if (state == 1)
    {
        g.setColour (colour);
        g.drawRoundedRectangle (r.reduced (r.getWidth() * 0.025f), corner, juce::jmax (2.0f, r.getWidth() * 0.012f));
    }
    return img;
}

Image flavourPicture (const Picture_Entry& e)
{
    const int n = e.number;
    auto img = blank (e.width, e.height);
    Graphics g (img);
    const auto r = bounds (img);
    if (n >= 137 && n <= 166)
    {
        // Each flavour has five pictures. Kind 0 is the opener, and kinds 1 and 2 are both the
        // normal tile. Kind 3 is the selected tile and kind 4 the hovered tile; for example, 149
        // gives flavour 2 and kind 2, a normal tile.
        const int flavour = (n - 137) / 5, kind = (n - 137) % 5;
        if (kind == 0)
        {
            // Opener: an amber display with the chosen flavour; the master panel's caption plate below names it.
            plate (g, img, r.reduced (2.0f), Palette::graphite, 14.0f, n, false);
            auto screen = Rectangle<float> (r.getWidth() * 0.84f, r.getHeight() * 0.6f).withCentre (r.getCentre());
            well (g, screen, 8.0f, Colour (0xff120c06));
            glow (g, screen.getCentre(), screen.getWidth() * 0.45f, Palette::amber, 0.18f);
            caption (g, flavourNames[flavour], screen, Fonts::value (34.0f), Palette::amber);
            return img;
        }
        if (kind == 1)
            return flavourTile (e, flavour, 0);
        return flavourTile (e, flavour, kind - 2);
    }
    if (n == 167 || n == 168)
    {
        // Glowing tube: glass envelope, warm filament column, brighter at the top of the level.
        const auto tube = r.reduced (r.getWidth() * 0.22f, 8.0f);
        // Numbers 167 and 168 differ only in the glow's hue.
        glow (g, tube.getCentre(), r.getHeight() * 0.45f, Palette::amber.withHue (n == 167 ? 0.07f : 0.09f), 0.25f);
        juce::ColourGradient glass (Colour (0x50ffd8a0), tube.getX(), tube.getCentreY(), Colour (0x20ffffff),
                                    tube.getRight(), tube.getCentreY(), false);
        glass.addColour (0.5, Colour (0x10ffffff));
        g.setGradientFill (glass);
        g.fillRoundedRectangle (tube, tube.getWidth() * 0.45f);
        const auto core = tube.reduced (tube.getWidth() * 0.36f, tube.getWidth() * 0.3f);
        juce::ColourGradient fil (Colour (0xfffff0c0), core.getCentreX(), core.getY(), Colour (0xffff7a18),
                                  core.getCentreX(), core.getBottom(), false);
        g.setGradientFill (fil);
        g.fillRoundedRectangle (core, core.getWidth() * 0.5f);
        glow (g, { core.getCentreX(), core.getY() + 20.0f }, tube.getWidth() * 0.6f, Colour (0xffffe0a0), 0.6f);
        g.setColour (juce::Colours::white.withAlpha (0.25f));
        g.drawRoundedRectangle (tube, tube.getWidth() * 0.45f, 1.5f);
        return img;
    }
    if (n >= 295 && n <= 297)
    {
        // Blurred backdrop: soft out-of-focus light over dark glass, in the equaliser's tint.
        g.fillAll (Colour (0xff0e0f12));
        // Seeding with the picture number makes the scattered light identical on every run.
        juce::Random rng (n);
        const auto tint = equaliserTint (n - 295).brighter (1.2f);
        for (int i = 0; i < 26; ++i)
        {
            const Point c (rng.nextFloat() * r.getWidth(), rng.nextFloat() * r.getHeight());
            glow (g, c, 40.0f + rng.nextFloat() * 120.0f, i % 3 == 0 ? Palette::amber.withAlpha (0.6f) : tint,
                  0.18f + rng.nextFloat() * 0.2f);
        }
        g.setColour (juce::Colours::black.withAlpha (0.25f));
        g.fillAll();
        return img;
    }
    // Coloured glow behind the selected tile.
    const auto c = flavourColours[n - 298];
    // picture routes 298 to 303 here, giving flavour indexes 0 to 5.
    juce::ColourGradient glowFill (c.withAlpha (0.75f), r.getCentreX(), r.getCentreY(), c.withAlpha (0.0f),
                                   r.getCentreX(), r.getY(), true);
    glowFill.addColour (0.5, c.withAlpha (0.3f));
    g.setGradientFill (glowFill);
    // The vertical scale about the centre turns the width-sized circle drawn below into an ellipse
    // with the picture's own proportions.
    g.addTransform (juce::AffineTransform::scale (1.0f, r.getHeight() / r.getWidth(), r.getCentreX(), r.getCentreY()));
    juce::ColourGradient round (c.withAlpha (0.8f), r.getCentreX(), r.getCentreY(), c.withAlpha (0.0f),
                                r.getCentreX() + r.getWidth() * 0.5f, r.getCentreY(), true);
    round.addColour (0.45, c.withAlpha (0.32f));
    g.setGradientFill (round);
    g.fillEllipse (Rectangle<float> (r.getWidth(), r.getWidth()).withCentre (r.getCentre()));
    return img;
}

// ----- controls: keys, selectors, switches, lights, meters, badges -----

Image controlPicture (const Picture_Entry& e)
{
    const int n = e.number;
    auto img = blank (e.width, e.height);
    Graphics g (img);
    const auto r = bounds (img);
    const float h = r.getHeight();
    if (n >= 110 && n <= 121)
    {
        // Each key cycles through off, on and pressed in threes. Numbers 110 to 112 are the SLAM
        // key on an inset area, and 113 to 121 are HiQ in a fixed box.
        const int k = (n - 110) % 3;
        const auto state = k == 0 ? Key_State::off : k == 1 ? Key_State::on : Key_State::pressed;
        const bool slam = n <= 112;
        // The HiQ key stands in the gap between the Mid Freq and Mid Gain scales, clear of the gain's left labels.
        auto area = slam ? r.reduced (12.0f) : Rectangle<float> (12.5f, 14.0f, 75.0f, h - 28.0f);
        // The key carries its name in every state; its lamp tells on from off.
        keyFace (g, img, area, slam ? "SLAM" : "HiQ", state, slam ? Palette::amber : Palette::green,
                 area.getHeight() * 0.22f, n);
    }
    else if (n >= 122 && n <= 127)
    {
        // Both tables are indexed by n - 122 and give the lit and pressed segment for each of the
        // six pictures.
        static const int lit[] = { 1, 1, 0, 0, 0, 1 }, pressed[] = { -1, 1, -1, 1, 0, 0 };
        segments (g, img, r, { "LINE", "MIC" }, lit[n - 122], pressed[n - 122], Palette::amber, h * 0.36f, true, n);
    }
    else if (n >= 128 && n <= 133)
    {
        // Key in the lower part; the caption picture beneath shows above it.
        const int k = (n - 128) % 3;
        const auto state = k == 0 ? Key_State::off : k == 1 ? Key_State::on : Key_State::pressed;
        const bool os = n <= 130;
        const String text = os ? (k == 1 ? "IN" : "BYPASS") : (k == 1 ? "PRE EQ" : "POST EQ");
        // The key fills the lower 70 percent of the picture, inset 8 pixels at the sides and 2 at
        // top and bottom. The caption picture beneath shows through the transparent top.
        keyFace (g, img, r.withTrimmedTop (h * 0.3f).reduced (8.0f, 2.0f), text, state, Palette::amber, h * 0.2f, n);
    }
    else if (n == 135 || n == 136)
    {
        // Power: a bat-handle toggle in the dark well that lies beneath it, where the click is taken (picture
        // x 42..122, y 27..117), with a red jewel lamp below it and the state's name under the panel's edge.
        const bool on = n == 136;
        const float cx = 82.5f;
        const auto plateR = Rectangle<float> (92.0f, 88.0f).withCentre ({ cx, 72.0f });
        plate (g, img, plateR, Palette::graphiteLight, 10.0f, n, true);
        const auto c = plateR.getCentre();
        g.setColour (juce::Colours::black);
        g.fillEllipse (Rectangle<float> (30.0f, 30.0f).withCentre (c));
        juce::ColourGradient nut (Colour (0xffd0d3d8), c.x - 12.0f, c.y - 12.0f, Colour (0xff505358), c.x + 12.0f,
                                  c.y + 12.0f, false);
        g.setGradientFill (nut);
        g.fillEllipse (Rectangle<float> (24.0f, 24.0f).withCentre (c));
        // The handle points up when on and down when off. It reaches 32 pixels from the nut's
        // centre and is capped by a 16-pixel ball.
        const float dir = on ? -1.0f : 1.0f;
        const Point tip (c.x, c.y + dir * 32.0f);
        g.setColour (juce::Colours::black.withAlpha (0.4f));
        g.drawLine (c.x + 3.0f, c.y + 3.0f, tip.x + 3.0f, tip.y + 3.0f, 11.0f);
        juce::ColourGradient bat (Colour (0xffe8eaee), c.x - 6.0f, c.y, Colour (0xff6a6d73), c.x + 6.0f, c.y, false);
        g.setGradientFill (bat);
        juce::Path handle;
        handle.startNewSubPath (c);
        handle.lineTo (tip);
        g.strokePath (handle,
                      juce::PathStrokeType (10.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.fillEllipse (Rectangle<float> (16.0f, 16.0f).withCentre (tip));
        lamp (g, { cx, 146.0f }, 11.0f, Palette::red, on);
        caption (g, on ? "ON" : "OFF",
                 Rectangle<float> (r.getWidth(), 24.0f).withCentre ({ r.getCentreX(), h * 0.92f }),
                 Fonts::label (20.0f), on ? Palette::cream : Palette::creamDim);
    }
    else if (n == 169 || n == 170 || n == 171 || n == 304)
        return presetBarPlate (e.width, e.height, n);
    else if (n >= 172 && n <= 177)
    {
        // A/B faces: which slot is lit and which button is held.
        static const int active[] = { 1, 0, 0, 0, 1, 1 }, held[] = { 1, -1, 1, 0, 0, -1 };
        // A held slot wins over the lit one. Number 172 holds B, so B is drawn pressed while A,
        // being neither held nor active, is drawn normal.
        for (int i = 0; i < 2; ++i)
            barCell (g, slotCell (i), i == 0 ? "A" : "B", held[n - 172] == i ? 2 : active[n - 172] == i ? 1 : 0);
    }
    else if (n >= 178 && n <= 180)
    {
        // Number 178 presses COPY and 180 presses SAVE. Number 179 shows both at rest.
        for (int i = 0; i < 2; ++i)
            barCell (g, slotCell (2 + i), i == 0 ? "COPY" : "SAVE",
                     (n == 178 && i == 0) || (n == 180 && i == 1) ? 2 : 0);
    }
    else if (n == 181 || n == 182)
    {
        auto cell = r.reduced (18.0f, 16.0f);
        barCell (g, cell, {}, n == 182 ? 2 : 0);
        g.setColour (n == 182 ? Palette::amber : Palette::cream);
        // Three bars 8 pixels apart on the cell's centre. They drop 1.5 pixels with the pressed
        // cell.
        for (int i = -1; i <= 1; ++i)
            g.fillRoundedRectangle (
                Rectangle<float> (24.0f, 3.0f)
                    .withCentre (cell.getCentre().translated (0.0f, (n == 182 ? 1.5f : 0.0f) + 8.0f * (float) i)),
                1.5f);
    }
    else if (n >= 183 && n <= 187)
    {
        // Name plate arrows: 0 normal, 1 hovered, 2 pressed; 184/185 the next arrow, 186/187 the previous one.
        const int prevState = n == 186 ? 1 : n == 187 ? 2 : 0, nextState = n == 184 ? 1 : n == 185 ? 2 : 0;
        // The final rectangle is 50 by 52 at (30, 19). The next arrow's cell mirrors it 80 pixels
        // in from the right edge.
        const auto prev
            = Rectangle<float> (34.0f, 52.0f, 0.0f, 0.0f).withSize (50.0f, 52.0f).withPosition (30.0f, 19.0f);
        const auto next = prev.withX (r.getRight() - 80.0f);
        well (g, Rectangle<float> (r.getWidth() - 180.0f, 44.0f).withCentre (r.getCentre()), 6.0f, Colour (0xff101113));
        for (auto [cell, state, left] : { std::tuple { prev, prevState, true }, std::tuple { next, nextState, false } })
        {
            // At rest, only a bare arrow is drawn. Hovered shows a raised cap plus an amber glow,
            // and pressed shows a pressed cap.
            if (state > 0)
                barCell (g, cell, left ? "<" : ">", state == 1 ? 0 : 2);
            else
                arrow (g, cell.withSizeKeepingCentre (14.0f, 20.0f), left, Palette::cream);
            if (state == 1)
                glow (g, cell.getCentre(), 26.0f, Palette::amber, 0.3f);
        }
        juce::Path clear;
        clear.addRoundedRectangle (Rectangle<float> (r.getWidth() - 190.0f, 36.0f).withCentre (r.getCentre()), 5.0f);
        punch (img, clear); // the preset name is drawn by a label over the plate beneath
    }
    else if (n >= 188 && n <= 195)
    {
        // Undo/redo faces: available (cream), unavailable (dim), pressed.
        static const int undo[] = { 3, 3, 3, 0, 0, 0, 2, 2 }, redo[] = { 3, 0, 2, 3, 0, 2, 3, 0 };
        // Both tables are indexed by n - 188. Their values are barCell states, so all eight
        // pictures combine unavailable, normal and pressed for the two cells.
        barCell (g, undoCell (0), "undo", undo[n - 188]);
        barCell (g, undoCell (1), "redo", redo[n - 188]);
    }
    else if (n >= 196 && n <= 204)
    {
        glow (g, r.getCentre(), r.getWidth() * 0.5f, Palette::amber.brighter (0.2f), 0.95f);
        glow (g, r.getCentre(), r.getWidth() * 0.22f, Colour (0xffffe8b0), 0.6f);
    }
    else if (n >= 205 && n <= 210)
    {
        static const int lit[] = { 0, 0, 0, 1, 1, 1 }, pressed[] = { -1, 0, 1, -1, 0, 1 };
        // The keys sit over the selector's two toggles, in the face's upper part.
        segments (g, img, Rectangle<float> (2.0f, 4.0f, 159.0f, 58.0f), { "25", "32" }, lit[n - 205], pressed[n - 205],
                  Palette::amber, h * 0.36f, true, n);
    }
    else if (n >= 211 && n <= 234)
    {
        const bool eq = n <= 222;
        // The equaliser keys, 211 to 222, and the preamp keys, 223 to 234, each run 12 pictures.
        // lit is k / 4 and pressed is k % 4 - 1; for example, 216 gives k 5, lit 1 and pressed 0.
        const int k = (n - (eq ? 211 : 223));
        const int lit = k / 4, pressed = k % 4 - 1;
        // Each selector's keys sit in its upper part, over its toggles: the Trim knob lies under the preamp face's
        // lower half, the Hi Freq scale under the equaliser face's.
        const auto keys
            = eq ? Rectangle<float> (1.0f, 3.0f, 284.0f, 58.0f) : Rectangle<float> (10.0f, 6.0f, 184.0f, 56.0f);
        segments (g, img, keys, eq ? eqNames : preampNames, lit, pressed, Palette::amber, h * (eq ? 0.32f : 0.28f),
                  true, n);
    }
    else if ((n >= 245 && n <= 248) || (n >= 265 && n <= 268))
        return ledBar (e.width, e.height, n);
    else if (n >= 249 && n <= 256)
    {
        // Numbers 249 to 252 glow green, and 253 to 256 glow amber.
        const bool output = n >= 253;
        const auto c = output ? Palette::amber : Palette::green;
        juce::ColourGradient haze (c.withAlpha (0.22f), r.getCentreX(), r.getY(), c.withAlpha (0.0f), r.getX(),
                                   r.getY(), true);
        g.setGradientFill (haze);
        g.fillRect (r.withHeight (h * 0.25f));
        g.setColour (c.withAlpha (0.06f));
        g.fillRoundedRectangle (r.reduced (r.getWidth() * 0.3f, 0.0f), 8.0f);
    }
    else if (n >= 257 && n <= 264)
    {
        glow (g, { r.getCentreX(), 15.0f }, 9.0f, Colour (0xffffe6b0), 0.8f);
        g.setColour (Colour (0xfffff4de));
        g.fillRoundedRectangle (Rectangle<float> (14.0f, 4.0f).withCentre ({ r.getCentreX(), 15.0f }), 1.5f);
    }
    else if (n >= 269 && n <= 271)
    {
        const float fh = (float) e.frameHeight;
        for (int f = 0; f < e.frames; ++f)
        {
            Graphics fg (img);
            const float top = fh * (float) f;
            // One extra pixel beyond the rounded-up frame height keeps a fractional band's bottom
            // row covered.
            fg.reduceClipRegion (0, (int) top, e.width, (int) std::ceil (fh) + 1);
            const Point c (r.getCentreX(), top + fh * 0.5f);
            // Every frame first draws the unlit lamp, then overlays the lit lamp at opacity t. The
            // first frame stays dark and the last is fully lit.
            const float t = (float) f / (float) (e.frames - 1);
            lamp (fg, c, 9.5f, Palette::red, false);
            if (t > 0.0f)
            {
                fg.setOpacity (t);
                lamp (fg, c, 9.5f, Palette::red.withHue (0.01f * (float) (n - 269)), true);
            }
        }
    }
    else if (n == 274 || n == 275 || n == 278 || n == 279)
    {
        // Numbers 274 and 275 are compressor model 0, and 278 and 279 are model 1. The aged ones,
        // 274 and 278, get a shifted tint and surface ageing.
        const int model = n >= 278 ? 1 : 0;
        const bool aged = n == 274 || n == 278;
        const auto tint = compressorTint (model);
        plate (g, img, r.reduced (2.0f), aged ? tint.interpolatedWith (Colour (0xff6a5430), 0.45f) : tint, 10.0f, n,
               false);
        caption (g, model == 0 ? "25" : "32", r.withTrimmedTop (h * 0.8f).withTrimmedBottom (4.0f),
                 Fonts::value (26.0f), Palette::amber);
        caption (g, model == 0 ? "VCA" : "OPTO",
                 r.withTrimmedTop (h * 0.8f).withTrimmedLeft (r.getWidth() * 0.65f).withTrimmedBottom (4.0f),
                 Fonts::label (14.0f), Palette::creamDim);
        if (aged)
            age (img, img.getBounds().reduced (4), n);
        // The gain-reduction meter lies beneath the badge: a bezelled window over its face, the model's name below.
        const Rectangle<float> window (9.0f, 8.0f, r.getWidth() - 18.0f, h * 0.8f - 12.0f);
        // The window covers the badge above its caption band at 80 percent of the height. It is
        // punched out so that the meter face below shows.
        g.setColour (juce::Colours::black.withAlpha (0.7f));
        g.drawRoundedRectangle (window.expanded (2.0f), 7.0f, 3.0f);
        g.setColour (juce::Colours::white.withAlpha (0.14f));
        g.drawRoundedRectangle (window.expanded (4.0f).translated (0.0f, 1.0f), 8.0f, 1.0f);
        juce::Path hole;
        hole.addRoundedRectangle (window, 6.0f);
        punch (img, hole);
    }
    else if (n >= 289 && n <= 294)
    {
        // Each name covers two numbers, and the even one is on.
        const bool on = n % 2 == 0;
        const String name = n <= 290 ? "COMP" : n <= 292 ? "EQ" : "PREAMP";
        keyFace (g, img, r.reduced (10.0f, 10.0f), name, on ? Key_State::on : Key_State::off, Palette::green, h * 0.2f,
                 n);
    }
    else if (n == 345 || n == 348 || n == 350)
    {
        plate (g, img, r, Palette::graphite, 4.0f, n);
        const String text = n == 345 ? "ANALOG FLAVOR" : n == 348 ? "OVERSAMPLING" : "ROUTING";
        // The number 345 caption fills the whole plate. The other two captions sit in its top 30
        // percent.
        caption (g, text, n == 345 ? r : r.withHeight (h * 0.3f), Fonts::label (n == 345 ? 14.0f : 17.0f),
                 Palette::creamDim);
    }
    else if (n == 311 || n == 317 || n == 349)
    {
        const auto tint = n == 349 ? Palette::graphite : compressorTint (n == 311 ? 0 : 1);
        plate (g, img, r, tint, 10.0f, n);
        well (g, r.reduced (n == 349 ? 24.0f : 8.0f), 10.0f, Colour (0xff111214));
    }
    else if (n >= 355 && n <= 357)
    {
        const auto tint = n == 355 ? Palette::graphite : n == 356 ? compressorTint (0) : compressorTint (1);
        plate (g, img, r.reduced (1.0f), tint, 12.0f, n);
        well (g, r.reduced (10.0f, 9.0f), 8.0f, Colour (0xff0c0d0f));
    }
    return img;
}

Image picture (const Picture_Entry& e)
{
    // The order matters. Knob strips from 358 upwards come first. Backgrounds skip 311 and 317 and
    // the gain-reduction range skips 274 and 275, so those four reach controlPicture. Number 134
    // goes to browserPicture, and every number not caught earlier ends in controlPicture.
    const int n = e.number;
    if (n >= 358)
        return knobPicture (e);
    if (((n >= 309 && n <= 344) && n != 311 && n != 317) || n == 346 || n == 347 || (n >= 351 && n <= 354))
        return backgroundPicture (e);
    if (n >= 272 && n <= 277 && n != 274 && n != 275)
        return gainReductionPicture (e);
    if ((n >= 98 && n <= 109) || (n >= 235 && n <= 244) || (n >= 280 && n <= 288) || (n >= 305 && n <= 308))
        return panelPicture (e);
    if (n <= 97 || n == 134)
        return browserPicture (e);
    if ((n >= 137 && n <= 168) || (n >= 295 && n <= 303))
        return flavourPicture (e);
    return controlPicture (e);
}
} // namespace

void usePictureTable (const std::vector<Picture_Entry>& entries)
{
    // Only the address is stored; the caller keeps the vector alive and unchanged while pictures
    // are painted.
    pictureTable = &entries;
}

Image paintPicture (const Picture_Entry& entry)
{
    // An unused entry gets a 1 by 1 transparent image instead of its listed size.
    if (!entry.used)
        return blank (1, 1);
    auto img = picture (entry);
    // A debug-build check that the chosen painter kept the entry's size; release builds return the
    // image unchecked.
    jassert (img.getWidth() == entry.width && img.getHeight() == entry.height);
    return img;
}
} // namespace corvex::art
