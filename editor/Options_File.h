#pragma once

#include "platform/Support_Paths.h"
#include "processor/Json_Reader.h"

#include <juce_core/juce_core.h>

class QM_Plugin_Template;

// The user's interface options, one small JSON file shared by every instance: the window scale, the option
// statics, the meter option, the first seven preset-load locks and the lock column. The file is untrusted input:
// it is size-capped, every number is checked for range (NaN included) and a bad file changes nothing.
class Options_File
{
public:
    enum class Read_Result
    {
        missing, // no file: nothing changed
        unparsable, // too large, not JSON: nothing changed
        notObject, // JSON, but not an object: the defaults were set
        loaded // an object: its keys were read and limited
    };

    static constexpr juce::int64 maxBytes = 64 * 1024;
    static constexpr int maxNesting = 32;

    static juce::File fileIn (const juce::File& folder);
    // The file read: the documents copy, or the app-data copy when the documents folder has none.
    static juce::File fileForReading (const SupportPaths& paths);
    // The file written: always the documents copy.
    static juce::File fileForWriting (const SupportPaths& paths);

    // Reads the file and sets the processor's optionsLoaded when it parsed.
    static Read_Result read (QM_Plugin_Template& processor, const SupportPaths& paths);
    // The same from text already loaded.
    static Read_Result applyText (QM_Plugin_Template& processor, const juce::String& text);
    // The same from text already parsed.
    static Read_Result apply (QM_Plugin_Template& processor, const Json_Reader::Result& read);

    // The file's text for the processor's current values; the two knob values are given as the menu shows them.
    static juce::String toText (const QM_Plugin_Template& processor, const juce::String& weightText,
                                const juce::String& meterText);
    // Writes through a temporary file and a rename, so a crash never leaves half a file. False on failure.
    static bool write (const QM_Plugin_Template& processor, const SupportPaths& paths, const juce::String& weightText,
                       const juce::String& meterText);

    // Defaults of everything the file holds (the scale becomes the processor's default scale).
    static void setDefaults (QM_Plugin_Template& processor);
};
