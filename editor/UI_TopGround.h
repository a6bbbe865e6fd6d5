#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class QM_Plugin_Template;

// The frame layer above the level meters: one picture stretched over the editor, transparent in the central window
// and nearly so in the meter slots, so the faces and meter bars beneath show through.
class UI_TopGround : public juce::Component
{
public:
    explicit UI_TopGround (QM_Plugin_Template& processor);
    ~UI_TopGround() override;

    void paint (juce::Graphics&) override { }
    void resized() override;

    bool imageCachingSet = false;
    std::unique_ptr<juce::ImageComponent> topFrameImage;

private:
    QM_Plugin_Template& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UI_TopGround)
};
