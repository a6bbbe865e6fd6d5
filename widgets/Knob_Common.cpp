/*
 * Holds helpers the knobs call from their own handlers. dragExtent and sliderBounds are arithmetic
 * on the scales, and layOut applies the bounds to a Multi_Image_Knob and keeps them as its draw
 * size. The pointer helpers branch on capturesPointerItself: otherwise a press starts an unbounded
 * drag, and where it holds the cursor is hidden while the value changes and restored on a plain
 * move. setValueAsUserAction clamps, steps and snaps a value, then sets it.
 */
#include "widgets/Knob_Common.h"

#include "platform/Pointer_Layer.h"
#include "processor/PluginProcessor.h"
#include "processor/Undo_Step.h"
#include "widgets/Multi_Image_Knob.h"
#include "widgets/Typed_Value.h"

namespace Knob_Common
{
int dragExtent (int dragPixels, float widgetScale, double knobWeight)
{
    // Example: 250 pixels at scale 1.2 and weight 0.5 make a factor of 0.6f, and 250 x 0.6f
    // truncates to 150; a zero scale or weight still gives 1.
    const auto factor = (float) ((double) widgetScale * knobWeight);
    return juce::jmax (1, (int) ((float) dragPixels * factor));
}

int dragExtent (int dragPixels, const QM_Plugin_Template& processor)
{
    return dragExtent (dragPixels, processor.widgetScale.load(), QM_Plugin_Template::Knob_Weight.load());
}

juce::Rectangle<int> sliderBounds (const juce::Image& strip, int frames, bool horizontal, float imageScale, int sliderX,
                                   int sliderY, float uiScale)
{
    const float s = uiScale;
    float fw = 0.0f;
    int fh = 0;
    if (strip.isValid() && frames >= 1)
    {
        const int w = strip.getWidth(), h = strip.getHeight();
        // Example: a 1280 x 64 strip of 20 side-by-side frames has 64-pixel frames. At imageScale
        // 0.5 and uiScale 1.5 each side is 64 x 0.5 x 1.5 + 0.5 = 48.5, so the bounds are 48 x 48.
        // The integer division drops the leftover pixels of an uneven strip.
        fw = horizontal ? (float) (w / frames) * imageScale : (float) w * imageScale;
        fh = horizontal ? h : h / frames;
    }
    return { (int) ((float) sliderX * s + 0.5f), (int) ((float) sliderY * s + 0.5f), (int) (fw * s + 0.5f),
             (int) ((float) fh * imageScale * s + 0.5f) };
}

void layOut (Multi_Image_Knob& slider, const juce::Image& strip, int frames, bool horizontal, float imageScale,
             int sliderX, int sliderY, float uiScale)
{
    const auto bounds = sliderBounds (strip, frames, horizontal, imageScale, sliderX, sliderY, uiScale);
    slider.setBounds (bounds);
    slider.drawWidth = bounds.getWidth();
    slider.drawHeight = bounds.getHeight();
    slider.repaint();
    slider.Update();
}

bool capturesPointerItself (const QM_Plugin_Template& processor)
{
    // Any other pair of stored codes takes the unbounded-drag path in pressed.
    return processor.hostClass.load() == 1 && processor.cpuKind.load() == 2;
}

void pressed (const QM_Plugin_Template& processor, const juce::MouseEvent& e)
{
    if (!capturesPointerItself (processor))
        Pointer_Layer::get().beginUnboundedDrag (e.source);
}

void moved (const QM_Plugin_Template& processor, juce::Slider& slider)
{
    if (Pointer_Layer::get().isOver (slider) && capturesPointerItself (processor))
    {
        slider.setMouseCursor (juce::MouseCursor::NormalCursor);
        Pointer_Layer::get().updateCursor (slider);
    }
}

void released (const juce::MouseEvent& e)
{
    Pointer_Layer::get().restorePointer (e.source, e.source.getLastMouseDownPosition());
}

void valueChanging (const QM_Plugin_Template& processor, juce::Slider& slider)
{
    // The cursor check means repeated changes in one drag hide the cursor and update the pointer
    // layer only once.
    if (capturesPointerItself (processor) && slider.getMouseCursor() != juce::MouseCursor::NoCursor)
    {
        slider.setMouseCursor (juce::MouseCursor::NoCursor);
        Pointer_Layer::get().updateCursor (slider);
    }
}

bool isResetClick (const juce::MouseEvent& e)
{
    return e.mods.isShiftDown() || e.mods.isCtrlDown() || e.mods.isAltDown() || e.mods.isCommandDown();
}

juce::RangedAudioParameter* parameterFor (QM_Plugin_Template& processor, const juce::String& parameterId)
{
    return parameterId.isEmpty() ? nullptr : processor.parameterState.getParameter (parameterId);
}

void setValueAsUserAction (QM_Plugin_Template& processor, juce::Slider& slider, const juce::String& parameterId,
                           double value)
{
    auto* parameter = parameterFor (processor, parameterId);
    value = juce::jlimit (slider.getMinimum(), slider.getMaximum(), value);
    // A typed value or a reset is a user move too: with a step option on it lands on a step, as a drag does.
    if (const auto* knob = dynamic_cast<const Multi_Image_Knob*> (&slider); knob != nullptr && knob->userStep > 0.0)
        value = Typed_Value::onStep (value, slider.getMinimum(), slider.getMaximum(), knob->userStep);
    // An unbound slider gets only the clamped, stepped value, with no undo step or gesture.
    if (parameter == nullptr)
    {
        slider.setValue (value, juce::sendNotificationAsync);
        return;
    }
    // The parameter's range and step, as the attachment gives them to the slider.
    value = Typed_Value::legal (value, slider.getMinimum(), slider.getMaximum(), parameter->getNormalisableRange());
    // An unchanged value returns before the undo step, so a reset to the current value records
    // nothing.
    if (value == slider.getValue())
        return;
    Undo_Step::begin (processor);
    parameter->beginChangeGesture();
    slider.setValue (value, juce::sendNotificationSync);
    parameter->endChangeGesture();
}
} // namespace Knob_Common
