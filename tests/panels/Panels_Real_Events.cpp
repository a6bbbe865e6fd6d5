// The preamp and master panels in a real window, played with real pointer events through the X server: every knob
// and button moves its parameter as a host sees it, and knob drag distances follow the knob weight.
#include "tests/editor/Editor_Fixture.h"
#include "tests/panels/Panel_Fixture.h"
#include "tests/widgets/Real_Window.h"

#include "widgets/Picture_Cache.h"

namespace
{
int indexOf (QM_Plugin_Template& p, const juce::String& id)
{
    auto& parameters = p.getParameters();
    for (int i = 0; i < parameters.size(); ++i)
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[i]);
            withId && withId->paramID == id)
            return i;
    return -1;
}

float normalised (QM_Plugin_Template& p, const char* id)
{
    return p.parameterState.getParameter (id)->getValue();
}
} // namespace

using Panels_Real_Events = Editor_Fixture;

TEST_F (Panels_Real_Events, EveryControlMovesItsParameterAndDragsFollowTheKnobWeight)
{
    CORVEX_REAL_WINDOW (w);
    auto editor = editorAt (1.0f);
    w.show (*editor);
    Real_Window::pump (300);
    auto& km = *editor->browser->knobMaster;
    auto& pre = *km.knob1Pre;
    auto& mas = *km.knob4Mas;
    Host_View host;
    processor->addListener (&host);

    // Knobs: a 40-pixel drag up moves the parameter by 40 / drag distance of its range; twice the weight halves it.
    struct Knob_Case
    {
        const char* id;
        Knob_QM_Mod* knob;
        int pixels;
    } knobs[] = { { "Trim", pre.trimKnob.get(), 300 },
                  { "Preamp", pre.preampKnob.get(), 400 },
                  { "Condition", mas.conditionKnob.get(), 300 },
                  { "MasterGain", mas.masterGainKnob.get(), 400 } };
    for (const double weight : { 1.0, 2.0 })
    {
        QM_Plugin_Template::Knob_Weight = weight;
        km.KnobWeight_Change();
        for (auto& k : knobs)
        {
            SCOPED_TRACE (juce::String (k.id) + " weight " + juce::String (weight));
            auto* parameter = processor->parameterState.getParameter (k.id);
            parameter->setValueNotifyingHost (0.3f);
            Real_Window::pump (40);
            const int index = indexOf (*processor, k.id);
            const int begins = host.begins[index], changes = host.changes[index];
            const float before = parameter->getValue();
            w.moveTo (*k.knob->slider);
            Real_Window::pump (60);
            w.press();
            Real_Window::pump (30);
            w.moveBy (0, -40, 8);
            Real_Window::pump (30);
            w.release();
            Real_Window::pump (80);
            EXPECT_EQ (host.begins[index], begins + 1);
            EXPECT_EQ (host.ends[index], host.begins[index]);
            EXPECT_GT (host.changes[index], changes);
            const double expected = 40.0 / (double) (int) ((float) k.pixels * (float) weight);
            EXPECT_NEAR (parameter->getValue() - before, expected, 0.35 * expected);
            // The read-out stays after the drag until the pointer goes to a gap, then it goes.
            EXPECT_TRUE (k.knob->labelBackground->isVisible());
            w.moveTo (*km.overlayLabel, { 1400, 400 });
            EXPECT_TRUE (Real_Window::pumpUntil ([&] { return !k.knob->labelBackground->isVisible(); }, 1000));
        }
    }
    QM_Plugin_Template::Knob_Weight = 1.0;
    km.KnobWeight_Change();

    // Hovering the model selector decodes every "Preamp" strip ahead of a switch.
    w.moveTo (*pre.modelSelector);
    Real_Window::pump (60);
    for (int m = 0; m < 3; ++m)
    {
        EXPECT_TRUE (pre.preampStripLoaded (m));
        EXPECT_TRUE (Picture_Cache::isDecoded (pre.preampStrip (m)));
    }

    // Buttons: each click changes its parameter as the host sees it.
    struct Button_Case
    {
        const char* id;
        juce::Component* target;
        float expected;
    } buttons[]
        = { { "Preamp Select", pre.modelSelector->toggle3.get(), 1.0f },
            { "Preamp Select", pre.modelSelector->toggle1.get(), 0.0f },
            { "LINE MIC", pre.lineMicSelector->toggle2.get(), 1.0f },
            { "LINE MIC", pre.lineMicSelector->toggle1.get(), 0.0f },
            { "Preamp Enable", pre.preampEnable->toggle.get(), 1.0f - normalised (*processor, "Preamp Enable") },
            { "OverSampling", mas.overSamplingButton->button.get(), 1.0f },
            { "Routing", mas.routingButton->button.get(), 1.0f - normalised (*processor, "Routing") },
            { "Power", mas.powerButton->toggle.get(), 1.0f - normalised (*processor, "Power") } };
    for (auto& b : buttons)
    {
        SCOPED_TRACE (b.id);
        const int index = indexOf (*processor, b.id);
        const int changes = host.changes[index];
        processor->presetEditedMark = false;
        editor->browser->editedA = false;
        w.moveTo (*b.target);
        Real_Window::pump (40);
        w.click();
        EXPECT_TRUE (Real_Window::pumpUntil ([&] { return normalised (*processor, b.id) == b.expected; }, 1000));
        EXPECT_GT (host.changes[index], changes);
        // A click with the pointer there marks the preset (the browser takes the mark at its next paint).
        EXPECT_TRUE (processor->presetEditedMark.load() || editor->browser->editedA);
    }
    EXPECT_EQ (pre.modelSelector->selection(), 1);
    EXPECT_TRUE (pre.lineMicSelector->toggle1->getToggleState());

    // Pressing on the model already selected hides the stereo Line/Mic overlay until the release.
    ASSERT_TRUE (pre.lineMicOverlay->isVisible());
    w.moveTo (*pre.modelSelector->toggle1);
    Real_Window::pump (40);
    w.press();
    Real_Window::pump (60);
    EXPECT_FALSE (pre.lineMicOverlay->isVisible());
    w.release();
    Real_Window::pump (60);
    EXPECT_TRUE (pre.lineMicOverlay->isVisible());
    EXPECT_EQ (pre.modelSelector->selection(), 1);

    // The oversampling click is applied once it settled and the button is released.
    EXPECT_TRUE (Real_Window::pumpUntil ([&] { return !mas.isOverSamplingPending(); }, 2000));

    processor->removeListener (&host);
    w.clear();
}
