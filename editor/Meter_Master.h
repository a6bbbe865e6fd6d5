#pragma once

#include "widgets/Multi_ImageMeter.h"
#include "widgets/One_ImageMeter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class QM_Plugin_Template;
class Meter_Over;

// The editor's meters beneath the top frame: input and output clusters of four bars each (peak L, VU L, VU R,
// peak R), the gain-reduction needle on the compressor panel whose face follows the compressor family, and the
// drive lamp on the preamp panel whose strip follows the preamp model. One 16 ms timer drives them and the glows of
// Meter_Over; it repaints only the meters' own areas, and nothing at all while a dialog covers the editor.
class Meter_Master : public juce::Component, private juce::Timer
{
public:
    explicit Meter_Master (QM_Plugin_Template& processor);
    ~Meter_Master() override;

    void Set_Comp_Select_For_Meter_Load (const int& family);
    void Set_Comp_Select_For_Meter_OK (const int& family);
    void set_RED_Image();
    // Peak bars -48..+1 dB; VU bars (reference - 130)..(reference - 16) dB, power 13.
    void Set_Mater_Scale (const int& reference);
    // Places every meter at the processor's current scale.
    void All_setResize();

    void visibilityChanged() override;
    void paint (juce::Graphics&) override { }
    void paintOverChildren (juce::Graphics&) override { }
    void resized() override { }

    // Bar order: input peak L, input VU L, input VU R, input peak R, output peak L, output VU L, output VU R,
    // output peak R.
    static constexpr int numBars = 8;
    std::array<std::unique_ptr<One_ImageMeter>, numBars> bars;
    std::unique_ptr<juce::ImageComponent> grFace;
    std::unique_ptr<Multi_ImageMeter> grNeedle;
    std::unique_ptr<Multi_ImageMeter> driveLamp;
    bool imageCachingSet = false;
    int faceWidth = 192, faceHeight = 99;
    int meterTick = 0;
    bool meterPhase = false;
    // Needle x0, y0, a, b, c, h; lamp x, y, w, h.
    std::array<float, 10> grRepaintArea {};
    Meter_Over* meterOverlay = nullptr;

    // Which manager and channel each bar shows, and whether it takes the +0.6 dB peak lift.
    static int barManager (int bar);
    static int barChannel (int bar);
    static bool isPeakBar (int bar);

    // One tick of the meter timer (tests call it directly).
    void tick();

    // What a bar puts on screen, in the meters' (the editor's) coordinates: the top row of its lit part, its cap and
    // the visible part of the glow above it. A bar is repainted only when this differs from its last repaint, and
    // then only over the rows that can have changed.
    struct Shown_Pixels
    {
        int top = -1, glowRise = -1;
        juce::Rectangle<int> cap;
        bool operator== (const Shown_Pixels& o) const { return top == o.top && cap == o.cap && glowRise == o.glowRise; }
        bool operator!= (const Shown_Pixels& o) const { return !(*this == o); }
    };
    Shown_Pixels shownPixels (int bar) const;
    // Bar repaints asked for since construction (tests read it).
    int barRepaints = 0;

private:
    void timerCallback() override { tick(); }
    void updateNeedle();
    void repaintClipped (juce::Component& c, juce::Rectangle<int> area);

    void repaintChange (int bar, const Shown_Pixels& before, const Shown_Pixels& now);

    std::array<Shown_Pixels, numBars> lastShown {};
    QM_Plugin_Template& processor;
    juce::Image faceFamily1, needleFamily1, faceFamily2, needleFamily2, lampStrip;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Meter_Master)
};
