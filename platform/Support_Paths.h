#pragma once

#include <juce_core/juce_core.h>

// The two base folders the plug-in keeps its files under. Everything that reads or writes a support file takes the
// folders from here, so tests can point the whole program at temporary folders.
struct SupportPaths
{
    juce::File documents; // the user's documents folder (XDG_DOCUMENTS_DIR on Linux)
    juce::File appData; // the user's application-data folder (~/.config on Linux)

    // The folders in force: the system's, unless a test has installed others.
    static SupportPaths current();
    static SupportPaths system();
    // Installs folders for the whole process (tests); an empty documents folder restores the system's.
    static void setOverride (const SupportPaths& paths);
};
