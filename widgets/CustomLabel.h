#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A knob's value read-out: a label whose in-place editor keeps itself centred (Center_TextEditor).
class CustomLabel : public juce::Label
{
public:
    using juce::Label::Label;
    ~CustomLabel() override;

    // Font height before the UI scale; the knob lays the label out at a scale from it.
    float baseFontHeight = 12.0f;

protected:
    juce::TextEditor* createEditorComponent() override;
};
