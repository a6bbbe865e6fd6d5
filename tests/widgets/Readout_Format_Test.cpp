// Value read-outs: the text of every label mode, the negative-zero guard, and what typed entry does with a text.
#include "Knob_Fixture.h"
#include "Pointer_Fake.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The helpers of the knob base on their own: a slider, the read-out label and its background.
struct Helpers
{
    Knob_QM_Basic basic { {}, 0 };
    juce::Slider slider;
    juce::Label label;
    juce::ImageComponent background;

    Helpers() { slider.setRange (-1.0e7, 1.0e7, 0.0); }
    juce::String at (double v)
    {
        slider.setValue (v, juce::dontSendNotification);
        return label.getText();
    }
};
} // namespace

TEST (Readout_Format, ModeOneNumberTimesScaleWithDecimalsAndSuffix)
{
    const struct
    {
        double value;
        int decimals;
        float scale;
        const char* suffix;
        const char* text;
    } cases[] = {
        { 3.0, 1, 1.0f, "dB", "3.0dB" },
        { -12.34, 1, 1.0f, "dB", "-12.3dB" },
        { 0.25, 2, 1.0f, "", "0.25" },
        { 0.125, 2, 1.0f, "", "0.12" }, // the stream's rounding of the binary value
        { 2.5, 1, 100.0f, "%", "250.0%" },
        { 3.7, 0, 1.0f, "dB", "3.7dB" }, // 0 places: the stream's general format
        { 1234567.0, 0, 1.0f, "", "1.23457e+06" },
        { -0.04, 1, 1.0f, "dB", "0.0dB" }, // negative zero guarded
        { 0.0, 1, 1.0f, "dB", "0.0dB" },
        { -0.06, 1, 1.0f, "dB", "-0.1dB" },
        { -0.049, 1, 1.0f, "dB", "0.0dB" },
        { -0.3, 0, 1.0f, "dB", "0dB" }, // (-0.5, 0) with 0 places
        { -0.5, 0, 1.0f, "dB", "-0.5dB" },
        { -0.004, 2, 1.0f, "", "0.00" },
        { -0.0004, 3, 1.0f, "", "0.000" },
        { -0.00001, 4, 1.0f, "", "0.0000" }, // beyond the table: still no negative zero
        { -0.000001, 5, 1.0f, "dB", "0.00000dB" },
        { -0.0001, 1, 100.0f, "%", "0.0%" }, // the guard reads the number shown, scale included
        { -0.01, 1, 100.0f, "%", "-1.0%" },
    };
    for (const auto& c : cases)
    {
        Helpers h;
        h.slider.setValue (c.value, juce::dontSendNotification);
        h.basic.Label_MIDI_Attachment (&h.slider, &h.label, &h.background, c.decimals, c.scale, c.suffix);
        EXPECT_EQ (h.label.getText(), juce::String (c.text)) << c.value << " with " << c.decimals << " places";
    }
}

TEST (Readout_Format, ModeTwoRemapsTheValueInSinglePrecision)
{
    const struct
    {
        double value;
        float inMin, inMax, outMin, outMax;
        int decimals;
        const char* text;
    } cases[] = {
        { 0.5, 0.0f, 1.0f, 0.0f, 100.0f, 1, "50.0%" },  { 0.0, 0.0f, 1.0f, -18.0f, 18.0f, 1, "-18.0%" },
        { 0.75, 0.0f, 1.0f, 100.0f, 0.0f, 0, "25%" }, // falling map
        { 0.4999, 0.0f, 1.0f, -1.0f, 1.0f, 1, "0.0%" }, // a remapped negative zero is guarded too
        { 3.0, 2.0f, 2.0f, 5.0f, 9.0f, 1, "5.0%" }, // an empty input range shows the output minimum
    };
    for (const auto& c : cases)
    {
        Helpers h;
        h.slider.setValue (c.value, juce::dontSendNotification);
        // The scale plays no part in mode 2.
        h.basic.Label_MIDI_Attachment (&h.slider, &h.label, &h.background, c.decimals, 7.0f, "%", c.inMin, c.inMax,
                                       c.outMin, c.outMax);
        EXPECT_EQ (h.label.getText(), juce::String (c.text)) << c.value;
    }
}

TEST (Readout_Format, ModeThreeShowsLimitTextsWithoutSuffix)
{
    const struct
    {
        const char *low, *high;
        double value;
        const char* suffix;
        const char* text;
    } cases[] = {
        { "Dry", "Wet", 0.0, "%", "Dry" },    { "Dry", "Wet", 100.0, "%", "Wet" },
        { "Dry", "Wet", 50.0, "%", "50.0%" }, { "Dry", "Wet", 0.04, "%", "0.0%" },
        { "Dry", "Wet", -5.0, "%", "Dry" },   { "NEW", "AGED", 0.0, "", "NEW" },
        { "NEW", "AGED", 100.0, "", "AGED" }, { "NEW", "AGED", 99.96, "", "100.0" },
        { "", "Wet", 0.0, "%", "0.0%" }, // only a high text: the number at the low limit
        { "", "Wet", -3.0, "%", "-3.0%" },    { "Dry", "", 100.0, "%", "100.0%" },
    };
    for (const auto& c : cases)
    {
        Helpers h;
        h.slider.setValue (c.value, juce::dontSendNotification);
        h.basic.Label_MIDI_Attachment (&h.slider, &h.label, &h.background, 1, 1.0f, c.suffix, juce::String (c.low), 0.0,
                                       juce::String (c.high), 100.0);
        EXPECT_EQ (h.label.getText(), juce::String (c.text)) << c.low << "/" << c.high << " at " << c.value;
    }

    // With both texts empty the helpers leave the text as it was.
    Helpers h;
    h.label.setText ("kept", juce::dontSendNotification);
    h.slider.setValue (50.0, juce::dontSendNotification);
    h.basic.Label_MIDI_Attachment (&h.slider, &h.label, &h.background, 1, 1.0f, "%", juce::String(), 0.0,
                                   juce::String(), 100.0);
    EXPECT_EQ (h.label.getText(), "kept");
    EXPECT_TRUE (h.background.isVisible());
}

TEST (Readout_Format, ModeFourShowsTheGivenTextAndSuffix)
{
    Helpers h;
    h.basic.Label_MIDI_Attachment (&h.slider, &h.label, &h.background, 1, 9.0f, " dB", juce::String ("+3.2"));
    EXPECT_EQ (h.label.getText(), "+3.2 dB");
    h.basic.Label_MIDI_Attachment (&h.slider, &h.label, &h.background, 1, 9.0f, "", juce::String ("-0.0"));
    EXPECT_EQ (h.label.getText(), "0.0"); // a parameter text that is a negative zero is guarded as well
    h.basic.Label_MIDI_Attachment (&h.slider, &h.label, &h.background, 1, 9.0f, "", juce::String ("-0.0 dB"));
    EXPECT_EQ (h.label.getText(), "-0.0 dB"); // a text with a unit is the parameter's own, and left alone
}

TEST (Readout_Format, KnobWordsItsOwnReadOutByMode)
{
    // The knob's own formatting (reset click, double-click, typed entry, wheel in modes 2 and 3): mode 3 does not test
    // its texts for emptiness, and the double-click adds the entry decimals.
    Pointer_Fake pointer;
    Knob_Fixture f ("Comp Mix");
    f.knob->labelMode = 3;
    f.knob->labelSuffix = "%";
    f.knob->lowText = "Dry";
    f.knob->lowLimit = 0.0;
    f.knob->highText = "Wet";
    f.knob->highLimit = 100.0;
    const struct
    {
        int mode;
        double value;
        const char *low, *high;
        int extra;
        const char* text;
    } cases[] = {
        { 3, 0.0, "Dry", "Wet", 0, "Dry" },     { 3, 100.0, "Dry", "Wet", 0, "Wet" },
        { 3, 42.0, "Dry", "Wet", 0, "42.0%" },  { 3, 0.0, "", "Wet", 0, "" },
        { 3, 42.0, "Dry", "Wet", 1, "42.00%" }, { 1, 42.0, "Dry", "Wet", 0, "42.0%" },
        { 4, 42.0, "Dry", "Wet", 2, "42.0%%" }, // mode 4: the parameter's text (Comp Mix says 42.0%), then the suffix
    };
    for (const auto& c : cases)
    {
        f.knob->labelMode = c.mode;
        f.knob->lowText = c.low;
        f.knob->highText = c.high;
        f.automate ((float) c.value);
        EXPECT_EQ (f.knob->readOutText (f.knob->labelDecimals + c.extra), juce::String (c.text))
            << "mode " << c.mode << " at " << c.value;
    }
}

TEST (Typed_Entry, ReadsTheLeadingNumberClampsAndRefusesNonFiniteValues)
{
    // "Trim": -10 .. +10 dB in steps of 0.1, one decimal, suffix "dB".
    const struct
    {
        const char* typed;
        float value; // after entry, from a start of 2.0
        const char* shown;
    } cases[] = {
        { "3", 3.0f, "3.0dB" },
        { "3 dB", 3.0f, "3.0dB" }, // a unit after the number is ignored
        { "  -4.5dB", -4.5f, "-4.5dB" }, // leading spaces, a sign
        { "+1.5", 1.5f, "1.5dB" },
        { ".5", 0.5f, "0.5dB" },
        { "1e0", 1.0f, "1.0dB" },
        { "3.14159", 3.1f, "3.1dB" }, // extra decimals: snapped to the parameter's step
        { "3.16", 3.2f, "3.2dB" },
        { "abc", 0.0f, "0.0dB" }, // no leading number reads as 0
        { "", 0.0f, "0.0dB" },
        { "-0.01", 0.0f, "0.0dB" }, // never a negative zero
        { "25", 10.0f, "10.0dB" }, // out of range: clamped
        { "-99", -10.0f, "-10.0dB" },
        { "1e308", 10.0f, "10.0dB" },
        { "nan", 2.0f, "2.0dB" }, // not finite: refused, the old value stays
        { "NaN", 2.0f, "2.0dB" },
        { "inf", 2.0f, "2.0dB" },
        { "-inf", 2.0f, "2.0dB" },
        { "1e999", 2.0f, "2.0dB" }, // overflows to infinity: refused
    };
    Pointer_Fake pointer;
    for (const auto& c : cases)
    {
        Knob_Fixture f;
        f.automate (2.0f);
        pointer.place ({ f.knob->slider.get() });
        f.knob->mouseDoubleClick (mouseEventOn (*f.knob->slider, {}, 2));
        auto* editor = f.knob->valueLabel->getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);
        editor->setText (c.typed, false);
        f.knob->valueLabel->hideEditor (false); // what Return does
        EXPECT_NEAR (f.value(), c.value, 1.0e-5) << "typed \"" << c.typed << "\"";
        EXPECT_EQ (f.text(), juce::String (c.shown)) << "typed \"" << c.typed << "\"";
        EXPECT_NEAR (f.knob->slider->getValue(), (double) c.value, 1.0e-5);
    }
}

TEST (Typed_Entry, ModeThreeKnobShowsLimitTextsAfterEntry)
{
    const struct
    {
        const char* typed;
        float value;
        const char* shown;
    } cases[] = { { "100", 100.0f, "Wet" },
                  { "5", 5.0f, "5.0%" },
                  { "0", 0.0f, "Dry" },
                  { "150", 100.0f, "Wet" },
                  { "Wet", 0.0f, "Dry" } }; // words are not read: "Wet" is no number, so 0
    Pointer_Fake pointer;
    for (const auto& c : cases)
    {
        Knob_Fixture f ("Comp Mix");
        f.knob->labelMode = 3;
        f.knob->labelSuffix = "%";
        f.knob->lowText = "Dry";
        f.knob->highText = "Wet";
        f.knob->highLimit = 100.0;
        f.automate (50.0f);
        pointer.place ({ f.knob->slider.get() });
        f.knob->mouseDoubleClick (mouseEventOn (*f.knob->slider, {}, 2));
        ASSERT_NE (f.knob->valueLabel->getCurrentTextEditor(), nullptr);
        f.knob->valueLabel->getCurrentTextEditor()->setText (c.typed, false);
        f.knob->valueLabel->hideEditor (false);
        EXPECT_FLOAT_EQ (f.value(), c.value) << c.typed;
        EXPECT_EQ (f.text(), juce::String (c.shown)) << c.typed;
    }
}

TEST (Typed_Entry, FieldShowsTheExtraDecimalsAndEscapeKeepsTheValue)
{
    Pointer_Fake pointer;
    Knob_Fixture f;
    f.knob->editExtraDecimals = 1;
    f.automate (2.3f);
    pointer.place ({ f.knob->slider.get() });
    f.knob->mouseDoubleClick (mouseEventOn (*f.knob->slider, {}, 2));
    auto* editor = f.knob->valueLabel->getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getText(), "2.30dB");
    editor->setText ("9", false);
    f.knob->valueLabel->hideEditor (true); // what Escape does
    EXPECT_FLOAT_EQ (f.value(), 2.3f);
    EXPECT_EQ (f.text(), "2.30dB");
}

TEST (Typed_Entry, DoubleClickOpensNothingBeforeTheReadOutIsLaidOutOrAwayFromTheSlider)
{
    Pointer_Fake pointer;
    Knob_Fixture f;
    f.knob->labelReady = false;
    pointer.place ({ f.knob->slider.get() });
    f.knob->mouseDoubleClick (mouseEventOn (*f.knob->slider, {}, 2));
    EXPECT_FALSE (f.knob->valueLabel->isBeingEdited());
    f.knob->labelReady = true;
    pointer.away();
    f.knob->mouseDoubleClick (mouseEventOn (*f.knob->slider, {}, 2));
    EXPECT_FALSE (f.knob->valueLabel->isBeingEdited());
    f.knob->labelMode = 5; // no such mode
    pointer.place ({ f.knob->slider.get() });
    f.knob->mouseDoubleClick (mouseEventOn (*f.knob->slider, {}, 2));
    EXPECT_FALSE (f.knob->valueLabel->isBeingEdited());
}

TEST (Typed_Entry, IsOneHostGestureAndOneUndoStep)
{
    struct Host : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override { }
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++begins; }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++ends; }
        int changes = 0, begins = 0, ends = 0;
    } host;
    Pointer_Fake pointer;
    Knob_Fixture f;
    f.automate (1.0f);
    f.processor.parameterState.copyState(); // the automation's value is in the tree
    f.processor.undoManager.clearUndoHistory();
    f.processor.addListener (&host);
    pointer.place ({ f.knob->slider.get() });
    for (const char* typed : { "4", "6" })
    {
        f.knob->mouseDoubleClick (mouseEventOn (*f.knob->slider, {}, 2));
        f.knob->valueLabel->getCurrentTextEditor()->setText (typed, false);
        f.knob->valueLabel->hideEditor (false);
    }
    f.processor.removeListener (&host);
    EXPECT_EQ (host.begins, 2);
    EXPECT_EQ (host.ends, 2);
    EXPECT_EQ (host.changes, 2);
    f.processor.parameterState.copyState();
    ASSERT_TRUE (f.processor.undoManager.undo());
    EXPECT_FLOAT_EQ (f.value(), 4.0f);
    ASSERT_TRUE (f.processor.undoManager.undo());
    EXPECT_FLOAT_EQ (f.value(), 1.0f);
}
