#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A rotary slider drawn as one frame of a film strip, the frame chosen from the value.
class Multi_Image_Knob : public juce::Slider
{
public:
    // The int argument is unused; a non-transparent knob is marked opaque.
    Multi_Image_Knob (int, bool transparent);
    ~Multi_Image_Knob() override;

    // Call after the range is final. A strip with fewer than one frame is refused and changes nothing.
    void setImage (const juce::Image& strip, const int& frames, const bool& horizontal);
    // Recomputes the frame from the value; owners call it after every value change and resize.
    void Update();
    void paint (juce::Graphics& g) override;
    // With userStep set, what the user moves or types lands on the steps (from the range's start); values set by code
    // (the parameter, a preset, automation) are shown as they are. A drag leaves the starting value only when the
    // pointer is nearer a step than that value; a wheel notch goes to the next step.
    double snapValue (double attemptedValue, DragMode dragMode) override;
    void startedDragging() override;

    double userStep = 0.0;
    bool repaintPending = false;
    juce::Image strip;
    int frameCount = 0;
    bool horizontalStrip = true;
    int frameWidth = 0, frameHeight = 0;
    int sourceY = 0, sourceX = 0;
    int frameIndex = 0;
    int drawWidth = 0, drawHeight = 0; // written by the owner's resize
    double framesPerUnit = 1.0;

private:
    double dragStartValue = 0.0;
};
