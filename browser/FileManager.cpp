/*
 * Resolves the preset folders under the platform's documents and app-data paths, and unpacks a zip
 * archive held in memory into a target folder. installArchive screens each entry by name through
 * entryNameIsSafe, by declared size, by where its path resolves and by the size actually read. It
 * skips files whose bytes already match and tallies written, unchanged and refused entries in an
 * Install_Result. Factory_Preset_Import feeds the embedded factory archive into presetRoot.
 */
#include "browser/FileManager.h"

#include "platform/Support_Paths.h"
#include "processor/Constants.h"
#include "resources/Resource.h"

juce::File LoadSave::getBankDirectory()
{
    // The folder is returned even when creating it fails; callers learn of that only through later
    // file operations.
    auto folder = SupportPaths::current().documents.getChildFile (MAC_PRESET_FILE_PATH);
    if (!folder.isDirectory())
        folder.createDirectory();
    return folder;
}

juce::File LoadSave::presetRoot()
{
    // Not created here; installArchive creates the target when it is missing.
    return SupportPaths::current().documents.getChildFile (MAC_PRESET_FILE_PATH + "/Preset");
}

juce::File LoadSave::factoryFolder()
{
    return SupportPaths::current().documents.getChildFile (MAC_Factory_PRESET_FILE_PATH);
}

juce::File LoadSave::userFolder()
{
    return SupportPaths::current().documents.getChildFile (MAC_User_PRESET_FILE_PATH);
}

juce::File LoadSave::oldUserFolder()
{
    return SupportPaths::current().appData.getChildFile (MAC_User_PRESET_FILE_PATH_OLD);
}

juce::File LoadSave::factoryDefault()
{
    return factoryFolder().getChildFile ("-Default-." + PATCH_EXTENSION);
}

bool FileManager::entryNameIsSafe (const juce::String& name)
{
    // Refuses empty names, backslashes, colons (drive letters), absolute paths and embedded NULs
    // before any path is built.
    if (name.isEmpty() || name.containsChar ('\\') || name.containsChar (':') || name.startsWithChar ('/')
        || name.containsChar (0))
        return false;
    // The trailing slash means a name equal to the folder name alone, or one that merely starts
    // with the same letters, is refused.
    if (!name.startsWith (FactoryPreset_FolderName + "/"))
        return false;
    // Any "." or ".." segment refuses the name, so "x/../y" fails even when it would resolve
    // inside the folder.
    for (const auto& part : juce::StringArray::fromTokens (name, "/", ""))
        if (part == ".." || part == ".")
            return false;
    return true;
}

FileManager::Install_Result FileManager::installArchive (const void* data, size_t size, const juce::File& target)
{
    Install_Result result;
    // archiveOk stays false for null or empty data, and for an archive with no readable entries.
    if (data == nullptr || size == 0)
        return result;
    juce::MemoryInputStream stream (data, size, false);
    juce::ZipFile zip (stream);
    if (zip.getNumEntries() == 0)
        return result;
    // From here archiveOk is true even if the target cannot be created, in which case every count
    // stays zero.
    result.archiveOk = true;
    if (!target.isDirectory() && !target.createDirectory())
        return result;

    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto* entry = zip.getEntry (i);
        if (entry == nullptr)
            continue;
        // The declared size is checked before anything is read; the cap is 1 << 20 = 1048576
        // bytes.
        if (!entryNameIsSafe (entry->filename) || entry->uncompressedSize > maxEntryBytes)
        {
            ++result.refused;
            continue;
        }
        const auto destination = target.getChildFile (entry->filename);
        // A second check on the resolved path, independent of the name rules above.
        if (!destination.isAChildOf (target))
        {
            ++result.refused;
            continue;
        }
        // Directory entries only create the folder and are not counted.
        if (entry->filename.endsWithChar ('/'))
        {
            destination.createDirectory();
            continue;
        }
        std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (i));
        // An entry whose stream cannot be opened is skipped without being counted anywhere.
        if (in == nullptr)
            continue;
        juce::MemoryBlock bytes;
        // Reads at most one byte past the cap, so an entry whose declared size understates its
        // data is still caught: 1048577 bytes read means refused.
        in->readIntoMemoryBlock (bytes, (ssize_t) maxEntryBytes + 1);
        if ((juce::int64) bytes.getSize() > maxEntryBytes)
        {
            ++result.refused;
            continue;
        }
        // Comparing sizes first avoids loading files that cannot match.
        if (destination.existsAsFile() && destination.getSize() == (juce::int64) bytes.getSize())
        {
            juce::MemoryBlock existing;
            if (destination.loadFileAsData (existing) && existing == bytes)
            {
                ++result.unchanged;
                continue;
            }
        }
        // Files may arrive before, or without, an entry for their own directory.
        destination.getParentDirectory().createDirectory();
        // A failed write is counted nowhere.
        if (destination.replaceWithData (bytes.getData(), bytes.getSize()))
            ++result.written;
    }
    return result;
}

FileManager::Install_Result FileManager::Factory_Preset_Import()
{
    const auto archive = corvex::resource (corvex::ResourceNumber::factoryPresetArchive);
    return installArchive (archive.data, archive.size, LoadSave::presetRoot());
}
