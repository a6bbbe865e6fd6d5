// The editor in a real window (under xvfb-run): opening, a corner drag, closing, reopening and Escape, through the
// window's own peer. Skipped when no display is available.
#include "tests/editor/Editor_Fixture.h"

#include <dlfcn.h>

namespace
{
bool haveDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

// A bare virtual display has no window manager, so the window-manager atoms the framework only looks up do not exist
// and its window set-up fails. Creating them (atoms are server-wide) stands in for the manager.
void createWindowManagerAtoms()
{
    auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (x11 == nullptr)
        return;
    using Open = void* (*) (const char*);
    using Intern = unsigned long (*) (void*, const char*, int);
    using Close = int (*) (void*);
    auto open = (Open) dlsym (x11, "XOpenDisplay");
    auto intern = (Intern) dlsym (x11, "XInternAtom");
    auto close = (Close) dlsym (x11, "XCloseDisplay");
    if (open != nullptr && intern != nullptr && close != nullptr)
        if (auto* display = open (nullptr))
        {
            for (const char* name : { "WM_PROTOCOLS",
                                      "WM_TAKE_FOCUS",
                                      "WM_DELETE_WINDOW",
                                      "WM_CHANGE_STATE",
                                      "WM_STATE",
                                      "_NET_WM_PING",
                                      "_NET_WM_WINDOW_TYPE",
                                      "_NET_WM_WINDOW_TYPE_NORMAL",
                                      "_NET_WM_STATE",
                                      "_NET_WM_STATE_HIDDEN",
                                      "_NET_WM_STATE_ABOVE",
                                      "_NET_WM_STATE_SKIP_TASKBAR",
                                      "_NET_FRAME_EXTENTS",
                                      "_NET_WORKAREA",
                                      "_MOTIF_WM_HINTS",
                                      "_NET_WM_ALLOWED_ACTIONS",
                                      "_NET_WM_ACTION_RESIZE",
                                      "_NET_WM_ACTION_CLOSE",
                                      "_NET_WM_ACTION_MINIMIZE",
                                      "_NET_WM_PID",
                                      "_NET_WM_ICON",
                                      "_NET_ACTIVE_WINDOW",
                                      "_NET_WM_USER_TIME" })
                intern (display, name, 0);
            close (display);
        }
    dlclose (x11);
}

void pump (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

juce::ResizableCornerComponent* cornerOf (juce::Component& editor)
{
    for (auto* child : editor.getChildren())
        if (auto* corner = dynamic_cast<juce::ResizableCornerComponent*> (child))
            return corner;
    return nullptr;
}

void drag (juce::ComponentPeer& peer, juce::Point<float> from, juce::Point<float> to)
{
    using Source = juce::MouseInputSource::InputSourceType;
    const auto none = juce::ModifierKeys();
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    auto t = juce::Time::currentTimeMillis();
    peer.handleMouseEvent (Source::mouse, from, none, 0.0f, 0.0f, t);
    peer.handleMouseEvent (Source::mouse, from, left, 1.0f, 0.0f, t + 10);
    for (int i = 1; i <= 10; ++i)
    {
        peer.handleMouseEvent (Source::mouse, from + (to - from) * ((float) i / 10.0f), left, 1.0f, 0.0f,
                               t + 10 + 20 * i);
        pump (5);
    }
    peer.handleMouseEvent (Source::mouse, to, none, 0.0f, 0.0f, t + 400);
}
} // namespace

// Run first, in a process of its own, on the same virtual display: the framework reads the atoms when it connects.
TEST (Editor_Window_Setup, CreateWindowManagerAtoms)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "no display";
    createWindowManagerAtoms();
}

using Editor_Window_Test = Editor_Fixture;

TEST_F (Editor_Window_Test, OpenRescaleCloseReopenEscape)
{
    if (!haveDisplay())
        GTEST_SKIP() << "no display (run under xvfb-run)";
    Display_Provider::setOverride (nullptr); // the real display list
    processor->optionsLoaded = false;

    std::unique_ptr<juce::AudioProcessorEditor> base (processor->createEditor());
    auto* editor = dynamic_cast<QM_Plugin_Template_Editor*> (base.get());
    ASSERT_NE (editor, nullptr);
    editor->setTopLeftPosition (20, 20);
    editor->addToDesktop (0);
    editor->setVisible (true);
    pump (400);

    // Opened: the start timer ran, the display's default size was taken, meters run, the file was written.
    ASSERT_TRUE (editor->started);
    const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    const auto cls = Display_Class::classify (area.getWidth(), area.getHeight());
    EXPECT_EQ (editor->displayClass, cls.name);
    EXPECT_EQ (editor->getWidth(), (int) (1456.0f * cls.defaultScale));
    EXPECT_EQ (processor->metersActive.load(), 1);
    ASSERT_TRUE (optionsFile().existsAsFile())
        << editor->optionsWrites << " " << editor->optionsWritePending << " " << editor->lastWriteFailed;

    // A corner drag rescales the interface and rewrites the file.
    auto* corner = cornerOf (*editor);
    ASSERT_NE (corner, nullptr);
    auto* peer = editor->getPeer();
    ASSERT_NE (peer, nullptr);
    const auto start = corner->getBounds().getCentre().toFloat();
    const int widthBefore = editor->getWidth();
    drag (*peer, start, start - juce::Point<float> (200.0f, 0.0f));
    pump (300 + (int) editor->optionsSettleMs);
    EXPECT_LT (editor->getWidth(), widthBefore);
    EXPECT_NEAR ((double) editor->getWidth() / editor->getHeight(), 1.75, 0.01);
    const float dragged = processor->uiScaleSaved.load();
    EXPECT_EQ (dragged, (float) editor->getWidth() * (1.0f / 1456.0f));
    EXPECT_EQ (processor->uiScaleCurrent.load(), dragged);
    auto json = juce::JSON::parse (optionsFile().loadFileAsString());
    EXPECT_EQ ((float) (double) json.getProperty ("Option_Resize_Scale", 0.0), dragged);
    EXPECT_EQ (editor->browser->knobMaster->getWidth(), (int) (1456.0f * dragged));

    // Escape closes the top-most pop-up first, through the window's key handling.
    // (The menu's overlay closes the flavour panel and takes the pointer from a pane, which closes it, so
    // the menu is checked on its own.)
    auto& b = *editor->browser;
    const juce::KeyPress escape (juce::KeyPress::escapeKey);
    b.knobMaster->openFlavorPanel();
    b.ownPane().setVisible (true);
    EXPECT_TRUE (b.anyPaneVisible());
    EXPECT_TRUE (peer->handleKeyPress (escape));
    EXPECT_FALSE (b.anyPaneVisible());
    EXPECT_TRUE (b.knobMaster->isFlavorPanelOpen());
    EXPECT_TRUE (peer->handleKeyPress (escape));
    EXPECT_FALSE (b.knobMaster->isFlavorPanelOpen());
    b.buttonClicked (b.knobMaster->menuButton.get());
    EXPECT_TRUE (b.menu().isOpen());
    EXPECT_TRUE (peer->handleKeyPress (escape));
    EXPECT_FALSE (b.menu().isOpen());
    pump (400);
    EXPECT_FALSE (b.menuSection->isVisible());

    // Closing stops the meters; reopening restores the dragged scale.
    base.reset();
    EXPECT_EQ (processor->metersActive.load(), 0);
    base.reset (processor->createEditor());
    editor = dynamic_cast<QM_Plugin_Template_Editor*> (base.get());
    editor->addToDesktop (0);
    editor->setVisible (true);
    pump (300);
    EXPECT_EQ (processor->uiScaleCurrent.load(), dragged);
    EXPECT_EQ (editor->getWidth(), (int) (1456.0f * dragged));
    EXPECT_EQ (processor->metersActive.load(), 1);
    base.reset();
}

namespace
{
// Plays a 220 Hz tone through the processor in real time on its own thread, at a level the test sets.
class Audio_Feeder : public juce::Thread
{
public:
    explicit Audio_Feeder (QM_Plugin_Template& p)
        : juce::Thread ("test audio")
        , processor (p)
    {
    }

    void run() override
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        double phase = 0.0;
        while (!threadShouldExit())
        {
            const float gain = level.load();
            for (int i = 0; i < blockSize; ++i)
            {
                const float x = gain * (float) std::sin (phase);
                phase += juce::MathConstants<double>::twoPi * 220.0 / rate;
                buffer.setSample (0, i, x);
                buffer.setSample (1, i, x);
            }
            processor.processBlock (buffer, midi);
            wait ((int) (1000.0 * blockSize / rate));
        }
    }

    static constexpr int blockSize = 512;
    static constexpr double rate = 48000.0;
    std::atomic<float> level { 0.0f };

private:
    QM_Plugin_Template& processor;
};
} // namespace

TEST_F (Editor_Window_Test, MetersFollowTheSignal)
{
    if (!haveDisplay())
        GTEST_SKIP() << "no display (run under xvfb-run)";
    Display_Provider::setOverride (nullptr);
    auto set = [this] (const char* id, float plain)
    {
        auto* p = processor->parameterState.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    };
    set ("Threshold", -20.0f);
    processor->prepareToPlay (Audio_Feeder::rate, Audio_Feeder::blockSize);

    auto editor = editorAt (1.0f);
    editor->setTopLeftPosition (20, 20);
    editor->addToDesktop (0);
    editor->setVisible (true);
    Audio_Feeder feeder (*processor);
    feeder.startThread();

    const auto dir = juce::SystemStats::getEnvironmentVariable ("CORVEX_SCREENSHOT_DIR", {});
    auto& meters = *editor->meterMaster;
    struct Reading
    {
        double outputPeak, inputVu;
        float needle;
    };
    auto phase = [&] (const char* name, float level)
    {
        feeder.level = level;
        pump (900);
        if (dir.isNotEmpty())
        {
            juce::File (dir).createDirectory();
            juce::FileOutputStream out (juce::File (dir).getChildFile (juce::String ("meters_") + name + ".png"));
            out.setPosition (0);
            out.truncate();
            juce::PNGImageFormat().writeImageToStream (editor->createComponentSnapshot (editor->getLocalBounds()), out);
        }
        return Reading { meters.bars[4]->value, meters.bars[1]->value, meters.grNeedle->frame };
    };

    const auto silent = phase ("1_silence", 0.0f);
    const auto quiet = phase ("2_quiet", 0.03f);
    const auto loud = phase ("3_loud", 0.9f);
    const auto after = phase ("4_silence_again", 0.0f);
    feeder.stopThread (2000);

    EXPECT_EQ (silent.outputPeak, 0.001);
    EXPECT_GT (quiet.outputPeak, silent.outputPeak);
    EXPECT_GT (loud.outputPeak, quiet.outputPeak);
    EXPECT_GT (loud.inputVu, quiet.inputVu);
    EXPECT_LT (after.outputPeak, loud.outputPeak);
    // The needle leaves its rest under compression and returns when the signal stops.
    EXPECT_EQ (silent.needle, 400.0f);
    EXPECT_LT (loud.needle, quiet.needle);
    EXPECT_GT (after.needle, loud.needle);
    editor.reset();
    processor->releaseResources();
}

bool corvexGrabScreen (void* display, int x, int y, int w, int h, std::uint32_t* out);

namespace
{
// What the X server shows over a screen area, through a connection of the test's own.
std::vector<std::uint32_t> grab (juce::Rectangle<int> area)
{
    std::vector<std::uint32_t> pixels ((size_t) (area.getWidth() * area.getHeight()));
    auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
    using Open = void* (*) (const char*);
    using Close = int (*) (void*);
    auto open = x11 != nullptr ? (Open) dlsym (x11, "XOpenDisplay") : nullptr;
    auto close = x11 != nullptr ? (Close) dlsym (x11, "XCloseDisplay") : nullptr;
    if (open == nullptr || close == nullptr)
        return {};
    auto* display = open (nullptr);
    const bool ok = display != nullptr
                    && corvexGrabScreen (display, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                         pixels.data());
    if (display != nullptr)
        close (display);
    return ok ? pixels : std::vector<std::uint32_t> {};
}
} // namespace

// The meters repaint only the pixels they change, through cached layers copied rectangle by rectangle: after a while
// of moving signal, the window must show exactly what a repaint of the whole editor shows.
TEST_F (Editor_Window_Test, MeterRepaintsLeaveWhatAFullRepaintShows)
{
    if (!haveDisplay())
        GTEST_SKIP() << "no display (run under xvfb-run)";
    Display_Provider::setOverride (nullptr);
    auto* threshold = processor->parameterState.getParameter ("Threshold");
    threshold->setValueNotifyingHost (threshold->convertTo0to1 (-20.0f)); // the needle moves too
    processor->prepareToPlay (Audio_Feeder::rate, Audio_Feeder::blockSize);

    auto editor = editorAt (1.0f);
    editor->setTopLeftPosition (20, 20);
    editor->addToDesktop (0);
    editor->setVisible (true);
    pump (800);
    Audio_Feeder feeder (*processor);
    feeder.startThread();
    for (const float level : { 0.9f, 0.05f, 0.5f, 0.0f, 0.7f })
    {
        feeder.level = level;
        pump (350);
    }
    // Freeze the meters where they are (as an open dialog does), let the last repaints reach the screen.
    processor->overlayPanelShown = true;
    pump (300);
    const auto area = editor->getScreenBounds();
    const auto incremental = grab (area);
    editor->repaint();
    pump (500);
    const auto full = grab (area);
    feeder.stopThread (2000);
    processor->overlayPanelShown = false;

    ASSERT_FALSE (incremental.empty()) << "the screen could not be read";
    ASSERT_EQ (incremental.size(), full.size());
    const auto dir = juce::SystemStats::getEnvironmentVariable ("CORVEX_SCREENSHOT_DIR", {});
    if (dir.isNotEmpty())
    {
        // What the window showed, read back from the server.
        juce::Image shown (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
                shown.setPixelAt (x, y, juce::Colour (incremental[(size_t) (y * area.getWidth() + x)]));
        juce::File (dir).createDirectory();
        juce::FileOutputStream out (juce::File (dir).getChildFile ("window_meters_moving.png"));
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (shown, out);
    }
    EXPECT_GT (editor->meterMaster->barRepaints, 40) << "the meters hardly moved";
    juce::RectangleList<int> stale;
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
            if (incremental[(size_t) (y * area.getWidth() + x)] != full[(size_t) (y * area.getWidth() + x)])
                stale.add ({ x, y, 1, 1 });
    juce::String where;
    for (const auto& r : stale)
        where << r.toString() << "; ";
    EXPECT_TRUE (stale.isEmpty()) << "stale pixels: " << where;
    editor.reset();
    processor->releaseResources();
}
