/*
 * Unpacks the embedded user-guide archive into the documents folder and opens a guide through
 * Link_Opener. open first deletes both guides, then imports the archive and picks the file by
 * system language. unpackInto vets every entry name before anything is written.
 */
#include "editor/User_Guide.h"

#include "platform/Link_Opener.h"
#include "platform/Support_Paths.h"
#include "platform/System_Language.h"
#include "processor/Constants.h"
#include "resources/Resource.h"

namespace
{
juce::File targetFolder()
{
    return SupportPaths::current().documents.getChildFile (Company_Name + "/" + Plugin_Name);
}
} // namespace

bool FileManager::unpackInto (const void* data, size_t size, const juce::File& target)
{
    // Null or empty data, or an archive with no entries, gives false.
    if (data == nullptr || size == 0)
        return false;
    juce::MemoryInputStream stream (data, size, false);
    juce::ZipFile zip (stream);
    if (zip.getNumEntries() == 0)
        return false;
    // Every entry must stay inside the target folder, or nothing is written.
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto name = zip.getEntry (i)->filename;
        const auto destination = target.getChildFile (name);
        // Refused: an empty name, an absolute path, a backslash, a destination outside the target,
        // or any ".." segment.
        if (name.isEmpty() || juce::File::isAbsolutePath (name) || name.containsChar ('\\')
            || !(destination.isAChildOf (target)))
            return false;
        for (const auto& part : juce::StringArray::fromTokens (name, "/", ""))
            if (part == "..")
                return false;
    }
    if (!target.isDirectory() && !target.createDirectory())
        return false;
    // Existing files are overwritten.
    return zip.uncompressTo (target, true).wasOk();
}

bool FileManager::PDF_Import()
{
    const auto archive = corvex::resource (corvex::ResourceNumber::userGuides);
    return unpackInto (archive.data, archive.size, targetFolder());
}

juce::File User_Guide::guideFor (const juce::String& languageCode)
{
    return SupportPaths::current().documents.getChildFile (languageCode == "ja" ? MAC_PDF_Jpn : MAC_PDF_Eng);
}

bool User_Guide::open()
{
    const auto documents = SupportPaths::current().documents;
    const auto japanese = documents.getChildFile (MAC_PDF_Jpn);
    const auto english = documents.getChildFile (MAC_PDF_Eng);
    // Both guides are deleted so the import below writes fresh copies.
    if (japanese.exists())
        japanese.deleteFile();
    if (english.exists())
        english.deleteFile();

    juce::File guide = english;
    // If a deletion failed, the English guide still exists and is opened without importing.
    if (!english.exists())
    {
        FileManager::PDF_Import();
        guide = guideFor (System_Language::code());
    }
    // Also false when the import failed or the chosen language's file was not produced.
    if (!guide.existsAsFile())
        return false;
    return Link_Opener::openDocument (guide);
}
