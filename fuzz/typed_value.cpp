// Text typed into a knob's value label, taken as a parameter with a skewed, stepped range would take it.
#include "widgets/Typed_Value.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // A label holds text, never broken UTF-8.
    const auto* bytes = reinterpret_cast<const char*> (data);
    const int length = (int) juce::jmin (size, (size_t) 4096);
    if (!juce::CharPointer_UTF8::isValidString (bytes, length))
        return 0;
    const auto text = juce::String::fromUTF8 (bytes, length);
    const auto typed = Typed_Value::read (text);
    if (!typed)
        return 0;
    if (!std::isfinite (*typed))
        abort();
    static const juce::NormalisableRange<float> ranges[]
        = { { -20.0f, 20.0f, 0.1f }, { 20.0f, 20000.0f, 1.0f, 0.25f }, { 0.0f, 4.0f, 1.0f }, { -80.0f, 10.0f } };
    for (const auto& range : ranges)
    {
        const double v = Typed_Value::legal (*typed, range.start, range.end, range);
        if (!std::isfinite (v) || v < range.start || v > range.end)
            abort();
        // A knob's step option puts the value on its steps first.
        const double stepped = Typed_Value::onStep (*typed, range.start, range.end, 2.0);
        if (!std::isfinite (stepped) || stepped < range.start || stepped > range.end)
            abort();
    }
    return 0;
}
