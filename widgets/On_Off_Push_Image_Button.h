#pragma once

#include "widgets/On_Off_Push_Image_Button_E.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// An image toggle: the inner button fills the component; in the on/off form a press shows the pressed picture until
// the click lands or the mouse leaves.
class On_Off_Push_Image_Button : public juce::Component
{
public:
    explicit On_Off_Push_Image_Button (int);
    ~On_Off_Push_Image_Button() override;

    void resized() override;
    void paint (juce::Graphics&) override { }
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

    std::unique_ptr<On_Off_Push_Image_Button_E> button;
    juce::Image onImage, offImage, pressImage;
    bool pressed = false;
};
