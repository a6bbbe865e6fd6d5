// The model selectors' faces: the keys a user sees lie over the toggles that take the click. A face that reaches far
// below its toggles shows keys whose lower half does nothing and covers what lies beneath it (the equaliser's Hi
// Freq scale).
#include "panels/Knob1_Pre.h"
#include "panels/Knob2_Comp.h"
#include "panels/Knob3_EQ.h"
#include "panels/Knob4_Mas.h"
#include "processor/PluginProcessor.h"
#include "tests/panels/Panel_Fixture.h"

#include <gtest/gtest.h>

namespace
{
// Rows of the selector (its own coordinates) where the face picture, as drawn, has any visible pixel.
juce::Range<int> drawnRows (const juce::ImageComponent& face)
{
    const auto image = face.getImage();
    const auto area = face.getBounds();
    int top = -1, bottom = -1;
    for (int y = 0; y < area.getHeight(); ++y)
    {
        const int sy = juce::jmin (image.getHeight() - 1, y * image.getHeight() / area.getHeight());
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, sy).getAlpha() > 24)
            {
                if (top < 0)
                    top = y;
                bottom = y + 1;
                break;
            }
    }
    return { area.getY() + top, area.getY() + bottom };
}

template <typename Selector> void expectKeysOverToggles (const Selector& selector, std::initializer_list<juce::Button*> toggles, float scale)
{
    ASSERT_NE (selector.imageComponent, nullptr);
    const auto rows = drawnRows (*selector.imageComponent);
    ASSERT_FALSE (rows.isEmpty());
    juce::Range<int> clickable;
    bool first = true;
    for (auto* t : toggles)
    {
        const auto r = t->getBounds().getVerticalRange();
        clickable = first ? r : clickable.getUnionWith (r);
        first = false;
    }
    // A few pixels of frame and shadow may lie outside the toggles.
    const int margin = juce::roundToInt (6.0f * scale);
    EXPECT_GE (rows.getStart(), clickable.getStart() - margin);
    EXPECT_LE (rows.getEnd(), clickable.getEnd() + margin);
}

template <typename Panel> class Model_Selector_Face : public Panel_Headless_Fixture<Panel>
{
};

using Panels = ::testing::Types<Knob1_Pre, Knob2_Comp, Knob3_EQ>;
TYPED_TEST_SUITE (Model_Selector_Face, Panels);
} // namespace

TYPED_TEST (Model_Selector_Face, KeysLieOverTheirToggles)
{
    for (float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        auto& p = this->make (scale);
        auto& s = *p.modelSelector;
        if constexpr (std::is_same_v<TypeParam, Knob2_Comp>)
            expectKeysOverToggles (s, { s.toggle1.get(), s.toggle2.get() }, scale);
        else
            expectKeysOverToggles (s, { s.toggle1.get(), s.toggle2.get(), s.toggle3.get() }, scale);
    }
}

// The "Power" switch: the lever a user reaches for throws inside the toggle that takes the click, in both
// positions. The lamp (red) and the state's caption (the picture's bottom band) may lie outside it.
using Power_Switch_Face = Panel_Headless_Fixture<Knob4_Mas>;

TEST_F (Power_Switch_Face, LeverLiesOverTheToggle)
{
    for (float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        auto& button = *make (scale).powerButton;
        const auto on = button.onImage, off = button.offImage;
        ASSERT_TRUE (on.isValid() && off.isValid());
        ASSERT_EQ (on.getBounds(), off.getBounds());
        const auto shown = button.imageComponent->getBounds();
        const auto toggle = button.toggle->getBounds();
        const int margin = juce::roundToInt (4.0f * scale);
        // The lever is steel grey; the lamp, even where its highlight is pale, leans to red.
        auto grey = [] (juce::Colour c) { return c.getSaturation() < 0.25f && c.getRed() <= c.getGreen() + 12; };
        int leverPixels = 0, outside = 0;
        for (int y = 0; y < (on.getHeight() * 85) / 100; ++y)
            for (int x = 0; x < on.getWidth(); ++x)
            {
                const auto a = on.getPixelAt (x, y), b = off.getPixelAt (x, y);
                const int change = std::abs (a.getBrightness() - b.getBrightness()) * 255.0f > 40.0f
                                           || std::abs (a.getAlpha() - b.getAlpha()) > 40
                                       ? 1
                                       : 0;
                if (change == 0 || !grey (a) || !grey (b))
                    continue;
                ++leverPixels;
                const juce::Point<int> at (shown.getX() + x * shown.getWidth() / on.getWidth(),
                                           shown.getY() + y * shown.getHeight() / on.getHeight());
                if (!toggle.expanded (margin).contains (at))
                    ++outside;
            }
        EXPECT_GT (leverPixels, 200);
        EXPECT_EQ (outside, 0);
    }
}
