/*
 * Wires a one-picture knob into a component. A transparent label covering the component catches
 * pointer events, the slider is bound through Parameter_Attachment, and pointer and value events
 * go to the Knob_Common helpers. clickWithoutDrag is cleared by a value change made while the
 * button is down and set again on release. That way a reset click acts only when the press did not
 * move the value.
 */
#include "widgets/Knob_QM_Simple_Single.h"

#include "platform/Pointer_Layer.h"
#include "processor/PluginProcessor.h"
#include "processor/Undo_Step.h"
#include "widgets/Knob_Common.h"
#include "widgets/Parameter_Attachment.h"

Knob_QM_Simple_Single::Knob_QM_Simple_Single (QM_Plugin_Template& p, const juce::String& id, int drag, int)
    : processor (p)
    , parameterId (id)
{
    areaLabel = std::make_unique<juce::Label> (juce::String(), juce::String());
    areaLabel->setColour (juce::Label::backgroundColourId, juce::Colour (0x00000000));
    // Listening with nested children included lets presses on the label reach this component's
    // mouse handlers.
    areaLabel->addMouseListener (this, true);
    addAndMakeVisible (*areaLabel);

    slider = std::make_unique<Single_Image_Knob2> (transparentSlider);
    attachment = Parameter_Attachment::slider (processor, parameterId, *slider);
    // The slider's own double-click reset is switched off; resetting goes through the reset-click
    // path in mouseUp.
    slider->setDoubleClickReturnValue (false, 1.0, juce::ModifierKeys::altModifier);
    slider->addListener (this);
    addAndMakeVisible (*slider);

    dragPixels = drag;
    updateDragExtent();

    addMouseListener (this, true);
    setPaintingIsUnclipped (true);
    if (transparentSlider)
        slider->setBufferedToImage (false);
}

Knob_QM_Simple_Single::~Knob_QM_Simple_Single()
{
    attachment.reset();
    removeMouseListener (this);
    areaLabel->removeMouseListener (this);
    slider->removeListener (this);
}

void Knob_QM_Simple_Single::updateDragExtent()
{
    slider->setMouseDragSensitivity (Knob_Common::dragExtent (dragPixels, processor));
}

void Knob_QM_Simple_Single::resized()
{
    areaLabel->setBounds (getLocalBounds());
}

void Knob_QM_Simple_Single::mouseDown (const juce::MouseEvent& e)
{
    if (e.eventComponent == slider.get())
        Knob_Common::pressed (processor, e);
}

void Knob_QM_Simple_Single::mouseMove (const juce::MouseEvent&)
{
    Knob_Common::moved (processor, *slider);
}

void Knob_QM_Simple_Single::mouseUp (const juce::MouseEvent& e)
{
    if (e.eventComponent != slider.get())
        return;
    Knob_Common::released (e);
    // This resets only when the click moved nothing, because sliderValueChanged clears
    // clickWithoutDrag during a press that changed the value.
    if (Knob_Common::isResetClick (e) && clickWithoutDrag)
        Knob_Common::setValueAsUserAction (processor, *slider, parameterId, (double) resetValue);
    slider->update_Knob_Rad (slider->sweepDegrees);
    slider->repaint();
    // Re-armed for the next press, whatever this one did.
    clickWithoutDrag = true;
}

void Knob_QM_Simple_Single::sliderValueChanged (juce::Slider* changed)
{
    if (changed != slider.get())
        return;
    slider->update_Knob_Rad (slider->sweepDegrees);
    // While the button is down, any value change marks the press as a drag. Changes made with no
    // button down, such as host or preset changes, leave the flag set.
    const bool buttonDown = Pointer_Layer::get().isButtonDown (*slider);
    if (buttonDown && clickWithoutDrag)
        clickWithoutDrag = false;
    else if (!buttonDown)
        clickWithoutDrag = true;
    Knob_Common::valueChanging (processor, *slider);
}

void Knob_QM_Simple_Single::sliderDragStarted (juce::Slider* changed)
{
    // A drag is one undo step (the attachment opens none: Parameter_Attachment).
    if (changed == slider.get() && attachment != nullptr)
        Undo_Step::begin (processor);
}
