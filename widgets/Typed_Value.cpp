#include "widgets/Typed_Value.h"

#include <cmath>

namespace Typed_Value
{
namespace
{
// The framework's number reader gathers an exponent in an int without a bound: an exponent of more than a few
// digits (past its leading zeros) would overflow it, so such text is refused before it is read.
bool exponentFits (const juce::String& text)
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    if (*p == '+' || *p == '-')
        ++p;
    while (p.isDigit() || *p == '.')
        ++p;
    if (*p != 'e' && *p != 'E')
        return true;
    ++p;
    if (*p == '+' || *p == '-')
        ++p;
    while (*p == '0')
        ++p;
    int digits = 0;
    for (; p.isDigit(); ++p)
        if (++digits > 4)
            return false;
    return true;
}
} // namespace

std::optional<double> read (const juce::String& text)
{
    if (!exponentFits (text))
        return std::nullopt;
    const double typed = text.getDoubleValue();
    if (!std::isfinite (typed))
        return std::nullopt;
    return typed;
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
