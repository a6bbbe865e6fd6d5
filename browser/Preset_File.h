#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <optional>
#include <utility>
#include <vector>

namespace juce
{
class AudioProcessor;
}

// The preset file: one JSON object of three members ("Info", the product's version, "settings" with the normalised
// value of every parameter keyed by its ID), CR LF line ends, two-space indentation and no line end after the last
// brace. Reading treats every file as untrusted: size cap, nesting cap, finite numbers only, values clamped to 0..1,
// unknown members ignored. A refused file changes nothing.
class Preset_File
{
public:
    using Settings = std::vector<std::pair<juce::String, float>>;

    static constexpr juce::int64 maxFileBytes = 1 << 20;
    static constexpr int maxNesting = 32;

    // The text of a preset with these settings, in their order, with CR LF line ends.
    static juce::String toText (const juce::String& presetName, const Settings& settings, const juce::String& version);
    // The current value of every parameter that has an ID, in the host's order.
    static Settings currentSettings (const juce::AudioProcessor& processor);
    // Writes the processor's parameters as the named preset; false when the file could not be written.
    static bool write (const juce::File& file, const juce::AudioProcessor& processor, const juce::String& presetName);

    struct Read_Result
    {
        bool ok = false;
        juce::String refusal; // why a file was refused (empty when ok)
        Settings settings; // members that name a number, finite and clamped to 0..1, in file order
    };
    // Reads a regular file of at most maxFileBytes (never more), a leading byte-order mark allowed.
    static Read_Result read (const juce::File& file);
    static Read_Result parse (const juce::String& text);

    // Sets every parameter the settings name, through setValueNotifyingHost, except the parameters the engaged
    // preset-load locks keep. Returns the number of parameters set.
    static int apply (juce::AudioProcessor& processor, const Settings& settings,
                      const std::array<std::atomic<bool>, 13>& locks);
};
