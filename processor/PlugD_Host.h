#pragma once

#include <juce_core/juce_core.h>

// Tells whether the host is the plug-in measurement application, from the host application's path.
class PlugD_Host
{
public:
    // Reads the host application's location.
    PlugD_Host();
    // Evaluates a given host path (the constructor passes the real one).
    explicit PlugD_Host (const juce::String& hostApplicationPath);

    bool isMeasurementHost() const noexcept { return nameContains || nameStartsWith || pathContains; }

    juce::String hostPath;
    juce::String hostFileName;
    bool nameContains = false;
    bool nameStartsWith = false;
    bool pathContains = false;
};
