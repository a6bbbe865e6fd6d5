#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A rotary slider drawn as one picture turned by an angle that follows the value (linearly, or along a power curve
// that puts `skewCentre` at half the sweep).
class Single_Image_Knob2 : public juce::Slider
{
public:
    explicit Single_Image_Knob2 (bool transparent);
    ~Single_Image_Knob2() override;

    // Sets the sweep and recomputes the start angle and the current angle; does not repaint.
    void update_Knob_Rad (const double& degrees);
    void paint (juce::Graphics& g) override;
    void resized() override;

    double sweepDegrees = 1.0;
    juce::Image knobImage;
    double drawWidth = 1.0, drawHeight = 1.0;
    double startRadians = 0.0;
    double startDegrees = 0.0;
    double angle = 1.0;
    bool skewed = false;
    double skewCentre = 1.0;
    double skewPower = 1.0;

    // The degrees-to-radians factor used throughout (slightly above pi / 180).
    static constexpr double degreesToRadians = 0.017453306482577313;

private:
    // The picture rescaled to the drawing size, remade only when the picture or the size changes.
    juce::Image scaled;
    juce::Image scaledFrom;
};
