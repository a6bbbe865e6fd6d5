// The parameter knob's read-out state machine and its modifier-click reset, driven through the pointer fake, the
// timer callback and the paint reconciliation: each row is a sequence of events and the state it leaves.
#include "Knob_Fixture.h"
#include "Pointer_Fake.h"

#include <gtest/gtest.h>

namespace
{
struct Expected
{
    bool shown;
    int hoverState;
    int timerMs; // 0: stopped
    bool held;
    const char* text; // nullptr: not checked
    float value = 0.0f;
};

struct Row
{
    const char* events;
    Expected state;
};

// Runs space-separated events on a fresh "Trim" knob standing at 0 dB with the pointer away:
//   enter / leave            the pointer comes onto the slider / goes elsewhere (a leave repaints the knob)
//   area                     the pointer comes onto the knob's own area (not the slider)
//   onLabel                  the pointer also lies over the read-out
//   tick / paint             the knob's timer fires / the knob is repainted
//   press / release          a button goes down on the slider / comes up (with the mods of the last "mods:")
//   drag:V                   the held slider moves to V
//   mods:S|C|A|M|-           modifiers of the following release: Shift, Ctrl, Alt, Command (Cmd), none
//   click                    press and release
//   automate:V               the host sets the parameter to V
//   wheel                    a wheel step up over the slider
//   hide                     the panel asks the knob to hide its read-out (Label_No_Visible)
//   undoing / undone         the browser's undo starts / ends
//   edit                     the read-out's editor is open
struct Runner
{
    Pointer_Fake pointer;
    Knob_Fixture f;
    juce::ModifierKeys mods;

    explicit Runner (int hoverDelay = 1200)
        : f ("Trim", hoverDelay)
    {
    }

    Knob_QM_Mod& k() { return *f.knob; }
    juce::Slider& s() { return *f.knob->slider; }

    void run (const juce::String& events)
    {
        for (const auto& event : juce::StringArray::fromTokens (events, " ", {}))
            step (event);
    }

    void step (const juce::String& e)
    {
        const auto arg = e.fromFirstOccurrenceOf (":", false, false);
        if (e == "enter")
        {
            pointer.place ({ &s() });
            k().mouseEnter (mouseEventOn (s()));
        }
        else if (e == "area")
        {
            pointer.place ({ k().areaLabel.get() });
            k().mouseEnter (mouseEventOn (*k().areaLabel));
        }
        else if (e == "onLabel")
            pointer.over.insert (k().valueLabel.get());
        else if (e == "leave")
        {
            pointer.away();
            f.repaintNow();
        }
        else if (e == "tick")
            k().timerCallback();
        else if (e == "paint")
            f.repaintNow();
        else if (e == "press")
        {
            pointer.press (s());
            k().sliderDragStarted (&s());
            k().mouseDown (mouseEventOn (s(), juce::ModifierKeys::leftButtonModifier));
        }
        else if (e == "release")
        {
            pointer.release();
            k().sliderDragEnded (&s());
            k().mouseUp (mouseEventOn (s(), mods.withFlags (juce::ModifierKeys::leftButtonModifier)));
        }
        else if (e == "click")
        {
            step ("press");
            step ("release");
        }
        else if (e.startsWith ("drag:"))
            s().setValue (arg.getDoubleValue(), juce::sendNotificationSync);
        else if (e.startsWith ("mods:"))
        {
            int flags = 0;
            flags |= arg.containsChar ('S') ? juce::ModifierKeys::shiftModifier : 0;
            flags |= arg.containsChar ('C') ? juce::ModifierKeys::ctrlModifier : 0;
            flags |= arg.containsChar ('A') ? juce::ModifierKeys::altModifier : 0;
            flags |= arg.containsChar ('M') ? juce::ModifierKeys::commandModifier : 0;
            mods = juce::ModifierKeys (flags);
        }
        else if (e.startsWith ("automate:"))
            f.automate (arg.getFloatValue());
        else if (e == "wheel")
        {
            // The slider takes the step first, inside a drag notification, then the knob hears the wheel.
            k().sliderDragStarted (&s());
            s().setValue (s().getValue() + 0.1, juce::sendNotificationSync);
            k().sliderDragEnded (&s());
            k().mouseWheelMove (mouseEventOn (s()), {});
        }
        else if (e == "hide")
            k().Label_No_Visible();
        else if (e == "undoing")
            f.processor.undoInProgress = true;
        else if (e == "undone")
            f.processor.undoInProgress = false;
        else if (e == "edit")
            k().valueLabel->showEditor();
        else
            FAIL() << "unknown event " << e;
    }

    void check (const Row& row)
    {
        SCOPED_TRACE (row.events);
        const auto& x = row.state;
        EXPECT_EQ (f.shown(), x.shown);
        EXPECT_EQ (k().valueLabel->isVisible(), x.shown);
        EXPECT_EQ (k().hoverState, x.hoverState);
        EXPECT_EQ (k().isTimerRunning() ? k().getTimerInterval() : 0, x.timerMs);
        EXPECT_EQ (k().labelHeld, x.held);
        if (x.text != nullptr)
        {
            EXPECT_EQ (f.text(), juce::String (x.text));
        }
        EXPECT_NEAR (f.value(), x.value, 1.0e-5);
    }
};

void runRows (std::initializer_list<Row> rows, int hoverDelay = 1200)
{
    for (const auto& row : rows)
    {
        Runner r (hoverDelay);
        r.run (row.events);
        r.check (row);
    }
}
} // namespace

TEST (Knob_Readout_State, HoverDelayShowsAndLeavingHides)
{
    runRows ({
        { "", { false, 0, 0, false, "" } },
        { "enter", { false, 1, 1200, false, "" } },
        // The delay elapses: shown; the timer runs on until a repaint finds the read-out up with the pointer on it.
        { "enter tick", { true, 1, 1200, false, "0.0dB" } },
        { "enter tick paint", { true, 1, 0, false, "0.0dB" } },
        // Leaving before the delay stops the timer; leaving after it hides the read-out.
        { "enter leave", { false, 1, 0, false, "" } },
        { "enter tick paint leave", { false, 1, 0, false, "" } },
        // Entering again starts a new delay.
        { "enter tick paint leave enter", { false, 1, 1200, false, "" } },
        // The pointer resting on the read-out itself: the hover helper keeps it hidden.
        { "enter onLabel tick", { false, 1, 1200, false, "" } },
    });
}

TEST (Knob_Readout_State, DragShowsAtOnceFollowsAndStaysAfterRelease)
{
    runRows ({
        { "enter press", { true, 2, 30, true, "0.0dB" } },
        // The read-out follows every 30 ms, not on each value.
        { "enter press drag:3", { true, 2, 30, true, "0.0dB", 3.0f } },
        { "enter press drag:3 tick", { true, 2, 30, true, "3.0dB", 3.0f } },
        { "enter press drag:3 tick release", { true, 2, 0, true, "3.0dB", 3.0f } },
        // Released between two follow ticks: the read-out left up shows the value the drag ended on.
        { "enter press drag:3 tick drag:4 release", { true, 2, 0, true, "4.0dB", 4.0f } },
        // It stays after the release, also when the pointer leaves the knob...
        { "enter press drag:3 tick release leave", { true, 2, 0, true, "3.0dB", 3.0f } },
        // ...until the pointer enters the read-out area: hidden at the next repaint, which re-arms the hover delay
        // and, the pointer being on the area and not on the slider, stops it again...
        { "enter press drag:3 tick release area", { true, 2, 0, true, "3.0dB", 3.0f } },
        { "enter press drag:3 tick release area paint", { false, 1, 0, false, "", 3.0f } },
        // ...or the panel hides it (hover re-armed as well).
        { "enter press drag:3 tick release hide", { false, 1, 1200, false, "", 3.0f } },
        // A drag from the hover state stops the hover timer first.
        { "enter tick press", { true, 2, 30, true, "0.0dB" } },
    });
}

TEST (Knob_Readout_State, ChangesFromElsewhereShowAndHideAfter800Ms)
{
    runRows ({
        { "automate:4", { true, 3, 800, false, "4.0dB", 4.0f } },
        { "automate:4 automate:5", { true, 3, 800, false, "5.0dB", 5.0f } },
        { "automate:4 tick", { false, 0, 0, false, "", 4.0f } },
        // With the pointer on the knob the read-out stays (no delayed hide).
        { "enter automate:4", { true, 1, 1200, false, "4.0dB", 4.0f } },
        { "automate:4 enter automate:5", { true, 3, 0, false, "5.0dB", 5.0f } },
        // During the browser's undo nothing pops up.
        { "undoing automate:4", { false, 0, 0, false, "", 4.0f } },
        { "undoing automate:4 undone automate:5", { true, 3, 800, false, "5.0dB", 5.0f } },
    });
}

TEST (Knob_Readout_State, WheelShowsUntilThePointerLeaves)
{
    runRows ({
        { "enter wheel", { true, 2, 0, true, "0.1dB", 0.1f } },
        { "enter wheel paint", { true, 2, 0, true, "0.1dB", 0.1f } },
        { "enter wheel leave", { false, 1, 0, false, "", 0.1f } },
    });
}

TEST (Knob_Readout_State, ModifierClickWithoutDragResets)
{
    runRows ({
        { "automate:3 enter mods:S click", { true, 2, 0, true, "0.0dB", 0.0f } },
        { "automate:3 enter mods:C click", { true, 2, 0, true, "0.0dB", 0.0f } },
        { "automate:3 enter mods:A click", { true, 2, 0, true, "0.0dB", 0.0f } },
        { "automate:3 enter mods:M click", { true, 2, 0, true, "0.0dB", 0.0f } },
        { "automate:3 enter mods:SC click", { true, 2, 0, true, "0.0dB", 0.0f } },
        // A plain click does not reset.
        { "automate:3 enter mods:- click", { true, 2, 0, true, "3.0dB", 3.0f } },
        // A modifier release after a drag does not reset; the next modifier click does.
        { "enter press drag:5 mods:S release", { true, 2, 0, true, "5.0dB", 5.0f } },
        { "enter press drag:5 mods:S release mods:S click", { true, 2, 0, true, "0.0dB", 0.0f } },
        // Not with the pointer over the read-out, nor while it is being edited.
        { "automate:3 enter onLabel mods:S click", { true, 2, 0, true, "3.0dB", 3.0f } },
        { "automate:3 enter edit mods:S click", { true, 2, 0, true, nullptr, 3.0f } },
        // Already at the reset value: nothing changes, but the read-out answers the click.
        { "enter mods:S click", { true, 2, 0, true, "0.0dB", 0.0f } },
    });
}

TEST (Knob_Readout_State, WithoutHoverDelayOnlyDragsAndChangesShowIt)
{
    runRows (
        {
            { "enter", { false, 0, 0, false, "" } },
            { "enter tick", { false, 0, 0, false, "" } },
            { "enter press release", { true, 2, 0, true, "0.0dB" } },
            // The panel's hide only hides, and re-arms nothing.
            { "enter press release hide", { false, 2, 0, true, "" } },
        },
        0);
}

TEST (Knob_Readout_State, PressesTakeThePointerAndReleasesPutItBack)
{
    Runner r;
    r.run ("enter press drag:2 release");
    EXPECT_EQ (r.pointer.unboundedDrags, 1);
    ASSERT_EQ (r.pointer.restoredTo.size(), 1u);
    EXPECT_EQ (r.pointer.cursorUpdates, 0);

    // Logic on Apple Silicon captures the pointer itself: no unbounded drag, the pointer hidden while the value
    // changes and shown again on the next move; it is still put back on release.
    Runner logic;
    logic.f.processor.hostClass = 1;
    logic.f.processor.cpuKind = 2;
    logic.run ("enter press drag:2");
    EXPECT_EQ (logic.pointer.unboundedDrags, 0);
    EXPECT_EQ (logic.k().slider->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NoCursor));
    logic.run ("drag:3");
    EXPECT_EQ (logic.pointer.cursorUpdates, 1); // hidden once, not per value
    logic.run ("release");
    logic.k().mouseMove (mouseEventOn (*logic.k().slider));
    EXPECT_EQ (logic.k().slider->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
    EXPECT_EQ (logic.pointer.restoredTo.size(), 1u);
}
