/*
 * A rotary knob shown as one picture turned about its centre. update_Knob_Rad turns the slider's
 * value into a stored angle, resized records the draw size, and paint rotates a copy resampled to
 * that size by that angle.
 */
#include "widgets/Single_Image_Knob2.h"

#include <cmath>

Single_Image_Knob2::Single_Image_Knob2 (bool transparent)
    : juce::Slider ("Knob")
{
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    setMouseDragSensitivity (180);
    setSliderSnapsToMousePosition (false);
    setOpaque (!transparent);
}

Single_Image_Knob2::~Single_Image_Knob2() = default;

void Single_Image_Knob2::update_Knob_Rad (const double& degrees)
{
    sweepDegrees = degrees;
    startRadians = startDegrees * degreesToRadians;
    const double min = getMinimum(), max = getMaximum(), v = getValue();
    const double span = max - min;
    if (!(span > 0.0))
    {
        angle = startRadians; // an empty range stays at the start
        return;
    }
    const double t = juce::jlimit (0.0, 1.0, (v - min) / span);
    // The power curve needs its centre strictly inside the range; otherwise the knob turns linearly.
    if (skewed && skewCentre > min && skewCentre < max)
    {
        // The exponent puts the skew centre at half the sweep. At the centre, t equals c =
        // (skewCentre - min) / span, and c^p = 0.5 gives p = ln 0.5 / ln c. For a centre a quarter
        // up the range, p = 0.5, so t = 0.25 turns the knob halfway.
        skewPower = -0.6931471805599453 / std::log ((skewCentre - min) / span);
        angle = std::pow (t, skewPower) * (degrees * degreesToRadians) + startRadians;
    }
    else
        angle = t * (degrees * degreesToRadians) + startRadians;
}

void Single_Image_Knob2::resized()
{
    drawWidth = getWidth();
    drawHeight = getHeight();
}

void Single_Image_Knob2::paint (juce::Graphics& g)
{
    const int w = (int) drawWidth, h = (int) drawHeight;
    if (!knobImage.isValid() || w < 1 || h < 1)
        return;
    // A picture already at the draw size is drawn as it is. Otherwise it is resampled only when
    // the picture or the size has changed.
    if (knobImage.getWidth() == w && knobImage.getHeight() == h)
        scaled = knobImage;
    else if (scaledFrom != knobImage || scaled.getWidth() != w || scaled.getHeight() != h)
        scaled = knobImage.rescaled (w, h, juce::Graphics::mediumResamplingQuality);
    scaledFrom = knobImage;
    g.drawImageTransformed (
        scaled, juce::AffineTransform::rotation ((float) angle, (float) (drawWidth * 0.5), (float) (drawHeight * 0.5)));
}
