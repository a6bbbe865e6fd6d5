/*
 * Formats and shows a knob's value read-out, a label over a background image. Three text modes
 * turn a value into text: scaled, remapped between ranges, or replaced by a low or high word at
 * the ends. zeroGuarded then rewrites a negative value that shows as zero. Every attachment
 * variant runs one path: a pointer check, showReadOut to make the pair visible, then setReadOut,
 * which leaves an open editor untouched. Enter_Attachment needs a hover, Label_Attachment a held
 * button, M_Wheel_Attachment the pointer over the slider, and Label_MIDI_Attachment nothing; the
 * press and wheel ones set labelHeld, and M_Exit_Attachment hides the pair and clears its text.
 */
#include "widgets/Knob_QM_Basic.h"

#include "platform/Pointer_Layer.h"

#include <cmath>

namespace
{
// Fade times in milliseconds for showing and hiding the read-out when fadeLabels is on.
constexpr int fadeInMs = 50;
constexpr int fadeOutMs = 60;

// A read-out number as the framework writes it: optional sign, digits, point, digits, exponent. Nothing else.
bool isNumberText (const juce::String& text)
{
    // Examples: "-0.00", "+3", ".5" and "1e-3" pass; "-", "e5", "1e" and "3 dB" fail.
    auto p = text.getCharPointer();
    if (*p == '-' || *p == '+')
        ++p;
    // digits counts both sides of the point, so "5." and ".5" are numbers while "." alone is not.
    int digits = 0;
    while (p.isDigit())
        ++p, ++digits;
    if (*p == '.')
    {
        ++p;
        while (p.isDigit())
            ++p, ++digits;
    }
    if (digits == 0)
        return false;
    if (*p == 'e' || *p == 'E')
    {
        ++p;
        if (*p == '-' || *p == '+')
            ++p;
        if (!p.isDigit())
            return false;
        while (p.isDigit())
            ++p;
    }
    // Anything after the last digit, such as a space or a unit, makes the text not a number.
    return p.isEmpty();
}
} // namespace

Knob_QM_Basic::Knob_QM_Basic (const juce::String& id, int hoverDelay)
    : parameterId (id)
    , hoverDelayMs (hoverDelay)
{
}

Knob_QM_Basic::~Knob_QM_Basic()
{
    // Stops running fades before the knob goes away; false leaves the components as they are
    // rather than jumping them to the fade's end.
    labelAnimator.cancelAllAnimations (false);
}

juce::String Knob_QM_Basic::numberText (double value, int decimals)
{
    // A negative count of places is taken as zero.
    return juce::String (value, juce::jmax (0, decimals));
}

juce::String Knob_QM_Basic::modeOneText (double value, int decimals, float scale, const juce::String& suffix)
{
    // Example: value 0.25 at scale 100 with 1 place and suffix " %" gives "25.0 %".
    return numberText (value * (double) scale, decimals) + suffix;
}

juce::String Knob_QM_Basic::modeTwoText (double value, int decimals, const juce::String& suffix, float inMin,
                                         float inMax, float outMin, float outMax)
{
    // Single precision, as the owners' remap ranges are floats; an empty input range shows the output minimum.
    const float span = inMax - inMin;
    // Example: 0.5 remapped from 0..1 to 20..20000 gives 20 + 19980 x 0.5 = 10010.
    const float mapped = span != 0.0f ? outMin + (outMax - outMin) * ((float) value - inMin) / span : outMin;
    return numberText ((double) mapped, decimals) + suffix;
}

juce::String Knob_QM_Basic::modeThreeText (double value, int decimals, float scale, const juce::String& suffix,
                                           const juce::String& low, double lowAt, const juce::String& high,
                                           double highAt)
{
    // Both bounds are inclusive and low is tested first, so a value at or below lowAt shows low
    // even when it also reaches highAt.
    if (low.isNotEmpty() && value <= lowAt)
        return low;
    if (high.isNotEmpty() && value >= highAt)
        return high;
    return modeOneText (value, decimals, scale, suffix);
}

void Knob_QM_Basic::showReadOut (juce::Label* label, juce::ImageComponent* background)
{
    // A visible background means the read-out is already up, so no second fade or show starts.
    if (label == nullptr || background == nullptr || background->isVisible())
        return;
    if (fadeLabels)
    {
        labelAnimator.fadeIn (background, fadeInMs);
        labelAnimator.fadeIn (label, fadeInMs);
    }
    else
    {
        background->setVisible (true);
        label->setVisible (true);
    }
    // Children from their first showing on, the label above its background.
    addAndMakeVisible (background);
    addAndMakeVisible (label);
}

void Knob_QM_Basic::M_Exit_Attachment (juce::Label* label, juce::ImageComponent* background)
{
    // An open entry stays until Return, Escape or a click elsewhere closes it.
    if (label == nullptr || background == nullptr || !background->isVisible() || label->isBeingEdited())
        return;
    if (fadeLabels)
    {
        labelAnimator.fadeOut (background, fadeOutMs);
        labelAnimator.fadeOut (label, fadeOutMs);
    }
    else
    {
        background->setVisible (false);
        label->setVisible (false);
    }
    // The text is cleared at once, even while the fade-out still runs; a later mode-three call
    // with both words empty keeps this empty text.
    label->setText ({}, juce::dontSendNotification);
}

juce::String Knob_QM_Basic::zeroGuarded (const juce::String& text, int decimals, const juce::String& suffix)
{
    // Text without the suffix, or whose rest is not a plain number (such as a low or high word),
    // comes back unchanged.
    if (!text.endsWith (suffix))
        return text;
    const auto number = text.dropLastCharacters (suffix.length());
    if (!isNumberText (number))
        return text;
    // The thresholds of the read-out table (-0.5, -0.05, -0.005, -0.0005 for 0 to 3 places), continued for any
    // number of places, so that no read-out shows a minus sign before a zero.
    const double shown = number.getDoubleValue();
    // Example: at 2 places the threshold is -0.005. "-0.00" is a negative zero and "-0.004" lies
    // between the threshold and zero, so both become "0.00", while "-0.01" stays as it is.
    const double threshold = -0.5 * std::pow (10.0, -(double) juce::jmax (0, decimals));
    // "-0.00" parses to a value equal to 0.0, so its leading minus is what marks the negative
    // zero.
    const bool negativeZero = number.startsWithChar ('-') && shown == 0.0;
    if (negativeZero || (shown > threshold && shown < 0.0))
        return numberText (0.0, decimals) + suffix;
    return text;
}

// The slider argument is unused; only the label's current text is checked.
void Knob_QM_Basic::Zero (juce::Slider*, juce::Label* label, const int& decimals, const juce::String& suffix)
{
    if (label == nullptr)
        return;
    const auto text = label->getText();
    const auto guarded = zeroGuarded (text, decimals, suffix);
    // The label is rewritten only when the guard changed the text, and without a change message.
    if (guarded != text)
        label->setText (guarded, juce::dontSendNotification);
}

void Knob_QM_Basic::setReadOut (juce::Slider* slider, juce::Label* label, const juce::String& text, int decimals,
                                const juce::String& suffix)
{
    // Setting a label's text closes its editor: a value arriving while someone types leaves the typing alone.
    if (label->isBeingEdited())
        return;
    label->setText (text, juce::dontSendNotification);
    // Zero runs after the new text is in place and corrects it on the label itself.
    Zero (slider, label, decimals, suffix);
}

bool Knob_QM_Basic::mayEnter (juce::Slider* slider, juce::Label* label, bool orDragging)
{
    auto& pointer = Pointer_Layer::get();
    if (slider == nullptr || label == nullptr)
        return false;
    // Only the free-text Enter_Attachment passes true, so its read-out also appears during a drag,
    // not only on a hover.
    const bool onSlider = orDragging ? pointer.isOverOrDragging (*slider) : pointer.isOver (*slider);
    // There is no hover read-out while the pointer is on the label itself, while the label is
    // being edited, or while a button is held on the slider, which Label_Attachment covers.
    return !pointer.isOver (*label) && !label->isBeingEdited() && !pointer.isButtonDown (*slider) && onSlider;
}

// ----- Enter_Attachment: the hover read-out -----

void Knob_QM_Basic::Enter_Attachment (juce::Slider* s, juce::Label* l, juce::ImageComponent* b, const int& decimals,
                                      const float& scale, const juce::String& suffix)
{
    if (!mayEnter (s, l, false))
        return;
    showReadOut (l, b);
    setReadOut (s, l, modeOneText (s->getValue(), decimals, scale, suffix), decimals, suffix);
}

void Knob_QM_Basic::Enter_Attachment (juce::Slider* s, juce::Label* l, juce::ImageComponent* b, const int& decimals,
                                      const float&, const juce::String& suffix, const float& inMin, const float& inMax,
                                      const float& outMin, const float& outMax)
{
    if (!mayEnter (s, l, false))
        return;
    showReadOut (l, b);
    // The scale argument is unused in this mode; the remap ranges alone set the shown number.
    setReadOut (s, l, modeTwoText (s->getValue(), decimals, suffix, inMin, inMax, outMin, outMax), decimals, suffix);
}

void Knob_QM_Basic::Enter_Attachment (juce::Slider* s, juce::Label* l, juce::ImageComponent* b, const int& decimals,
                                      const float& scale, const juce::String& suffix, const juce::String& low,
                                      const double& lowAt, const juce::String& high, const double& highAt)
{
    if (!mayEnter (s, l, false))
        return;
    showReadOut (l, b);
    // With both texts empty the label keeps what it shows.
    setReadOut (s, l,
                low.isEmpty() && high.isEmpty()
                    ? l->getText()
                    : modeThreeText (s->getValue(), decimals, scale, suffix, low, lowAt, high, highAt),
                decimals, suffix);
}

void Knob_QM_Basic::Enter_Attachment (juce::Slider* s, juce::Label* l, juce::ImageComponent* b, const int& decimals,
                                      const float&, const juce::String& suffix, const juce::String& text)
{
    if (!mayEnter (s, l, true))
        return;
    showReadOut (l, b);
    // The caller's text is shown as given plus the suffix; zeroGuarded still turns a negative zero
    // in it into zero.
    setReadOut (s, l, text + suffix, decimals, suffix);
}

// ----- Label_Attachment: the read-out of a press or drag -----

void Knob_QM_Basic::Label_Attachment (juce::Slider* s, juce::Label* l, juce::ImageComponent* b, const int& decimals,
                                      const float& scale, const juce::String& suffix)
{
    // A press read-out needs a button held on the slider; without one the call does nothing and
    // labelHeld is unchanged.
    if (s == nullptr || l == nullptr || !Pointer_Layer::get().isButtonDown (*s))
        return;
    showReadOut (l, b);
    setReadOut (s, l, modeOneText (s->getValue(), decimals, scale, suffix), decimals, suffix);
    labelHeld = true;
}

void Knob_QM_Basic::Label_Attachment (juce::Slider* s, juce::Label* l, juce::ImageComponent* b, const int& decimals,
                                      const float&, const juce::String& suffix, const float& inMin, const float& inMax,
                                      const float& outMin, const float& outMax)
{
    if (s == nullptr || l == nullptr || !Pointer_Layer::get().isButtonDown (*s))
        return;
    showReadOut (l, b);
    setReadOut (s, l, modeTwoText (s->getValue(), decimals, suffix, inMin, inMax, outMin, outMax), decimals, suffix);
    labelHeld = true;
}

void Knob_QM_Basic::Label_Attachment (juce::Slider* s, juce::Label* l, juce::ImageComponent* b, const int& decimals,
                                      const float& scale, const juce::String& suffix, const juce::String& low,
                                      const double& lowAt, const juce::String& high, const double& highAt)
{
    if (s == nullptr || l == nullptr || !Pointer_Layer::get().isButtonDown (*s))
        return;
    showReadOut (l, b);
    // With both texts empty the label keeps what it shows.
    setReadOut (s, l,
                low.isEmpty() && high.isEmpty()
                    ? l->getText()
                    : modeThreeText (s->getValue(), decimals, scale, suffix, low, lowAt, high, highAt),
                decimals, suffix);
    labelHeld = true;
}

void Knob_QM_Basic::Label_Attachment (juce::Slider* s, juce::Label* l, juce::ImageComponent* b, const int& decimals,
                                      const float&, const juce::String& suffix, const juce::String& text)
{
    if (s == nullptr || l == nullptr || !Pointer_Layer::get().isButtonDown (*s))
        return;
    showReadOut (l, b);
    setReadOut (s, l, text + suffix, decimals, suffix);
    labelHeld = true;
}

// ----- Label_MIDI_Attachment: the read-out of a change from elsewhere -----

void Knob_QM_Basic::Label_MIDI_Attachment (juce::Slider* s, juce::Label* l, juce::ImageComponent* b,
                                           const int& decimals, const float& scale, const juce::String& suffix)
{
    // There is no pointer check: a change from elsewhere shows the read-out wherever the pointer
    // is, and labelHeld is left alone.
    if (s == nullptr || l == nullptr)
        return;
    showReadOut (l, b);
    setReadOut (s, l, modeOneText (s->getValue(), decimals, scale, suffix), decimals, suffix);
}

void Knob_QM_Basic::Label_MIDI_Attachment (juce::Slider* s, juce::Label* l, juce::ImageComponent* b,
                                           const int& decimals, const float&, const juce::String& suffix,
                                           const float& inMin, const float& inMax, const float& outMin,
                                           const float& outMax)
{
    if (s == nullptr || l == nullptr)
        return;
    showReadOut (l, b);
    setReadOut (s, l, modeTwoText (s->getValue(), decimals, suffix, inMin, inMax, outMin, outMax), decimals, suffix);
}

void Knob_QM_Basic::Label_MIDI_Attachment (juce::Slider* s, juce::Label* l, juce::ImageComponent* b,
                                           const int& decimals, const float& scale, const juce::String& suffix,
                                           const juce::String& low, const double& lowAt, const juce::String& high,
                                           const double& highAt)
{
    if (s == nullptr || l == nullptr)
        return;
    showReadOut (l, b);
    // With both texts empty the label keeps what it shows.
    setReadOut (s, l,
                low.isEmpty() && high.isEmpty()
                    ? l->getText()
                    : modeThreeText (s->getValue(), decimals, scale, suffix, low, lowAt, high, highAt),
                decimals, suffix);
}

void Knob_QM_Basic::Label_MIDI_Attachment (juce::Slider* s, juce::Label* l, juce::ImageComponent* b,
                                           const int& decimals, const float&, const juce::String& suffix,
                                           const juce::String& text)
{
    if (s == nullptr || l == nullptr)
        return;
    showReadOut (l, b);
    setReadOut (s, l, text + suffix, decimals, suffix);
}

void Knob_QM_Basic::M_Wheel_Attachment (juce::Slider* s, juce::Label* l, juce::ImageComponent* b, const int& decimals,
                                        const float& scale, const juce::String& suffix, const juce::String& text)
{
    // The wheel read-out needs the pointer over the slider. An empty text falls back to mode one
    // with this scale; otherwise the text plus the suffix is shown.
    if (s == nullptr || l == nullptr || !Pointer_Layer::get().isOver (*s))
        return;
    showReadOut (l, b);
    setReadOut (s, l, text.isEmpty() ? modeOneText (s->getValue(), decimals, scale, suffix) : text + suffix, decimals,
                suffix);
    // labelHeld is set here as it is for a press.
    labelHeld = true;
}
