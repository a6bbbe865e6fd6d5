#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

// Shows one frame of a strip, chosen from a level in decibels within a window. The owner sets the window, feeds
// levels from its timer and repaints; the meter never repaints itself. Frames are scaled to the meter's size once
// and kept (within a memory budget), so a lamp or needle swinging over the same frames never resamples the strip.
class Multi_ImageMeter : public juce::Component
{
public:
    Multi_ImageMeter();
    ~Multi_ImageMeter() override;

    // A strip with fewer than one frame is refused and changes nothing. The inversion applies from the next update.
    void setImage (const juce::Image& strip, const int& frames, const bool& vertical, const bool& inverted);
    void updateFrame (const double& level);
    void paint (juce::Graphics& g) override;
    void resized() override;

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

    // Bytes of scaled frames kept; past it the kept frames are dropped and kept anew.
    static constexpr size_t frameBudgetBytes = 4u << 20;
    int keptFrames() const { return (int) keptImages.size(); }

private:
    // The current frame drawn at w x h onto transparent pixels, as paint would draw it.
    const juce::Image& scaledFrame (int w, int h);

    float scaledMinDb = -60.0f, scaledMaxDb = 0.0f;
    std::map<int, juce::Image> keptImages; // by frame index, at the meter's size
    size_t frameBytes = 0;
};
