#include "browser/Preset_File.h"
#include "processor/Json_Guard.h"

#include "processor/Constants.h"

#include <cmath>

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
    for (auto* parameter : processor.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            settings.emplace_back (withId->paramID, parameter->getValue());
    return settings;
}

bool Preset_File::write (const juce::File& file, const juce::AudioProcessor& processor, const juce::String& presetName)
{
    if (!file.getParentDirectory().createDirectory())
        return false;
    const auto text = toText (presetName, currentSettings (processor), Plugin_Version);
    return file.replaceWithText (text, false, false, "\r\n");
}

bool Preset_File::nestingWithinLimit (const juce::String& text, int limit)
{
    return Json_Guard::nestingWithinLimit (text, limit);
}

Preset_File::Read_Result Preset_File::parse (const juce::String& text)
{
    Read_Result result;
    if (text.trim().isEmpty())
    {
        result.refusal = "The file is empty.";
        return result;
    }
    if (!nestingWithinLimit (text))
    {
        result.refusal = "The file is nested too deeply to be a preset.";
        return result;
    }
    juce::var parsed;
    if (juce::JSON::parse (text, parsed).failed() || !parsed.isObject())
    {
        result.refusal = "The file is not a preset (no JSON object).";
        return result;
    }
    const auto settings = parsed.getProperty ("settings", {});
    auto* object = settings.getDynamicObject();
    if (object == nullptr || settings.isArray())
    {
        result.refusal = "The file has no settings.";
        return result;
    }
    for (const auto& member : object->getProperties())
    {
        const auto& v = member.value;
        if (!(v.isDouble() || v.isInt() || v.isInt64() || v.isBool()))
            continue; // a member that is no number keeps its parameter as it is
        const double d = static_cast<double> (v);
        if (!std::isfinite (d))
            continue;
        result.settings.emplace_back (member.name.toString(), static_cast<float> (juce::jlimit (0.0, 1.0, d)));
    }
    result.ok = true;
    return result;
}

Preset_File::Read_Result Preset_File::read (const juce::File& file)
{
    Read_Result result;
    if (file.getFullPathName().isEmpty() || !file.existsAsFile())
    {
        result.refusal = "The preset file does not exist.";
        return result;
    }
    if (file.getSize() > maxFileBytes)
    {
        result.refusal = "The file is too large to be a preset.";
        return result;
    }
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData (bytes) || (juce::int64) bytes.getSize() > maxFileBytes)
    {
        result.refusal = "The preset file cannot be read.";
        return result;
    }
    if (!juce::CharPointer_UTF8::isValidString (static_cast<const char*> (bytes.getData()), (int) bytes.getSize()))
    {
        result.refusal = "The file is not text.";
        return result;
    }
    return parse (bytes.toString());
}

int Preset_File::apply (juce::AudioProcessor& processor, const Settings& settings,
                        const std::array<std::atomic<bool>, 13>& locks)
{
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
    return count;
}
