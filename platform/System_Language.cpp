/*
 * Reduces the first non-empty locale value to its bare language part by cutting off territory,
 * codeset and modifier; code() only gathers the raw environment strings and passes them in.
 */
#include "platform/System_Language.h"

#include <cstdlib>

juce::String System_Language::fromLocaleValues (const juce::String& lcAll, const juce::String& lcMessages,
                                                const juce::String& lang)
{
    for (const auto* value : { &lcAll, &lcMessages, &lang })
    {
        if (value->isEmpty())
            continue;
        // Cuts at '_', '.' and '@' in turn. So "sr@latin" passes the first two cuts whole and
        // becomes "sr", and a bare "en" stays "en".
        const auto language = value->upToFirstOccurrenceOf ("_", false, false)
                                  .upToFirstOccurrenceOf (".", false, false)
                                  .upToFirstOccurrenceOf ("@", false, false)
                                  .toLowerCase();
        // A set "C" or "POSIX", including "C.UTF-8", ends the search empty instead of falling
        // through to the later variables.
        if (language == "c" || language == "posix")
            return {};
        return language;
    }
    return {};
}

juce::String System_Language::code()
{
    auto read = [] (const char* name)
    {
        const char* v = std::getenv (name);
        // An unset variable becomes an empty string, which fromLocaleValues skips.
        return v != nullptr ? juce::String::fromUTF8 (v) : juce::String();
    };
    return fromLocaleValues (read ("LC_ALL"), read ("LC_MESSAGES"), read ("LANG"));
}
