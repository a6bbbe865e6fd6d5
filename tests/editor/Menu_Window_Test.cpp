// The options menu in a real window (under xvfb-run): real mouse events open it through the preset bar's menu
// button, work every row, and Escape closes it. Skipped when no display is available.
#include "editor/Menu_Section.h"
#include "editor/Update_Checker.h"
#include "platform/Link_Opener.h"
#include "tests/editor/Editor_Fixture.h"

namespace
{
void pump (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

void click (juce::ComponentPeer& peer, juce::Component& editor, juce::Component& target)
{
    using Source = juce::MouseInputSource::InputSourceType;
    const auto at = editor.getLocalPoint (&target, target.getLocalBounds().getCentre()).toFloat();
    const auto t = juce::Time::currentTimeMillis();
    peer.handleMouseEvent (Source::mouse, at, {}, 0.0f, 0.0f, t);
    peer.handleMouseEvent (Source::mouse, at, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, t + 5);
    peer.handleMouseEvent (Source::mouse, at, {}, 0.0f, 0.0f, t + 60);
    pump (60);
}

// Two presses and releases on one spot within the double-click time, as the peer gets them from the window system:
// the framework's pointer source counts the clicks and calls mouseDoubleClick after the second release.
void doubleClick (juce::ComponentPeer& peer, juce::Point<float> at)
{
    using Source = juce::MouseInputSource::InputSourceType;
    pump (juce::MouseEvent::getDoubleClickTimeout() + 50); // no earlier press counts towards this one
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    const auto t = juce::Time::currentTimeMillis();
    peer.handleMouseEvent (Source::mouse, at, {}, 0.0f, 0.0f, t);
    peer.handleMouseEvent (Source::mouse, at, left, 1.0f, 0.0f, t + 5);
    peer.handleMouseEvent (Source::mouse, at, {}, 0.0f, 0.0f, t + 40);
    peer.handleMouseEvent (Source::mouse, at, left, 1.0f, 0.0f, t + 80);
    peer.handleMouseEvent (Source::mouse, at, {}, 0.0f, 0.0f, t + 120);
    pump (60);
}

struct Double_Click_Count : juce::MouseListener
{
    void mouseDoubleClick (const juce::MouseEvent&) override { ++count; }
    int count = 0;
};
} // namespace

using Editor_Window_Test = Editor_Fixture;

TEST_F (Editor_Window_Test, OptionsMenuWithRealMouseEvents)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display (run under xvfb-run)";
    QM_Plugin_Template::Def_Anime_Off = true;
    juce::StringArray opened;
    Link_Opener::setSpawner (
        [&opened] (const juce::StringArray& argv)
        {
            opened.add (argv.joinIntoString (" "));
            return true;
        });
    auto editor = editorAt (0.8f);
    editor->setTopLeftPosition (10, 10);
    editor->addToDesktop (0);
    editor->setVisible (true);
    pump (400);
    auto* peer = editor->getPeer();
    ASSERT_NE (peer, nullptr);
    auto* menu = &editor->browser->menu();

    click (*peer, *editor, *editor->browser->knobMaster->menuButton);
    ASSERT_TRUE (menu->isOpen());
    EXPECT_TRUE (menu->infoPlate->isVisible());

    struct Row
    {
        juce::Component* target;
        std::atomic<bool>* option;
    };
    const Row rows[] = { { menu->clickModeToggle.get(), &QM_Plugin_Template::Material_SingleClick },
                         { menu->preampStepToggle.get(), &QM_Plugin_Template::Step_Preamp },
                         { menu->compStepToggle.get(), &QM_Plugin_Template::Step_Comp },
                         { menu->updateCheckToggle.get(), &QM_Plugin_Template::Update_Check } };
    for (const auto& row : rows)
    {
        const bool before = row.option->load();
        click (*peer, *editor, *row.target);
        EXPECT_EQ (row.option->load(), !before);
        EXPECT_TRUE (menu->isOpen()); // a click on a control never closes the menu
    }
    for (int k : { 2, 0, 1 })
    {
        click (*peer, *editor, *menu->noiseButtons[(size_t) k]);
        EXPECT_EQ (menu->noiseIndex(), k);
    }
    // The meter reference's knob: a drag upwards turns it a step past +1 dB, which snaps to +2; an Alt click without
    // a drag sets it back to 0 dB. Both reach the meters.
    {
        using Source = juce::MouseInputSource::InputSourceType;
        auto& knob = *menu->meterScaleKnob->slider;
        const auto at = editor->getLocalPoint (&knob, knob.getLocalBounds().getCentre()).toFloat();
        const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
        auto t = juce::Time::currentTimeMillis();
        peer->handleMouseEvent (Source::mouse, at, {}, 0.0f, 0.0f, t);
        peer->handleMouseEvent (Source::mouse, at, left, 1.0f, 0.0f, t + 5);
        for (int i = 1; i <= 8; ++i)
            peer->handleMouseEvent (Source::mouse, at.translated (0.0f, -5.0f * (float) i), left, 1.0f, 0.0f,
                                    t + 5 + 20 * i);
        peer->handleMouseEvent (Source::mouse, at.translated (0.0f, -40.0f), {}, 0.0f, 0.0f, t + 200);
        pump (60);
        EXPECT_DOUBLE_EQ (knob.getValue(), 2.0);
        EXPECT_FLOAT_EQ (QM_Plugin_Template::Meter_Scale_Change.load(), 2.0f);
        EXPECT_EQ (menu->meterScaleValue->getText(), "+2 dB");
        EXPECT_FLOAT_EQ (editor->meterMaster->bars[1]->minDb, -128.0f);

        // The peer takes the keyboard modifiers from the framework's record of the keyboard, not from the event.
        const auto alt = juce::ModifierKeys (juce::ModifierKeys::altModifier);
        juce::ModifierKeys::currentModifiers = alt;
        t = juce::Time::currentTimeMillis();
        peer->handleMouseEvent (Source::mouse, at, alt, 0.0f, 0.0f, t);
        peer->handleMouseEvent (Source::mouse, at, alt.withFlags (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f,
                                t + 5);
        peer->handleMouseEvent (Source::mouse, at, alt, 0.0f, 0.0f, t + 60);
        juce::ModifierKeys::currentModifiers = {};
        pump (60);
        EXPECT_DOUBLE_EQ (knob.getValue(), 0.0);
        EXPECT_FLOAT_EQ (QM_Plugin_Template::Meter_Scale_Change.load(), 0.0f);
        EXPECT_TRUE (menu->isOpen());
    }
    // A double click resets neither small knob: only a modifier click does (above).
    for (const auto& [small, turned] :
         { std::pair { menu->knobWeightKnob.get(), 1.6 }, { menu->meterScaleKnob.get(), -4.0 } })
    {
        auto& slider = *small->slider;
        slider.setValue (turned, juce::sendNotificationSync);
        Double_Click_Count clicks;
        slider.addMouseListener (&clicks, false);
        doubleClick (*peer, editor->getLocalPoint (&slider, slider.getLocalBounds().getCentre()).toFloat());
        slider.removeMouseListener (&clicks);
        EXPECT_EQ (clicks.count, 1) << "the events made no double click on the knob";
        EXPECT_DOUBLE_EQ (slider.getValue(), turned);
        EXPECT_TRUE (menu->isOpen());
    }
    click (*peer, *editor, *menu->guideButton);
    click (*peer, *editor, *menu->webLink);
    ASSERT_EQ (opened.size(), 2);
    EXPECT_TRUE (opened[0].startsWith ("xdg-open ") && opened[0].endsWith (".pdf"));
    EXPECT_EQ (opened[1], "xdg-open https://halvern.com");

    // With no server configured, Check Now reports no connection at once.
    click (*peer, *editor, *menu->checkNowButton);
    pump (50);
    EXPECT_EQ (menu->updateStatusLabel->getText(), "No Internet Connect");

    click (*peer, *editor, *menu->resetButton);
    EXPECT_FALSE (QM_Plugin_Template::Material_SingleClick.load());
    EXPECT_FALSE (QM_Plugin_Template::Step_Preamp.load());

    // Inside the guard area nothing closes; Escape does.
    click (*peer, *editor, *menu->panelGuardLower);
    EXPECT_TRUE (menu->isOpen());
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_FALSE (menu->isOpen());
    pump (400); // reset switched the animations back on: the fade ends and the timer hides the menu
    EXPECT_FALSE (menu->isVisible());

    // Reopen through the logo, then a click on the dark backdrop closes it.
    click (*peer, *editor, *editor->browser->knobMaster->logoMenuButton);
    ASSERT_TRUE (menu->isOpen());
    const auto dir = juce::SystemStats::getEnvironmentVariable ("CORVEX_SCREENSHOT_DIR", {});
    if (dir.isNotEmpty())
    {
        pump (800); // the reset resized the window: let the resize cover pass
        juce::File (dir).createDirectory();
        juce::FileOutputStream stream (juce::File (dir).getChildFile ("options_menu_window.png"));
        stream.setPosition (0);
        stream.truncate();
        juce::PNGImageFormat().writeImageToStream (editor->createComponentSnapshot (editor->getLocalBounds()), stream);
    }
    using Source = juce::MouseInputSource::InputSourceType;
    const auto t = juce::Time::currentTimeMillis();
    peer->handleMouseEvent (Source::mouse, { 20.0f, 700.0f * 0.8f }, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f,
                            t);
    peer->handleMouseEvent (Source::mouse, { 20.0f, 700.0f * 0.8f }, {}, 0.0f, 0.0f, t + 50);
    EXPECT_FALSE (menu->isOpen());
    pump (400);
    EXPECT_FALSE (menu->isVisible());
    Link_Opener::setSpawner ({});
    editor->removeFromDesktop();
}
