#pragma once

#include "processor/PluginProcessor.h"
#include "widgets/Knob_QM_Mod.h"

#include <memory>

// A processor and a parameter knob bound to one of its parameters, set up as the panels set up theirs: a strip of
// 81 frames, the read-out plate, one decimal, mode 1 with "dB" (or the mode and texts a test gives), no fades so that
// states settle at once.
struct Knob_Fixture
{
    explicit Knob_Fixture (const juce::String& id = "Trim", int hoverDelay = 1200)
        : knob (std::make_unique<Knob_QM_Mod> (processor, id, 300, 12.6f, hoverDelay))
    {
        juce::Image strip (juce::Image::ARGB, 20, 20 * 81, true);
        knob->stripImage = strip;
        knob->frameCount = 81;
        knob->horizontalStrip = false;
        knob->imageScale = 1.0f;
        knob->sliderX = 0;
        knob->sliderY = 0;
        knob->slider->setImage (strip, 81, false);
        knob->setBounds (0, 0, 40, 60);
        knob->Resize (1.0f);
        knob->labelMode = 1;
        knob->labelDecimals = 1;
        knob->labelScale = 1.0f;
        knob->labelSuffix = "dB";
        knob->clickWithoutDrag = true;
        knob->resetValue = 0.0f;
        knob->setLabel2 (juce::Image (juce::Image::ARGB, 80, 22, true), 0.0f, 30.0f, 0.0f, 30.0f, 0.5f, 1.0f, 0.0f);
    }

    bool shown() const { return knob->labelBackground->isVisible(); }
    juce::String text() const { return knob->valueLabel->getText(); }
    juce::RangedAudioParameter& parameter() { return *processor.parameterState.getParameter (knob->parameterId); }
    float value() { return parameter().convertFrom0to1 (parameter().getValue()); }
    // A change from elsewhere (automation): through the parameter, as a host sets it.
    void automate (float v) { parameter().setValueNotifyingHost (parameter().convertTo0to1 (v)); }
    void repaintNow()
    {
        juce::Image canvas (juce::Image::ARGB, 4, 4, true);
        juce::Graphics g (canvas);
        knob->paint (g);
    }

    QM_Plugin_Template processor;
    std::unique_ptr<Knob_QM_Mod> knob;
};
