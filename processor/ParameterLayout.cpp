/*
 * Builds the host-visible parameter list. Each call adds one parameter in the host order that
 * ParameterIndex and Parameter_Table::rows rely on, using the same ID strings as the table. So a
 * parameter may be inserted, removed or reordered here only together with both tables.
 */
#include "processor/ParameterLayout.h"

#include "processor/Constants.h"

namespace
{
using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;
using FloatText = std::function<juce::String (float, int)>;
using FloatReader = std::function<float (const juce::String&)>;

// The ID also serves as the display name, and the version hint is 0. defaultIndex picks an entry
// of choices; for example, "Hi Freq" with 2 starts at "12kHz".
void addChoice (Layout& layout, const juce::String& id, const juce::StringArray& choices, int defaultIndex)
{
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 0 }, id, choices, defaultIndex));
}

// The range is linear (skew 1) and snaps to step, so "Trim" from -10 to 10 by 0.1 has 201 values.
// When fromText is null, typed text is read by the framework's default conversion rather than a
// custom reader.
void addFloat (Layout& layout, const juce::String& id, float start, float end, float step, float defaultValue,
               FloatText toText, FloatReader fromText = nullptr)
{
    layout.add (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { id, 0 }, id, juce::NormalisableRange<float> (start, end, step, 1.0f), defaultValue,
        juce::String(), juce::AudioProcessorParameter::genericParameter, std::move (toText), std::move (fromText)));
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout getParameterLayout()
{
    Layout layout;
    // Shared by every on/off choice: index 0 is "Off" and 1 is "On", so "Power" with default 1
    // starts on.
    const juce::StringArray offOn { "Off", "On" };

    addChoice (layout, "Preamp Select", { "84", "31", "Mod" }, 0);
    addFloat (layout, "Trim", -10.0f, 10.0f, 0.1f, 0.0f, Text::Gain2);
    addFloat (layout, "Preamp", -20.0f, 80.0f, 0.1f, 10.0f, Text::Gain2);
    // The only boolean parameter; it has its own text functions both for showing its state and for
    // reading typed text.
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "LINE MIC", 0 }, "LINE MIC", false,
                                                            juce::String(), Text::LineMicText, Text::LineMicReader));
    addChoice (layout, "Preamp Enable", offOn, 1);
    addChoice (layout, "Comp Select", { "25", "32" }, 0);
    addFloat (layout, "Threshold", -20.0f, 10.0f, 0.1f, 10.0f, Text::ThresholdText, Text::ThresholdReader);
    // The default index 2 selects "3:1". A restored state stores the index, not the label.
    addChoice (layout, "Ratio", { "1.5:1", "2:1", "3:1", "4:1", "6:1" }, 2);
    addChoice (layout, "Recovery", { "100ms", "400ms", "800ms", "1500ms", "AUTO" }, 1);
    addFloat (layout, "Gain Makeup", 0.0f, 20.0f, 0.1f, 0.0f, Text::Gain2);
    addFloat (layout, "Comp Mix", 0.0f, 100.0f, 0.1f, 100.0f, Text::WetDryText, Text::WetDryReader);
    addChoice (layout, "Nuance Slam", offOn, 0);
    addChoice (layout, "Comp Enable", offOn, 1);
    addChoice (layout, "EQ Select", { "84", "31", "MOD" }, 0);
    addChoice (layout, "Hi Freq", { "OFF", "10kHz", "12kHz", "16kHz" }, 2);
    addFloat (layout, "Hi Gain", -16.0f, 16.0f, 0.01f, 0.0f, Text::Gain2);
    addChoice (layout, "Mid Freq", { "OFF", "0.36kHz", "0.70kHz", "1.6kHz", "3.2kHz", "4.8kHz", "7.2kHz" }, 2);
    addFloat (layout, "Mid Gain", -18.0f, 18.0f, 0.01f, 0.0f, Text::Gain2);
    addChoice (layout, "Mid HiQ", { "OFF", "HiQ" }, 1);
    addChoice (layout, "Low Freq", { "OFF", "35Hz", "60Hz", "110Hz", "220Hz" }, 4);
    addFloat (layout, "Low Gain", -16.0f, 16.0f, 0.01f, 0.0f, Text::Gain2);
    addChoice (layout, "High Pass", { "OFF", "45Hz", "70Hz", "160Hz", "360Hz" }, 0);
    // The default index 5 is "OFF", the last entry, whereas "High Pass" starts at its first entry,
    // "OFF".
    addChoice (layout, "Low Pass", { "6kHz", "8kHz", "10kHz", "14kHz", "18kHz", "OFF" }, 5);
    addChoice (layout, "EQ Enable", offOn, 1);
    addChoice (layout, "OverSampling", { "BYPASS", "IN" }, 0);
    addChoice (layout, "Routing", { "Post EQ", "Pre EQ" }, 1);
    addChoice (layout, "Analog Flavor", { "None", "M-AIR", "CRN-H", "Console1", "Console2", "Fake" }, 0);
    // Shown and typed as a percentage through its own text pair; it starts at 50 of 0 to 100.
    addFloat (layout, "Condition", 0.0f, 100.0f, 0.1f, 50.0f, Text::Percent2Text, Text::Percent2Reader);
    addFloat (layout, "MasterGain", -20.0f, 20.0f, 0.01f, 0.0f, Text::Gain2);
    addChoice (layout, "Power", offOn, 1);
    addChoice (layout, "Analog Noise", { "Disable", "Enable Mute", "Enable On" }, 1);
    return layout;
}
