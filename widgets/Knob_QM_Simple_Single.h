#pragma once

#include "widgets/Single_Image_Knob2.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class QM_Plugin_Template;

// A knob drawn as one turning picture, without read-out (the options menu's knob weight). Built with an empty
// parameter ID it is bound to nothing and reports its value to its slider's listeners only.
class Knob_QM_Simple_Single : public juce::Component, public juce::Slider::Listener
{
public:
    // An empty or unknown parameter ID binds nothing. The trailing argument is unused.
    Knob_QM_Simple_Single (QM_Plugin_Template& processor, const juce::String& parameterId, int dragPixels = 250,
                           int = 0);
    ~Knob_QM_Simple_Single() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void resized() override;
    void sliderValueChanged (juce::Slider*) override;
    // A drag of a bound knob is one undo step.
    void sliderDragStarted (juce::Slider*) override;
    // Recomputes the drag extent from the processor's scale and the knob weight (the constructor does it once).
    void updateDragExtent();

    std::unique_ptr<Single_Image_Knob2> slider;
    std::unique_ptr<juce::Label> areaLabel;
    int sliderX = 1, sliderY = 1;
    float imageScale = 1.0f;
    QM_Plugin_Template& processor;
    std::unique_ptr<juce::SliderParameterAttachment> attachment;
    bool transparentSlider = true;
    // The picture the owner hands in; it copies it into the slider's image and lays the knob out itself.
    juce::Image knobImage;
    float resetValue = 1.0f;
    int dragPixels = 250;
    bool clickWithoutDrag = false;
    juce::String parameterId;
};
