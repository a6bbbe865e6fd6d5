// The preamp and master panels in a real window, played with real pointer events through the X server: every knob
// and button moves its parameter as a host sees it, and knob drag distances follow the knob weight.
#include "editor/AF_Anime.h"
#include "tests/editor/Editor_Fixture.h"
#include "tests/panels/Panel_Fixture.h"
#include "tests/widgets/Real_Window.h"

#include "widgets/Picture_Cache.h"

#include <algorithm>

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

// A real drag of a knob, `pixels` upwards in `steps` moves, then the release.
void dragUp (Real_Window& w, Knob_QM_Mod& knob, int pixels, int steps)
{
    w.moveTo (*knob.slider);
    Real_Window::pump (60);
    w.press();
    Real_Window::pump (30);
    w.moveBy (0, -pixels, steps);
    Real_Window::pump (30);
    w.release();
    Real_Window::pump (80);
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
            dragUp (w, *k.knob, 40, 8);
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

// One rule in all four panels: a read-out the pointer left after a release goes when the pointer reaches a gap or a
// toggle of the panel (at the panel's next paint), one brought up by the host keeps its own time, and a gap's picture
// holders take the pointer the same way everywhere.
TEST_F (Panels_Real_Events, ReadOutsLeftByAReleaseGoAtTheGapsOfEveryPanel)
{
    CORVEX_REAL_WINDOW (w);
    auto editor = editorAt (1.0f);
    w.show (*editor);
    Real_Window::pump (300);
    auto& km = *editor->browser->knobMaster;
    struct Panel_Case
    {
        const char* id;
        Section_Panel* panel;
        Knob_QM_Mod* knob;
        juce::ImageComponent* holder;
    } cases[] = {
        { "Trim", km.knob1Pre.get(), km.knob1Pre->trimKnob.get(), km.knob1Pre->trimBackground.get() },
        { "Threshold", km.knob2Comp.get(), km.knob2Comp->thresholdKnob.get(), km.knob2Comp->thresholdBackground.get() },
        { "Hi Gain", km.knob3Eq.get(), km.knob3Eq->gainKnobs[0].get(), km.knob3Eq->gainBackgrounds[0].get() },
        { "Condition", km.knob4Mas.get(), km.knob4Mas->conditionKnob.get(), km.knob4Mas->conditionBackground.get() }
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        bool takesClicks = false, childrenTakeClicks = false;
        c.holder->getInterceptsMouseClicks (takesClicks, childrenTakeClicks);
        EXPECT_TRUE (takesClicks);
        // The panel's two largest gaps that the pointer really reaches (others lie under a neighbour).
        std::vector<juce::Label*> gaps;
        for (auto& h : c.panel->hotSpots)
            gaps.push_back (h.get());
        std::sort (gaps.begin(), gaps.end(),
                   [] (auto* a, auto* b) { return a->getWidth() * a->getHeight() > b->getWidth() * b->getHeight(); });
        std::vector<juce::Label*> reachable;
        for (auto* g : gaps)
        {
            w.moveTo (*g);
            Real_Window::pump (40);
            if (g->isMouseOver() && reachable.size() < 2)
                reachable.push_back (g);
        }
        ASSERT_EQ (reachable.size(), 2u);
        auto reach = [&] (int i)
        {
            w.moveTo (*reachable[(size_t) i]);
            Real_Window::pump (60);
            return reachable[(size_t) i]->isMouseOver();
        };
        ASSERT_TRUE (reach (0));

        // Brought up by the host: crossing the gaps leaves it up until its own delay ends.
        processor->parameterState.getParameter (c.id)->setValueNotifyingHost (0.3f);
        Real_Window::pump (60);
        ASSERT_TRUE (c.knob->labelBackground->isVisible());
        ASSERT_TRUE (reach (1));
        Real_Window::pump (100);
        EXPECT_TRUE (c.knob->labelBackground->isVisible());
        EXPECT_TRUE (Real_Window::pumpUntil ([&] { return !c.knob->labelBackground->isVisible(); }, 2000));

        // Left by a release: it stays while the pointer is on the knob's own parts, and goes at the next gap.
        dragUp (w, *c.knob, 20, 4);
        ASSERT_TRUE (c.knob->labelBackground->isVisible());
        EXPECT_EQ (c.knob->panelLabelState, 1);
        ASSERT_TRUE (reach (0));
        EXPECT_TRUE (Real_Window::pumpUntil ([&] { return !c.knob->labelBackground->isVisible(); }, 300));
        EXPECT_EQ (c.knob->panelLabelState, 3);
    }
}

// Hovering the "Analog Flavor" opener readies the closed panel: the tiles gather at their starting point and the
// pictures are decoded; the click then opens the panel with the tiles flying to their places.
TEST_F (Panels_Real_Events, HoveringTheFlavourOpenerRunsTheAnimationAndLoadsThePictures)
{
    CORVEX_REAL_WINDOW (w);
    auto editor = editorAt (1.0f);
    w.show (*editor);
    Real_Window::pump (300);
    auto& km = *editor->browser->knobMaster;
    auto& panel = *km.flavorPanel;
    ASSERT_FALSE (panel.isVisible());
    ASSERT_FALSE (panel.imagesLoaded);

    w.moveTo (*km.flavorOpener->button);
    ASSERT_TRUE (Real_Window::pumpUntil ([&] { return panel.imagesLoaded; }, 500));
    EXPECT_TRUE (panel.animator.isAnimating());
    EXPECT_FALSE (panel.isVisible());
    EXPECT_FALSE (panel.panelOpen);

    w.click();
    ASSERT_TRUE (Real_Window::pumpUntil ([&] { return panel.isVisible() && panel.panelOpen; }, 500));
    Real_Window::pump (400);
    for (int k = 0; k < AF_Anime::numFlavors; ++k)
        EXPECT_EQ (panel.flavorTiles[(size_t) k]->getBounds(), panel.tileTargets[(size_t) k]) << k;
    w.clear();
}
