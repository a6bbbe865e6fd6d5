#pragma once

#include "widgets/Multi_Image_Knob.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class QM_Plugin_Template;

// A film-strip knob without read-out, for the stepped controls (ratio, recovery, the equaliser's frequency and filter
// selectors). Drags, the pointer and the modifier-click reset behave as on the parameter knob.
class Knob_QM_Simple : public juce::Component, public juce::Slider::Listener
{
public:
    // An empty or unknown parameter ID binds nothing. The trailing argument is unused.
    Knob_QM_Simple (QM_Plugin_Template& processor, const juce::String& parameterId, int dragPixels = 250, int = 0);
    ~Knob_QM_Simple() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void resized() override;
    void sliderValueChanged (juce::Slider*) override;
    // A drag of a bound knob is one undo step.
    void sliderDragStarted (juce::Slider*) override;

    // Lays the slider out from the strip's frame size, imageScale, sliderX/Y and the UI scale.
    void Resize (const float& uiScale);
    // Recomputes the drag extent from the processor's scale and the knob weight (the constructor does it once).
    void updateDragExtent();

    std::unique_ptr<Multi_Image_Knob> slider;
    std::unique_ptr<juce::Label> areaLabel;
    int sliderX = 1, sliderY = 1;
    float imageScale = 1.0f;
    int frameCount = 1;
    bool horizontalStrip = false;
    QM_Plugin_Template& processor;
    std::unique_ptr<juce::SliderParameterAttachment> attachment;
    bool transparentSlider = true;
    juce::Image stripImage;
    float resetValue = 1.0f;
    int dragPixels = 250;
    bool clickWithoutDrag = false;
    juce::String parameterId;
};
