// The equaliser panel in a real window, driven by real pointer events through the X server: every knob, mark and
// switch moves its parameter as a host sees it, drags follow the knob weight, and hovering or pressing the selector
// decodes a model ahead of the switch.
#include "panels/Knob3_EQ.h"
#include "processor/PluginProcessor.h"
#include "tests/panels/Panel_Fixture.h"
#include "tests/widgets/Real_Window.h"
#include "widgets/Picture_Cache.h"

#include <gtest/gtest.h>

using Equaliser_Panel_Real_Events = Panel_Window_Fixture<Knob3_EQ>;

TEST_F (Equaliser_Panel_Real_Events, EveryKnobDragIsAHostGestureOverTheWeightedDistance)
{
    CORVEX_REAL_WINDOW (w);
    w.show (*panel);
    QM_Plugin_Template::Knob_Weight = 0.5; // 150 pixels for the full range
    static_cast<Section_Panel&> (*panel).KnobWeight_Change();

    struct Knob
    {
        const char* id;
        juce::Slider* slider;
        int choices; // 0: continuous
    };
    std::vector<Knob> knobs;
    const char* gains[] = { "Hi Gain", "Mid Gain", "Low Gain" };
    for (int g = 0; g < 3; ++g)
        knobs.push_back ({ gains[g], panel->gainKnobs[(size_t) g]->slider.get(), 0 });
    for (int b = 0; b < Knob3_EQ::numBands; ++b)
        knobs.push_back ({ Knob3_EQ::bandParameters[b], panel->bandKnobs[(size_t) b]->slider.get(),
                           Knob3_EQ::bandChoices[b] });

    for (const auto& k : knobs)
    {
        // From the lowest value 40 pixels up: 0.267 of the range, snapped to the choices of a stepped knob.
        parameter (k.id).setValueNotifyingHost (0.0f);
        Real_Window::pump (30);
        host.reset();
        processor->presetEditedMark = false;
        w.moveTo (*k.slider);
        w.press();
        w.moveBy (0, -40, 8);
        w.release();
        Real_Window::pump (80);
        const int i = index (k.id);
        EXPECT_EQ (host.begins[i], 1) << k.id;
        EXPECT_EQ (host.ends[i], 1) << k.id;
        EXPECT_GE (host.changes[i], 1) << k.id;
        const float expected = 40.0f / 150.0f;
        const float snap = k.choices > 0 ? 0.5f / (float) (k.choices - 1) : 0.01f;
        EXPECT_NEAR (normalised (k.id), expected, snap + 0.01f) << k.id;
        EXPECT_GT (normalised (k.id), 0.0f) << k.id;
        EXPECT_TRUE (processor->presetEditedMark.load()) << k.id;
    }
    w.clear();
}

TEST_F (Equaliser_Panel_Real_Events, EveryMarkAndSwitchMovesItsParameter)
{
    CORVEX_REAL_WINDOW (w);
    w.show (*panel);
    for (int b = 0; b < Knob3_EQ::numBands; ++b)
    {
        const char* id = Knob3_EQ::bandParameters[b];
        const int n = Knob3_EQ::bandChoices[b];
        for (int k = 0; k < n; ++k)
        {
            const bool changes = (int) parameter (id).convertFrom0to1 (normalised (id)) != k;
            host.reset();
            processor->presetEditedMark = false;
            w.moveTo (*panel->stepButtons[(size_t) b][(size_t) k]);
            w.click();
            Real_Window::pump (50);
            EXPECT_EQ ((int) parameter (id).convertFrom0to1 (normalised (id)), k) << id << " mark " << k;
            EXPECT_EQ (host.begins[index (id)], changes ? 1 : 0) << id << " mark " << k;
            EXPECT_FALSE (processor->presetEditedMark.load()) << id << k;
        }
    }

    for (auto [id, target] : { std::pair<const char*, juce::Component*> { "Mid HiQ", panel->hiQButton->button.get() },
                               { "EQ Enable", panel->enableButton->toggle.get() } })
    {
        const float before = normalised (id);
        host.reset();
        processor->presetEditedMark = false;
        w.moveTo (*target);
        w.click();
        Real_Window::pump (60);
        EXPECT_EQ (normalised (id), 1.0f - before) << id;
        EXPECT_GE (host.changes[index (id)], 1) << id;
        EXPECT_TRUE (processor->presetEditedMark.load()) << id;
    }

    juce::Component* segments[] = { panel->modelSelector->toggle2.get(), panel->modelSelector->toggle3.get(),
                                     panel->modelSelector->toggle1.get() };
    const int plates[] = { 283, 284, 282 };
    for (int i = 0; i < 3; ++i)
    {
        w.moveTo (*segments[i]);
        w.click();
        Real_Window::pump (100);
        EXPECT_EQ (parameter ("EQ Select").convertFrom0to1 (normalised ("EQ Select")), (float) ((i + 1) % 3));
        EXPECT_EQ (panel->panelPlate->getImage(), Picture_Cache::get (plates[i]));
    }
    w.clear();
}

TEST_F (Equaliser_Panel_Real_Events, HoverAndPressDecodeAModelAheadOfTheSwitch)
{
    CORVEX_REAL_WINDOW (w);
    w.show (*panel);
    const int before = panel->picturesLoaded;
    // Over the selector: the Hi Gain strips of the two models not shown.
    w.moveTo (*panel->hotSpots[12]);
    Real_Window::pump (40);
    EXPECT_TRUE (panel->models[1].gainPreloaded[0]);
    EXPECT_TRUE (panel->models[2].gainPreloaded[0]);
    EXPECT_EQ (panel->picturesLoaded, before + 2);
    // Over the "MOD" segment: its Low and Mid Gain strips; pressing it: the rest of the model.
    w.moveTo (*panel->modelSelector->toggle3);
    Real_Window::pump (40);
    EXPECT_EQ (panel->picturesLoaded, before + 4);
    EXPECT_FALSE (panel->models[2].loaded);
    w.press();
    Real_Window::pumpUntil ([&] { return panel->models[2].loaded; }, 500);
    EXPECT_TRUE (panel->models[2].loaded);
    // The whole "MOD" set once (its three gain strips were among it), and the "31" Hi Gain strip from the hover.
    EXPECT_EQ (panel->picturesLoaded, before + 20 + 1) << "no picture twice";
    w.release();
    Real_Window::pump (100);
    EXPECT_EQ (panel->getShownModel(), 2);
    EXPECT_EQ (panel->picturesLoaded, before + 21);
    EXPECT_FALSE (panel->models[1].loaded);
    w.clear();
}
