#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The thirty-one user parameters, in the order the host sees them.
juce::AudioProcessorValueTreeState::ParameterLayout getParameterLayout();

namespace ParamID
{
inline constexpr const char* all[]
    = { "Preamp Select", "Trim",     "Preamp",      "LINE MIC",     "Preamp Enable", "Comp Select",   "Threshold",
        "Ratio",         "Recovery", "Gain Makeup", "Comp Mix",     "Nuance Slam",   "Comp Enable",   "EQ Select",
        "Hi Freq",       "Hi Gain",  "Mid Freq",    "Mid Gain",     "Mid HiQ",       "Low Freq",      "Low Gain",
        "High Pass",     "Low Pass", "EQ Enable",   "OverSampling", "Routing",       "Analog Flavor", "Condition",
        "MasterGain",    "Power",    "Analog Noise" };
inline constexpr int count = 31;
} // namespace ParamID
