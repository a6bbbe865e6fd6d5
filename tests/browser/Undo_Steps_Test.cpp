// Undo after quick actions: each action is its own step, even when the next one follows before the parameter tree's
// timer or a repaint has recorded anything. A twin plug-in plays the same actions at leisure and shows what the user
// saw before the last action (and after it, for the redo).
#include "browser/BrowserComponent.h"
#include "tests/browser/Browser_Fixture.h"

#include <functional>
#include <vector>

namespace
{
struct Seen
{
    int slot = 0;
    juce::String name;
    std::vector<float> values;
};

// One plug-in with its browser (and with it the section panels), as the editor holds them.
struct Plugin
{
    Plugin()
    {
        browser = std::make_unique<BrowserComponent> (processor);
        browser->setBounds (0, 0, 1456, 832);
    }
    ~Plugin() { browser.reset(); }

    void paint()
    {
        juce::Image image (juce::Image::ARGB, 4, 4, true);
        juce::Graphics g (image);
        browser->paint (g);
    }
    // At leisure: messages delivered, the tree caught up, the browser repainted.
    void settle()
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        processor.parameterState.copyState();
        paint();
        paint();
    }
    Seen seen() const
    {
        Seen s { browser->activeSlot, browser->presetNameLabel->getText(), {} };
        for (auto* parameter : processor.getParameters())
            s.values.push_back (parameter->getValue());
        return s;
    }

    QM_Plugin_Template processor;
    std::unique_ptr<BrowserComponent> browser;
};

using Action = std::function<void (Plugin&)>;

void slotA (Plugin& p)
{
    p.browser->switchSlot (0);
}
void slotB (Plugin& p)
{
    p.browser->switchSlot (1);
}
void next (Plugin& p)
{
    p.browser->stepPreset (1);
}

// A mouse event on a component, pressed at `from`.
juce::MouseEvent mouseEvent (juce::Component& c, juce::Point<float> at, juce::Point<float> from,
                             juce::ModifierKeys mods)
{
    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (source, at, mods, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c,
                             now, from, now, 1, at != from);
}

// A modifier click without drag on the "Trim" knob puts it back to its reset value.
void resetTrim (Plugin& p)
{
    auto& knob = *p.browser->knobMaster->knob1Pre->trimKnob;
    const juce::Point<float> at (5.0f, 5.0f);
    knob.clickWithoutDrag = true;
    knob.mouseUp (mouseEvent (*knob.slider, at, at, juce::ModifierKeys (juce::ModifierKeys::shiftModifier)));
}

// A drag of 100 pixels up on the compressor's "Ratio" knob.
void ratioDrag (Plugin& p)
{
    auto& slider = *p.browser->knobMaster->knob2Comp->ratioKnob->slider;
    const juce::Point<float> from (10.0f, 200.0f), to (10.0f, 100.0f);
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    slider.mouseDown (mouseEvent (slider, from, from, left));
    slider.mouseDrag (mouseEvent (slider, to, from, left));
    slider.mouseUp (mouseEvent (slider, to, from, left));
}

// A value typed into a knob's read-out.
Action typed (const char* knobName, const char* text)
{
    return [knobName, text] (Plugin& p)
    {
        auto& pre = *p.browser->knobMaster->knob1Pre;
        auto& knob = juce::String (knobName) == "Trim" ? *pre.trimKnob : *pre.preampKnob;
        knob.valueLabel->setText (text, juce::sendNotificationSync);
    };
}

Action preampModel (int k)
{
    return [k] (Plugin& p)
    {
        auto& pre = *p.browser->knobMaster->knob1Pre;
        pre.buttonClicked (pre.selectorToggles[(size_t) k]);
    };
}

// A click on the master panel's "Routing" switch: the press, then the click.
void routingClick (Plugin& p)
{
    auto& button = *p.browser->knobMaster->knob4Mas->routingButton->button;
    button.setState (juce::Button::buttonDown);
    button.setToggleState (!button.getToggleState(), juce::sendNotificationSync);
    button.setState (juce::Button::buttonNormal);
}

void openFactoryList (Plugin& p)
{
    p.browser->factoryPane (0).setVisible (true);
    p.paint(); // an open pane loads what is picked
}

// A click on a row of slot A's factory list.
Action pickRow (int row)
{
    return [row] (Plugin& p)
    {
        auto& pane = p.browser->factoryPane (0);
        pane.presetList->selectRow (row);
        pane.presetModel->itemClicked = true;
    };
}

void expectSame (const Seen& actual, const Seen& expected, const juce::String& what)
{
    EXPECT_EQ (actual.slot, expected.slot) << what;
    EXPECT_EQ (actual.name, expected.name) << what;
    ASSERT_EQ (actual.values.size(), expected.values.size());
    for (size_t i = 0; i < actual.values.size(); ++i)
        EXPECT_NEAR (actual.values[i], expected.values[i], 1.0e-6f) << what << ": parameter " << (int) i;
}

class Undo_Steps_Test : public Browser_Fixture
{
protected:
    void SetUp() override
    {
        Browser_Fixture::SetUp();
        FileManager::Factory_Preset_Import();
    }
};
} // namespace

TEST_F (Undo_Steps_Test, QuickActionsThenUndoGiveBackWhatTheUserSawBeforeTheLastOne)
{
    struct Case
    {
        const char* name;
        std::vector<Action> setUp; // played at leisure
        std::vector<Action> actions; // played as fast as a user clicks; the last one is undone
    };
    const std::vector<Case> cases {
        { "A, B, A, then Undo", { next, slotB, next, next }, { slotA, slotB, slotA } },
        { "Next, Next, then Undo", {}, { next, next } },
        { "a knob reset, then an A/B switch, then Undo",
          { next, slotB, next, next, slotA, typed ("Trim", "4.5") },
          { resetTrim, slotB } },
        { "a typed value, then a list pick, then Undo",
          { next, openFactoryList },
          { typed ("Trim", "-3.3"), pickRow (5) } },
        { "a typed value, then a preamp model click, then Undo",
          { next },
          { typed ("Preamp", "12.3"), preampModel (2) } },
        { "a typed value, then a Ratio drag, then Undo", { next }, { typed ("Trim", "1.1"), ratioDrag } },
        { "a typed value, then a Routing click, then Undo", { next }, { typed ("Trim", "2.2"), routingClick } },
        { "a preamp model click, then a LINE/MIC click, then Undo",
          {},
          { preampModel (2),
            [] (Plugin& p)
            {
                auto& pre = *p.browser->knobMaster->knob1Pre;
                pre.buttonClicked (pre.lineMicSelector->toggle2.get());
            } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Plugin user, twin;
        for (auto* p : { &user, &twin })
        {
            p->settle();
            for (const auto& action : c.setUp)
            {
                action (*p);
                p->settle();
            }
        }
        ASSERT_FALSE (c.actions.empty());
        // Every action changes what the user sees (so that an Undo of the wrong step shows).
        auto play = [&twin] (const Action& action)
        {
            const auto was = twin.seen();
            action (twin);
            twin.settle();
            const auto is = twin.seen();
            EXPECT_TRUE (is.slot != was.slot || is.values != was.values);
            return is;
        };
        for (size_t i = 0; i + 1 < c.actions.size(); ++i)
            play (c.actions[i]);
        const auto before = twin.seen();
        const auto after = play (c.actions.back());

        // The user: no repaint between the clicks and no wait for the tree's timer (20 ms to half a second). The
        // messages a click posts are delivered before the next click, as the host's message loop does: a 5 ms turn
        // of the loop, a third of the 16 ms between quick clicks (a panel's click reaches its parameter that way).
        for (const auto& action : c.actions)
        {
            action (user);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        }
        user.browser->undoAction();
        user.paint();
        expectSame (user.seen(), before, "after Undo");
        user.browser->redoAction();
        user.paint();
        expectSame (user.seen(), after, "after Redo");
    }
}

TEST_F (Undo_Steps_Test, AfterUndoingASwitchBothSlotsKeepTheirOwnValues)
{
    Plugin p;
    p.settle();
    for (const auto& action : std::vector<Action> { next, slotB, next, next, slotA })
    {
        action (p);
        p.settle();
    }
    const auto a = p.seen();
    slotB (p);
    p.settle();
    const auto b = p.seen();
    ASSERT_NE (a.values, b.values);

    // Quick A, B, A and Undo: B is active with its own values, and A is still in the other slot.
    for (const auto& action : std::vector<Action> { slotA, slotB, slotA })
        action (p);
    p.browser->undoAction();
    p.paint();
    expectSame (p.seen(), b, "after Undo");
    slotA (p);
    p.paint();
    expectSame (p.seen(), a, "back to A");
    slotB (p);
    p.paint();
    expectSame (p.seen(), b, "back to B");
}

TEST_F (Undo_Steps_Test, NextNextUndoLoadsTheFirstPresetAgain)
{
    Plugin p;
    p.settle();
    next (p);
    next (p);
    p.browser->undoAction();
    p.paint();
    EXPECT_EQ (p.browser->presetNameLabel->getText(), "Acoustic British Vintage");
    EXPECT_FLOAT_EQ (p.processor.parameterState.getParameter ("Preamp Select")->getValue(), 0.5f);
}
