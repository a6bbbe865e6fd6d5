/*
 * Classifies the host from its executable path. Both constructors end here: the last path element
 * is extracted, and three name tests are stored for isMeasurementHost.
 */
#include "processor/PlugD_Host.h"

namespace
{
const juce::String measurementHostName = "PluginDoctor";
}

PlugD_Host::PlugD_Host()
    : PlugD_Host (juce::File::getSpecialLocation (juce::File::hostApplicationPath).getFullPathName())
{
}

PlugD_Host::PlugD_Host (const juce::String& hostApplicationPath)
    : hostPath (hostApplicationPath)
{
    // The last path element, extension included; a path that ends with a separator names its folder.
    auto trimmed = hostPath;
    // Trailing separators are stripped first, so "C:\\Apps\\Tool\\" yields "Tool". With no
    // separator left, lastIndexOfChar gives -1 and the whole text is kept.
    while (trimmed.endsWithChar ('/') || trimmed.endsWithChar ('\\'))
        trimmed = trimmed.dropLastCharacters (1);
    const auto slash = juce::jmax (trimmed.lastIndexOfChar ('/'), trimmed.lastIndexOfChar ('\\'));
    hostFileName = trimmed.substring (slash + 1);

    nameContains = hostFileName.containsIgnoreCase (measurementHostName);
    // Unlike the other two tests, this one is case-sensitive.
    nameStartsWith = hostFileName.startsWith (measurementHostName);
    pathContains = hostPath.containsIgnoreCase (measurementHostName);
}
