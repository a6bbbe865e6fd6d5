#pragma once

#include <juce_core/juce_core.h>

// Where presets live: the bank directory, the preset root the factory archive unpacks into, the factory folder, the
// user folder presets are written to, and the older user folder that is still listed.
class LoadSave
{
public:
    // The bank directory, created (with its parents) when missing.
    static juce::File getBankDirectory();
    static juce::File presetRoot();
    static juce::File factoryFolder();
    static juce::File userFolder();
    static juce::File oldUserFolder();
    // The factory default preset, "-Default-".
    static juce::File factoryDefault();
};

// Installs the factory presets from the archive built into the plug-in.
class FileManager
{
public:
    struct Install_Result
    {
        int written = 0; // files that were missing or differed
        int unchanged = 0; // files already in place, byte for byte
        int refused = 0; // entries that would leave the factory folder, or too large
        bool archiveOk = false;
    };

    // Unpacks the embedded factory archive into the preset root.
    static Install_Result Factory_Preset_Import();
    // Unpacks an archive into a target folder: only entries inside the factory folder are accepted, and only files
    // that are missing or differ are written. Other files in the folder stay.
    static Install_Result installArchive (const void* data, size_t size, const juce::File& target);
    // True when an archive entry's name stays inside the factory folder.
    static bool entryNameIsSafe (const juce::String& name);

    static constexpr juce::int64 maxEntryBytes = 1 << 20;
};
