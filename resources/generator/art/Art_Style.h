#pragma once

#include <juce_graphics/juce_graphics.h>

namespace corvex::art
{
// The console's palette and drawing vocabulary, shared by every picture.
namespace Palette
{
const juce::Colour graphite { 0xff2b2d31 };
const juce::Colour graphiteDark { 0xff17181b };
const juce::Colour graphiteLight { 0xff44474d };
const juce::Colour cream { 0xffeee4c8 };
const juce::Colour creamDim { 0xffb8ae94 };
const juce::Colour amber { 0xffffae3c };
const juce::Colour green { 0xff66e38a };
const juce::Colour red { 0xffff4030 };
const juce::Colour glassDark { 0xff1d1a17 };
} // namespace Palette

// The three faces, loaded once from the embedded font files before any drawing starts.
struct Fonts
{
    // False when a font file cannot be read.
    static bool load (const juce::File& mono, const juce::File& label, const juce::File& value);
    static juce::Font mono (float height);
    static juce::Font label (float height);
    static juce::Font value (float height);
};

// Panel tint of each model, so the strip re-skins with the model selection.
juce::Colour preampTint (int model); // 0 = "84", 1 = "31", 2 = "Mod"
juce::Colour compressorTint (int model); // 0 = "25", 1 = "32"
juce::Colour equaliserTint (int model); // 0 = "84", 1 = "31", 2 = "MOD"

// Fine horizontal brushing over the opaque pixels of an area; deterministic for a seed.
void brush (juce::Image& image, juce::Rectangle<int> area, int seed, float strength);
// Scratches and patina for the aged faces (alpha kept), deterministic for a seed.
void age (juce::Image& image, juce::Rectangle<int> area, int seed);

// Makes the pixels inside a path fully transparent (holes through which the pictures beneath show).
void punch (juce::Image& image, const juce::Path& hole);

// A brushed graphite plate with soft bevel; `image` must be the target of `g`.
void plate (juce::Graphics& g, juce::Image& image, juce::Rectangle<float> r, juce::Colour tint, float corner, int seed,
            bool screws = false);
// A recessed dark window (glass or display well).
void well (juce::Graphics& g, juce::Rectangle<float> r, float corner, juce::Colour fill = Palette::glassDark);
void screw (juce::Graphics& g, juce::Point<float> c, float radius, float angle);

// Centred caption in cream with a faint engraved shadow.
void caption (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> r, const juce::Font& font,
              juce::Colour colour = Palette::cream, juce::Justification j = juce::Justification::centred);

// A soft radial glow of a colour, falling to transparent at the radius.
void glow (juce::Graphics& g, juce::Point<float> c, float radius, juce::Colour colour, float strength);
// A round lamp: lit glows, unlit is dark glass.
void lamp (juce::Graphics& g, juce::Point<float> c, float radius, juce::Colour colour, bool lit);

// Rotary knob: knurled skirt, machined cap, cream pointer. angle 0 = 12 o'clock, clockwise positive.
struct Knob_Style
{
    juce::Colour skirt { 0xff26272b };
    juce::Colour cap { 0xff3c3f45 };
    juce::Colour pointer = Palette::cream;
    int knurls = 48;
};
void knobShadow (juce::Graphics& g, juce::Point<float> c, float radius);
void knob (juce::Graphics& g, juce::Point<float> c, float radius, float angle, const Knob_Style& style);

// Printed scale: ticks from r0 to r1 and labels at rl at the given angles (radians, 0 = up).
void scaleTicks (juce::Graphics& g, juce::Point<float> c, float r0, float r1, float fromAngle, float toAngle, int count,
                 juce::Colour colour, float width);
void scaleLabel (juce::Graphics& g, juce::Point<float> c, float radius, float angle, const juce::String& text,
                 const juce::Font& font, juce::Colour colour = Palette::cream);

// The knobs' fixed arc: frame 0 (minimum) at -135 degrees, the last frame at +135 degrees.
constexpr float arcStart = -2.35619449f;
constexpr float arcEnd = 2.35619449f;
float arcAngle (double fraction);

// Rounded key face: off (dark), on (lit in the lamp colour), pressed (pushed in, dimmer light).
enum class Key_State
{
    off,
    on,
    pressed
};
void keyFace (juce::Graphics& g, juce::Image& image, juce::Rectangle<float> r, const juce::String& text,
              Key_State state, juce::Colour lampColour, float fontHeight, int seed);

// Row of segments: `lit` is selected (glows), `pressed` is pushed in (-1 for none). Unlit segments are transparent
// glass in their centre when `seeThrough`, so lights drawn behind the face show there.
void segments (juce::Graphics& g, juce::Image& image, juce::Rectangle<float> r, const juce::StringArray& labels,
               int lit, int pressed, juce::Colour lampColour, float fontHeight, bool seeThrough, int seed);
} // namespace corvex::art
