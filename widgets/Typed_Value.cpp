#include "widgets/Typed_Value.h"

#include "processor/Number_Text.h"

#include <cmath>

namespace Typed_Value
{
std::optional<double> read (const juce::String& text)
{
    return Number_Text::read (text);
}

double legal (double value, double sliderMin, double sliderMax, const juce::NormalisableRange<float>& range)
{
    // Clamped in double precision first, so that narrowing to the parameter's float never overflows.
    value = juce::jlimit (sliderMin, sliderMax, value);
    value = juce::jlimit ((double) range.start, (double) range.end, value);
    return (double) range.snapToLegalValue ((float) value);
}

double onStep (double value, double low, double high, double step)
{
    return juce::jlimit (low, high, low + std::round ((value - low) / step) * step);
}
} // namespace Typed_Value
