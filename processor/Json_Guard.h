#pragma once

#include <juce_core/juce_core.h>

// JUCE's JSON parser recurses once per level of nesting; untrusted text (preset files, the update server's
// reply) is scanned first, so text nested deeper than a sane limit never reaches it.
namespace Json_Guard
{
// True when no array or object, outside strings, is nested deeper than `limit`.
inline bool nestingWithinLimit (const juce::String& text, int limit)
{
    int depth = 0;
    bool inString = false, escaped = false;
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (inString)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
        {
            if (++depth > limit)
                return false;
        }
        else if ((c == ']' || c == '}') && depth > 0)
            --depth;
    }
    return true;
}
} // namespace Json_Guard
