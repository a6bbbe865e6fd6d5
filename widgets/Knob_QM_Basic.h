#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Base of the parameter knob: how its value read-out is worded (four label modes), when it may be shown, and the
// helpers that show, refresh and hide it. The read-out is a label over a background picture; both become children of
// the knob the first time they are shown. The owner writes the public members after construction.
class Knob_QM_Basic : public juce::Component
{
public:
    Knob_QM_Basic (const juce::String& parameterId, int hoverDelayMs);
    ~Knob_QM_Basic() override;

    // Read-out text, with v the slider's value:
    //   1: v x scale with `decimals` places, then the suffix;
    //   2: v mapped linearly from [inMin, inMax] onto [outMin, outMax], then the suffix;
    //   3: the low text at or below the low limit, the high text at or above the high limit, else as mode 1;
    //   4: the parameter's own text, then the suffix.
    // Each helper overload serves one mode: no trailing arguments (1), the remap (2), the limit texts (3), the text
    // (4).

    // Shows the read-out when the pointer rests on the slider (not on the read-out, not while it is edited or pressed).
    void Enter_Attachment (juce::Slider*, juce::Label*, juce::ImageComponent*, const int& decimals, const float& scale,
                           const juce::String& suffix);
    void Enter_Attachment (juce::Slider*, juce::Label*, juce::ImageComponent*, const int& decimals, const float& scale,
                           const juce::String& suffix, const float& inMin, const float& inMax, const float& outMin,
                           const float& outMax);
    void Enter_Attachment (juce::Slider*, juce::Label*, juce::ImageComponent*, const int& decimals, const float& scale,
                           const juce::String& suffix, const juce::String& lowText, const double& lowLimit,
                           const juce::String& highText, const double& highLimit);
    void Enter_Attachment (juce::Slider*, juce::Label*, juce::ImageComponent*, const int& decimals, const float& scale,
                           const juce::String& suffix, const juce::String& text);

    // Shows the read-out while the slider is pressed, and holds it (labelHeld).
    void Label_Attachment (juce::Slider*, juce::Label*, juce::ImageComponent*, const int& decimals, const float& scale,
                           const juce::String& suffix);
    void Label_Attachment (juce::Slider*, juce::Label*, juce::ImageComponent*, const int& decimals, const float& scale,
                           const juce::String& suffix, const float& inMin, const float& inMax, const float& outMin,
                           const float& outMax);
    void Label_Attachment (juce::Slider*, juce::Label*, juce::ImageComponent*, const int& decimals, const float& scale,
                           const juce::String& suffix, const juce::String& lowText, const double& lowLimit,
                           const juce::String& highText, const double& highLimit);
    void Label_Attachment (juce::Slider*, juce::Label*, juce::ImageComponent*, const int& decimals, const float& scale,
                           const juce::String& suffix, const juce::String& text);

    // Shows the read-out whatever the pointer does (value changes from automation, presets, typed entry...).
    void Label_MIDI_Attachment (juce::Slider*, juce::Label*, juce::ImageComponent*, const int& decimals,
                                const float& scale, const juce::String& suffix);
    void Label_MIDI_Attachment (juce::Slider*, juce::Label*, juce::ImageComponent*, const int& decimals,
                                const float& scale, const juce::String& suffix, const float& inMin, const float& inMax,
                                const float& outMin, const float& outMax);
    void Label_MIDI_Attachment (juce::Slider*, juce::Label*, juce::ImageComponent*, const int& decimals,
                                const float& scale, const juce::String& suffix, const juce::String& lowText,
                                const double& lowLimit, const juce::String& highText, const double& highLimit);
    void Label_MIDI_Attachment (juce::Slider*, juce::Label*, juce::ImageComponent*, const int& decimals,
                                const float& scale, const juce::String& suffix, const juce::String& text);

    // After a wheel step with the pointer on the slider: the mode-1 text when `text` is empty, else text + suffix.
    void M_Wheel_Attachment (juce::Slider*, juce::Label*, juce::ImageComponent*, const int& decimals,
                             const float& scale, const juce::String& suffix, const juce::String& text);

    // Hides the read-out (fading when fadeLabels) and empties its text.
    void M_Exit_Attachment (juce::Label*, juce::ImageComponent*);

    // Negative-zero guard: a read-out number that rounds to zero, or lies between -0.5 x 10^-decimals and 0, is shown
    // as an unsigned zero with the decimals and the suffix. Limit texts and parameter texts are left alone.
    void Zero (juce::Slider*, juce::Label*, const int& decimals, const juce::String& suffix);
    // The same guard on a text.
    static juce::String zeroGuarded (const juce::String& text, int decimals, const juce::String& suffix);

    // The framework's number text: fixed notation with the given places, the stream's general format for 0 places.
    static juce::String numberText (double value, int decimals);
    // The read-out texts of the modes (modes 1-3 from the value; mode 3 falls back to the number when both its texts
    // are empty, mode 4 is text + suffix).
    static juce::String modeOneText (double value, int decimals, float scale, const juce::String& suffix);
    static juce::String modeTwoText (double value, int decimals, const juce::String& suffix, float inMin, float inMax,
                                     float outMin, float outMax);
    static juce::String modeThreeText (double value, int decimals, float scale, const juce::String& suffix,
                                       const juce::String& lowText, double lowLimit, const juce::String& highText,
                                       double highLimit);

    // Shows the read-out: background first, then the label above it (fading in over 50 ms when fadeLabels).
    void showReadOut (juce::Label*, juce::ImageComponent*);

    bool labelHeld = false;
    bool transparentSlider = true;
    juce::Image stripImage;
    juce::Image labelBackgroundImage;
    int labelMode = 0;
    int labelDecimals = 0;
    float labelScale = 1.0f;
    juce::String labelSuffix;
    float resetValue = 1.0f;
    float remapInMin = 0.0f, remapInMax = 1.0f, remapOutMin = 0.0f, remapOutMax = 1.0f;
    juce::String lowText;
    double lowLimit = 0.0;
    juce::String highText;
    double highLimit = 1.0;
    juce::String parameterId;
    juce::String parameterText;
    int hoverDelayMs = 0;
    bool labelReady = false;
    int dragPixels = 250;
    bool clickWithoutDrag = false;
    bool fadeLabels = false;
    juce::ComponentAnimator labelAnimator;

private:
    // Sets the text without telling the label's listeners, then the negative-zero guard.
    void setReadOut (juce::Slider*, juce::Label*, const juce::String& text, int decimals, const juce::String& suffix);
    bool mayEnter (juce::Slider*, juce::Label*, bool orDragging);
};
