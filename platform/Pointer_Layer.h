#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The mouse pointer as the knobs and buttons see it: where it is, whether a button is held on a component, and the
// few things a control does to it (unbounded drags, putting it back, refreshing its cursor). The system layer forwards
// to the framework and does nothing that needs a display where there is none (the framework would dereference a null
// X display); tests install a fake to drive the widgets' state machines without a window.
class Pointer_Layer
{
public:
    virtual ~Pointer_Layer() = default;

    // Whether the pointer is over the component itself (not a child of it).
    virtual bool isOver (const juce::Component& component) = 0;
    // Over it, or dragging from a press that started on it.
    virtual bool isOverOrDragging (const juce::Component& component) = 0;
    // A mouse button went down on the component and is still held.
    virtual bool isButtonDown (const juce::Component& component) = 0;

    // Hides the pointer and lets the drag of the source run past the screen edges.
    virtual void beginUnboundedDrag (const juce::MouseInputSource& source) = 0;
    // Ends an unbounded drag and puts the pointer at a screen position.
    virtual void restorePointer (const juce::MouseInputSource& source, juce::Point<float> screenPosition) = 0;
    // Shows the component's cursor again if the pointer is over it.
    virtual void updateCursor (juce::Component& component) = 0;

    // The layer in use: the system one unless a test installed another.
    static Pointer_Layer& get();
    // Installs a layer (nullptr restores the system one). The caller keeps it alive while it is installed.
    static void install (Pointer_Layer* layer);
    // Whether there is a display to move a pointer on.
    static bool hasDisplay();
};
