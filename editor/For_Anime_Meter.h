#pragma once

#include "widgets/One_ImageMeter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class QM_Plugin_Template;

// The four glowing tubes of the "Analog Flavor" panel: output peak (A, C) and output VU (B, D) of the left channel,
// each a tube picture that rises with the level. Its 75 ms timer runs only while the panel is open.
class For_Anime_Meter : public juce::Component, public juce::Timer
{
public:
    explicit For_Anime_Meter (QM_Plugin_Template& processor);
    ~For_Anime_Meter() override;

    // Peak tubes -48..+1 dB; VU tubes (reference - 130)..(reference - 10) dB, power 13.8.
    void Set_Mater_Scale (const int& reference);
    // Places the tubes inside this meter at the processor's current scale.
    void layoutTubes();
    void timerCallback() override;

    void paint (juce::Graphics&) override { }
    void paintOverChildren (juce::Graphics&) override { }
    void resized() override { }

    enum Tube
    {
        tubeA = 0,
        tubeB,
        tubeC,
        tubeD
    };
    std::array<std::unique_ptr<One_ImageMeter>, 4> tubeMeters;

private:
    QM_Plugin_Template& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (For_Anime_Meter)
};
