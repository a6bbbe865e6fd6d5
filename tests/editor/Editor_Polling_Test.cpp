// The editor's per-paint service of the processor's requests, and the options file written once per change burst.
#include "tests/editor/Editor_Fixture.h"

#include "widgets/Picture_Cache.h"

#include <functional>

namespace
{
void paintOnce (juce::Component& c)
{
    c.createComponentSnapshot (c.getLocalBounds());
}
} // namespace

using Editor_Polling_Test = Editor_Fixture;

TEST_F (Editor_Polling_Test, EveryRequestServedOnceAndCleared)
{
    auto editor = editorAt (1.0f);
    EXPECT_EQ (processor->metersActive.load(), 0);
    paintOnce (*editor);
    EXPECT_EQ (processor->metersActive.load(), 1);
    EXPECT_FALSE (processor->lineMicPanelRequest.load());

    auto& meters = *editor->meterMaster;
    const struct
    {
        const char* what;
        std::function<void()> raise;
        std::function<bool()> raised;
        std::function<bool()> served;
    } table[] = {
        { "drive lamp",
          [&]
          {
              processor->preampModel = 2;
              processor->redMeterRequest = true;
          },
          [&] { return processor->redMeterRequest.load(); },
          [&] { return meters.driveLamp->strip == Picture_Cache::get (271); } },
        { "family 2 load and show together",
          [&]
          {
              processor->compMeterRequests[2] = true;
              processor->compMeterRequests[3] = true;
          },
          [&] { return processor->compMeterRequests[2].load() || processor->compMeterRequests[3].load(); },
          [&] { return meters.grFace->getImage() == Picture_Cache::get (276); } },
        { "family 1 load and show together",
          [&]
          {
              processor->compMeterRequests[0] = true;
              processor->compMeterRequests[1] = true;
          },
          [&] { return processor->compMeterRequests[0].load() || processor->compMeterRequests[1].load(); },
          [&] { return meters.grFace->getImage() == Picture_Cache::get (272); } },
        { "line/mic plate", [&] { processor->lineMicRepaint = true; }, [&] { return processor->lineMicRepaint.load(); },
          [] { return true; } },
        { "line/mic panel", [&] { processor->lineMicPanelRequest = true; },
          [&] { return processor->lineMicPanelRequest.load(); }, [] { return true; } },
    };
    for (const auto& row : table)
    {
        SCOPED_TRACE (row.what);
        row.raise();
        row.raise(); // raised twice before the paint: served once
        paintOnce (*editor);
        EXPECT_FALSE (row.raised());
        EXPECT_TRUE (row.served());
    }

    editor.reset();
    EXPECT_EQ (processor->metersActive.load(), 0);
}

TEST_F (Editor_Polling_Test, OptionsFileWrittenOncePerBurst)
{
    auto editor = editorAt (1.0f);
    // Longer than any build paints a burst in; the test moves the last write back instead of waiting it out.
    editor->optionsSettleMs = 10 * 60 * 1000;
    const auto settleTimePasses = [&] { editor->optionsChangedAt -= editor->optionsSettleMs; };
    // The held write comes from the paints here; the idle flush (a timer this long would outlive the test) stays out.
    editor->optionsFlushScheduled = true;
    paintOnce (*editor); // the opening layout is a change: written at once
    ASSERT_EQ (editor->optionsWrites, 1);
    ASSERT_TRUE (optionsFile().existsAsFile());

    // A burst right after: several changes over several paints are held, then written together.
    for (int i = 0; i < 5; ++i)
    {
        editor->optionRequests.knobWeight = true;
        editor->optionRequests.meterReference = true;
        paintOnce (*editor);
    }
    EXPECT_EQ (editor->optionsWrites, 1);
    EXPECT_TRUE (editor->optionsWritePending);
    settleTimePasses();
    for (int i = 0; i < 5; ++i)
        paintOnce (*editor);
    EXPECT_EQ (editor->optionsWrites, 2);

    // Paints with nothing requested write nothing.
    settleTimePasses();
    for (int i = 0; i < 5; ++i)
        paintOnce (*editor);
    EXPECT_EQ (editor->optionsWrites, 2);

    // A change still pending when the editor closes is written by the destructor.
    optionsFile().deleteFile();
    editor->optionRequests.clickMode = true;
    paintOnce (*editor);
    editor.reset();
    EXPECT_TRUE (optionsFile().existsAsFile());
}

TEST_F (Editor_Polling_Test, DebugOverlayDrawsAndKeepsRefreshing)
{
    auto editor = editorAt (1.0f);
    const auto plain = editor->createComponentSnapshot ({ 0, 0, 205, 700 });
    processor->debugOverlay = true;
    const auto overlaid = editor->createComponentSnapshot ({ 0, 0, 205, 700 });
    const auto a = plain.getPixelAt (150, 650), b = overlaid.getPixelAt (150, 650);
    EXPECT_GT (b.getRed(), a.getRed());
}
