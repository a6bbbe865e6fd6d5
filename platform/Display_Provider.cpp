/*
 * Finds the work area of the display under a component, falling back to the primary display and
 * then to the design size when none is reported; tests can swap in another provider through a
 * shared slot.
 */
#include "platform/Display_Provider.h"

namespace
{
std::shared_ptr<const Display_Provider>& overrideSlot()
{
    static std::shared_ptr<const Display_Provider> slot;
    return slot;
}
} // namespace

const Display_Provider& Display_Provider::current()
{
    static const System_Display_Provider system;
    // An installed override wins over the system provider.
    if (const auto& o = overrideSlot())
        return *o;
    return system;
}

void Display_Provider::setOverride (std::shared_ptr<const Display_Provider> provider)
{
    overrideSlot() = std::move (provider);
}

juce::Rectangle<int> System_Display_Provider::userArea (const juce::Component& component) const
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const juce::Displays::Display* display = nullptr;
    // A component not yet on the desktop has no meaningful screen bounds, so only one that is, or
    // whose top-level window is, gets matched to a display.
    if (component.isOnDesktop() || component.getTopLevelComponent()->isOnDesktop())
        display = displays.getDisplayForRect (component.getScreenBounds());
    if (display == nullptr)
        display = displays.getPrimaryDisplay();
    if (display == nullptr)
        return { 0, 0, fallbackWidth, fallbackHeight };
    return display->userArea;
}

bool System_Display_Provider::showsOnDisplay (const juce::Component& component) const
{
    // A plug-in scan or a manifest tool may build the editor without ever putting it in a window.
    return component.isShowing() && juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}
