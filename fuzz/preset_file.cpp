// A preset file's bytes through the reader a pick, a step and an import use.
#include "browser/Preset_File.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // In memory where the system offers it: the target writes a file per input (ext4 makes each truncation wait).
    static const auto folder = juce::File ("/dev/shm").isDirectory()
                                   ? juce::File ("/dev/shm")
                                   : juce::File::getSpecialLocation (juce::File::tempDirectory);
    static const auto file = folder.getChildFile ("corvex_fuzz_" + juce::String (getpid()) + ".Corvex_Preset");
    static const bool removedAtExit = std::atexit ([] { file.deleteFile(); }) == 0;
    juce::ignoreUnused (removedAtExit);
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return 0;
    const bool written = size == 0 || ::write (fd, data, size) == (ssize_t) size;
    ::close (fd);
    if (!written)
        return 0;
    const auto result = Preset_File::read (file);
    if (result.ok)
        for (const auto& [id, value] : result.settings)
            if (!std::isfinite (value) || value < 0.0f || value > 1.0f || id.isEmpty())
                abort(); // the reader promises finite values within 0..1 under a name
    return 0;
}
