/*
 * A rotary slider that paints one film-strip frame. setImage measures the frames and derives
 * framesPerUnit from the current range. Update turns the value into frameIndex and a source
 * offset, and paint draws that frame at drawWidth × drawHeight. snapValue applies userStep to what
 * the user does, using the starting value recorded in startedDragging.
 */
#include "widgets/Multi_Image_Knob.h"

#include "widgets/Typed_Value.h"

#include <cmath>

Multi_Image_Knob::Multi_Image_Knob (int, bool transparent)
{
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    setMouseDragSensitivity (180);
    if (!transparent)
        setOpaque (true);
    setPaintingIsUnclipped (true);
}

Multi_Image_Knob::~Multi_Image_Knob() = default;

void Multi_Image_Knob::startedDragging()
{
    dragStartValue = getValue();
}

double Multi_Image_Knob::snapValue (double attemptedValue, DragMode dragMode)
{
    // A zero, negative or NaN userStep turns snapping off.
    if (!(userStep > 0.0))
        return attemptedValue;
    const double low = getMinimum(), high = getMaximum();
    const double current = getValue();
    if (dragMode == notDragging)
    {
        if (attemptedValue == current)
            return current;
        // Example: range 0..10, step 2.5, value 5 gives position 2. An upward notch goes to 3 ×
        // 2.5 = 7.5 and a downward one to 2.5. The 1e-9 keeps a value already on a step from
        // counting as between steps.
        const double position = (current - low) / userStep;
        const double next
            = attemptedValue > current ? std::floor (position + 1e-9) + 1.0 : std::ceil (position - 1e-9) - 1.0;
        return juce::jlimit (low, high, low + next * userStep);
    }
    const double step = Typed_Value::onStep (attemptedValue, low, high, userStep);
    // The starting value wins while the pointer is nearer to it than to the step onStep returns,
    // so a small drag from an off-step value stays put.
    return std::abs (attemptedValue - dragStartValue) < std::abs (attemptedValue - step) ? dragStartValue : step;
}

void Multi_Image_Knob::setImage (const juce::Image& newStrip, const int& frames, const bool& horizontal)
{
    // A null image is accepted with any frame count and leaves frameCount at 0.
    if (newStrip.isValid() && frames < 1)
        return;
    strip = newStrip;
    horizontalStrip = horizontal;
    if (strip.isValid())
    {
        frameCount = frames;
        frameWidth = horizontal ? strip.getWidth() / frames : strip.getWidth();
        frameHeight = horizontal ? strip.getHeight() : strip.getHeight() / frames;
    }
    else
        frameCount = 0;
    // An empty range shows the first frame instead of dividing by zero.
    const double span = getMaximum() - getMinimum();
    // Example: 11 frames over a range of 0..100 give 0.1 frames per unit, so the value 47 maps to
    // 4.7, which becomes frame 5.
    framesPerUnit = span > 0.0 ? (frameCount - 1) / span : 0.0;
}

void Multi_Image_Knob::Update()
{
    // The framework's fast rounding sends ties to the even frame; the index never leaves the strip.
    frameIndex = juce::roundToInt ((getValue() - getMinimum()) * framesPerUnit);
    frameIndex = juce::jlimit (0, juce::jmax (0, frameCount - 1), frameIndex);
    // repaintPending lets the owner ask for a single repaint on the next Update; otherwise Update
    // only moves the source offset.
    if (repaintPending)
    {
        repaint();
        repaintPending = false;
    }
    if (horizontalStrip)
        sourceX = frameIndex * frameWidth;
    else
        sourceY = frameIndex * frameHeight;
}

void Multi_Image_Knob::paint (juce::Graphics& g)
{
    if (!strip.isValid() || frameCount < 1 || frameWidth < 1 || frameHeight < 1 || drawWidth < 1 || drawHeight < 1)
        return;
    if (horizontalStrip)
        g.drawImage (strip, 0, 0, drawWidth, drawHeight, sourceX, 0, frameWidth, frameHeight);
    else
        g.drawImage (strip, 0, 0, drawWidth, drawHeight, 0, sourceY, frameWidth, frameHeight);
}
