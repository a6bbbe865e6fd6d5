#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// What a knob makes of the text typed into its value label, from reading the number to the value the parameter takes.
namespace Typed_Value
{
// The framework's lenient reader: a unit after the number is ignored, text without a number reads as 0. Empty for a
// number that is not finite ("nan", "inf", too many digits), which keeps the value as it is.
std::optional<double> read (const juce::String& text);
// A value as a bound knob sets it: within the slider's range, then within the parameter's, snapped to its step.
double legal (double value, double sliderMin, double sliderMax, const juce::NormalisableRange<float>& range);
// The step nearest the value, steps counted from low, within low..high: where a knob with a step option lands.
double onStep (double value, double low, double high, double step);
} // namespace Typed_Value
