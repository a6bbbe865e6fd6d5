#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Colours of a value read-out and of its typed-entry editor: read-out text in the read-out colour, entry text in the
// entry colour, no background, outline or visible selection anywhere.
class LabelLookAndFeel : public juce::LookAndFeel_V4
{
public:
    LabelLookAndFeel();
    ~LabelLookAndFeel() override;
};
