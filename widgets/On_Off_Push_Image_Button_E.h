#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The toggle inside On_Off_Push_Image_Button: draws a frame of a strip, or its on / off picture.
class On_Off_Push_Image_Button_E : public juce::ToggleButton, public juce::Button::Listener
{
public:
    On_Off_Push_Image_Button_E();
    ~On_Off_Push_Image_Button_E() override;

    // Strip form: frame 0 is "off", frame 1 "on", fixed at this call. Fewer than one frame is refused.
    void setImage (const juce::Image& strip, const int& frames, const bool& horizontal, const bool& stretch);
    // On/off form: shows `on` or `off` by the toggle state; `third` is kept for the pressed look.
    void setImage (const juce::Image& on, const juce::Image& off, const juce::Image& third, const bool& stretch);

    void buttonClicked (juce::Button* b) override;
    void paint (juce::Graphics& g) override;

    juce::Image currentImage;
    int imageMode = 0; // 0 strip, 2 on/off pictures
    juce::Image onImage, offImage, thirdImage;
    int stripFrames = 0;
    bool horizontal = true;
    bool stretch = false;
    int frameWidth = 0, frameHeight = 0;
    bool lastState = false;
    int frameOffsetY = 0, frameOffsetX = 0;
    float overdraw = 1.0f;
};
