/*
 * Drives one real top-level window on an X display for widget tests. A static Connection, opened
 * during static initialisation, loads Xlib and XTest through dlopen, names the window-manager
 * atoms and checks for XTest. Real_Window::get builds one shared Host_Window on its first call and
 * caches either that window or the reason it failed. Pointer and key events go through XTest to
 * the server, and each is followed by an XSync and a short run of the framework's event loop so it
 * reaches the component peer before the caller checks. A global test environment destroys the
 * shared window when the run ends.
 */
#include "Real_Window.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>

// grab reads what this fills as w * h ARGB values in row order, x fastest, and treats false as
// "the pixels cannot be read".
bool corvexGrabScreen (void* display, int x, int y, int w, int h, std::uint32_t* out);

namespace
{
// The few Xlib and XTest entry points used, loaded at run time like the framework loads Xlib (no X headers here:
// their macros collide with the framework's names).
struct X_Display;
using X_Window = unsigned long;
using X_KeySym = unsigned long;

// Every pointer is null until load fills it; Connection calls openDisplay only after load
// succeeded.
struct X_Functions
{
    X_Display* (*openDisplay) (const char*) = nullptr;
    int (*closeDisplay) (X_Display*) = nullptr;
    int (*flush) (X_Display*) = nullptr;
    int (*sync) (X_Display*, int) = nullptr;
    X_Window (*defaultRootWindow) (X_Display*) = nullptr;
    X_KeySym (*stringToKeysym) (const char*) = nullptr;
    unsigned long (*internAtom) (X_Display*, const char*, int) = nullptr;
    unsigned char (*keysymToKeycode) (X_Display*, X_KeySym) = nullptr;
    int (*queryPointer) (X_Display*, X_Window, X_Window*, X_Window*, int*, int*, int*, int*, unsigned int*) = nullptr;
    int (*testQueryExtension) (X_Display*, int*, int*, int*, int*) = nullptr;
    int (*fakeMotion) (X_Display*, int, int, int, unsigned long) = nullptr;
    int (*fakeButton) (X_Display*, unsigned int, int, unsigned long) = nullptr;
    int (*fakeKey) (X_Display*, unsigned int, int, unsigned long) = nullptr;

    bool load (juce::String& whyNot)
    {
        // Both libraries are opened before either is checked, so one missing library fails load
        // before any symbol lookup.
        void* xlib = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
        void* xtst = dlopen ("libXtst.so.6", RTLD_NOW | RTLD_GLOBAL);
        if (xlib == nullptr || xtst == nullptr)
        {
            whyNot = "libX11.so.6 or libXtst.so.6 cannot be loaded";
            return false;
        }
        bool ok = true;
        // The cast takes the exact pointer type of the field it writes, so one lambda serves every
        // signature; ok stays false once any lookup returns null, while the remaining lookups
        // still run.
        const auto get = [&ok] (void* lib, const char* name, auto& fn)
        {
            fn = reinterpret_cast<std::remove_reference_t<decltype (fn)>> (dlsym (lib, name));
            ok = ok && fn != nullptr;
        };
        get (xlib, "XOpenDisplay", openDisplay);
        get (xlib, "XCloseDisplay", closeDisplay);
        get (xlib, "XFlush", flush);
        get (xlib, "XSync", sync);
        get (xlib, "XDefaultRootWindow", defaultRootWindow);
        get (xlib, "XStringToKeysym", stringToKeysym);
        get (xlib, "XInternAtom", internAtom);
        get (xlib, "XKeysymToKeycode", keysymToKeycode);
        get (xlib, "XQueryPointer", queryPointer);
        get (xtst, "XTestQueryExtension", testQueryExtension);
        get (xtst, "XTestFakeMotionEvent", fakeMotion);
        get (xtst, "XTestFakeButtonEvent", fakeButton);
        get (xtst, "XTestFakeKeyEvent", fakeKey);
        if (!ok)
            whyNot = "an Xlib or XTest function is missing";
        return ok;
    }
};

// The test's own connection to the display, opened before the framework's: it names the window-manager atoms a
// desktop would have named, and then drives the pointer and the keyboard.
struct Connection
{
    X_Functions x;
    X_Display* display = nullptr;
    juce::String failure;

    // Each step stops at the first failure and records its reason; the XTest check can fail after
    // the display opened, which is why usable() needs both a display and an empty failure.
    Connection()
    {
        if (!Real_Window::wanted())
        {
            failure = "real events not asked for";
            return;
        }
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        {
            failure = "no X display";
            return;
        }
        if (!x.load (failure))
            return;
        display = x.openDisplay (nullptr);
        if (display == nullptr)
        {
            failure = "the X display cannot be opened";
            return;
        }
        // A bare X server (Xvfb without a window manager) knows none of these until a client names them. The framework
        // looks them up once, when it opens the display, and sets window properties with them; a missing one becomes
        // atom 0 and the server refuses the request with BadAtom, which ends the process.
        for (const char* name :
             { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE",
               "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO", "_NET_WM_STATE",
               "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_ABOVE" })
            x.internAtom (display, name, 0);
        // XSync waits until the server has handled every intern request, so the atoms exist before
        // the framework opens its own connection.
        x.sync (display, 0);
        int event = 0, error = 0, major = 0, minor = 0;
        if (!x.testQueryExtension (display, &event, &error, &major, &minor))
            failure = "the X display has no XTest extension";
    }

    ~Connection()
    {
        if (display != nullptr)
            x.closeDisplay (display);
    }

    bool usable() const { return display != nullptr && failure.isEmpty(); }
};

// Opened during static initialisation, before the framework can open its own connection.
Connection& connection()
{
    // Function-local static: built on the first call and shared by every Impl afterwards.
    static Connection c;
    return c;
}
// Evaluating connection() here forces that first call during this file's static initialisation.
const bool connectionOpened = connection().display != nullptr;

// Away from the screen's edges, so that ordinary drags never reach them.
const juce::Rectangle<int> defaultBounds { 100, 100, 900, 600 };

// Opaque and filled with one solid colour, so parts of the window without content have a fixed
// colour in grab().
class Host_Window : public juce::Component
{
public:
    Host_Window() { setOpaque (true); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff1b1c1f)); }
};
} // namespace

// x and display are bound from the shared connection when an Impl is made; content points at the
// caller's component and is not owned.
struct Real_Window::Impl
{
    X_Functions& x = connection().x;
    X_Display* display = connection().display;
    Host_Window window;
    juce::Component* content = nullptr;

    // XSync sends the queued XTest requests and waits until the server has processed them; the 15
    // ms loop then lets the framework read the resulting events.
    void send()
    {
        x.sync (display, 0);
        pump (15);
    }
};

Real_Window::Real_Window (std::unique_ptr<Impl> i)
    : impl (std::move (i))
{
}

// Only the exact value "1" counts; "true" or "yes" leave the tests skipped.
bool Real_Window::wanted()
{
    return juce::SystemStats::getEnvironmentVariable ("CORVEX_REAL_EVENTS", {}) == "1";
}

namespace
{
// The window lives from the first test that asks for it to the end of the test run, and goes before the framework
// shuts down.
struct Shared_Window
{
    // Set on the first get, so a failure is never retried: later calls return the same window, or
    // null with the same reason.
    bool tried = false;
    juce::String failure;
    std::unique_ptr<Real_Window> window;
};
Shared_Window& shared()
{
    static Shared_Window s;
    return s;
}
// Registered with googletest, which owns it and runs TearDown after the last test, so the window
// goes while the framework still runs.
struct Window_Teardown : testing::Environment
{
    void TearDown() override { shared().window.reset(); }
};
const auto* const registered = testing::AddGlobalTestEnvironment (new Window_Teardown);
} // namespace

Real_Window* Real_Window::get (juce::String& whyNot)
{
    auto& s = shared();
    if (s.tried)
    {
        whyNot = s.failure;
        return s.window.get();
    }
    s.tried = true;
    auto& failure = s.failure;
    s.window = [&failure]() -> std::unique_ptr<Real_Window>
    {
        if (!connection().usable())
        {
            failure = connection().failure;
            return nullptr;
        }
        // The framework's own view of the screens, independent of the test's connection.
        if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        {
            failure = "the framework finds no display";
            return nullptr;
        }
        auto impl = std::make_unique<Impl>();
        auto& w = impl->window;
        w.setBounds (defaultBounds);
        w.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        w.setVisible (true);
        w.toFront (true);
        // Waits up to pumpUntil's default 2000 ms for the window to show and get a peer.
        if (!pumpUntil ([&w] { return w.isShowing() && w.getPeer() != nullptr; }))
        {
            failure = "the window did not appear";
            return nullptr;
        }
        // Further event-loop time after the window shows, before any test sends events to it.
        pump (200);
        return std::unique_ptr<Real_Window> (new Real_Window (std::move (impl)));
    }();
    whyNot = failure;
    return s.window.get();
}

juce::Component& Real_Window::window()
{
    return impl->window;
}

// Pumps first so pending repaints reach the server, then reads the window's screen area. For a 900
// by 600 window the buffer has 540000 entries, and pixel (x, y) sits at index y * 900 + x; a
// failed read returns an empty image.
juce::Image Real_Window::grab()
{
    pump (100);
    const auto area = impl->window.getScreenBounds();
    juce::Image shot (juce::Image::ARGB, area.getWidth(), area.getHeight(), false);
    std::vector<std::uint32_t> pixels ((size_t) (area.getWidth() * area.getHeight()));
    if (!corvexGrabScreen (impl->display, area.getX(), area.getY(), area.getWidth(), area.getHeight(), pixels.data()))
        return {};
    const juce::Image::BitmapData data (shot, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
            data.setPixelColour (x, y, juce::Colour (pixels[(size_t) (y * area.getWidth() + x)]));
    return shot;
}

// clear() first removes the previous content and restores the default bounds. Larger content grows
// each dimension to the larger of the two: 1000 by 400 content in the 900 by 600 window gives 1000
// by 600. constrainedWithin then shifts the window onto the primary display, and shrinks a
// dimension that is still larger than that display.
void Real_Window::show (juce::Component& content)
{
    clear();
    impl->content = &content;
    auto& window = impl->window;
    if (content.getWidth() > window.getWidth() || content.getHeight() > window.getHeight())
    {
        // Larger content: a larger window, moved as far as it needs to stay on the screen.
        window.setSize (juce::jmax (window.getWidth(), content.getWidth()),
                        juce::jmax (window.getHeight(), content.getHeight()));
        if (const auto* screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
            window.setBounds (window.getBounds().constrainedWithin (screen->totalArea));
        pump (100);
    }
    // Content goes at the window's top-left; toFront after adding keeps the window in front for
    // keyboard events.
    impl->window.addAndMakeVisible (content);
    content.setTopLeftPosition (0, 0);
    impl->window.toFront (true);
    pump (60);
}

void Real_Window::clear()
{
    if (impl->content != nullptr)
        impl->window.removeChildComponent (impl->content);
    impl->content = nullptr;
    if (impl->window.getBounds() != defaultBounds)
    {
        impl->window.setBounds (defaultBounds);
        pump (100);
    }
    // Park the pointer in the window's bottom-right corner, away from any control.
    const auto corner = impl->window.getScreenBounds().getBottomRight() - juce::Point<int> (10, 10);
    // Screen -1 is XTest's "current screen", and delay 0 sends the move at once; the same
    // arguments are used for every fake event here.
    impl->x.fakeMotion (impl->display, -1, corner.x, corner.y, 0);
    impl->send();
}

void Real_Window::moveTo (const juce::Component& c, juce::Point<int> local)
{
    const auto p = c.localPointToGlobal (local);
    impl->x.fakeMotion (impl->display, -1, p.x, p.y, 0);
    impl->send();
}

void Real_Window::moveBy (int dx, int dy, int steps)
{
    // Each step from where the pointer is now: an unbounded drag may have put it back to the control's centre.
    for (int i = 1; i <= steps; ++i)
    {
        const auto now = pointer();
        // Integer steps that add up exactly to the whole move: for dx = 10 and 6 steps, the steps
        // are 1, 2, 2, 1, 2, 2. With steps of 0 or fewer nothing moves.
        const int stepX = dx * i / steps - dx * (i - 1) / steps, stepY = dy * i / steps - dy * (i - 1) / steps;
        impl->x.fakeMotion (impl->display, -1, now.x + stepX, now.y + stepY, 0);
        impl->send();
    }
}

// The button number is X's (1 is the left button); state 1 presses it, and release sends 0.
void Real_Window::press (int button)
{
    impl->x.fakeButton (impl->display, (unsigned int) button, 1, 0);
    impl->send();
}

void Real_Window::release (int button)
{
    impl->x.fakeButton (impl->display, (unsigned int) button, 0, 0);
    impl->send();
}

void Real_Window::click (int button)
{
    press (button);
    release (button);
}

// Always button 1. Each click is synced and followed by 30 ms of event loop rather than the 15 ms
// of send.
void Real_Window::doubleClick()
{
    // Both clicks well inside the framework's double-click time.
    for (int i = 0; i < 2; ++i)
    {
        impl->x.fakeButton (impl->display, 1, 1, 0);
        impl->x.fakeButton (impl->display, 1, 0, 0);
        impl->x.sync (impl->display, 0);
        pump (30);
    }
    pump (30);
}

juce::Point<int> Real_Window::pointer() const
{
    X_Window root = 0, child = 0;
    int rootX = 0, rootY = 0, winX = 0, winY = 0;
    unsigned int mask = 0;
    // Queries the root window, so the root coordinates are screen coordinates; the child,
    // window-relative and mask results are dropped.
    impl->x.queryPointer (impl->display, impl->x.defaultRootWindow (impl->display), &root, &child, &rootX, &rootY,
                          &winX, &winY, &mask);
    return { rootX, rootY };
}

void Real_Window::keyDown (const char* keyName)
{
    // The key name becomes a keysym, then the keycode the server's current keymap gives it.
    const auto code = impl->x.keysymToKeycode (impl->display, impl->x.stringToKeysym (keyName));
    impl->x.fakeKey (impl->display, code, 1, 0);
    impl->send();
}

void Real_Window::keyUp (const char* keyName)
{
    const auto code = impl->x.keysymToKeycode (impl->display, impl->x.stringToKeysym (keyName));
    impl->x.fakeKey (impl->display, code, 0, 0);
    impl->send();
}

void Real_Window::tap (const char* keyName)
{
    keyDown (keyName);
    keyUp (keyName);
}

void Real_Window::type (const juce::String& text)
{
    for (auto c : text)
    {
        // XStringToKeysym takes key names, so punctuation and space are spelled out; letters and
        // digits are their own keysym names.
        const char* name = c == '.' ? "period" : c == '-' ? "minus" : c == ' ' ? "space" : nullptr;
        const juce::String single = juce::String::charToString (c);
        tap (name != nullptr ? name : single.toRawUTF8());
    }
}

void Real_Window::pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// The condition is checked before any pumping, so one that already holds returns true at once. The
// loop runs in 10 ms slices, so it can overrun the deadline by up to one slice.
bool Real_Window::pumpUntil (const std::function<bool()>& condition, int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        pump (10);
    }
    return true;
}
