#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class QM_Plugin_Template;

// A two-way selector: two invisible toggles over a picture chosen by their states, a pressed picture while a segment
// is held, and (when built with lights) a glow behind the picture for the selected segment. The owner decides the
// toggles' states and calls Change_Image.
class Double_Image_Button : public juce::Component, public juce::Button::Listener
{
public:
    // Each toggle is bound to its parameter when the ID names one.
    Double_Image_Button (QM_Plugin_Template& processor, const juce::String& parameterId1 = {},
                         const juce::String& parameterId2 = {}, bool withLights = false);
    ~Double_Image_Button() override;

    // Pictures: 1 both on, 2 first selected, 3 second selected, 4 neither; pressing while a segment is selected:
    // 5 the second pressed with the first selected, 6 the first pressed with the second selected, 7 the second pressed
    // without the first selected, 8 the first pressed without the second selected.
    void setImage (const juce::Image& image1, const juce::Image& image2, const juce::Image& image3,
                   const juce::Image& image4, const juce::Image& image5, const juce::Image& image6,
                   const juce::Image& image7, const juce::Image& image8);
    // Only for a selector built with lights.
    void set_Light_Image (const juce::Image& light1Image, const float& alpha1, const juce::Image& light2Image,
                          const float& alpha2);
    void Change_Image();

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override { }
    void paintOverChildren (juce::Graphics&) override { }
    void resized() override { }
    void buttonClicked (juce::Button*) override { }
    void buttonStateChanged (juce::Button*) override { }

    std::unique_ptr<juce::ImageComponent> imageComponent;
    std::unique_ptr<juce::ToggleButton> toggle1;
    std::unique_ptr<juce::ButtonParameterAttachment> attachment1;
    std::unique_ptr<juce::ToggleButton> toggle2;
    std::unique_ptr<juce::ButtonParameterAttachment> attachment2;
    std::unique_ptr<juce::ImageComponent> light1;
    bool lightHeld1 = false;
    std::unique_ptr<juce::ImageComponent> light2;
    bool lightHeld2 = false;
    QM_Plugin_Template& processor;
    bool pressMode = false, pressed = false, lightsOn = false;
    juce::Image image1, image2, image3, image4, image5, image6, image7, image8;
};
