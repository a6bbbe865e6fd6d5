#include "platform/Pointer_Layer.h"

namespace
{
class System_Pointer_Layer final : public Pointer_Layer
{
public:
    bool isOver (const juce::Component& c) override { return c.isMouseOver (false); }
    bool isOverOrDragging (const juce::Component& c) override { return c.isMouseOverOrDragging (false); }
    bool isButtonDown (const juce::Component& c) override { return c.isMouseButtonDown (false); }

    void beginUnboundedDrag (const juce::MouseInputSource& source) override
    {
        if (hasDisplay() && source.canDoUnboundedMovement())
            source.enableUnboundedMouseMovement (true, false);
    }

    void restorePointer (const juce::MouseInputSource& source, juce::Point<float> screenPosition) override
    {
        if (!hasDisplay())
            return;
        // Ending the unbounded mode first: the framework would otherwise move the pointer once more afterwards,
        // into the component's bounds, when it ends the mode itself after the release.
        if (source.isUnboundedMouseMovementEnabled())
            source.enableUnboundedMouseMovement (false);
        if (source.getType() == juce::MouseInputSource::InputSourceType::mouse)
            juce::MouseInputSource (source).setScreenPosition (screenPosition);
    }

    void updateCursor (juce::Component& c) override
    {
        if (hasDisplay())
            c.updateMouseCursor();
    }
};

System_Pointer_Layer systemLayer;
Pointer_Layer* installed = nullptr;
} // namespace

Pointer_Layer& Pointer_Layer::get()
{
    return installed != nullptr ? *installed : systemLayer;
}

void Pointer_Layer::install (Pointer_Layer* layer)
{
    installed = layer;
}

bool Pointer_Layer::hasDisplay()
{
    // Without a display server the framework finds no display at all.
    return !juce::Desktop::getInstance().getDisplays().displays.isEmpty();
}
