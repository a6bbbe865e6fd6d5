#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Layout pieces the section panels with film-strip knobs share.
namespace Panel_Layout
{
// A rectangle in design coordinates.
struct Rect
{
    float x, y, w, h;
};

// The rectangle at scale s, each value truncated.
inline void plainBounds (juce::Component& c, const Rect& r, float s)
{
    c.setBounds ((int) (r.x * s), (int) (r.y * s), (int) (r.w * s), (int) (r.h * s));
}

// Gives a knob its vertical film strip of `frames` pictures, drawn at 0.8 of its size from the knob's corner.
template <typename Knob>
void setStrip (Knob& knob, const juce::Image& strip, int frames)
{
    knob.stripImage = strip;
    knob.frameCount = frames;
    knob.horizontalStrip = false;
    knob.imageScale = 0.8f;
    knob.sliderX = 0;
    knob.sliderY = 0;
    knob.slider->setImage (strip, frames, false);
}
} // namespace Panel_Layout
