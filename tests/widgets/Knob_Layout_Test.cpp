// Knob geometry: the drag extent from the widget scale and the knob weight, the slider's bounds from its strip, the
// read-out's placement, and binding (an empty or unknown ID binds nothing).
#include "Knob_Fixture.h"
#include "Pointer_Fake.h"
#include "Synthetic_Strip.h"
#include "widgets/Knob_Common.h"
#include "widgets/Knob_QM_Simple.h"
#include "widgets/Knob_QM_Simple_Single.h"

#include <gtest/gtest.h>

namespace
{
// Restores the program-wide knob weight after a test changes it.
struct Weight_Guard
{
    // The weight is read when the guard is built and written back in its destructor, so later
    // tests start from the weight this test found, even when an expectation fails partway through.
    double saved = QM_Plugin_Template::Knob_Weight.load();
    ~Weight_Guard() { QM_Plugin_Template::Knob_Weight = saved; }
};
} // namespace

// Each row expects the extent to be pixels × scale × weight with the fraction cut off, never less
// than one. For example, 250 × 1.15 = 287.5 gives 287, and a zero scale still gives 1.
TEST (Knob_Layout, DragExtentIsTruncatedPixelsTimesScaleTimesWeight)
{
    const struct
    {
        int pixels;
        float scale;
        double weight;
        int extent;
    } cases[] = {
        { 300, 1.0f, 1.0, 300 },  { 400, 1.0f, 1.0, 400 },       { 300, 1.1f, 1.0, 330 }, // 300 x 1.1f = 330.00000
        { 300, 0.7f, 1.0, 210 },  { 400, 1.3f, 1.0, 520 },       { 300, 1.0f, 2.0, 600 },
        { 300, 1.0f, 0.8, 240 },  { 250, 1.15f, 1.0, 287 }, // 287.5 truncated
        { 400, 0.75f, 1.4, 419 }, // 1.05 narrows to 1.0499999523f: 419.99997 truncated
        { 300, 0.5f, 0.8, 120 },  { 300, 1.0f, 1.0 / 3.0, 100 }, // 300 x 0.33333334f = 100.000002
        { 180, 0.001f, 1.0, 1 }, // never below one pixel
        { 300, 0.0f, 1.0, 1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (Knob_Common::dragExtent (c.pixels, c.scale, c.weight), c.extent)
            << c.pixels << " x " << c.scale << " x " << c.weight;
}

// The expected extents follow from scale 1.25 and weight 1.2: 300 × 1.5 = 450, 400 × 1.5 = 600 and
// 200 × 1.5 = 300.
TEST (Knob_Layout, EveryKnobTakesItsDragExtentFromTheProcessorAtConstruction)
{
    // The guard is declared first, so it is destroyed last and restores the weight after the knobs
    // are gone.
    Weight_Guard guard;
    QM_Plugin_Template processor;
    processor.widgetScale = 1.25f;
    QM_Plugin_Template::Knob_Weight = 1.2;
    Knob_QM_Mod mod (processor, "Trim", 300, 12.6f, 1200);
    Knob_QM_Simple simple (processor, "Ratio", 400, 0);
    Knob_QM_Simple_Single single (processor, "", 200, 0);
    // The extent is taken once, in the constructor. That is why the weight change below leaves 450
    // in place until updateDragExtent recomputes it as 300 × 1.25 × 2.0 = 750.
    EXPECT_EQ (mod.slider->getMouseDragSensitivity(), 450);
    EXPECT_EQ (simple.slider->getMouseDragSensitivity(), 600);
    EXPECT_EQ (single.slider->getMouseDragSensitivity(), 300);
    // A later change of the weight reaches a knob when its owner asks.
    QM_Plugin_Template::Knob_Weight = 2.0;
    EXPECT_EQ (mod.slider->getMouseDragSensitivity(), 450);
    mod.updateDragExtent();
    EXPECT_EQ (mod.slider->getMouseDragSensitivity(), 750);
}

// For a stacked strip the frame is the strip height divided by the frame count. Its size is
// multiplied by imageScale × uiScale, and the offset by uiScale. For example, 23716 / 121 = 196,
// and 196 × 0.8 = 156.8 gives 157. A side-by-side strip at 0.5 × 2.0 keeps 333 × 50 while its
// offset doubles.
TEST (Knob_Layout, SliderBoundsRoundHalfUpAfterScaling)
{
    const struct
    {
        int stripW, stripH, frames;
        bool horizontal;
        float imageScale;
        int x, y;
        float uiScale;
        juce::Rectangle<int> bounds;
    } cases[] = {
        // The panels' knobs: stacked strips drawn at 0.8.
        { 184, 23716, 121, false, 0.8f, 0, 0, 1.0f, { 0, 0, 147, 157 } }, // 147.2 x 156.8
        { 84, 6480, 81, false, 0.8f, 0, 0, 1.0f, { 0, 0, 67, 64 } }, // 67.2 x 64
        { 100, 11253, 121, false, 1.0f, 0, 0, 1.0f, { 0, 0, 100, 93 } }, // the master knob at 1.0
        { 184, 23716, 121, false, 0.8f, 3, 5, 1.5f, { 5, 8, 221, 235 } }, // 4.5 -> 5, 7.5 -> 8, 220.8, 235.2
        { 184, 23716, 121, false, 0.8f, 1, 1, 0.5f, { 1, 1, 74, 78 } }, // 0.5 -> 1, 73.6, 78.4
        { 122, 13068, 121, false, 0.8f, 0, 0, 1.25f, { 0, 0, 122, 108 } }, // 122.0, 108.0
        // Side by side: the frame is width / frames (integer division), the full height.
        { 1000, 50, 3, true, 1.0f, 0, 0, 1.0f, { 0, 0, 333, 50 } },
        { 1000, 50, 3, true, 0.5f, 2, 2, 2.0f, { 4, 4, 333, 50 } },
        // Nothing to show: zero size.
        { 0, 0, 81, false, 0.8f, 7, 7, 1.0f, { 7, 7, 0, 0 } },
        { 84, 6480, 0, false, 0.8f, 0, 0, 1.0f, { 0, 0, 0, 0 } },
    };
    for (const auto& c : cases)
    {
        // A zero width gives a null image, so the invalid-strip path is tested alongside the
        // zero-frame row.
        const auto strip = c.stripW > 0 ? juce::Image (juce::Image::ARGB, c.stripW, c.stripH, true) : juce::Image();
        EXPECT_EQ (Knob_Common::sliderBounds (strip, c.frames, c.horizontal, c.imageScale, c.x, c.y, c.uiScale),
                   c.bounds)
            << c.stripW << "x" << c.stripH << "/" << c.frames << " at " << c.uiScale;
    }
}

// syntheticStrip (81, 84, 80) gives 81 frames, each 84 wide and 80 high. At 0.8 × 1.5 that is
// 100.8 by 96, so the bounds and the drawing size come to 101 by 96.
TEST (Knob_Layout, ResizeGivesTheSliderItsBoundsDrawingSizeAndFrame)
{
    QM_Plugin_Template processor;
    Knob_QM_Mod knob (processor, "Trim", 300, 12.6f, 1200);
    const auto strip = syntheticStrip (81, 84, 80);
    knob.stripImage = strip;
    knob.frameCount = 81;
    knob.imageScale = 0.8f;
    knob.sliderX = knob.sliderY = 0;
    knob.slider->setImage (strip, 81, false);
    // The maximum of the range maps to the last of the 81 frames, which is why frameIndex is
    // expected to be 80.
    knob.slider->setValue (10.0); // the top of -10 .. +10
    knob.Resize (1.5f);
    EXPECT_EQ (knob.slider->getBounds(), juce::Rectangle<int> (0, 0, 101, 96)); // 100.8, 96.0
    EXPECT_EQ (knob.slider->drawWidth, 101);
    EXPECT_EQ (knob.slider->drawHeight, 96);
    EXPECT_EQ (knob.slider->frameIndex, 80);

    // At scale 1.0 the offset 2, 3 passes through unchanged, and only the 0.8 image scale reaches
    // the size: 188 × 0.8 = 150.4 and 192 × 0.8 = 153.6.
    Knob_QM_Simple simple (processor, "Ratio", 400, 0);
    simple.stripImage = syntheticStrip (5, 188, 192);
    simple.frameCount = 5;
    simple.imageScale = 0.8f;
    simple.sliderX = 2;
    simple.sliderY = 3;
    simple.slider->setImage (simple.stripImage, 5, false);
    simple.Resize (1.0f);
    EXPECT_EQ (simple.slider->getBounds(), juce::Rectangle<int> (2, 3, 150, 154)); // 150.4, 153.6
}

// At scale 0.4 and UI 1.0, the 200 × 56 plate gives 80 × 22. The font height is expected to track
// 12.6 points × the UI scale in every row.
TEST (Knob_Layout, ReadOutIsPlacedAtTheScaleAndItsFontFollows)
{
    QM_Plugin_Template processor;
    Knob_QM_Mod knob (processor, "Trim", 300, 12.6f, 1200);
    const juce::Image plate (juce::Image::ARGB, 200, 56, true);
    const struct
    {
        float bgX, bgY, labelX, labelY, scale, ui, add;
        juce::Rectangle<int> background, label;
    } cases[] = {
        { 10.0f, 100.0f, 10.0f, 101.0f, 0.4f, 1.0f, 0.0f, { 10, 100, 80, 22 }, { 10, 101, 80, 22 } },
        { 10.0f, 100.0f, 10.0f, 101.0f, 0.4f, 1.5f, 0.0f, { 15, 150, 120, 33 }, { 15, 151, 120, 33 } },
        { 10.0f, 100.0f, 10.0f, 101.0f, 0.4f, 1.3f, 0.5f, { 13, 130, 104, 29 }, { 13, 131, 104, 29 } },
        { 3.3f, 7.7f, 3.3f, 7.7f, 0.4f, 0.75f, 1.0f, { 3, 6, 61, 17 }, { 3, 6, 61, 17 } },
    };
    for (const auto& c : cases)
    {
        // The same knob is laid out again for each row, so each call to setLabel2 must replace the
        // previous bounds and font.
        knob.setLabel2 (plate, c.bgX, c.bgY, c.labelX, c.labelY, c.scale, c.ui, c.add);
        EXPECT_EQ (knob.labelBackground->getBounds(), c.background) << c.ui;
        EXPECT_EQ (knob.valueLabel->getBounds(), c.label) << c.ui;
        EXPECT_NEAR (knob.valueLabel->getFont().getHeightInPoints(), 12.6f * c.ui, 1.0e-3f);
    }
    // setLabel2 marks the read-out as ready but leaves its plate and text out of the component
    // tree.
    EXPECT_TRUE (knob.labelReady);
    // Not children until first shown.
    EXPECT_EQ (knob.labelBackground->getParentComponent(), nullptr);
    EXPECT_EQ (knob.valueLabel->getParentComponent(), nullptr);
}

// The empty ID and an ID the processor lacks must both leave all three knob kinds without an
// attachment, and constructing them must not fail.
TEST (Knob_Binding, EmptyOrUnknownIdsBindNothing)
{
    QM_Plugin_Template processor;
    for (const char* id : { "", "No Such Parameter" })
    {
        Knob_QM_Mod mod (processor, id, 300, 12.6f, 1200);
        Knob_QM_Simple simple (processor, id, 300, 0);
        Knob_QM_Simple_Single single (processor, id, 300, 0);
        EXPECT_EQ (mod.attachment, nullptr) << id;
        EXPECT_EQ (simple.attachment, nullptr) << id;
        EXPECT_EQ (single.attachment, nullptr) << id;
    }
    // Once bound, the slider takes the parameter's range and current value through the attachment:
    // -20 .. 80 and 10 for "Preamp".
    Knob_QM_Mod bound (processor, "Preamp", 400, 12.6f, 1200);
    ASSERT_NE (bound.attachment, nullptr);
    EXPECT_EQ (bound.slider->getMinimum(), -20.0);
    EXPECT_EQ (bound.slider->getMaximum(), 80.0);
    EXPECT_EQ (bound.slider->getValue(), 10.0);
    // The double-click is for typed entry, not for the default value.
    EXPECT_FALSE (bound.slider->isDoubleClickReturnEnabled());
}

TEST (Knob_Binding, UnboundSingleImageKnobTurnsAndResetsWithoutAnyParameter)
{
    Pointer_Fake pointer;
    QM_Plugin_Template processor;
    // A snapshot of the whole parameter tree. Comparing against it at the end shows that the
    // unbound knob wrote nothing to any parameter.
    const auto before = processor.parameterState.copyState().createXml()->toString();
    Knob_QM_Simple_Single knob (processor, "", 180, 0);
    knob.slider->setRange (0.8, 2.0);
    // With the skew centred on 1.0, the value 1.0 sits halfway through the 0.8 .. 2.0 travel. Its
    // angle is therefore -135 + 270 × 0.5 = 0 degrees.
    knob.slider->setSkewFactorFromMidPoint (1.0);
    knob.slider->startDegrees = -135.0;
    knob.slider->skewed = true;
    knob.slider->skewCentre = 1.0;
    knob.resetValue = 1.0f;
    knob.clickWithoutDrag = true;
    struct Heard : juce::Slider::Listener
    {
        void sliderValueChanged (juce::Slider* s) override { values.push_back (s->getValue()); }
        std::vector<double> values;
    } heard;
    knob.slider->addListener (&heard);

    // This synchronous change becomes the first value heard (2.0).
    knob.slider->setValue (2.0, juce::sendNotificationSync);
    knob.slider->update_Knob_Rad (270.0);
    // At the top of the range, the angle is the start plus the whole 270-degree sweep: 135
    // degrees, expressed in radians.
    EXPECT_NEAR (knob.slider->angle, (-135.0 + 270.0) * Single_Image_Knob2::degreesToRadians, 1e-9);
    // A modifier click without drag: the reset value, its change heard asynchronously.
    pointer.place ({ knob.slider.get() });
    knob.mouseUp (
        mouseEventOn (*knob.slider, juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (knob.slider->getValue(), 1.0);
    EXPECT_NEAR (knob.slider->angle, 0.0, 1e-9); // 1.0 stands at the middle of the sweep
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    // Exactly two changes are heard: 2.0 at once, then the reset's 1.0, which arrives only after
    // the message loop has run.
    ASSERT_EQ (heard.values.size(), 2u);
    EXPECT_EQ (heard.values.back(), 1.0);
    knob.slider->removeListener (&heard);
    EXPECT_EQ (processor.parameterState.copyState().createXml()->toString(), before);
}
