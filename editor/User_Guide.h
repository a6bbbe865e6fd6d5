#pragma once

#include <juce_core/juce_core.h>

// The user guides (English and Japanese PDF files) travel inside the plug-in as one ZIP archive. On request they are
// written fresh into the documents folder and the guide in the user's language is handed to the PDF viewer.
class FileManager
{
public:
    FileManager() = delete;

    // Unpacks the embedded archive into documents/<maker>/<plug-in>; false when the archive is missing, one of its
    // entries would land outside that folder (nothing is written then), or writing failed.
    static bool PDF_Import();
    // The same for any archive bytes into any folder.
    static bool unpackInto (const void* data, size_t size, const juce::File& target);
};

namespace User_Guide
{
// The guide for a language code: "ja" gives the Japanese guide, anything else the English one.
juce::File guideFor (const juce::String& languageCode);
// Replaces both guides with the embedded ones and opens the one in the user's language; false when nothing opened.
bool open();
} // namespace User_Guide
