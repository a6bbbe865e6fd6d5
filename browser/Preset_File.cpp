/*
 * Writes presets as JSON text and applies stored settings to a processor. currentSettings gathers
 * the normalised value of every parameter that has an ID, toText wraps those values with the name
 * and version, and write chains the two into a file. apply matches settings to parameters by ID
 * and skips any parameter whose engaged lock names it.
 */
#include "browser/Preset_File.h"

#include "processor/Constants.h"

#include <juce_audio_processors/juce_audio_processors.h>

juce::String Preset_File::toText (const juce::String& presetName, const Settings& settings, const juce::String& version)
{
    auto values = std::make_unique<juce::DynamicObject>();
    for (const auto& [id, value] : settings)
        values->setProperty (id, static_cast<double> (value));

    auto root = std::make_unique<juce::DynamicObject>();
    root->setProperty ("Info", "Preset Name" + presetName);
    root->setProperty (Plugin_Name, "Version " + version);
    root->setProperty ("settings", juce::var (values.release()));
    // Whatever line end the framework's writer uses, a preset file's lines end with CR LF.
    return juce::JSON::toString (juce::var (root.release()), false, 15).replace ("\r\n", "\n").replace ("\n", "\r\n");
}

Preset_File::Settings Preset_File::currentSettings (const juce::AudioProcessor& processor)
{
    Settings settings;
    // Parameters without an ID are left out of the file.
    for (auto* parameter : processor.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            settings.emplace_back (withId->paramID, parameter->getValue());
    return settings;
}

bool Preset_File::write (const juce::File& file, const juce::AudioProcessor& processor, const juce::String& presetName)
{
    // Succeeds when the folder already exists; fails only if it cannot be created.
    if (!file.getParentDirectory().createDirectory())
        return false;
    const auto text = toText (presetName, currentSettings (processor), Plugin_Version);
    // No byte-order mark, and the text already carries CR LF line ends.
    return file.replaceWithText (text, false, false, "\r\n");
}

int Preset_File::apply (juce::AudioProcessor& processor, const Settings& settings,
                        const std::array<std::atomic<bool>, 13>& locks)
{
    // Indexed in step with locks: lock i holds the parameter named by lockNames[i].
    const juce::String* lockNames[13]
        = { &Lock1_Name, &Lock2_Name, &Lock3_Name,  &Lock4_Name,  &Lock5_Name,  &Lock6_Name, &Lock7_Name,
            &Lock8_Name, &Lock9_Name, &Lock10_Name, &Lock11_Name, &Lock12_Name, &Lock13_Name };
    int count = 0;
    for (auto* parameter : processor.getParameters())
    {
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter);
        if (withId == nullptr)
            continue;
        bool locked = false;
        for (size_t i = 0; i < locks.size(); ++i)
            locked = locked || (locks[i].load() && withId->paramID == *lockNames[i]);
        if (locked)
            continue;
        for (const auto& [id, value] : settings)
            if (id == withId->paramID)
            {
                // No gesture: a host in touch or latch mode would record every preset load as automation.
                parameter->setValueNotifyingHost (value);
                ++count;
                break;
            }
    }
    // Counts parameters actually set, not settings read.
    return count;
}
