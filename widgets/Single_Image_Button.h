#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class QM_Plugin_Template;

// An on/off switch: an invisible toggle over a picture, optionally bound to a two-state parameter. The owner listens
// to the toggle and calls Change_Image after every change of its state.
class Single_Image_Button : public juce::Component, public juce::Button::Listener
{
public:
    // An empty or unknown parameter ID binds nothing. The two flags are unused.
    Single_Image_Button (QM_Plugin_Template& processor, const juce::String& parameterId = {}, bool = false,
                         bool = false);
    ~Single_Image_Button() override;

    void setImage (const juce::Image& on, const juce::Image& off);
    // Shows the on or the off picture by the toggle's state.
    void Change_Image();

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override { }
    void paint (juce::Graphics&) override { }
    void paintOverChildren (juce::Graphics&) override { }
    void resized() override { }
    void buttonClicked (juce::Button*) override { }
    void buttonStateChanged (juce::Button*) override { }

    std::unique_ptr<juce::ImageComponent> imageComponent;
    std::unique_ptr<juce::ToggleButton> toggle;
    std::unique_ptr<juce::ButtonParameterAttachment> attachment;
    QM_Plugin_Template& processor;
    juce::Image onImage, offImage;
};
