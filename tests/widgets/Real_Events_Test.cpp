// The knobs and buttons in a real window, driven by real pointer and key events through the X server: what a host
// sees of a drag, the reset click, typed entry, the buttons' faces, and changes arriving from another thread.
#include "Real_Window.h"
#include "processor/PluginProcessor.h"
#include "widgets/Double_Image_Button.h"
#include "widgets/Knob_QM_Mod.h"
#include "widgets/Picture_Cache.h"
#include "widgets/Single_Image_Button.h"
#include "widgets/Triple_Image_Button.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// What a host hears of the "Trim" parameter.
struct Host_View : juce::AudioProcessorListener
{
    explicit Host_View (int index)
        : watched (index)
    {
    }
    void audioProcessorParameterChanged (juce::AudioProcessor*, int i, float) override { changes += i == watched; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override { }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int i) override { begins += i == watched; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int i) override { ends += i == watched; }
    int watched, changes = 0, begins = 0, ends = 0;
};

// A "Trim" knob as the preamp panel builds it: 81-frame strip drawn at 0.8, the read-out plate at 0.4, one decimal
// and "dB", fades on, reset to 0 dB.
struct Trim_Knob : juce::Component
{
    QM_Plugin_Template& processor;
    Knob_QM_Mod knob;
    juce::ImageComponent scale;

    Trim_Knob (QM_Plugin_Template& p, int hoverDelay = 1200)
        : processor (p)
        , knob (p, "Trim", 300, 12.6f, hoverDelay)
    {
        setSize (300, 260);
        scale.setImage (Picture_Cache::get (354), juce::RectanglePlacement::stretchToFit);
        scale.setBounds (40, 40, 85, 84);
        addAndMakeVisible (scale);
        knob.stripImage = Picture_Cache::get (361);
        knob.frameCount = 81;
        knob.horizontalStrip = false;
        knob.imageScale = 0.8f;
        knob.sliderX = knob.sliderY = 0;
        knob.slider->setImage (knob.stripImage, 81, false);
        knob.setBounds (40, 40, 90, 95);
        knob.Resize (1.0f);
        knob.labelMode = 1;
        knob.labelDecimals = 1;
        knob.labelSuffix = "dB";
        knob.fadeLabels = true;
        knob.clickWithoutDrag = true;
        knob.resetValue = 0.0f;
        knob.setLabel2 (Picture_Cache::get (355), 5.0f, 70.0f, 5.0f, 70.0f, 0.4f, 1.0f, 0.0f);
        addAndMakeVisible (knob);
    }

    juce::RangedAudioParameter& parameter() { return *processor.parameterState.getParameter ("Trim"); }
    float value() { return parameter().convertFrom0to1 (parameter().getValue()); }
    bool shown() const { return knob.labelBackground->isVisible(); }
    juce::String text() const { return knob.valueLabel->getText(); }
};

int parameterIndex (QM_Plugin_Template& p, const char* id)
{
    return p.parameterState.getParameter (id)->getParameterIndex();
}
} // namespace

TEST (Real_Events, DragIsOneGestureOneUndoStepAndPutsThePointerBack)
{
    CORVEX_REAL_WINDOW (w);
    QM_Plugin_Template processor;
    Trim_Knob ui (processor);
    w.show (ui);
    processor.parameterState.copyState();
    processor.undoManager.clearUndoHistory();
    Host_View host (parameterIndex (processor, "Trim"));
    processor.addListener (&host);

    w.moveTo (*ui.knob.slider);
    const auto pressedAt = w.pointer();
    w.press();
    // 75 pixels up of a 300-pixel full-range drag: a quarter of -10 .. +10 dB.
    w.moveBy (0, -75, 15);
    EXPECT_TRUE (ui.shown()); // up at once, held during the drag
    w.release();
    Real_Window::pump (100);
    processor.removeListener (&host);

    EXPECT_FLOAT_EQ (ui.value(), 5.0f);
    EXPECT_EQ (host.begins, 1);
    EXPECT_EQ (host.ends, 1);
    EXPECT_GE (host.changes, 5); // the host follows the drag, not only its end
    EXPECT_EQ (ui.knob.slider->frameIndex, 60);
    EXPECT_TRUE (ui.shown());
    EXPECT_EQ (ui.text(), "5.0dB");
    // The pointer was hidden and unbounded during the drag, and reappears where the press started.
    EXPECT_EQ (w.pointer(), pressedAt);

    // One undo step takes the whole drag back.
    processor.parameterState.copyState();
    ASSERT_TRUE (processor.undoManager.undo());
    EXPECT_FLOAT_EQ (ui.value(), 0.0f);
    EXPECT_EQ (ui.knob.slider->getValue(), 0.0);
    EXPECT_FALSE (processor.undoManager.canUndo());
    w.clear();
}

TEST (Real_Events, DragFarPastTheEndStopsThereAndComesBackWithoutAJump)
{
    CORVEX_REAL_WINDOW (w);
    QM_Plugin_Template processor;
    Trim_Knob ui (processor);
    w.show (ui);
    w.moveTo (*ui.knob.slider);
    w.press();
    w.moveBy (0, 200, 10); // 10 dB is 150 pixels down: the knob stops at -10
    EXPECT_FLOAT_EQ (ui.value(), -10.0f);
    w.moveBy (0, -30, 3); // back up: from where the drag stands, no jump
    const float back = ui.value();
    EXPECT_GE (back, -10.0f);
    EXPECT_LE (back, -8.0f + 0.05f);
    w.release();
    w.clear();
}

TEST (Real_Events, DragRunsOnPastTheScreenEdge)
{
    // The knob sits about 170 pixels below the top of the screen; a 250-pixel drag upwards goes through the edge, where
    // the hidden pointer is put back to the knob's centre and the drag carries on.
    CORVEX_REAL_WINDOW (w);
    QM_Plugin_Template processor;
    Trim_Knob ui (processor);
    w.show (ui);
    ui.parameter().setValueNotifyingHost (0.0f); // -10 dB
    w.moveTo (*ui.knob.slider);
    ASSERT_LT (w.pointer().y, 250);
    w.press();
    w.moveBy (0, -250, 50);
    w.release();
    Real_Window::pump (60);
    // Bounded by the screen, the knob would stop near +1.3 dB. Unbounded it goes on to -10 + 250 / 300 x 20 = 6.7 dB,
    // less the part of the one step that crossed the edge: the X server holds the pointer at the edge until the warp.
    EXPECT_GE (ui.value(), 6.3f);
    EXPECT_LE (ui.value(), 6.7f + 1.0e-4f);
    w.clear();
}

TEST (Real_Events, ModifierClickResetsAndAModifierDragDoesNot)
{
    CORVEX_REAL_WINDOW (w);
    QM_Plugin_Template processor;
    Trim_Knob ui (processor);
    w.show (ui);
    ui.parameter().setValueNotifyingHost (ui.parameter().convertTo0to1 (4.0f));
    Host_View host (parameterIndex (processor, "Trim"));
    processor.addListener (&host);

    for (const char* modifier : { "Shift_L", "Control_L" })
    {
        ui.parameter().setValueNotifyingHost (ui.parameter().convertTo0to1 (4.0f));
        w.moveTo (*ui.knob.slider);
        w.keyDown (modifier);
        w.click();
        w.keyUp (modifier);
        Real_Window::pump (60);
        EXPECT_FLOAT_EQ (ui.value(), 0.0f) << modifier;
        EXPECT_TRUE (ui.shown()) << modifier;
        EXPECT_EQ (ui.text(), "0.0dB") << modifier;
    }
    processor.removeListener (&host);
    // Per click: the press and release (an empty gesture) and the reset's own gesture.
    EXPECT_EQ (host.begins, host.ends);

    // With Shift held through a drag the drag counts, not the reset.
    w.moveTo (*ui.knob.slider);
    w.keyDown ("Shift_L");
    w.press();
    w.moveBy (0, -30, 5);
    w.release();
    w.keyUp ("Shift_L");
    Real_Window::pump (60);
    EXPECT_FLOAT_EQ (ui.value(), 2.0f);
    w.clear();
}

TEST (Real_Events, DoubleClickTypesAValueReturnKeepsItEscapeDiscardsIt)
{
    CORVEX_REAL_WINDOW (w);
    QM_Plugin_Template processor;
    Trim_Knob ui (processor);
    w.show (ui);
    processor.parameterState.copyState();
    processor.undoManager.clearUndoHistory();

    w.moveTo (*ui.knob.slider);
    w.doubleClick();
    ASSERT_TRUE (Real_Window::pumpUntil ([&ui] { return ui.knob.valueLabel->isBeingEdited(); }));
    auto* editor = ui.knob.valueLabel->getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getText(), "0.0dB");
    EXPECT_TRUE (editor->hasKeyboardFocus (true));
    w.type ("-3.5");
    EXPECT_EQ (editor->getText(), "-3.5"); // the whole text was selected, so typing replaced it
    // The editor keeps itself centred on the read-out.
    const auto e = editor->getBounds();
    EXPECT_LE (std::abs ((ui.knob.valueLabel->getWidth() - e.getRight()) - e.getX()), 4);
    w.tap ("Return");
    Real_Window::pump (60);
    EXPECT_FALSE (ui.knob.valueLabel->isBeingEdited());
    EXPECT_FLOAT_EQ (ui.value(), -3.5f);
    EXPECT_EQ (ui.text(), "-3.5dB");

    w.doubleClick();
    ASSERT_TRUE (Real_Window::pumpUntil ([&ui] { return ui.knob.valueLabel->isBeingEdited(); }));
    w.type ("7");
    w.tap ("Escape");
    Real_Window::pump (60);
    EXPECT_FALSE (ui.knob.valueLabel->isBeingEdited());
    EXPECT_FLOAT_EQ (ui.value(), -3.5f);

    // Typing "nan" is refused and keeps the value.
    w.doubleClick();
    ASSERT_TRUE (Real_Window::pumpUntil ([&ui] { return ui.knob.valueLabel->isBeingEdited(); }));
    w.type ("nan");
    w.tap ("Return");
    Real_Window::pump (60);
    EXPECT_FLOAT_EQ (ui.value(), -3.5f);
    EXPECT_EQ (ui.text(), "-3.5dB");

    // The typed value was one undo step.
    processor.parameterState.copyState();
    ASSERT_TRUE (processor.undoManager.undo());
    EXPECT_FLOAT_EQ (ui.value(), 0.0f);
    w.clear();
}

TEST (Real_Events, RestingShowsTheReadOutAfterTheHoverDelayAndLeavingHidesIt)
{
    CORVEX_REAL_WINDOW (w);
    QM_Plugin_Template processor;
    Trim_Knob ui (processor, 400);
    w.show (ui);
    w.moveTo (*ui.knob.slider);
    Real_Window::pump (200);
    EXPECT_FALSE (ui.shown());
    EXPECT_TRUE (Real_Window::pumpUntil ([&ui] { return ui.shown(); }, 1000));
    EXPECT_EQ (ui.text(), "0.0dB");
    Real_Window::pump (100); // faded in
    EXPECT_EQ (ui.knob.valueLabel->getAlpha(), 1.0f);
    w.moveTo (ui, { 250, 230 }); // off the knob
    EXPECT_TRUE (Real_Window::pumpUntil ([&ui] { return !ui.shown(); }, 500));
    w.clear();
}

namespace
{
juce::Image solid (juce::uint32 argb)
{
    juce::Image image (juce::Image::ARGB, 60, 30, true);
    image.clear (image.getBounds(), juce::Colour (argb));
    return image;
}

int red (const juce::ImageComponent& c)
{
    return c.getImage().isValid() ? c.getImage().getPixelAt (2, 2).getRed() : -1;
}

// A panel's part in a selector: a click on a segment selects it, the others go off, the faces follow.
struct Selector_Owner : juce::Button::Listener
{
    std::vector<juce::ToggleButton*> toggles;
    std::function<void()> changed;
    void buttonClicked (juce::Button* b) override
    {
        for (auto* t : toggles)
            t->setToggleState (t == b, juce::dontSendNotification);
        changed();
    }
};

struct Buttons : juce::Component
{
    Double_Image_Button two;
    Triple_Image_Button three;
    Single_Image_Button power;
    Selector_Owner twoOwner, threeOwner;
    struct Power_Owner : juce::Button::Listener
    {
        Single_Image_Button* b = nullptr;
        void buttonClicked (juce::Button*) override { b->Change_Image(); }
    } powerOwner;

    explicit Buttons (QM_Plugin_Template& p)
        : two (p, "", "", true)
        , three (p)
        , power (p, "Power")
    {
        setSize (600, 300);
        // Picture n is red n x 10; lights are separate colours.
        std::vector<juce::Image> pictures;
        for (int n = 0; n <= 12; ++n)
            pictures.push_back (solid (0xff000000u | (juce::uint32) (n * 10) << 16));
        two.setBounds (20, 20, 120, 30);
        for (auto* c : { two.imageComponent.get(), two.light1.get(), two.light2.get() })
            c->setBounds (0, 0, 120, 30);
        two.toggle1->setBounds (0, 0, 60, 30);
        two.toggle2->setBounds (60, 0, 60, 30);
        two.toggle1->setToggleState (true, juce::dontSendNotification);
        two.setImage (pictures[1], pictures[2], pictures[3], pictures[4], pictures[5], pictures[6], pictures[7],
                      pictures[8]);
        two.set_Light_Image (solid (0xff00ff00), 1.0f, solid (0xff0000ff), 1.0f);
        addAndMakeVisible (two);
        three.setBounds (20, 100, 180, 30);
        for (auto* c : { three.imageComponent.get(), three.light1.get(), three.light2.get(), three.light3.get() })
            c->setBounds (0, 0, 180, 30);
        three.toggle1->setBounds (0, 0, 60, 30);
        three.toggle2->setBounds (60, 0, 60, 30);
        three.toggle3->setBounds (120, 0, 60, 30);
        three.toggle1->setToggleState (true, juce::dontSendNotification);
        three.set_Light_Image (solid (0xff00ff00), 1.0f, solid (0xff0000ff), 1.0f, solid (0xffffff00), 1.0f);
        three.setImage (pictures[1], pictures[2], pictures[3], pictures[4], pictures[5], pictures[6], pictures[7],
                        pictures[8], pictures[9], pictures[10], pictures[11], pictures[12]);
        addAndMakeVisible (three);
        power.setBounds (20, 180, 60, 30);
        power.imageComponent->setBounds (0, 0, 60, 30);
        power.toggle->setBounds (0, 0, 60, 30);
        power.setImage (pictures[11], pictures[12]);
        addAndMakeVisible (power);

        twoOwner.toggles = { two.toggle1.get(), two.toggle2.get() };
        twoOwner.changed = [this] { two.Change_Image(); };
        threeOwner.toggles = { three.toggle1.get(), three.toggle2.get(), three.toggle3.get() };
        threeOwner.changed = [this] { three.Change_Image(); };
        for (auto* t : twoOwner.toggles)
            t->addListener (&twoOwner);
        for (auto* t : threeOwner.toggles)
            t->addListener (&threeOwner);
        powerOwner.b = &power;
        power.toggle->addListener (&powerOwner);
    }
    ~Buttons() override
    {
        for (auto* t : twoOwner.toggles)
            t->removeListener (&twoOwner);
        for (auto* t : threeOwner.toggles)
            t->removeListener (&threeOwner);
        power.toggle->removeListener (&powerOwner);
    }
};
} // namespace

TEST (Real_Events, ButtonsShowPressedFacesWhileHeldAndLightTheSelection)
{
    CORVEX_REAL_WINDOW (w);
    QM_Plugin_Template processor;
    Buttons ui (processor);
    w.show (ui);

    // Two-way selector, first selected: holding the second segment shows picture 5 and darkens nothing lit.
    EXPECT_EQ (red (*ui.two.imageComponent), 20);
    EXPECT_TRUE (ui.two.light1->isVisible());
    w.moveTo (*ui.two.toggle2);
    w.press();
    EXPECT_EQ (red (*ui.two.imageComponent), 50);
    w.release();
    Real_Window::pump (40);
    EXPECT_EQ (red (*ui.two.imageComponent), 30); // second selected
    EXPECT_FALSE (ui.two.light1->isVisible());
    EXPECT_TRUE (ui.two.light2->isVisible());
    // Holding the selected segment: picture 7 and its light dark while held.
    w.press();
    EXPECT_EQ (red (*ui.two.imageComponent), 70);
    EXPECT_FALSE (ui.two.light2->isVisible());
    w.release();
    Real_Window::pump (40);
    EXPECT_EQ (red (*ui.two.imageComponent), 30);
    EXPECT_TRUE (ui.two.light2->isVisible());

    // Three-way selector, first selected: holding the third shows picture 4 + 0 + 2 = 6, then the third lights.
    w.moveTo (*ui.three.toggle3);
    w.press();
    EXPECT_EQ (red (*ui.three.imageComponent), 60);
    EXPECT_FALSE (ui.three.light3->isVisible());
    w.release();
    Real_Window::pump (40);
    EXPECT_EQ (red (*ui.three.imageComponent), 30);
    EXPECT_TRUE (ui.three.light3->isVisible());
    EXPECT_FALSE (ui.three.light1->isVisible());
    // Third selected: holding the second shows picture 4 + 6 + 1 = 11.
    w.moveTo (*ui.three.toggle2);
    w.press();
    EXPECT_EQ (red (*ui.three.imageComponent), 110);
    // Sliding off before the release: the toggle does not click, the face goes back to the selection.
    w.moveTo (ui, { 400, 250 });
    w.release();
    Real_Window::pump (40);
    EXPECT_EQ (red (*ui.three.imageComponent), 30);

    // The power switch: a click is one complete gesture on "Power", and its face follows.
    Host_View host (parameterIndex (processor, "Power"));
    processor.addListener (&host);
    EXPECT_EQ (red (*ui.power.imageComponent), 110); // on
    w.moveTo (*ui.power.toggle);
    w.click();
    Real_Window::pump (40);
    processor.removeListener (&host);
    EXPECT_EQ (processor.parameterState.getParameter ("Power")->getValue(), 0.0f);
    EXPECT_EQ (red (*ui.power.imageComponent), 120); // off
    EXPECT_EQ (host.begins, 1);
    EXPECT_EQ (host.ends, 1);
    EXPECT_EQ (host.changes, 1);
    w.clear();
}

TEST (Real_Events, ChangeFromAnotherThreadReachesTheKnobAndItsReadOut)
{
    CORVEX_REAL_WINDOW (w);
    QM_Plugin_Template processor;
    Trim_Knob ui (processor);
    w.show (ui); // the pointer rests away from the knob
    std::thread automation (
        [&ui]
        {
            auto& p = ui.parameter();
            p.beginChangeGesture();
            p.setValueNotifyingHost (p.convertTo0to1 (-6.5f));
            p.endChangeGesture();
        });
    automation.join();
    ASSERT_TRUE (Real_Window::pumpUntil ([&ui] { return ui.knob.slider->getValue() == -6.5; }));
    EXPECT_EQ (ui.knob.slider->frameIndex, 14); // (-6.5 + 10) / 20 x 80 = 14
    EXPECT_TRUE (ui.shown());
    EXPECT_EQ (ui.text(), "-6.5dB");
    // With the pointer elsewhere the read-out goes 800 ms after the last change.
    Real_Window::pump (400);
    EXPECT_TRUE (ui.shown());
    EXPECT_TRUE (Real_Window::pumpUntil ([&ui] { return !ui.shown(); }, 1500));
    w.clear();
}
