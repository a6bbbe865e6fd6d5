#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "processor/Parameter_Table.h"

// The thirty-one user parameters, in the order the host sees them.
juce::AudioProcessorValueTreeState::ParameterLayout getParameterLayout();

namespace ParamID
{
constexpr std::array<const char*, Parameter_Table::PI::count> makeIds()
{
    std::array<const char*, Parameter_Table::PI::count> ids {};
    for (const auto& r : Parameter_Table::rows)
        ids[static_cast<size_t> (r.index)] = r.id;
    return ids;
}
inline constexpr auto all = makeIds();
inline constexpr int count = Parameter_Table::PI::count;
} // namespace ParamID
