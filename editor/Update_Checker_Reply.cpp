/*
 * Parses the update server's JSON reply into a VersionInfo, with size and nesting limits and a
 * cleaned version string.
 */
#include "editor/Update_Checker.h"

#include "processor/Json_Reader.h"

// The reply's parse needs nothing but the core, so that it can be exercised on its own.

juce::String VersionInfo::printableVersion (const juce::String& text)
{
    juce::String shown;
    for (auto p = text.getCharPointer(); !p.isEmpty() && shown.length() < maxVersionLength; ++p)
        if (*p > 0x20 && *p < 0x7f)
            shown << juce::String::charToString (*p);
    return shown;
}

std::unique_ptr<VersionInfo> VersionInfo::fromReply (const void* data, size_t size, const juce::String& productKey,
                                                     const juce::String& platformKey)
{
    const auto parsed = Json_Reader::parse (data, size, (size_t) maxReplyBytes, maxNesting);
    // A top-level array is refused even if it carries an object.
    auto* object = parsed.ok() && !parsed.value.isArray() ? parsed.value.getDynamicObject() : nullptr;
    if (object == nullptr)
        return nullptr;
    auto text = [object] (const juce::String& key)
    {
        const auto& v = object->getProperty (juce::Identifier (key));
        // A missing key gives an empty string; any other value gives its text form.
        return v.isVoid() || v.isUndefined() ? juce::String() : v.toString();
    };
    auto info = std::make_unique<VersionInfo>();
    info->version = printableVersion (text (productKey));
    if (info->version.isEmpty())
        return nullptr;
    info->notes = text (productKey + "-Notes");
    // For product key P on macOS this reads "P-osx".
    info->downloadAddress = text (productKey + "-" + platformKey);
    info->newRelease = text ("new-release");
    return info;
}
