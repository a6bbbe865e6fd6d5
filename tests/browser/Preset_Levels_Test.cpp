// Every factory preset played at console alignment level: a signal that fits the preset's name at -18 dBFS RMS (its
// peaks capped at -6 dBFS) goes
// through the processor, and what comes out must stay usable. With CORVEX_PRESET_LEVELS=1 the test also prints the
// table of levels (preset, signal, input and output RMS and peak in dBFS).
#include "browser/FileListBoxModel.h"
#include "tests/browser/Browser_Fixture.h"
#include "tests/browser/Preset_Levels.h"

#include <cstdio>

namespace
{
// The bounds a -18 dBFS input must meet through every factory preset:
// - no clipping: the output's sample peak stays below -0.5 dBFS, so a preset never takes a nominal-level track into
//   the converter's ceiling whatever its drive and make-up;
// - gain staging: the output RMS stays within 6 dB of the input's. A preset may shape, compress and drive, but it
//   hands the next stage a level near where it received it (the make-ups win back the compression, they do not add
//   loudness of their own), so comparing it with the bypassed track stays fair.
constexpr double peakCeilingDbfs = -0.5;
constexpr double minRmsChangeDb = -6.0;
constexpr double maxRmsChangeDb = 6.0;

juce::String format (const preset_levels::Row& r)
{
    return juce::String::formatted ("%-26s %-13s %7.1f %7.1f %8.1f %8.1f %+7.1f", r.preset.toRawUTF8(),
                                    preset_levels::signalName (r.signal), r.in.rmsDb, r.in.peakDb, r.out.rmsDb,
                                    r.out.peakDb, r.out.rmsDb - r.in.rmsDb);
}
} // namespace

using Preset_Levels = Browser_Fixture;

TEST_F (Preset_Levels, EveryFactoryPresetKeepsANominalInputInsideTheBounds)
{
    FileManager::Factory_Preset_Import();
    auto files = LoadSave::factoryFolder().findChildFiles (juce::File::findFiles, false, "*.Corvex_Preset");
    FileListBoxModel::FileSorter sorter;
    files.sort (sorter);
    ASSERT_EQ (files.size(), 72);

    const bool print = juce::SystemStats::getEnvironmentVariable ("CORVEX_PRESET_LEVELS", {}) == "1";
    if (print)
        std::printf ("%-26s %-13s %7s %7s %8s %8s %7s\n", "preset", "signal", "in RMS", "in pk", "out RMS", "out pk",
                     "gain");
    for (const auto& file : files)
    {
        const auto row = preset_levels::render (file);
        ASSERT_TRUE (row.refusal.isEmpty()) << row.preset << ": " << row.refusal;
        if (print)
            std::printf ("%s\n", format (row).toRawUTF8());
        EXPECT_TRUE (row.finite) << row.preset;
        // The input really is at the alignment level (or its peaks at the headroom cap).
        EXPECT_LE (row.in.rmsDb, preset_levels::alignmentDbfs + 0.05) << row.preset;
        EXPECT_LE (row.in.peakDb, preset_levels::inputPeakCapDbfs + 0.05) << row.preset;
        EXPECT_TRUE (std::abs (row.in.rmsDb - preset_levels::alignmentDbfs) < 0.05
                     || std::abs (row.in.peakDb - preset_levels::inputPeakCapDbfs) < 0.05)
            << row.preset;
        EXPECT_LT (row.out.peakDb, peakCeilingDbfs) << format (row);
        EXPECT_GE (row.out.rmsDb - row.in.rmsDb, minRmsChangeDb) << format (row);
        EXPECT_LE (row.out.rmsDb - row.in.rmsDb, maxRmsChangeDb) << format (row);
    }
}
