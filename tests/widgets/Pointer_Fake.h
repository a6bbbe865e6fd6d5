#pragma once

#include "platform/Pointer_Layer.h"

#include <set>
#include <vector>

// A pointer that is wherever the test says: over, dragging from or pressed on the components it names. Installed for
// its lifetime; it records what the widgets asked of the pointer.
class Pointer_Fake : public Pointer_Layer
{
public:
    Pointer_Fake() { Pointer_Layer::install (this); }
    ~Pointer_Fake() override { Pointer_Layer::install (nullptr); }

    bool isOver (const juce::Component& c) override { return over.count (&c) > 0; }
    bool isOverOrDragging (const juce::Component& c) override { return over.count (&c) > 0 || dragging.count (&c) > 0; }
    bool isButtonDown (const juce::Component& c) override { return down.count (&c) > 0; }
    void beginUnboundedDrag (const juce::MouseInputSource&) override { ++unboundedDrags; }
    void restorePointer (const juce::MouseInputSource&, juce::Point<float> p) override { restoredTo.push_back (p); }
    void updateCursor (juce::Component&) override { ++cursorUpdates; }

    // The pointer rests on these components only.
    void place (std::initializer_list<const juce::Component*> components) { over = components; }
    void away() { over.clear(); }
    // A button held on a component (the pointer over it); release() lets go.
    void press (const juce::Component& c)
    {
        down = { &c };
        dragging = { &c };
        over.insert (&c);
    }
    void release()
    {
        down.clear();
        dragging.clear();
    }

    std::set<const juce::Component*> over, dragging, down;
    int unboundedDrags = 0, cursorUpdates = 0;
    std::vector<juce::Point<float>> restoredTo;
};

// A mouse event on a component at a point, with the given modifiers.
inline juce::MouseEvent mouseEventOn (juce::Component& c, juce::ModifierKeys mods = {}, int clicks = 1,
                                      juce::Point<float> at = { 4.0f, 4.0f })
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             at,
             mods,
             0.0f,
             0.0f,
             0.0f,
             0.0f,
             0.0f,
             &c,
             &c,
             now,
             at,
             now,
             clicks,
             false };
}
