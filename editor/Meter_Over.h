#pragma once

#include "widgets/One_ImageMeter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class QM_Plugin_Template;

// A faint glow over each of the eight bars, above the top frame. It has no timer: Meter_Master's tick computes the
// glows, and they are redrawn wherever the bars beneath them repaint.
class Meter_Over : public juce::Component
{
public:
    explicit Meter_Over (QM_Plugin_Template& processor);
    ~Meter_Over() override;

    // Peak glows -50.5..+1 dB; VU glows (reference - 150)..(reference - 15.75) dB, power 13.
    void Set_Mater_Scale (const int& reference);
    void All_setResize();
    // Reads every glow's source once (Meter_Master's tick). With show false the readings are taken (each advances
    // its source's ramp) but the glows keep showing their last level: a glow's pixels change only in the tick that
    // repaints what its change alters, so a paint falling between two ticks never draws part of a glow somewhere
    // no later repaint covers.
    void updateGlows (bool show = true);

    void paint (juce::Graphics&) override { }
    void resized() override { }

    std::array<std::unique_ptr<One_ImageMeter>, 8> glows;

private:
    QM_Plugin_Template& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Meter_Over)
};
