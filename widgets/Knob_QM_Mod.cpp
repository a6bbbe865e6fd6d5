/*
 * Builds the knob's children and drives the value read-out from mouse, slider, label and timer
 * callbacks. The area label fills the knob under the slider, and the knob also hears every child's
 * mouse events, so handlers test `eventComponent` or ask Pointer_Layer where the pointer is. One
 * timer serves three jobs, selected by `hoverState`: the hover delay (1), the drag follow (2) and
 * the delayed hide after an outside change (3). Code that stops the timer usually checks the state
 * first, so it only ends the job it means to. `paint` draws nothing and instead hides read-outs
 * the pointer has left.
 */
#include "widgets/Knob_QM_Mod.h"
#include "widgets/Typed_Value.h"

#include "platform/Pointer_Layer.h"
#include "processor/Constants.h"
#include "processor/PluginProcessor.h"
#include "processor/Undo_Step.h"
#include "widgets/Knob_Common.h"
#include "widgets/Parameter_Attachment.h"

#include <cmath>

namespace
{
// Period of the drag-follow timer (`hoverState` 2). While dragging, the read-out is refreshed at
// most this often, and only when the value moved.
constexpr int dragFollowMs = 30;
// How long a read-out raised by a change from elsewhere stays up when the pointer is not on the
// slider; `timerCallback` case 3 then hides it.
constexpr int delayedHideMs = 800;
} // namespace

// The two unnamed trailing parameters are ignored. The area label is added first, so the slider,
// added later, lies above it.
Knob_QM_Mod::Knob_QM_Mod (QM_Plugin_Template& p, const juce::String& id, int drag, float labelFontHeight,
                          int hoverDelay, int, bool)
    : Knob_QM_Basic (id, hoverDelay)
    , processor (p)
{
    areaLabel = std::make_unique<juce::Label> (juce::String(), juce::String());
    areaLabel->setColour (juce::Label::backgroundColourId, juce::Colour (0x00000000));
    // Lets the knob hear the area label's mouse events; `mouseEnter` tests the pointer against the
    // area label.
    areaLabel->addMouseListener (this, true);
    addAndMakeVisible (*areaLabel);

    slider = std::make_unique<Multi_Image_Knob> (0, transparentSlider);
    // May bind nothing, leaving `attachment` null; `sliderDragStarted` checks for that.
    attachment = Parameter_Attachment::slider (processor, parameterId, *slider);
    // The attachment turns double-click-to-default on; the double-click is for typed entry here.
    slider->setDoubleClickReturnValue (false, 1.0, juce::ModifierKeys::altModifier);
    slider->addListener (this);
    addAndMakeVisible (*slider);

    // The background and value label are made here but not added as children; `showReadOut` adds
    // them the first time they are shown.
    labelBackground = std::make_unique<juce::ImageComponent>();
    labelBackground->setImagePlacement (juce::RectanglePlacement::centred);

    valueLabel = std::make_unique<CustomLabel> (juce::String(), juce::String());
    valueLabel->baseFontHeight = labelFontHeight;
    valueLabel->setFont (QM_Font::FUTU5().withPointHeight (labelFontHeight));
    valueLabel->setJustificationType (juce::Justification::centred);
    // Clicking never opens the editor; only `mouseDoubleClick` calls `showEditor`, and
    // `labelTextChanged` applies the typed value.
    valueLabel->setEditable (false, false, false);
    valueLabel->addListener (this);
    // The destructor clears this before returning, because `labelLookAndFeel` is declared after
    // `valueLabel` and is destroyed first.
    valueLabel->setLookAndFeel (&labelLookAndFeel);

    dragPixels = drag;
    updateDragExtent();

    // Nested events arrive too, so presses on the slider reach `mouseDown` and `mouseUp` here as
    // well as on the slider.
    addMouseListener (this, true);
    setPaintingIsUnclipped (true);

    // A transparent slider is drawn unbuffered. The background is cached once, only if it has no
    // cache yet. Drags toggle the slider's buffering when `bufferingEnabled`.
    if (transparentSlider)
    {
        slider->setBufferedToImage (false);
        if (labelBackground->getCachedComponentImage() == nullptr)
            labelBackground->setBufferedToImage (true);
    }
}

Knob_QM_Mod::~Knob_QM_Mod()
{
    // Stops the timer and any label fade before the attachment and listeners are taken down.
    stopTimer();
    labelAnimator.cancelAllAnimations (false);
    attachment.reset();
    removeMouseListener (this);
    areaLabel->removeMouseListener (this);
    slider->removeListener (this);
    valueLabel->removeListener (this);
    valueLabel->setLookAndFeel (nullptr);
}

void Knob_QM_Mod::updateDragExtent()
{
    slider->setMouseDragSensitivity (Knob_Common::dragExtent (dragPixels, processor));
}

void Knob_QM_Mod::Resize (const float& uiScale)
{
    Knob_Common::layOut (*slider, stripImage, frameCount, horizontalStrip, imageScale, sliderX, sliderY, uiScale);
}

void Knob_QM_Mod::setLabel2 (const juce::Image& background, const float& bgX, const float& bgY, const float& labelX,
                             const float& labelY, const float& scale, const float& uiScale, const float& add)
{
    const float s = uiScale, e = scale, g = add;
    const float w = background.isValid() ? (float) background.getWidth() : 0.0f;
    const float h = background.isValid() ? (float) background.getHeight() : 0.0f;
    labelBackgroundImage = background;
    labelBackground->setImage (background, juce::RectanglePlacement::stretchToFit);
    // Example: a 40x20 picture, imageScale 1.5, uiScale 2, add 1 gives (int)(1.5*2*40+1) = 121 by
    // 61. An invalid picture gives add by add.
    const int width = (int) (e * s * w + g), height = (int) (e * s * h + g);
    labelBackground->setBounds ((int) (bgX * s + g), (int) (bgY * s + g), width, height);
    const float fontHeight = s * valueLabel->baseFontHeight;
    // Resets the font only when the scaled height differs.
    if (valueLabel->getFont().getHeightInPoints() != fontHeight)
        valueLabel->setFont (QM_Font::FUTU5().withPointHeight (fontHeight));
    valueLabel->setBounds ((int) (labelX * s + g), (int) (labelY * s + g), width, height);
    // Until this is set, double-clicks, wheel read-outs and the area-state step do nothing.
    labelReady = true;
}

void Knob_QM_Mod::hideAndRearm (bool restartTimer)
{
    M_Exit_Attachment (valueLabel.get(), labelBackground.get());
    // With no hover delay, only the hide happens; `labelHeld` and `hoverState` keep their values.
    if (hoverDelayMs == 0)
        return;
    if (restartTimer && hoverState == 1)
        stopTimer();
    // Unheld, so the hover delay may show the read-out again. The jmax makes a negative delay 1
    // ms.
    labelHeld = false;
    hoverState = 1;
    if (restartTimer)
        startTimer (juce::jmax (1, hoverDelayMs));
}

void Knob_QM_Mod::Label_No_Visible()
{
    if (valueLabel->isVisible())
        hideAndRearm (true);
}

void Knob_QM_Mod::resized()
{
    areaLabel->setBounds (getLocalBounds());
}

// ----- read-out text -----

void Knob_QM_Mod::fetchParameterText()
{
    // Uses the bound parameter's own text; without one, uses the slider's text for its value.
    if (auto* parameter = Knob_Common::parameterFor (processor, parameterId))
        parameterText = parameter->getCurrentValueAsText();
    else
        parameterText = slider->getTextFromValue (slider->getValue());
}

juce::String Knob_QM_Mod::readOutText (int decimals)
{
    const double v = slider->getValue();
    juce::String text;
    switch (labelMode)
    {
    case 1:
        text = modeOneText (v, decimals, labelScale, labelSuffix);
        break;
    case 2:
        text = modeTwoText (v, decimals, labelSuffix, remapInMin, remapInMax, remapOutMin, remapOutMax);
        break;
    case 3:
        // Example with lowLimit 0 and highLimit 1: v = 0 gives lowText, v = 1 gives highText, v =
        // 0.5 gives the mode-1 number.
        text = v <= lowLimit ? lowText : v >= highLimit ? highText : modeOneText (v, decimals, labelScale, labelSuffix);
        break;
    case 4:
        fetchParameterText();
        text = parameterText + labelSuffix;
        // The guard uses `labelDecimals` whatever was passed in, so the extra decimals added for
        // typed entry never apply to mode 4.
        decimals = labelDecimals;
        break;
    default:
        // An invalid mode leaves the current text as it is, without the guard.
        return valueLabel->getText();
    }
    return zeroGuarded (text, decimals, labelSuffix);
}

void Knob_QM_Mod::showByMode (Show how)
{
    auto* s = slider.get();
    auto* l = static_cast<juce::Label*> (valueLabel.get());
    auto* b = labelBackground.get();
    const int d = labelDecimals;
    const float k = labelScale;
    const auto& u = labelSuffix;
    if (labelMode == 4)
        fetchParameterText();
    switch (labelMode)
    {
    case 1:
        how == Show::enter  ? Enter_Attachment (s, l, b, d, k, u)
        : how == Show::held ? Label_Attachment (s, l, b, d, k, u)
                            : Label_MIDI_Attachment (s, l, b, d, k, u);
        break;
    case 2:
        how == Show::enter ? Enter_Attachment (s, l, b, d, k, u, remapInMin, remapInMax, remapOutMin, remapOutMax)
        : how == Show::held
            ? Label_Attachment (s, l, b, d, k, u, remapInMin, remapInMax, remapOutMin, remapOutMax)
            : Label_MIDI_Attachment (s, l, b, d, k, u, remapInMin, remapInMax, remapOutMin, remapOutMax);
        break;
    case 3:
        how == Show::enter  ? Enter_Attachment (s, l, b, d, k, u, lowText, lowLimit, highText, highLimit)
        : how == Show::held ? Label_Attachment (s, l, b, d, k, u, lowText, lowLimit, highText, highLimit)
                            : Label_MIDI_Attachment (s, l, b, d, k, u, lowText, lowLimit, highText, highLimit);
        break;
    case 4:
        how == Show::enter  ? Enter_Attachment (s, l, b, d, k, u, parameterText)
        : how == Show::held ? Label_Attachment (s, l, b, d, k, u, parameterText)
                            : Label_MIDI_Attachment (s, l, b, d, k, u, parameterText);
        break;
    default:
        break;
    }
}

// ----- mouse -----

void Knob_QM_Mod::mouseDown (const juce::MouseEvent& e)
{
    if (e.eventComponent == slider.get())
        Knob_Common::pressed (processor, e);
}

void Knob_QM_Mod::mouseMove (const juce::MouseEvent&)
{
    Knob_Common::moved (processor, *slider);
}

void Knob_QM_Mod::startHover()
{
    hoverState = 1;
    startTimer (juce::jmax (1, hoverDelayMs));
}

void Knob_QM_Mod::mouseEnter (const juce::MouseEvent&)
{
    auto& pointer = Pointer_Layer::get();
    if ((pointer.isOver (*areaLabel) || pointer.isOver (*valueLabel) || pointer.isOver (*labelBackground)) && labelReady
        && labelAreaState == 1)
        labelAreaState = 2;
    // Started only when no timer is running, so a running drag follow or delayed hide is not
    // replaced.
    if (pointer.isOver (*slider) && hoverDelayMs != 0 && !isTimerRunning())
        startHover();
}

void Knob_QM_Mod::mouseUp (const juce::MouseEvent& e)
{
    if (e.eventComponent != slider.get())
        return;
    Knob_Common::released (e);
    auto& pointer = Pointer_Layer::get();
    // A reset needs a modifier click on which the value did not move while pressed;
    // `sliderValueChanged` clears `clickWithoutDrag` on a change with the button down.
    if (Knob_Common::isResetClick (e) && clickWithoutDrag && !pointer.isOver (*valueLabel)
        && !valueLabel->isBeingEdited())
    {
        // The read-out comes up first, so a knob already at its reset value still answers the click.
        showReadOut (valueLabel.get(), labelBackground.get());
        Knob_Common::setValueAsUserAction (processor, *slider, parameterId, (double) resetValue);
        if (validMode())
            valueLabel->setText (readOutText (labelDecimals), juce::dontSendNotification);
        // Held, so timer case 1 does not show the read-out again.
        labelHeld = true;
    }
    slider->Update();
    // Rearms the reset test for the next press. The states return to 1, which lets `mouseEnter`
    // move `labelAreaState` on to 2.
    clickWithoutDrag = true;
    labelAreaState = 1;
    panelLabelState = 1;
}

void Knob_QM_Mod::mouseDoubleClick (const juce::MouseEvent&)
{
    if (!labelReady || !validMode() || !Pointer_Layer::get().isOverOrDragging (*slider))
        return;
    showReadOut (valueLabel.get(), labelBackground.get());
    // Example: labelDecimals 1 and editExtraDecimals 2 put 3 places in the field for modes 1 to 3.
    // Mode 4 shows the parameter text.
    valueLabel->setText (readOutText (labelDecimals + (labelMode == 4 ? 0 : editExtraDecimals)),
                         juce::dontSendNotification);
    valueLabel->showEditor();
}

void Knob_QM_Mod::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&)
{
    // The slider has taken the wheel step already (it receives the event before the knob).
    if (!labelReady)
        return;
    if (labelMode == 1)
        M_Wheel_Attachment (slider.get(), valueLabel.get(), labelBackground.get(), labelDecimals, labelScale,
                            labelSuffix, {});
    else if (labelMode == 4)
    {
        fetchParameterText();
        M_Wheel_Attachment (slider.get(), valueLabel.get(), labelBackground.get(), labelDecimals, labelScale,
                            labelSuffix, parameterText);
    }
    else if ((labelMode == 2 || labelMode == 3) && Pointer_Layer::get().isOver (*slider)
             && !valueLabel->isBeingEdited())
    {
        showReadOut (valueLabel.get(), labelBackground.get());
        valueLabel->setText (readOutText (labelDecimals), juce::dontSendNotification);
        labelHeld = true;
    }
    // Set even when nothing was shown. `paint` clears it and hides the read-out once the pointer
    // leaves the slider.
    wheelShown = true;
    // Cancels a pending delayed hide, so the wheel read-out is not taken down.
    if (hoverState == 3)
        stopTimer();
}

// ----- typed entry -----

void Knob_QM_Mod::labelTextChanged (juce::Label* label)
{
    if (label != valueLabel.get())
        return;
    slider->repaintPending = true;
    // An empty result, a refused entry, leaves the parameter untouched.
    if (const auto typed = Typed_Value::read (label->getText()))
        Knob_Common::setValueAsUserAction (processor, *slider, parameterId, *typed);
    // A refused entry ("nan", "inf") keeps the value; either way the read-out shows the value as it now stands.
    auto& pointer = Pointer_Layer::get();
    if (validMode())
        valueLabel->setText (readOutText (labelDecimals), juce::dontSendNotification);
    // Held, so the hover timer does not replace the read-out the user just typed into.
    if (pointer.isOver (*slider) && !pointer.isOver (*valueLabel))
        labelHeld = true;
}

// ----- slider callbacks -----

void Knob_QM_Mod::sliderValueChanged (juce::Slider* changed)
{
    if (changed != slider.get())
        return;
    auto& pointer = Pointer_Layer::get();
    slider->Update();
    const bool buttonDown = pointer.isButtonDown (*slider);
    // A change with the button down marks the press as a drag, so `mouseUp` will not reset. A
    // change without it rearms the reset test.
    if (buttonDown && clickWithoutDrag)
        clickWithoutDrag = false;
    else if (!buttonDown)
        clickWithoutDrag = true;
    Knob_Common::valueChanging (processor, *slider);
    // Values replayed by undo or redo do not raise the read-out.
    if (!buttonDown && !processor.undoInProgress.load())
    {
        // A change that did not come from the mouse: automation, a preset, typed entry, a reset, a wheel step.
        externalShown = true;
        if (!pointer.isOver (*slider))
        {
            hoverState = 3;
            startTimer (delayedHideMs);
        }
        showByMode (Show::always);
    }
    // With the pointer on the slider, the outside read-out is left to the hover logic: a pending
    // delayed hide is cancelled.
    if (pointer.isOver (*slider) && externalShown && isTimerRunning())
    {
        if (hoverState == 3)
            stopTimer();
        externalShown = false;
    }
}

void Knob_QM_Mod::sliderDragStarted (juce::Slider* changed)
{
    if (changed != slider.get())
        return;
    // A drag is one undo step (the attachment opens none: Parameter_Attachment).
    if (attachment != nullptr)
        Undo_Step::begin (processor);
    if (transparentSlider && bufferingEnabled)
        slider->setBufferedToImage (false);
    showByMode (Show::held);
    // Cleared, so `paint` does not hide the held read-out when the pointer leaves the slider
    // mid-drag.
    hoverShown = wheelShown = false;
    if (hoverState == 1)
        stopTimer();
    hoverState = 2;
    startTimer (dragFollowMs);
}

void Knob_QM_Mod::sliderDragEnded (juce::Slider* changed)
{
    if (changed != slider.get())
        return;
    if (transparentSlider && bufferingEnabled && slider->getCachedComponentImage() == nullptr)
        slider->setBufferedToImage (true);
    // `hoverState` stays 2 after this with the timer stopped, until the next hover or outside
    // change sets it.
    if (hoverState == 2)
    {
        stopTimer();
        // The follow runs every 30 ms; the read-out left up after the release shows the value the drag ended on.
        if (labelBackground->isVisible() && slider->getValue() != lastShownValue)
        {
            showByMode (Show::always);
            lastShownValue = slider->getValue();
        }
    }
}

// ----- timer and paint -----

void Knob_QM_Mod::timerCallback()
{
    switch (hoverState)
    {
    case 1:
        // Returns without stopping the timer, so it keeps firing each delay. Once shown, the timer
        // runs on; `paint` stops it when the read-out is up under the pointer.
        if (labelHeld || hoverDelayMs == 0 || !validMode())
            return;
        showByMode (Show::enter);
        hoverShown = true;
        break;
    case 2:
        if (slider->getValue() != lastShownValue)
        {
            showByMode (Show::held);
            lastShownValue = slider->getValue();
        }
        break;
    case 3:
        // Hides only a read-out an outside change raised that is still up. `labelHeld` is cleared
        // only when there is a hover delay to show it again.
        if (externalShown && labelBackground->isVisible())
        {
            M_Exit_Attachment (valueLabel.get(), labelBackground.get());
            if (hoverDelayMs != 0)
                labelHeld = false;
        }
        externalShown = false;
        stopTimer();
        hoverState = 0;
        break;
    default:
        break;
    }
}

void Knob_QM_Mod::paint (juce::Graphics&)
{
    // Nothing of its own to draw: each repaint reconciles the read-out with where the pointer is.
    auto& pointer = Pointer_Layer::get();
    // Runs once after each `mouseUp`: state 2, set by `mouseEnter`, hides the read-out and moves
    // to 3. These checks happen only when the knob repaints.
    if (labelAreaState == 2)
    {
        if (valueLabel->isVisible())
            hideAndRearm (true);
        labelAreaState = 3;
    }
    const bool overSlider = pointer.isOver (*slider);
    if ((hoverShown || wheelShown) && !overSlider && labelBackground->isVisible())
    {
        hoverShown = wheelShown = false;
        if (valueLabel->isVisible())
            hideAndRearm (false);
        if (hoverState == 1)
            stopTimer();
    }
    if (isTimerRunning() && hoverState == 1)
    {
        const bool shown = labelBackground->isVisible();
        // A running hover delay is useless when the pointer is off the slider with nothing shown,
        // or on it with the read-out already up.
        if ((!overSlider && !shown) || (overSlider && shown))
            stopTimer();
    }
}
