// The 5 dB step of "Preamp" and the 2 dB step of the compressor knobs: the knob and its read-out show the value that
// plays, whatever the preset set; only what the user moves or types lands on the steps.
#include "panels/Knob1_Pre.h"
#include "panels/Knob2_Comp.h"
#include "tests/panels/Panel_Fixture.h"

#include <functional>

namespace
{
struct Stepped_Knobs : ::testing::Test
{
    void SetUp() override
    {
        QM_Plugin_Template::Knob_Weight = 1.0;
        processor = std::make_unique<QM_Plugin_Template>();
        pre = std::make_unique<Knob1_Pre> (*processor);
        comp = std::make_unique<Knob2_Comp> (*processor);
        for (juce::Component* panel : { (juce::Component*) pre.get(), (juce::Component*) comp.get() })
            panel->setBounds (0, 0, 365, 702);
    }
    void TearDown() override
    {
        QM_Plugin_Template::Step_Preamp = false;
        QM_Plugin_Template::Step_Comp = false;
        pre.reset();
        comp.reset();
        processor.reset();
    }
    std::unique_ptr<QM_Plugin_Template> processor;
    std::unique_ptr<Knob1_Pre> pre;
    std::unique_ptr<Knob2_Comp> comp;
};

juce::MouseEvent mouseAt (juce::Slider& slider, float y)
{
    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    const juce::Point<float> at (10.0f, y), start (10.0f, 300.0f);
    return juce::MouseEvent (source, at, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &slider, &slider, now,
                             start, now, 1, y != start.y);
}

// A wheel event over the slider, with no button held, at the current time (the slider ignores a repeated time).
juce::MouseEvent wheelAt (juce::Slider& slider)
{
    juce::Thread::sleep (2);
    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    const juce::Point<float> at (10.0f, 10.0f);
    return juce::MouseEvent (source, at, juce::ModifierKeys(), juce::MouseInputSource::defaultPressure, 0.0f, 0.0f,
                             0.0f, 0.0f, &slider, &slider, now, at, now, 0, false);
}
} // namespace

TEST_F (Stepped_Knobs, KnobAndReadOutShowWhatPlaysAndDragsAndTypedValuesLandOnTheSteps)
{
    struct Case
    {
        const char* id;
        std::function<Knob_QM_Mod&()> knob;
        std::function<void (bool)> option; // switches the option as the menu does and lets the panel follow
        double step, preset, nearStep;
        const char* presetText;
        const char* typed; // typed into the read-out
        double typedValue, typedStep, top; // what it plays without and with the option; the top step
    };
    const Case cases[] = {
        { "Preamp", [&]() -> Knob_QM_Mod& { return *pre->preampKnob; },
          [&] (bool on)
          {
              QM_Plugin_Template::Step_Preamp = on;
              pre->Step_Preamp_Change();
          },
          5.0, 12.3, 10.0, "12.3dB", "13.1", 13.1, 15.0, 80.0 },
        { "Threshold", [&]() -> Knob_QM_Mod& { return *comp->thresholdKnob; },
          [&] (bool on)
          {
              QM_Plugin_Template::Step_Comp = on;
              comp->applyStepOption();
          },
          2.0, -3.3, -4.0, "-3.3dB", "-3.3", -3.3, -4.0, 10.0 },
        { "Gain Makeup", [&]() -> Knob_QM_Mod& { return *comp->makeupKnob; },
          [&] (bool on)
          {
              QM_Plugin_Template::Step_Comp = on;
              comp->applyStepOption();
          },
          2.0, 7.3, 8.0, "7.3dB", "7.3 dB", 7.3, 8.0, 20.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto& knob = c.knob();
        auto& slider = *knob.slider;
        auto check = [&] (double expected, const char* when)
        {
            EXPECT_NEAR (plainValue (*processor, c.id), expected, 1.0e-4) << when;
            EXPECT_NEAR (slider.getValue(), plainValue (*processor, c.id), 1.0e-6) << when;
            EXPECT_EQ (knob.readOutText (1), knob.valueLabel->getText()) << when;
        };

        // A preset value off the steps, set with the option on and before the option is switched on.
        c.option (true);
        setPlain (*processor, c.id, (float) c.preset);
        check (c.preset, "set with the option on");
        EXPECT_EQ (knob.valueLabel->getText(), c.presetText);
        c.option (false);
        c.option (true);
        check (c.preset, "option switched on again");
        EXPECT_EQ (knob.valueLabel->getText(), c.presetText);

        // A drag: a pixel moves nothing; further, the value lands on a step (a full-range drag is the knob's drag
        // extent in pixels).
        const double span = slider.getMaximum() - slider.getMinimum();
        const double pixelsPerUnit = (double) slider.getMouseDragSensitivity() / span;
        slider.mouseDown (mouseAt (slider, 300.0f));
        slider.mouseDrag (mouseAt (slider, 299.0f));
        check (c.preset, "one pixel");
        // To two pixels short of the step nearest the preset value, then one step further.
        const float pixels = (float) ((c.preset - c.nearStep) * pixelsPerUnit) + 2.0f;
        slider.mouseDrag (mouseAt (slider, 300.0f + pixels));
        check (c.nearStep, "dragged");
        const float stepPixels = (float) (c.step * pixelsPerUnit);
        slider.mouseDrag (mouseAt (slider, 300.0f + pixels + stepPixels));
        check (c.nearStep - c.step, "a step further");
        slider.mouseUp (mouseAt (slider, 300.0f + pixels + stepPixels));
        EXPECT_EQ (std::fmod (slider.getValue() - slider.getMinimum(), c.step), 0.0);

        // A typed value lands on the nearest step, one above the range on the top step; automation afterwards plays
        // and shows as it comes.
        auto type = [&] (const char* text) { knob.valueLabel->setText (text, juce::sendNotificationSync); };
        type (c.typed);
        check (c.typedStep, "typed");
        type ("1000");
        check (c.top, "typed above the range");
        setPlain (*processor, c.id, (float) c.preset);
        check (c.preset, "automated after typing");

        // Without the option a drag moves, and a typed value plays, in the parameter's own steps.
        c.option (false);
        setPlain (*processor, c.id, (float) c.preset);
        slider.mouseDown (mouseAt (slider, 300.0f));
        slider.mouseDrag (mouseAt (slider, 300.0f - (float) (0.5 * pixelsPerUnit)));
        slider.mouseUp (mouseAt (slider, 300.0f - (float) (0.5 * pixelsPerUnit)));
        check (c.preset + 0.5, "without the option");
        type (c.typed);
        check (c.typedValue, "typed without the option");
    }
}

TEST_F (Stepped_Knobs, AWheelNotchGoesToTheNextStep)
{
    QM_Plugin_Template::Step_Preamp = true;
    pre->Step_Preamp_Change();
    auto& slider = *pre->preampKnob->slider;
    setPlain (*processor, "Preamp", 12.3f);
    juce::MouseWheelDetails notch { 0.0f, 0.05f, false, false, false };
    for (const double expected : { 15.0, 20.0 })
    {
        slider.mouseWheelMove (wheelAt (slider), notch);
        EXPECT_DOUBLE_EQ (slider.getValue(), expected);
        EXPECT_NEAR (plainValue (*processor, "Preamp"), expected, 1.0e-4);
    }
    notch.deltaY = -notch.deltaY;
    slider.mouseWheelMove (wheelAt (slider), notch);
    EXPECT_DOUBLE_EQ (slider.getValue(), 15.0);
}
