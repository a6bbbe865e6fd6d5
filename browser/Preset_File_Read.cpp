/*
 * Turns Json_Reader results into a Read_Result. Each reader outcome maps to a refusal message,
 * then the root must be an object holding a "settings" object, whose numeric, finite members are
 * kept, clamped to 0..1. read and parse differ only in where the text comes from, and both share
 * the size and nesting caps.
 */
#include "browser/Preset_File.h"

#include "processor/Json_Reader.h"

#include <cmath>

namespace
{
const char* refusalFor (Json_Reader::Outcome outcome)
{
    using O = Json_Reader::Outcome;
    // There is no default case: notJson, and any outcome not listed, fall through to the generic
    // message below.
    switch (outcome)
    {
    case O::ok:
        return "";
    case O::missing:
        return "The preset file does not exist.";
    case O::notRegularFile:
        return "The preset file is not a regular file.";
    case O::tooLarge:
        return "The file is too large to be a preset.";
    case O::unreadable:
        return "The preset file cannot be read.";
    case O::notText:
        return "The file is not text.";
    case O::empty:
        return "The file is empty.";
    case O::tooDeep:
        return "The file is nested too deeply to be a preset.";
    case O::notJson:
        break;
    }
    return "The file is not a preset (no JSON object).";
}

Preset_File::Read_Result settingsOf (const Json_Reader::Result& parsed)
{
    Preset_File::Read_Result result;
    if (!parsed.ok())
    {
        result.refusal = refusalFor (parsed.outcome);
        return result;
    }
    const auto& root = parsed.value;
    // Arrays are refused along with every other non-object root.
    if (root.getDynamicObject() == nullptr || root.isArray())
    {
        result.refusal = refusalFor (Json_Reader::Outcome::notJson);
        return result;
    }
    // A missing member yields a void var, which has no object and is refused below.
    const auto settings = root.getProperty ("settings", {});
    auto* object = settings.getDynamicObject();
    if (object == nullptr || settings.isArray())
    {
        result.refusal = "The file has no settings.";
        return result;
    }
    for (const auto& member : object->getProperties())
    {
        const auto& v = member.value;
        // Booleans are kept and become 1.0 or 0.0.
        if (!(v.isDouble() || v.isInt() || v.isInt64() || v.isBool()))
            continue; // a member that is no number keeps its parameter as it is
        const double d = static_cast<double> (v);
        if (!std::isfinite (d))
            continue;
        // Clamped, so 1.7 becomes 1.0 and -0.2 becomes 0.0.
        result.settings.emplace_back (member.name.toString(), static_cast<float> (juce::jlimit (0.0, 1.0, d)));
    }
    // A settings object with no usable members still counts as ok, with no settings.
    result.ok = true;
    return result;
}
} // namespace

Preset_File::Read_Result Preset_File::parse (const juce::String& text)
{
    // Text passed in directly is held to the same byte cap as a file.
    return settingsOf (Json_Reader::parse (text, (size_t) maxFileBytes, maxNesting));
}

Preset_File::Read_Result Preset_File::read (const juce::File& file)
{
    return settingsOf (Json_Reader::readAndParse (file, maxFileBytes, maxNesting));
}
