#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class QM_Plugin_Template;

// A three-way selector: three invisible toggles (not bound; the owner sets them from the controlling parameter) over
// a picture chosen by the first toggle that is on, a pressed picture for every selection and pressed segment, and a
// glow behind the picture for the selected segment.
class Triple_Image_Button : public juce::Component, public juce::Button::Listener
{
public:
    // The two flags are unused.
    explicit Triple_Image_Button (QM_Plugin_Template& processor, bool = true, bool = true);
    ~Triple_Image_Button() override;

    // Pictures: 1 to 3 the first, second, third selected; then for each selection j (1 to 3) the pictures while the
    // first, second and third segment is pressed: image 4 + 3 (j - 1) + (k - 1) for segment k.
    void setImage (const juce::Image& image1, const juce::Image& image2, const juce::Image& image3,
                   const juce::Image& image4, const juce::Image& image5, const juce::Image& image6,
                   const juce::Image& image7, const juce::Image& image8, const juce::Image& image9,
                   const juce::Image& image10, const juce::Image& image11, const juce::Image& image12);
    void set_Light_Image (const juce::Image& light1Image, const float& alpha1, const juce::Image& light2Image,
                          const float& alpha2, const juce::Image& light3Image, const float& alpha3);
    void Change_Image();

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override { }
    void paintOverChildren (juce::Graphics&) override { }
    void resized() override { }
    void buttonClicked (juce::Button*) override { }
    void buttonStateChanged (juce::Button*) override { }

    // The first toggle that is on (1 to 3), or 0 when none is.
    int selection() const;

    std::unique_ptr<juce::ImageComponent> imageComponent;
    std::unique_ptr<juce::ToggleButton> toggle1, toggle2, toggle3;
    std::unique_ptr<juce::ImageComponent> light1;
    bool lightHeld1 = false;
    std::unique_ptr<juce::ImageComponent> light2;
    bool lightHeld2 = false;
    std::unique_ptr<juce::ImageComponent> light3;
    bool lightHeld3 = false;
    QM_Plugin_Template& processor;
    bool pressMode = false, pressed = false, lightsOn = true;
    juce::Image image1, image2, image3, image4, image5, image6, image7, image8, image9, image10, image11, image12;

private:
    const juce::Image& imageNumber (int n) const;
};
