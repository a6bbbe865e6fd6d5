#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Reveals part of one picture in proportion to a level (five ways), with up to two small pictures riding on the
// level's top edge. The owner sets the window, feeds levels and repaints.
class One_ImageMeter : public juce::Component
{
public:
    One_ImageMeter();
    ~One_ImageMeter() override;

    void setImage_with_Sum (const juce::Image& image, const int& mode, const juce::Image& sumImage, const float& scale,
                            const int& xBase, const int& yOffset, const int& xHigh, const int& xLow);
    void updateValue (float level);
    void setOverlayImage (const juce::Image& overlay, float scale);

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    juce::Image image, sumImage, overlayImage;
    double value = 0.0;
    int mode = 0; // 1 right part, 2 left part, 3 lower part (stretched), 4 upper part, 5 sliding up; 0 nothing
    float power = 1.0f, minDb = -60.0f, maxDb = 0.0f;
    float scale = 1.0f / 60.0f; // 1 / (maxDb - minDb), re-derived whenever the window changes
    bool useScale = true;
    int sumXHigh = 0, sumXMid = 0, sumXLow = 0;
    int sumX = 0;
    int sumY = 0;
    float overlayWidth = 50.0f, overlayHeight = 50.0f;
    bool sumVisible = false, overlayVisible = false;
    float heightF = 1.0f;

private:
    float scaledMinDb = -60.0f, scaledMaxDb = 0.0f;
};
