#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class QM_Plugin_Template;
class Multi_Image_Knob;

// What the parameter knob and the simple knobs share: the drag extent, the slider's layout from its film strip, the
// pointer handling of a press and a release, and changing the value as one user action.
namespace Knob_Common
{
// Mouse travel for a full-range drag: trunc(dragPixels x float(widgetScale x knobWeight)) in single precision, at
// least one pixel.
int dragExtent (int dragPixels, float widgetScale, double knobWeight);
// The same from the processor's scale and the program-wide knob weight.
int dragExtent (int dragPixels, const QM_Plugin_Template& processor);

// Slider bounds inside a knob: the strip's frame size (side by side: strip width / frames, stacked: strip height /
// frames) times imageScale and uiScale, the position times uiScale, each rounded half up in single precision.
// A null strip, or fewer than one frame, gives zero width and height.
juce::Rectangle<int> sliderBounds (const juce::Image& strip, int frames, bool horizontal, float imageScale, int sliderX,
                                   int sliderY, float uiScale);
// Lays a film-strip slider out by sliderBounds and refreshes its frame.
void layOut (Multi_Image_Knob& slider, const juce::Image& strip, int frames, bool horizontal, float imageScale,
             int sliderX, int sliderY, float uiScale);

// The host identified as Logic running natively on Apple Silicon: there the pointer is hidden while the value changes
// instead of being captured for unbounded drags.
bool capturesPointerItself (const QM_Plugin_Template& processor);
// A press on the slider: unbounded movement for the drag, unless the host captures the pointer itself.
void pressed (const QM_Plugin_Template& processor, const juce::MouseEvent& e);
// A plain move over the slider: brings the pointer back where the host captures it.
void moved (const QM_Plugin_Template& processor, juce::Slider& slider);
// A release on the slider: the pointer goes back to where the press started.
void released (const juce::MouseEvent& e);
// A value change: hides the pointer where the host captures it.
void valueChanging (const QM_Plugin_Template& processor, juce::Slider& slider);
// Whether a release carries a modifier that asks for the reset value.
bool isResetClick (const juce::MouseEvent& e);

// The parameter a knob is bound to, or nullptr for an empty or unknown ID.
juce::RangedAudioParameter* parameterFor (QM_Plugin_Template& processor, const juce::String& parameterId);
// Sets a slider's value as one user action: for a bound parameter one undo step and one host gesture, with the
// change passed through the slider's attachment at once; for an unbound slider an asynchronous change. The value is
// clamped to the slider's range (the parameter's range when bound), put on the knob's step option when one is on, and
// snapped to the parameter's step.
void setValueAsUserAction (QM_Plugin_Template& processor, juce::Slider& slider, const juce::String& parameterId,
                           double value);
} // namespace Knob_Common
