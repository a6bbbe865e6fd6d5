// The compressor panel in a real window, driven by real pointer events through the X server: every knob and button
// moves its parameter as a host sees it, drags follow the knob weight, and hovering or pressing near the selector
// decodes the other family ahead of the switch.
#include "panels/Knob2_Comp.h"
#include "processor/PluginProcessor.h"
#include "tests/panels/Panel_Fixture.h"
#include "tests/widgets/Real_Window.h"
#include "widgets/Picture_Cache.h"

#include <gtest/gtest.h>

namespace
{
struct Comp_Window_Test : Panel_Window_Fixture<Knob2_Comp>
{
    void SetUp() override
    {
        QM_Plugin_Template::Step_Comp = false;
        Panel_Window_Fixture::SetUp();
    }
};
} // namespace

using Compressor_Panel_Real_Events = Comp_Window_Test;

TEST_F (Compressor_Panel_Real_Events, EveryKnobDragIsAHostGestureOverTheWeightedDistance)
{
    CORVEX_REAL_WINDOW (w);
    w.show (*panel);
    // Half the weight: a full-range drag is 150 pixels instead of 300; set through the panel's common interface.
    QM_Plugin_Template::Knob_Weight = 0.5;
    static_cast<Section_Panel&> (*panel).KnobWeight_Change();

    const struct
    {
        const char* id;
        juce::Component* knob;
        juce::Slider* slider;
        float step; // the largest snap of the value, normalised
    } knobs[] = {
        { "Threshold", panel->thresholdKnob.get(), panel->thresholdKnob->slider.get(), 0.1f / 30.0f },
        { "Ratio", panel->ratioKnob.get(), panel->ratioKnob->slider.get(), 0.25f },
        { "Recovery", panel->recoveryKnob.get(), panel->recoveryKnob->slider.get(), 0.25f },
        { "Gain Makeup", panel->makeupKnob.get(), panel->makeupKnob->slider.get(), 0.1f / 20.0f },
        { "Comp Mix", panel->mixKnob.get(), panel->mixKnob->slider.get(), 0.1f / 100.0f },
    };
    for (const auto& k : knobs)
    {
        setNormalised (k.id, 0.5f);
        Real_Window::pump (30);
        host.reset();
        w.moveTo (*k.slider);
        w.press();
        w.moveBy (0, -30, 6); // a fifth of 150 pixels
        w.release();
        Real_Window::pump (80);
        const int i = index (k.id);
        EXPECT_EQ (host.begins[i], 1) << k.id;
        EXPECT_EQ (host.ends[i], 1) << k.id;
        EXPECT_GE (host.changes[i], 1) << k.id;
        EXPECT_NEAR (normalised (k.id), 0.7f, k.step * 0.5f + 0.01f) << k.id;
        EXPECT_TRUE (processor->presetEditedMark.exchange (false)) << k.id << ": a drag marks the preset edited";
    }

    // Four times the weight: the same 30 pixels move a quarter as far.
    QM_Plugin_Template::Knob_Weight = 2.0;
    static_cast<Section_Panel&> (*panel).KnobWeight_Change();
    setNormalised ("Comp Mix", 0.5f);
    w.moveTo (*panel->mixKnob->slider);
    w.press();
    w.moveBy (0, -30, 6);
    w.release();
    Real_Window::pump (80);
    EXPECT_NEAR (normalised ("Comp Mix"), 0.55f, 0.01f);
    w.clear();
}

TEST_F (Compressor_Panel_Real_Events, EveryButtonMovesItsParameter)
{
    CORVEX_REAL_WINDOW (w);
    w.show (*panel);
    processor->parameterState.copyState();
    processor->undoManager.clearUndoHistory();

    // The marks of the ratio and recovery scales: each click one host gesture, no edited mark.
    for (auto* id : { "Ratio", "Recovery" })
    {
        auto& steps = juce::String (id) == "Ratio" ? panel->ratioSteps : panel->recoverySteps;
        for (int k : { 0, 4, 1, 3, 2 })
        {
            host.reset();
            processor->presetEditedMark = false;
            w.moveTo (*steps[(size_t) k]);
            w.click();
            Real_Window::pump (60);
            EXPECT_EQ ((int) parameter (id).convertFrom0to1 (normalised (id)), k) << id << k;
            EXPECT_EQ (host.begins[index (id)], 1) << id << k;
            EXPECT_EQ (host.ends[index (id)], 1) << id << k;
            EXPECT_FALSE (processor->presetEditedMark.load()) << id << k;
        }
    }

    // The switches: the parameter flips and the click marks the preset edited.
    const struct
    {
        const char* id;
        juce::Component* target;
    } switches[] = { { "Nuance Slam", panel->nuanceButton->button.get() },
                     { "Comp Enable", panel->enableButton->toggle.get() } };
    for (const auto& s : switches)
    {
        const float before = normalised (s.id);
        host.reset();
        processor->presetEditedMark = false;
        w.moveTo (*s.target);
        w.click();
        Real_Window::pump (60);
        EXPECT_EQ (normalised (s.id), 1.0f - before) << s.id;
        EXPECT_GE (host.changes[index (s.id)], 1) << s.id;
        EXPECT_TRUE (processor->presetEditedMark.load()) << s.id;
    }
    EXPECT_EQ (panel->enableButton->imageComponent->getImage(), Picture_Cache::get (289));

    // The family selector: the other family at once, the parameter through the hidden slider.
    host.reset();
    processor->presetEditedMark = false;
    w.moveTo (*panel->modelSelector->toggle2);
    w.click();
    Real_Window::pump (100);
    EXPECT_EQ (normalised ("Comp Select"), 1.0f);
    EXPECT_GE (host.changes[index ("Comp Select")], 1);
    EXPECT_TRUE (processor->presetEditedMark.load());
    EXPECT_EQ (panel->panelPlate->getImage(), Picture_Cache::get (281));
    w.moveTo (*panel->modelSelector->toggle1);
    w.click();
    Real_Window::pump (100);
    EXPECT_EQ (normalised ("Comp Select"), 0.0f);
    EXPECT_EQ (panel->panelPlate->getImage(), Picture_Cache::get (280));
    w.clear();
}

TEST_F (Compressor_Panel_Real_Events, HoverAndPressDecodeTheOtherFamilyAheadOfTheSwitch)
{
    CORVEX_REAL_WINDOW (w);
    w.show (*panel);
    ASSERT_FALSE (panel->families[1].makeupPreloaded);
    for (auto& r : processor->compMeterRequests)
        r = false;

    const int before = panel->picturesLoaded;
    w.moveTo (*panel->hotSpots[1]);
    Real_Window::pump (40);
    EXPECT_TRUE (panel->families[1].makeupPreloaded);
    EXPECT_EQ (panel->picturesLoaded, before + 1);
    EXPECT_TRUE (processor->compMeterRequests[2].load()); // the "32" meter face may load too
    w.moveTo (*panel->hotSpots[9]);
    w.moveTo (*panel->hotSpots[1]);
    Real_Window::pump (40);
    EXPECT_EQ (panel->picturesLoaded, before + 1) << "hovering again decodes nothing";

    // Over the "32" segment: its mix and threshold strips; pressing it: the rest of the family, before the release.
    w.moveTo (*panel->modelSelector->toggle2);
    Real_Window::pump (40);
    EXPECT_TRUE (panel->families[1].mixPreloaded);
    EXPECT_TRUE (panel->families[1].thresholdPreloaded);
    EXPECT_FALSE (panel->families[1].loaded);
    w.press();
    Real_Window::pumpUntil ([&] { return panel->families[1].loaded; }, 500);
    EXPECT_TRUE (panel->families[1].loaded);
    EXPECT_EQ (panel->getShownModel(), 0);
    const int loaded = panel->picturesLoaded;
    w.release();
    Real_Window::pump (100);
    EXPECT_EQ (panel->getShownModel(), 1);
    EXPECT_EQ (panel->picturesLoaded, loaded) << "the switch found its pictures ready";
    w.clear();
}
