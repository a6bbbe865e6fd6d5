// Widget gallery: every kind of widget on its real pictures, laid out at a UI scale the way the panels lay them out
// (pictures at 0.8 x the scale), read-outs up, one typed entry open, one selector held down, meters driven by fake
// levels; and a sheet of every knob on its printed scale, for reviewing the artwork.
// Runs only when CORVEX_GALLERY_OUT names the screenshot to write (see the README). With CORVEX_REAL_EVENTS=1 under
// xvfb-run the gallery is shown in a real window and read back from the X server; otherwise it is rendered headless.
#include "Pointer_Fake.h"
#include "Real_Window.h"
#include "processor/PluginProcessor.h"
#include "widgets/Double_Image_Button.h"
#include "widgets/Knob_QM_Mod.h"
#include "widgets/Knob_QM_Simple.h"
#include "widgets/Knob_QM_Simple_Single.h"
#include "widgets/Multi_ImageMeter.h"
#include "widgets/Multi_Image_Knob.h"
#include "widgets/On_Off_Push_Image_Button.h"
#include "widgets/One_ImageMeter.h"
#include "widgets/Picture_Cache.h"
#include "widgets/Single_Image_Button.h"
#include "widgets/Triple_Image_Button.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
juce::Image pic (int n)
{
    return Picture_Cache::get (n);
}

class Gallery : public juce::Component
{
public:
    static constexpr int designWidth = 1260, designHeight = 660;

    Gallery (QM_Plugin_Template& p, float uiScale)
        : processor (p)
        , s (uiScale)
    {
        // Size follows the scale through px, which truncates: at 0.6 the gallery is 756 x 396
        // pixels, at 1.0 it is 1260 x 660.
        setSize (px (designWidth), px (designHeight));

        // Preamp row: model selector, the big knob on its model badge, trim, line/mic, section switch.
        triple (20, 20, 223, 202, 1, 3);
        // Each modKnob call draws its scale picture first and the strip knob over it. Preamp and
        // MasterGain drag with 400, the other knobs with 300.
        modKnob ("Preamp", 358, 351, 190, 10, 400, 0.8f, 35.0, 1, "dB", {}, {});
        // Trim's strip 361 is one of the two strips modKnob gives 81 frames; the rest get 121.
        modKnob ("Trim", 361, 354, 360, 40, 300, 0.8f, -3.5, 1, "dB", {}, {});
        // The line/mic selector shows its first segment selected and also queues its second
        // segment in heldDown, so it appears pressed.
        lineMic (470, 40);
        single (470, 110, 293, 294, true);
        // Compressor row: model selector, threshold, makeup, mix (Dry/Wet texts), ratio and recovery steps.
        compSelect (20, 250);
        modKnob ("Threshold", 368, 314, 190, 250, 300, 0.8f, -12.5, 1, "dB", {}, {});
        modKnob ("Gain Makeup", 364, 309, 310, 250, 300, 0.8f, 6.0, 1, "dB", {}, {});
        modKnob ("Comp Mix", 365, 310, 430, 250, 300, 0.8f, 0.0, 1, "%", "Dry", "Wet");
        // Strip 366 is not 374, so simpleKnob gives it 5 frames. The parameter is set to the plain
        // value 3.0.
        simpleKnob ("Ratio", 366, 312, 560, 230, 3.0);
        simpleKnob ("Recovery", 367, 313, 720, 230, 1.0);
        single (20, 330, 289, 290, false);
        // Equaliser row: model selector, band steps and gains (one gain with its typed entry open).
        triple (20, 450, 211, 198, 2, 0);
        simpleKnob ("Hi Freq", 374, 321, 270, 440, 2.0);
        modKnob ("Hi Gain", 379, 326, 430, 450, 300, 0.8f, 4.5, 1, "dB", {}, {});
        // The reference stays valid after more knobs are pushed, because it points at the heap
        // object owned by the unique_ptr, not at the vector slot.
        auto& typed = modKnob ("Mid Gain", 380, 327, 570, 450, 300, 0.8f, -2.5, 1, "dB", {}, {});
        typed.editExtraDecimals = 1;
        // typing must be set before openTypedEntry is called, which dereferences it without a
        // check.
        typing = &typed;
        single (20, 540, 291, 292, true);
        // Master column: condition (NEW/AGED texts), master gain at 1.0, power, the push buttons, the menu knob.
        modKnob ("Condition", 398, 346, 900, 20, 300, 0.8f, 63.0, 1, "", "NEW", "AGED");
        // Only MasterGain draws its strip at imageScale 1.0; the sheet below also gives strip 399
        // a 1.25 ratio over its background.
        modKnob ("MasterGain", 399, 347, 1030, 20, 400, 1.0f, -1.5, 1, "dB", {}, {});
        // The button whose on picture is 129 sits on plate 348; the other sits on plate 350.
        push (900, 170, 129, 128, 130, true);
        push (1020, 170, 132, 131, 133, false);
        power (1110, 250);
        menuKnob (900, 260);
        meters (760, 420);

        // The three-way selectors and the line/mic selector hold one segment down, as while pressed.
        Pointer_Fake pointer;
        // Runs last, after every selector and its toggles exist: heldDown is filled by triple and
        // lineMic during construction. For each pair the fake pointer is placed on and pressed
        // over the segment, then the owning selector gets the mouseDown.
        for (auto& [selector, segment] : heldDown)
        {
            pointer.place ({ segment });
            pointer.press (*segment);
            selector->mouseDown (mouseEventOn (*segment));
        }
    }

    // Opens the typed entry on its knob (in a window: with keyboard focus and a caret).
    void openTypedEntry()
    {
        // The label text is refreshed from the knob's read-out just before the editor opens, so
        // the editor starts from the current value.
        typing->valueLabel->setText (typing->readOutText (2), juce::dontSendNotification);
        typing->valueLabel->showEditor();
    }

    // Fake programme levels: a slow swell per bar, the compressor working on the peaks.
    void drive (int tick)
    {
        // Each bar swings between 0.05 and 0.65, with each bar 0.9 rad out of phase with the
        // previous one. Example for bar 0 at tick 29: sin(6.09) ≈ -0.19, so the value is 0.35 -
        // 0.058 ≈ 0.29.
        for (size_t i = 0; i < bars.size(); ++i)
            bars[i]->updateValue ((float) (0.35 + 0.3 * std::sin (tick * 0.21 + (double) i * 0.9)));
        // Fixed linear levels: 10^(-7/20) ≈ 0.447 for the reduction meter and 10^(-9/20) ≈ 0.355
        // for the lamp. Both sit inside the dB ranges that meters() sets.
        grMeter.updateFrame (std::pow (10.0, -7.0 / 20.0));
        lampMeter.updateFrame (std::pow (10.0, -9.0 / 20.0));
        repaint();
    }

    void paint (juce::Graphics& g) override
    {
        // The font grows with the scale (13 x 0.6 = 7.8 at 0.6), and the label prints the scale to
        // two decimals, such as "UI scale 0.60".
        g.fillAll (juce::Colour (0xff1b1c1f));
        g.setColour (juce::Colour (0xff8a8f98));
        g.setFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), 13.0f * s, juce::Font::plain));
        g.drawText ("UI scale " + juce::String (s, 2), getLocalBounds().reduced (px (6)),
                    juce::Justification::bottomRight);
    }

private:
    // Truncates toward zero, so the result never rounds up. Example: 134 x 0.8 = 107.2 at s = 0.6
    // gives 64.32, which becomes 64; -9 becomes -5.
    int px (double design) const { return (int) (design * s); }
    // Each of x, y, w and h is scaled and truncated on its own, so a right edge can land a pixel
    // away from px(x + w).
    juce::Rectangle<int> area (double x, double y, double w, double h) const
    {
        return { px (x), px (y), px (w), px (h) };
    }

    // The picture is shown at factor times its pixel size, then scaled by s. The component is
    // owned by pictures, and the returned reference stays valid after later push_backs because the
    // object lives on the heap.
    juce::ImageComponent& background (int picture, double x, double y, float factor = 0.8f)
    {
        auto image = pic (picture);
        auto c = std::make_unique<juce::ImageComponent>();
        c->setImage (image, juce::RectanglePlacement::stretchToFit);
        c->setBounds (area (x, y, image.getWidth() * factor, image.getHeight() * factor));
        addAndMakeVisible (*c);
        pictures.push_back (std::move (c));
        return *pictures.back();
    }

    // The background is added before the knob, and JUCE puts later children in front, so the knob
    // paints over its scale.
    Knob_QM_Mod& modKnob (const char* id, int strip, int scale, double x, double y, int drag, float imageScale,
                          double value, int decimals, const char* suffix, const char* low, const char* high)
    {
        background (scale, x, y);
        auto knob = std::make_unique<Knob_QM_Mod> (processor, id, drag, 12.6f, 1200);
        const auto image = pic (strip);
        knob->stripImage = image;
        // Picks the frame count the strip holds: 81 for strips 361 and 398, 121 for all others.
        // The banks test checks that 398's height divides by 81.
        knob->frameCount = strip == 361 || strip == 398 ? 81 : 121;
        knob->horizontalStrip = false;
        knob->imageScale = imageScale;
        knob->sliderX = knob->sliderY = 0;
        knob->slider->setImage (image, knob->frameCount, false);
        const auto bg = pic (scale);
        // The knob box is at least 110 design units wide and 30 taller than the scale, to leave
        // room for the plate below. Example: a 100 x 100 scale picture gives 110 x 110.
        const double w = juce::jmax (bg.getWidth() * 0.8, 110.0), h = bg.getHeight() * 0.8 + 30.0;
        knob->setBounds (area (x, y, w, h));
        // Called after setBounds with the UI scale.
        knob->Resize (s);
        // Mode 3 is chosen only when a non-empty low text is given; {} passes a null pointer and
        // so gives mode 1.
        knob->labelMode = low != nullptr && *low != 0 ? 3 : 1;
        knob->labelDecimals = decimals;
        knob->labelSuffix = suffix;
        knob->lowText = low;
        knob->lowLimit = 0.0;
        knob->highText = high;
        knob->highLimit = 100.0;
        knob->fadeLabels = false; // up at once for the picture; the panels fade them in
        knob->clickWithoutDrag = true;
        // Matches Threshold, Gain Makeup and Comp Mix. "Hi Gain" and "MasterGain" do not start
        // with "Gain", so they get plate 355.
        const int plate = juce::String (id).startsWith ("Th") || juce::String (id).startsWith ("Gain")
                                  || juce::String (id).startsWith ("Comp")
                              ? 356
                              : 355;
        // Centres an 80-wide plate 26 units above the bottom. Example: w = 110 gives plateX = 15.
        const float plateX = (float) (w - 80.0) * 0.5f, plateY = (float) (h - 26.0);
        knob->setLabel2 (pic (plate), plateX, plateY, plateX, plateY, 0.4f, s, 0.0f);
        // id must name an existing parameter; the returned pointer is used without a check.
        auto* parameter = processor.parameterState.getParameter (id);
        // convertTo0to1 maps the plain value into the parameter's normalised range before it is
        // set.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) value)); // shows its read-out
        knob->hoverState = 0;
        // Runs after the value is set.
        knob->stopTimer(); // keep the read-out up for the picture
        addAndMakeVisible (*knob);
        knobs.push_back (std::move (knob));
        return *knobs.back();
    }

    void simpleKnob (const char* id, int strip, int scale, double x, double y, double value)
    {
        background (scale, x, y);
        auto knob = std::make_unique<Knob_QM_Simple> (processor, id, 400, 0);
        knob->stripImage = pic (strip);
        // Hi Freq's strip 374 has 4 frames and the other stepped strips have 5, as in the knob
        // sheet.
        knob->frameCount = strip == 374 ? 4 : 5;
        knob->imageScale = 0.8f;
        knob->sliderX = knob->sliderY = 0;
        knob->slider->setImage (knob->stripImage, knob->frameCount, false);
        const auto bg = pic (scale);
        knob->setBounds (area (x, y, bg.getWidth() * 0.8, bg.getHeight() * 0.8));
        knob->Resize (s);
        auto* parameter = processor.parameterState.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) value));
        addAndMakeVisible (*knob);
        simpleKnobs.push_back (std::move (knob));
    }

    // The button's size comes from its on picture, and the image and toggle both fill the button.
    // The state is set without notification, so the processor is not told.
    void single (double x, double y, int off, int on, bool state)
    {
        auto b = std::make_unique<Single_Image_Button> (processor, "");
        const auto image = pic (on);
        b->setBounds (area (x, y, image.getWidth() * 0.8, image.getHeight() * 0.8));
        b->imageComponent->setBounds (b->getLocalBounds());
        b->toggle->setBounds (b->getLocalBounds());
        b->toggle->setToggleState (state, juce::dontSendNotification);
        b->setImage (pic (on), pic (off));
        addAndMakeVisible (*b);
        singles.push_back (std::move (b));
    }

    void power (double x, double y)
    {
        // The power plate is offset 7 units right of the button drawn on it.
        background (349, x + 7, y);
        single (x, y, 135, 136, true);
    }

    // A three-way selector from its first picture on: selected faces, then three pressed faces per selection.
    void triple (double x, double y, int first, int firstLight, int selected, int heldSegment)
    {
        auto b = std::make_unique<Triple_Image_Button> (processor);
        const auto face = pic (first);
        const double w = face.getWidth() * 0.8, h = face.getHeight() * 0.8;
        b->setBounds (area (x, y, w, h));
        b->imageComponent->setBounds (b->getLocalBounds());
        juce::ToggleButton* toggles[] = { b->toggle1.get(), b->toggle2.get(), b->toggle3.get() };
        juce::ImageComponent* lights[] = { b->light1.get(), b->light2.get(), b->light3.get() };
        const int lightPictures[] = { firstLight, firstLight + 1, firstLight + 2 };
        for (int k = 0; k < 3; ++k)
        {
            // Each toggle covers one third of the width, so clicks map to segments left to right.
            toggles[k]->setBounds (area (w * k / 3.0, 0, w / 3.0, h));
            // The preamp selector's lights sit where its panel puts them (in design units, 0.5x); the equaliser's
            // are centred on their segments.
            const auto light = pic (lightPictures[k]);
            // Lights are shown at half their pixel size in design units, unlike the 0.8 used for
            // faces.
            const double lightW = light.getWidth() * 0.5, lightH = light.getHeight() * 0.5;
            // The preamp selector (first picture 223) places its lights at fixed offsets 50 units
            // apart, starting at (-9, -6). The others are centred on their segment: for k = 1 the
            // centre is at w/2.
            lights[k]->setBounds (
                first == 223 ? area (-9.0 + 50.0 * k, -6.0, lightW, lightH)
                             : area (w * (k + 0.5) / 3.0 - lightW * 0.5, h * 0.5 - lightH * 0.5, lightW, lightH));
            // selected counts from 1, so 0 would leave every segment off.
            toggles[k]->setToggleState (k + 1 == selected, juce::dontSendNotification);
        }
        b->set_Light_Image (pic (firstLight), 0.6f, pic (firstLight + 1), 0.6f, pic (firstLight + 2), 0.6f);
        // The faces are passed as first, first+4 and first+8, followed by the three-picture groups
        // between them.
        b->setImage (pic (first), pic (first + 4), pic (first + 8), pic (first + 1), pic (first + 2), pic (first + 3),
                     pic (first + 5), pic (first + 6), pic (first + 7), pic (first + 9), pic (first + 10),
                     pic (first + 11));
        // heldSegment counts from 1, and 0 means none. The stored pointers survive moving b into
        // triples, because moving a unique_ptr does not move its object.
        if (heldSegment != 0)
            heldDown.push_back ({ b.get(), toggles[heldSegment - 1] });
        addAndMakeVisible (*b);
        triples.push_back (std::move (b));
    }

    // The caller sets the state and pictures through the returned reference. Both lights span from
    // 0.4h above the button to 1.4h, so they spill past its bounds.
    Double_Image_Button& twoWay (double x, double y, int width, int height)
    {
        auto b = std::make_unique<Double_Image_Button> (processor, "", "", true);
        const double w = width * 0.8, h = height * 0.8;
        b->setBounds (area (x, y, w, h));
        b->imageComponent->setBounds (b->getLocalBounds());
        b->toggle1->setBounds (area (0, 0, w / 2, h));
        b->toggle2->setBounds (area (w / 2, 0, w / 2, h));
        for (auto* light : { b->light1.get(), b->light2.get() })
            light->setBounds (area (0, -h * 0.4, w, h * 1.8));
        addAndMakeVisible (*b);
        doubles.push_back (std::move (b));
        return *doubles.back();
    }

    void lineMic (double x, double y)
    {
        auto& b = twoWay (x, y, 134, 54);
        b.toggle1->setToggleState (true, juce::dontSendNotification);
        b.setImage (pic (124), pic (124), pic (122), pic (122), pic (125), pic (127), pic (123), pic (126));
        b.set_Light_Image (pic (196), 0.2f, pic (197), 0.1f);
        heldDown.push_back ({ &b, b.toggle2.get() });
    }

    void compSelect (double x, double y)
    {
        auto& b = twoWay (x, y, 178, 120);
        b.toggle2->setToggleState (true, juce::dontSendNotification);
        b.setImage (pic (205), pic (205), pic (208), pic (208), pic (207), pic (209), pic (210), pic (206));
        b.set_Light_Image (pic (196), 0.35f, pic (197), 0.38f);
    }

    // on, off and pressed are picture numbers; the plate is chosen by whether on is 129.
    void push (double x, double y, int on, int off, int pressed, bool state)
    {
        background (on == 129 ? 348 : 350, x, y);
        auto b = std::make_unique<On_Off_Push_Image_Button> (1);
        b->onImage = pic (on);
        b->offImage = pic (off);
        b->pressImage = pic (pressed);
        b->button->setToggleState (state, juce::dontSendNotification);
        b->button->setImage (b->onImage, b->offImage, b->pressImage, true);
        // Fixed design size of 134 x 92 at 0.8, less one unit: 106.2 x 72.6.
        b->setBounds (area (x, y, 134 * 0.8 - 1, 92 * 0.8 - 1));
        addAndMakeVisible (*b);
        pushButtons.push_back (std::move (b));
    }

    void menuKnob (double x, double y)
    {
        auto knob = std::make_unique<Knob_QM_Simple_Single> (processor, "", 180, 0);
        knob->slider->knobImage = pic (0);
        knob->slider->setRange (0.8, 2.0);
        knob->slider->startDegrees = -135.0;
        knob->slider->skewed = true;
        knob->slider->skewCentre = 1.0;
        // Set without notification, so no slider listener fires while building.
        knob->slider->setValue (1.4, juce::dontSendNotification);
        knob->slider->update_Knob_Rad (270.0);
        // 57.6 design units square, at a 0.6 factor instead of the 0.8 used elsewhere.
        knob->setBounds (area (x, y, 96 * 0.6, 96 * 0.6));
        knob->slider->setBounds (knob->getLocalBounds());
        addAndMakeVisible (*knob);
        menuKnobs.push_back (std::move (knob));
    }

    // The reduction meter reads -20 to 0 dB and the lamp reads -26 to -2 dB. The four bars stand
    // 30 units apart, starting 270 units right of and 60 above the meter plate, with pictures
    // 245+i and 257+i.
    void meters (double x, double y)
    {
        background (272, x, y);
        grMeter.minDb = -20.0f;
        grMeter.maxDb = 0.0f;
        grMeter.setImage (pic (273), 401, true, false);
        grMeter.setBounds (area (x, y, 192, 99));
        addAndMakeVisible (grMeter);
        lampMeter.minDb = -26.0f;
        lampMeter.maxDb = -2.0f;
        lampMeter.setImage (pic (269), 101, true, false);
        lampMeter.setBounds (area (x + 210, y + 30, 35, 36));
        addAndMakeVisible (lampMeter);
        for (int i = 0; i < 4; ++i)
        {
            auto bar = std::make_unique<One_ImageMeter>();
            bar->setBounds (area (x + 270 + 30 * i, y - 60, 25, 230));
            bar->setImage_with_Sum (pic (245 + i), 3, pic (257 + i), s, 3, -15, 0, 0);
            addAndMakeVisible (*bar);
            bars.push_back (std::move (bar));
        }
    }

    // Must outlive the gallery; the test declares the processor before the gallery, so it is
    // destroyed after it.
    QM_Plugin_Template& processor;
    float s;
    std::vector<std::unique_ptr<juce::ImageComponent>> pictures;
    std::vector<std::unique_ptr<Knob_QM_Mod>> knobs;
    std::vector<std::unique_ptr<Knob_QM_Simple>> simpleKnobs;
    std::vector<std::unique_ptr<Knob_QM_Simple_Single>> menuKnobs;
    std::vector<std::unique_ptr<Single_Image_Button>> singles;
    std::vector<std::unique_ptr<Double_Image_Button>> doubles;
    std::vector<std::unique_ptr<Triple_Image_Button>> triples;
    std::vector<std::unique_ptr<On_Off_Push_Image_Button>> pushButtons;
    // Filled during construction and read only at the end of the constructor.
    std::vector<std::pair<juce::Component*, juce::ToggleButton*>> heldDown;
    Knob_QM_Mod* typing = nullptr;
    // Held by value rather than in a vector; drive() updates both directly.
    Multi_ImageMeter grMeter, lampMeter;
    std::vector<std::unique_ptr<One_ImageMeter>> bars;
};

// Every knob background with its strip at frames 0, the middle and the last, at the pictures' own size.
class Knob_Sheet : public juce::Component
{
public:
    // Lays cells out left to right at each background's own size with 14-pixel gaps. A new row
    // starts when a background would cross x = 1800, and the next row drops by the tallest
    // background of the previous one.
    Knob_Sheet()
    {
        const struct
        {
            int strip, frames, background;
            float stripOverBackground;
        } pairs[] = {
            { 358, 121, 351, 1.0f }, { 359, 121, 352, 1.0f }, { 360, 121, 353, 1.0f }, { 361, 81, 354, 1.0f },
            { 364, 121, 309, 1.0f }, { 365, 121, 310, 1.0f }, { 366, 5, 312, 1.0f },   { 367, 5, 313, 1.0f },
            { 368, 121, 314, 1.0f }, { 369, 121, 315, 1.0f }, { 370, 121, 316, 1.0f }, { 371, 5, 318, 1.0f },
            { 372, 5, 319, 1.0f },   { 373, 121, 320, 1.0f }, { 374, 4, 321, 1.0f },   { 375, 7, 322, 1.0f },
            { 376, 5, 323, 1.0f },   { 377, 5, 324, 1.0f },   { 378, 6, 325, 1.0f },   { 379, 121, 326, 1.0f },
            { 380, 121, 327, 1.0f }, { 381, 121, 328, 1.0f }, { 382, 4, 329, 1.0f },   { 383, 7, 330, 1.0f },
            { 384, 5, 331, 1.0f },   { 385, 5, 332, 1.0f },   { 386, 6, 333, 1.0f },   { 387, 121, 334, 1.0f },
            { 388, 121, 335, 1.0f }, { 389, 121, 336, 1.0f }, { 390, 4, 337, 1.0f },   { 391, 7, 338, 1.0f },
            { 392, 5, 339, 1.0f },   { 393, 5, 340, 1.0f },   { 394, 6, 341, 1.0f },   { 395, 121, 342, 1.0f },
            { 396, 121, 343, 1.0f }, { 397, 121, 344, 1.0f }, { 398, 81, 346, 1.0f },  { 399, 121, 347, 1.25f },
        };
        int x = 10, y = 10, rowHeight = 0;
        for (const auto& p : pairs)
        {
            const auto bg = pic (p.background);
            if (x + bg.getWidth() > 1800)
            {
                x = 10;
                y += rowHeight + 14;
                rowHeight = 0;
            }
            cells.push_back ({ p.strip, p.frames, p.background, p.stripOverBackground, { x, y } });
            x += bg.getWidth() + 14;
            rowHeight = juce::jmax (rowHeight, bg.getHeight());
        }
        // The height is the last row's top, plus its tallest background, plus a 10-pixel margin.
        setSize (1810, y + rowHeight + 10);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff1b1c1f));
        int n = 0;
        for (const auto& c : cells)
        {
            const auto bg = pic (c.background);
            g.drawImageAt (bg, c.at.x, c.at.y);
            const auto strip = pic (c.strip);
            // Frames are stacked vertically in equal parts: a 121-frame strip draws 1/121 of its
            // height per frame.
            const int fh = strip.getHeight() / c.frames;
            // n counts across all cells, so the frame shown rotates through the sheet. With 121
            // frames the cells show frames 0, 60 and 120; with 4 frames, 0, 1 and 3.
            const int frame = (c.frames - 1) * (n++ % 3) / 2; // first, middle, last in turn
            // The strip is scaled by the pair's ratio; only strip 399 differs from 1.0.
            const int w = (int) (strip.getWidth() * c.stripOverBackground), h = (int) (fh * c.stripOverBackground);
            g.drawImage (strip, c.at.x, c.at.y, w, h, 0, frame * fh, strip.getWidth(), fh);
        }
    }

private:
    struct Cell
    {
        int strip, frames, background;
        float stripOverBackground;
        juce::Point<int> at;
    };
    std::vector<Cell> cells;
};

// Creates the folder, then deletes any old file, since JUCE's FileOutputStream appends to an
// existing file. Returns false if the stream does not open or the encoder fails.
bool writePng (const juce::Image& image, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}
} // namespace

TEST (Widget_Gallery, WritesAScreenshotWhenAsked)
{
    const auto target = juce::SystemStats::getEnvironmentVariable ("CORVEX_GALLERY_OUT", {});
    // Skipped, not failed, when no output is named.
    if (target.isEmpty())
        GTEST_SKIP() << "set CORVEX_GALLERY_OUT to write the gallery";
    juce::String whyNot;
    // get is called only when a real window is wanted; if it then returns null the test stops,
    // with whyNot as the message.
    Real_Window* window = Real_Window::wanted() ? Real_Window::get (whyNot) : nullptr;
    if (Real_Window::wanted())
    {
        ASSERT_NE (window, nullptr) << whyNot;
    }

    // Two UI scales, one above the other.
    const float scales[] = { 1.0f, 0.6f };
    std::vector<juce::Image> shots;
    for (const float scale : scales)
    {
        // A fresh processor for each scale, declared before the gallery so it is destroyed after
        // it.
        QM_Plugin_Template processor;
        Gallery gallery (processor, scale);
        // Thirty ticks of drive; the picture shows the state after tick 29.
        for (int tick = 0; tick < 30; ++tick)
            gallery.drive (tick);
        if (window != nullptr)
        {
            // The editor is opened after the window is shown, so it can take focus there, and
            // events are pumped before the grab.
            window->show (gallery);
            gallery.openTypedEntry();
            Real_Window::pump (200);
            auto shot = window->grab();
            ASSERT_TRUE (shot.isValid()) << "the window could not be read back from the X server";
            // The grab is cropped to the gallery's bounds, so the shot matches the headless
            // snapshot's size.
            shots.push_back (shot.getClippedImage (gallery.getBounds()));
            window->clear();
        }
        else
        {
            gallery.openTypedEntry();
            shots.push_back (gallery.createComponentSnapshot (gallery.getLocalBounds()));
        }
    }
    // The width comes from the scale-1.0 shot, which is the wider one; headless, the sheet is 1260
    // x (660 + 396).
    juce::Image sheet (juce::Image::ARGB, shots[0].getWidth(), shots[0].getHeight() + shots[1].getHeight(), true);
    {
        juce::Graphics g (sheet);
        g.fillAll (juce::Colour (0xff101114));
        g.drawImageAt (shots[0], 0, 0);
        g.drawImageAt (shots[1], 0, shots[0].getHeight());
    }
    const juce::File file (target);
    EXPECT_TRUE (writePng (sheet, file));

    // Written beside the gallery picture with "-knobs" added to its name, such as gallery.png and
    // gallery-knobs.png.
    Knob_Sheet knobs;
    EXPECT_TRUE (writePng (knobs.createComponentSnapshot (knobs.getLocalBounds()),
                           file.getSiblingFile (file.getFileNameWithoutExtension() + "-knobs.png")));
}
