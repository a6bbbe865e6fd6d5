#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Shows one frame of a strip, chosen from a level in decibels within a window. The owner sets the window, feeds
// levels from its timer and repaints; the meter never repaints itself.
class Multi_ImageMeter : public juce::Component
{
public:
    Multi_ImageMeter();
    ~Multi_ImageMeter() override;

    // A strip with fewer than one frame is refused and changes nothing. The inversion applies from the next update.
    void setImage (const juce::Image& strip, const int& frames, const bool& vertical, const bool& inverted);
    void updateFrame (const double& level);
    void paint (juce::Graphics& g) override;
    void resized() override { }

    double shownLevel = 0.0;
    float frame = 0.0f;
    float frameCount = 1.0f;
    float frameOffsetX = 0.0f, frameOffsetY = 0.0f;
    float frameHeight = 0.0f, frameWidth = 0.0f;
    bool vertical = false;
    juce::Image strip;
    float power = 1.0f, minDb = -60.0f, maxDb = 0.0f;
    float scale = 1.0f / 60.0f; // 1 / (maxDb - minDb), re-derived whenever the window changes
    bool useScale = true;
    bool inverted = false;

private:
    float scaledMinDb = -60.0f, scaledMaxDb = 0.0f;
};
