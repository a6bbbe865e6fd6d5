#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Reveals part of one picture in proportion to a level (five ways), with up to two small pictures riding on the
// level's top edge. The owner sets the window, feeds levels and repaints. The stretched bar, the cap and the overlay
// are resampled once to the size they are drawn at and then copied through the clip, so a meter repainting 30 times
// a second never resamples a picture.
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

    // Where the meter's moving parts are drawn now, in its own coordinates: the top row of the lit part (mode 3 and
    // 5), and the cap and overlay pictures trimmed to their visible pixels once those are known (until the first
    // paint, their whole rectangles). Whatever a level change alters lies in these areas before and after it.
    int litTop() const;
    juce::Rectangle<int> capArea() const;
    juce::Rectangle<int> overlayArea() const;
    // The part of the meter that can differ between the overlay slid down by riseA and by riseB: its visible columns,
    // in the rows where neither position shows the picture's longest run of identical rows (a uniform body sliding
    // over itself changes no pixel). The whole meter until the first paint.
    juce::RectangleList<int> overlayChange (int riseA, int riseB) const;
    int overlayRise() const { return (int) ((1.0 - value) * heightF); }

    // A picture resampled to the pixel size it is drawn at, kept until the picture or that size changes, with the
    // bounds of its pixels that are not fully transparent (blending those changes nothing, so they are skipped).
    struct Resampled
    {
        juce::Image source, image;
        int width = 0, height = 0;
        juce::Rectangle<int> ink;
        int uniformFrom = 0, uniformTo = 0; // the longest run of identical rows
        const juce::Image& get (const juce::Image& picture, int w, int h);
        // The visible part of picture drawn over (x, y, w, h): the ink when this copy matches, else all of it.
        juce::Rectangle<int> visiblePart (const juce::Image& picture, int x, int y, int w, int h) const;
    };

private:
    // Draws picture over (x, y, w, h) as a stretched drawImage would, from the resampled copy.
    static void drawStretched (juce::Graphics& g, Resampled& cache, const juce::Image& picture, int x, int y, int w,
                               int h);

    float scaledMinDb = -60.0f, scaledMaxDb = 0.0f;
    Resampled barPicture, capPicture, overlayPicture;
};
