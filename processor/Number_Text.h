#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <limits>
#include <optional>

// Numbers read from text that comes from outside (typed values, option and state values stored as text).
namespace Number_Text
{
// The framework's number reader gathers an exponent in an int without a bound: an exponent of more than a few
// digits (past its leading zeros) would overflow it, so such text is refused before it is read.
inline bool exponentFits (const juce::String& text)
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

// The framework's lenient reading (text without a number reads as 0); empty where the exponent would overflow the
// reader or the number is not finite.
inline std::optional<double> read (const juce::String& text)
{
    if (!exponentFits (text))
        return std::nullopt;
    const double value = text.getDoubleValue();
    if (!std::isfinite (value))
        return std::nullopt;
    return value;
}

// A stored value as a number: numbers as they are, text through read (NaN where it refuses).
inline double of (const juce::var& stored)
{
    if (!stored.isString())
        return (double) stored;
    return read (stored.toString()).value_or (std::numeric_limits<double>::quiet_NaN());
}
} // namespace Number_Text
