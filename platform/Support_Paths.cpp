/*
 * Holds one process-wide override pair that current() returns while its documents folder is set,
 * and otherwise asks the framework for the system folders on every call.
 */
#include "platform/Support_Paths.h"

namespace
{
SupportPaths& overrideSlot()
{
    static SupportPaths slot;
    return slot;
}
} // namespace

SupportPaths SupportPaths::system()
{
    return { juce::File::getSpecialLocation (juce::File::userDocumentsDirectory),
             juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory) };
}

SupportPaths SupportPaths::current()
{
    const auto& o = overrideSlot();
    // Only documents decides. An override with an empty documents folder but a set appData is
    // ignored as a whole.
    if (o.documents != juce::File())
        return o;
    return system();
}

void SupportPaths::setOverride (const SupportPaths& paths)
{
    overrideSlot() = paths;
}
