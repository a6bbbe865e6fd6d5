// A preset file's bytes through the reader a pick, a step and an import use.
#include "browser/Preset_File.h"

#include <cmath>
#include <cstdio>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                 .getChildFile ("corvex_fuzz_" + juce::String (getpid()) + ".Corvex_Preset");
    {
        juce::FileOutputStream out (file);
        if (!out.openedOk() || !out.setPosition (0) || out.truncate().failed())
            return 0;
        out.write (data, size);
    }
    const auto result = Preset_File::read (file);
    if (result.ok)
        for (const auto& [id, value] : result.settings)
            if (!std::isfinite (value) || value < 0.0f || value > 1.0f || id.isEmpty())
                abort(); // the reader promises finite values within 0..1 under a name
    return 0;
}
