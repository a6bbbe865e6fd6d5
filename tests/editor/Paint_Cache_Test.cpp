// The caches that keep the meters' repaints cheap: kept needle and lamp frames, the background layer and the panel
// pictures over the meters cached as pictures, and the background's per-paint work still done while it is cached.
#include "tests/editor/Editor_Fixture.h"

#include "editor/Layer_Image_Cache.h"
#include "widgets/Multi_ImageMeter.h"

namespace
{
juce::Image renderOver (juce::Component& c, juce::Colour background)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    g.fillAll (background);
    c.paintEntireComponent (g, true);
    return image;
}

int largestDifference (const juce::Image& a, const juce::Image& b)
{
    int most = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            most = std::max ({ most, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                               std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()) });
        }
    return most;
}

// A strip of frames that all differ: frame k is a translucent bar k pixels long.
juce::Image strip (int frames, int w, int h)
{
    juce::Image image (juce::Image::ARGB, w, h * frames, true);
    juce::Graphics g (image);
    for (int k = 0; k < frames; ++k)
    {
        g.setColour (juce::Colour::fromHSV ((float) k / (float) frames, 0.8f, 0.9f, 0.7f));
        g.fillRect (2, k * h + 3, 1 + k % (w - 3), h - 6);
    }
    return image;
}
} // namespace

using Paint_Cache_Test = Editor_Fixture;

TEST_F (Paint_Cache_Test, KeptFramesLookLikeTheStripScaledAndFollowTheLevel)
{
    Multi_ImageMeter lamp;
    lamp.minDb = -26.0f;
    lamp.maxDb = -2.0f;
    lamp.setImage (strip (101, 35, 36), 101, true, false);
    lamp.setBounds (0, 0, 28, 28); // scaled down, as on screen
    for (const double level : { 0.0, 0.1, 0.3, 0.1, 0.8 })
    {
        lamp.updateFrame (level);
        const auto kept = renderOver (lamp, juce::Colours::darkgrey);
        // The same frame drawn straight from the strip.
        juce::Image direct (juce::Image::ARGB, 28, 28, true);
        {
            juce::Graphics g (direct);
            g.fillAll (juce::Colours::darkgrey);
            g.drawImage (lamp.strip, 0, 0, 28, 28, (int) lamp.frameOffsetX, (int) lamp.frameOffsetY,
                         (int) lamp.frameWidth, (int) lamp.frameHeight);
        }
        EXPECT_LE (largestDifference (kept, direct), 1) << "level " << level;
    }
    EXPECT_EQ (lamp.keptFrames(), 4) << "one kept frame per frame shown";

    lamp.setBounds (0, 0, 30, 30);
    EXPECT_EQ (lamp.keptFrames(), 0) << "a new size drops them";
    renderOver (lamp, juce::Colours::black);
    lamp.setImage (strip (101, 35, 36), 101, true, false);
    EXPECT_EQ (lamp.keptFrames(), 0) << "a new strip drops them";

    // A needle too large to keep all its frames stays within the budget.
    Multi_ImageMeter needle;
    needle.minDb = -20.0f;
    needle.maxDb = 0.0f;
    needle.setImage (strip (401, 240, 124), 401, true, false);
    needle.setBounds (0, 0, 384, 198);
    for (int k = 0; k <= 100; ++k)
    {
        needle.updateFrame (juce::Decibels::decibelsToGain (-20.0 + 0.2 * k));
        renderOver (needle, juce::Colours::black);
        EXPECT_LE ((size_t) needle.keptFrames() * 384u * 198u * 4u, Multi_ImageMeter::frameBudgetBytes);
    }
}

TEST_F (Paint_Cache_Test, BackgroundCachedWholeAndStillServesTheConditionDragEnd)
{
    auto editor = editorAt (1.0f);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100); // the start timer sets the caches
    auto& bg = *editor->bgLayer;
    ASSERT_TRUE (Layer_Image_Cache::isCached (bg));
    auto& panels = *editor->browser->knobMaster;
    for (auto* picture : { (juce::Component*) panels.knob1Pre->panelPlate.get(),
                           (juce::Component*) panels.knob4Mas->panelPlate.get(),
                           (juce::Component*) panels.knob1Pre->lineMicFace.get() })
        EXPECT_TRUE (Layer_Image_Cache::isCached (*picture)) << "a picture over a meter";
    EXPECT_FALSE (Layer_Image_Cache::isCached (*panels.knob3Eq)) << "nothing away from the meters";
    const auto before = editor->createComponentSnapshot (editor->getLocalBounds());

    // A "Condition" drag: faces drawn uncached while it moves, cached again at its end, served by the layer's paint
    // even though the layer itself now paints from its cached picture.
    processor->conditionUiFlags[0] = true;
    editor->createComponentSnapshot (editor->getLocalBounds());
    EXPECT_FALSE (Layer_Image_Cache::isCached (*bg.agedPanelFace));
    processor->conditionUiFlags[1] = true;
    const auto after = editor->createComponentSnapshot (editor->getLocalBounds());
    EXPECT_FALSE (processor->conditionUiFlags[1].load());
    EXPECT_TRUE (Layer_Image_Cache::isCached (*bg.agedPanelFace));
    EXPECT_TRUE (Layer_Image_Cache::isCached (*bg.newPanelFace));
    EXPECT_EQ (largestDifference (before, after), 0);
}
