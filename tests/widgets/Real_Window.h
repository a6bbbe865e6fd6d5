#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// One real top-level window on the X display, shared by every test that needs real mouse and keyboard events, and a
// pointer and keyboard driven through the X server's test extension (XTest): presses, moves and keys travel through
// the server and the framework's event loop to the window's component peer, exactly as a user's would.
//
// They move the pointer and open a window, so they run only when asked: with CORVEX_REAL_EVENTS=1, under xvfb-run
// (the CTest entry widgets_real_window does that). Asked for but without a display or XTest, they fail.
class Real_Window
{
public:
    // The window, or nullptr when it is not available (the reason in `whyNot`).
    static Real_Window* get (juce::String& whyNot);
    // Whether the real-event tests were asked for (CORVEX_REAL_EVENTS=1).
    static bool wanted();

    // Shows the content in the window at (0, 0), the window at least as large as the content (it never shrinks); the
    // content stays the caller's.
    void show (juce::Component& content);
    // Takes the content out again.
    void clear();

    // The pointer, in screen coordinates, through the X server.
    void moveTo (const juce::Component& c, juce::Point<int> local);
    void moveTo (const juce::Component& c) { moveTo (c, c.getLocalBounds().getCentre()); }
    // A move in steps of a few pixels, as a hand makes it.
    void moveBy (int dx, int dy, int steps = 6);
    void press (int button = 1);
    void release (int button = 1);
    void click (int button = 1);
    void doubleClick();
    juce::Point<int> pointer() const;

    // Keys by X key name ("Return", "Escape", "Shift_L", "Control_L", "a"...), and plain text.
    void keyDown (const char* keyName);
    void keyUp (const char* keyName);
    void tap (const char* keyName);
    void type (const juce::String& text);

    // Runs the framework's event loop for a while, so that what was sent arrives.
    static void pump (int milliseconds = 40);
    // Runs it until the condition holds or the time is up; returns the condition.
    static bool pumpUntil (const std::function<bool()>& condition, int milliseconds = 2000);

    juce::Component& window();
    // The window's pixels as the X server shows them (null when they cannot be read back).
    juce::Image grab();

    struct Impl;

private:
    explicit Real_Window (std::unique_ptr<Impl>);
    std::unique_ptr<Impl> impl;
};

// Skips the test unless real events were asked for, fails it when the window is not available; names the window `w`.
#define CORVEX_REAL_WINDOW(w)                                                                                          \
    if (!Real_Window::wanted())                                                                                        \
        GTEST_SKIP() << "real pointer events: set CORVEX_REAL_EVENTS=1 and run under xvfb-run -a";                     \
    juce::String corvexWhyNot;                                                                                         \
    Real_Window* w##Pointer = Real_Window::get (corvexWhyNot);                                                         \
    if (w##Pointer == nullptr)                                                                                         \
        FAIL() << corvexWhyNot;                                                                                        \
    Real_Window& w = *w##Pointer
