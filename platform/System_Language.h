#pragma once

#include <juce_core/juce_core.h>

// The language of the user's messages, as the locale variables name it: the first set one of LC_ALL, LC_MESSAGES,
// LANG decides ("ja_JP.UTF-8" -> "ja"). Read from the environment only: the process-wide locale is never touched.
namespace System_Language
{
// The language code for these variable values (lower case; empty for "C", "POSIX" or nothing set).
juce::String fromLocaleValues (const juce::String& lcAll, const juce::String& lcMessages, const juce::String& lang);
// The code for the current environment.
juce::String code();
} // namespace System_Language
