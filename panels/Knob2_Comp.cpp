/*
 * Builds the compressor section panel, which has two families; each family has its own pictures
 * for five knobs, their scales, the Nuance switch, a badge and a plate. The family arrives as a
 * model index. modelSetUp and familySetUp load that family's pictures through loadFamily, show
 * them, place every family-dependent child for the current scale and set the selector toggles.
 * All_setResize places only the selector and the enable switch. paint serves flags the processor
 * raises: the aged badge's fade, a reload after restore that also reaches the EQ panel, and the
 * read-out hide request.
 */
#include "panels/Knob2_Comp.h"

#include "panels/Knob3_EQ.h"
#include "panels/Panel_Layout.h"
#include "processor/PluginProcessor.h"
#include "widgets/Image_Button_Parts.h"
#include "widgets/Knob_Common.h"
#include "widgets/Parameter_Attachment.h"

namespace
{
using Panel_Layout::plainBounds;
using Panel_Layout::Rect;
using Panel_Layout::setStrip;

// Picture numbers of the two families, in the order the family set loads them.
struct Family_Pictures
{
    // One field per picture, in the order loadFamily fetches them; familyPictures[f] holds family
    // f's numbers.
    int thresholdBackground, thresholdStrip, ratioBackground, ratioStrip, recoveryBackground, recoveryStrip,
        makeupBackground, makeupStrip, mixBackground, mixStrip, nuanceBackground, nuanceFirst, nuanceSecond,
        nuanceThird, badge, badgeAged, plate;
};
// The Nuance switch's three pictures are the same in both families.
constexpr Family_Pictures familyPictures[2] = {
    { 314, 368, 312, 366, 313, 367, 309, 364, 310, 365, 311, 111, 110, 112, 275, 274, 280 },
    { 320, 373, 318, 371, 319, 372, 315, 369, 316, 370, 317, 111, 110, 112, 279, 278, 281 },
};

// Gap hot spots Z0..Z13 per family.
constexpr Rect hotSpotRects[2][Knob2_Comp::numHotSpots] = {
    { { 10, 190, 60, 325 },
      { 131, 170, 75, 90 },
      { 130, 257, 98, 270 },
      { 250, 197, 17, 65 },
      { 313, 197, 41, 65 },
      { 289, 257, 66, 270 },
      { 10, 150, 193, 51 },
      { 200, 150, 155, 56 },
      { 10, 257, 350, 66 },
      { 10, 384, 350, 59 },
      { 10, 494, 350, 40 },
      { 10, 532, 141, 54 },
      { 202, 532, 155, 54 },
      { 10, 580, 350, 38 } },
    { { 10, 190, 61, 325 },
      { 131, 170, 75, 90 },
      { 132, 257, 97, 270 },
      { 250, 197, 17, 65 },
      { 313, 197, 41, 65 },
      { 289, 257, 66, 270 },
      { 10, 150, 193, 51 },
      { 200, 150, 155, 56 },
      { 10, 257, 350, 67 },
      { 10, 381, 350, 60 },
      { 10, 494, 350, 40 },
      { 10, 532, 141, 54 },
      { 202, 532, 155, 54 },
      { 10, 580, 350, 38 } },
};
// The marks of the ratio ("1.5:1".."6:1") and recovery ("100ms".."AUTO") scales, per family.
constexpr Rect ratioStepRects[2][Knob2_Comp::numSteps] = {
    { { 34, 317, 30, 23 }, { 57, 300, 26, 20 }, { 88, 287, 27, 26 }, { 121, 300, 26, 20 }, { 138, 317, 27, 23 } },
    { { 33, 322, 35, 22 }, { 55, 298, 30, 22 }, { 88, 285, 27, 31 }, { 119, 298, 29, 22 }, { 133, 322, 33, 22 } },
};
// Entry k is the mark a click turns into the recovery value k in buttonClicked; the ratio marks
// above work the same way for the ratio.
constexpr Rect recoveryStepRects[2][Knob2_Comp::numSteps] = {
    { { 188, 318, 33, 23 }, { 207, 300, 33, 20 }, { 244, 286, 33, 26 }, { 281, 300, 27, 20 }, { 295, 318, 32, 23 } },
    { { 182, 322, 42, 22 }, { 200, 297, 38, 23 }, { 243, 285, 33, 31 }, { 280, 297, 31, 22 }, { 290, 322, 40, 22 } },
};

// A picture at (x, y), 0.8 of its pixel size plus `add`; a null picture gets no size (beyond the addend).
void placePicture (juce::Component& c, const juce::Image& picture, float x, float y, float s, float add)
{
    // A null picture gets width and height of add alone, for example 0 when add is 0.
    const float w = picture.isValid() ? (float) picture.getWidth() : 0.0f;
    const float h = picture.isValid() ? (float) picture.getHeight() : 0.0f;
    // The origin rounds to nearest, and the size truncates after add. At s = 1.25, x = 84 gives
    // 105 and y = 56.5 gives 70.625 + 0.5, stored as 71.
    c.setBounds ((int) (x * s + 0.5f), (int) (y * s + 0.5f), (int) (0.8f * s * w + add), (int) (0.8f * s * h + add));
}

// All four values round to nearest, unlike placePicture's truncated size. For example, w = 105 at
// s = 1.5 gives 157.5 + 0.5, stored as 158.
void knobBounds (juce::Component& c, float x, float y, float w, float h, float s)
{
    c.setBounds ((int) (x * s + 0.5f), (int) (y * s + 0.5f), (int) (w * s + 0.5f), (int) (h * s + 0.5f));
}

// A knob counts as under the pointer over its slider, its area label or its scale picture.
template <typename Knob> bool pointerOn (const Knob& knob, const juce::Component& background)
{
    return knob.slider->isMouseOver() || knob.areaLabel->isMouseOver() || background.isMouseOver();
}
} // namespace

// Creates the selector, the five knobs, the two switches, the badge, its overlay and the plate.
// All family-dependent pictures and bounds are set by the modelSetUp call that ends the
// constructor.
Knob2_Comp::Knob2_Comp (QM_Plugin_Template& p)
    : Section_Panel (p, "Comp Select", numFamilies)
{
    modelSelector = std::make_unique<Double_Image_Button> (processor, juce::String(), juce::String(), true);
    modelSelector->setImage (knobImages.image62, knobImages.image62, knobImages.image65, knobImages.image65,
                             knobImages.image64, knobImages.image66, knobImages.image67, knobImages.image63);
    modelSelector->set_Light_Image (knobImages.image83, 0.35f, knobImages.image84, 0.38f);
    // The toggles are pushed in family order; mouseEnter reads selectorToggles[f] as family f's
    // toggle.
    for (auto* t : { modelSelector->toggle1.get(), modelSelector->toggle2.get() })
    {
        t->addListener (this);
        selectorToggles.push_back (t);
    }

    auto picture = []
    {
        auto c = std::make_unique<juce::ImageComponent>();
        c->setImagePlacement (juce::RectanglePlacement::centred);
        return c;
    };
    // Shared set-up for the three continuous knobs; each call adds the panel as that slider's
    // listener.
    auto modKnob = [this] (const char* id, float reset)
    {
        auto k = std::make_unique<Knob_QM_Mod> (processor, id, dragPixelsContinuous, labelFontHeight, hoverDelayMs);
        k->labelMode = 1;
        k->labelDecimals = 1;
        k->labelScale = 1.0f;
        k->labelSuffix = "dB";
        k->resetValue = reset;
        k->fadeLabels = true;
        k->clickWithoutDrag = true;
        k->editExtraDecimals = 0;
        k->slider->addListener (this);
        return k;
    };
    // Shared set-up for the two stepped knobs, which familySetUp gives five-frame strips.
    auto steppedKnob = [this] (const char* id, float reset)
    {
        auto k = std::make_unique<Knob_QM_Simple> (processor, id, dragPixelsStepped);
        k->resetValue = reset;
        k->clickWithoutDrag = true;
        k->slider->addListener (this);
        return k;
    };

    thresholdBackground = picture();
    thresholdKnob = modKnob ("Threshold", 10.0f);
    ratioBackground = picture();
    ratioKnob = steppedKnob ("Ratio", 2.0f);
    recoveryBackground = picture();
    recoveryKnob = steppedKnob ("Recovery", 1.0f);
    makeupBackground = picture();
    makeupKnob = modKnob ("Gain Makeup", 0.0f);
    mixBackground = picture();
    mixKnob = modKnob ("Comp Mix", 100.0f);
    // Mix replaces the dB read-out with a percent read-out and with the texts "Dry" at 0 and "Wet"
    // at 100.
    mixKnob->labelMode = 3;
    mixKnob->labelSuffix = "%";
    mixKnob->lowText = "Dry";
    mixKnob->lowLimit = 0.0;
    mixKnob->highText = "Wet";
    mixKnob->highLimit = 100.0;
    // Runs only after the threshold and makeup knobs exist, since it sets both their steps.
    applyStepOption();

    nuanceBackground = picture();
    nuanceButton = std::make_unique<On_Off_Push_Image_Button> (1);
    // Ties the Nuance button to the "Nuance Slam" parameter; the destructor releases this
    // attachment.
    nuanceAttachment = Parameter_Attachment::button (processor, "Nuance Slam", *nuanceButton->button);
    nuanceButton->button->addListener (this);
    enableButton = std::make_unique<Single_Image_Button> (processor, "Comp Enable");
    enableButton->setImage (knobImages.image40, knobImages.image41);
    enableButton->toggle->addListener (this);
    // Assigns both on/off buttons at once, replacing the list.
    onOffToggles = { nuanceButton->button.get(), enableButton->toggle.get() };

    badge = picture();
    badgeOverlay = picture();
    panelPlate = picture();

    // Stacking, from the bottom: the knob scales lie under the plate, the knobs and switches above it.
    for (juce::Component* c :
         { (juce::Component*) thresholdBackground.get(), (juce::Component*) ratioBackground.get(),
           (juce::Component*) recoveryBackground.get(), (juce::Component*) makeupBackground.get(),
           (juce::Component*) mixBackground.get(), (juce::Component*) nuanceBackground.get(),
           (juce::Component*) panelPlate.get(), (juce::Component*) modelSelector.get(),
           (juce::Component*) thresholdKnob.get(), (juce::Component*) ratioKnob.get(),
           (juce::Component*) recoveryKnob.get(), (juce::Component*) makeupKnob.get(), (juce::Component*) mixKnob.get(),
           (juce::Component*) nuanceButton.get(), (juce::Component*) enableButton.get(), (juce::Component*) badge.get(),
           (juce::Component*) badgeOverlay.get() })
        addAndMakeVisible (*c);

    // The spots are placed per family from hotSpotRects in familySetUp.
    addHotSpots (numHotSpots);

    // One clickable mark per scale step; buttonClicked maps mark k to the value k.
    for (auto& b : ratioSteps)
        b = makeStepButton();
    for (auto& b : recoverySteps)
        b = makeStepButton();

    // The overlay takes the processor's current fade before it starts caching itself as an image.
    applyBadgeFade();
    badgeOverlay->setBufferedToImage (true);
    // The base has read the family from the parameter; show it at once.
    modelSetUp (getShownModel());
}

// The toggle listeners go before the Nuance attachment is released.
Knob2_Comp::~Knob2_Comp()
{
    removeToggleListeners();
    nuanceAttachment.reset();
}

// ----- pictures -----

void Knob2_Comp::loadFamily (int f)
{
    // A family loads only once: a valid ratio strip or the loaded flag stops any later pass.
    auto& set = families[(size_t) f];
    const auto& n = familyPictures[f];
    if (set.ratioStrip.isValid() || set.loaded)
        return;
    set.thresholdBackground = load (n.thresholdBackground);
    // The threshold, makeup and mix strips go through preload with their own flags, which lets
    // mouseEnter fetch them ahead of the rest of the family.
    preload (set.thresholdStrip, set.thresholdPreloaded, n.thresholdStrip);
    set.ratioBackground = load (n.ratioBackground);
    set.ratioStrip = load (n.ratioStrip);
    set.recoveryBackground = load (n.recoveryBackground);
    set.recoveryStrip = load (n.recoveryStrip);
    set.makeupBackground = load (n.makeupBackground);
    preload (set.makeupStrip, set.makeupPreloaded, n.makeupStrip);
    set.mixBackground = load (n.mixBackground);
    preload (set.mixStrip, set.mixPreloaded, n.mixStrip);
    set.nuanceBackground = load (n.nuanceBackground);
    set.nuanceFirst = load (n.nuanceFirst);
    set.nuanceSecond = load (n.nuanceSecond);
    set.nuanceThird = load (n.nuanceThird);
    set.badge = load (n.badge);
    set.badgeAged = load (n.badgeAged);
    set.plate = load (n.plate);
    set.loaded = true;
}

// Loads family 0's pictures without showing them; the next function does the same for family 1.
void Knob2_Comp::Comp1_Image_SetUP1()
{
    loadFamily (0);
}
void Knob2_Comp::Comp2_Image_SetUP1()
{
    loadFamily (1);
}

// Loads both families and raises meter requests 0 and 2. A shown family also raises its own
// request, 1 or 3, and is shown again; for example, family 1 raises 0, 2 and 3.
void Knob2_Comp::reloadAllImages()
{
    Comp1_Image_SetUP1();
    Comp2_Image_SetUP1();
    processor.compMeterRequests[0] = true;
    processor.compMeterRequests[2] = true;
    const int f = getShownModel();
    if (f == 0 || f == 1)
    {
        processor.compMeterRequests[f == 0 ? 1 : 3] = true;
        familySetUp (f);
    }
}

// 2 when the Step_Comp option is on, 0 for no step; the stepped ratio and recovery knobs are not
// touched.
void Knob2_Comp::applyStepOption()
{
    // Steps for what the user moves only: the sliders keep the parameters' ranges, so they show what plays.
    const double step = QM_Plugin_Template::Step_Comp.load() ? 2.0 : 0.0;
    thresholdKnob->slider->userStep = step;
    makeupKnob->slider->userStep = step;
}

// The aged badge's opacity follows the processor's conditionFade, converted to float.
void Knob2_Comp::applyBadgeFade()
{
    badgeOverlay->setAlpha ((float) processor.conditionFade.load());
}

// ----- family set-up -----

void Knob2_Comp::Comp1_SetUP()
{
    familySetUp (0);
}
void Knob2_Comp::Comp2_SetUP()
{
    familySetUp (1);
}

// Any family other than 0 or 1 is ignored.
void Knob2_Comp::modelSetUp (int family)
{
    if (family == 0 || family == 1)
        familySetUp (family);
}

// Loads the family's pictures, then shows and places the badge, spots, marks, plate, each knob's
// scale and strip, the Nuance pictures and the read-outs. Resize runs only after every strip and
// read-out picture is set, and the selector toggles are set last without notification.
void Knob2_Comp::familySetUp (int f)
{
    loadFamily (f);
    const auto& set = families[(size_t) f];
    const float s = processor.uiScaleCurrent.load();
    // Family 0 raises meter request 1 and family 1 raises request 3.
    processor.compMeterRequests[f == 0 ? 1 : 3] = true;

    Image_Button_Parts::show (*badge, set.badge);
    Image_Button_Parts::show (*badgeOverlay, set.badgeAged);
    placePicture (*badge, set.badge, 84, 56.5f, s, 0.0f);
    // The overlay copies the badge's bounds, so the aged picture covers it exactly.
    badgeOverlay->setBounds (badge->getBounds());

    for (size_t i = 0; i < hotSpots.size(); ++i)
        plainBounds (*hotSpots[i], hotSpotRects[f][i], s);
    for (size_t i = 0; i < numSteps; ++i)
    {
        plainBounds (*ratioSteps[i], ratioStepRects[f][i], s);
        plainBounds (*recoverySteps[i], recoveryStepRects[f][i], s);
    }

    Image_Button_Parts::show (*panelPlate, set.plate);
    placePicture (*panelPlate, set.plate, 3, 1, s, 0.0f);

    Image_Button_Parts::show (*thresholdBackground, set.thresholdBackground);
    placePicture (*thresholdBackground, set.thresholdBackground, 48.5f, 186, s, 0.0f);
    setStrip (*thresholdKnob, set.thresholdStrip, 121);
    knobBounds (*thresholdKnob, 48.5f, 186, 105, 102, s);

    // For example, family 1 places the ratio knob at x = 33.0 against its scale at 33.5.
    const float stepX = f == 0 ? 0.0f : -0.5f; // the "32" knobs sit half a pixel left of their scales
    Image_Button_Parts::show (*ratioBackground, set.ratioBackground);
    placePicture (*ratioBackground, set.ratioBackground, 33.5f, 289.5f, s, 0.0f);
    setStrip (*ratioKnob, set.ratioStrip, 5);
    // The knob's width follows the strip's pixel width at 0.8; its height is fixed at 145 design
    // units.
    knobBounds (*ratioKnob, 33.5f + stepX, 290, 0.8f * (float) set.ratioStrip.getWidth(), 145, s);

    Image_Button_Parts::show (*recoveryBackground, set.recoveryBackground);
    placePicture (*recoveryBackground, set.recoveryBackground, 181.5f, 289.5f, s, 0.0f);
    setStrip (*recoveryKnob, set.recoveryStrip, 5);
    knobBounds (*recoveryKnob, 181.5f + stepX, 290, 0.8f * (float) set.recoveryStrip.getWidth(), 145, s);

    Image_Button_Parts::show (*makeupBackground, set.makeupBackground);
    placePicture (*makeupBackground, set.makeupBackground, 52, 417.5f, s, 0.0f);
    setStrip (*makeupKnob, set.makeupStrip, 121);
    knobBounds (*makeupKnob, 52, 418, 100, 108, s);

    Image_Button_Parts::show (*mixBackground, set.mixBackground);
    placePicture (*mixBackground, set.mixBackground, 200, 417.5f, s, 0.0f);
    setStrip (*mixKnob, set.mixStrip, 121);
    knobBounds (*mixKnob, 200, 418, 110, 108, s);

    Image_Button_Parts::show (*nuanceBackground, set.nuanceBackground);
    placePicture (*nuanceBackground, set.nuanceBackground, 127, 507, s, imageSizeAdd);

    nuanceButton->onImage = set.nuanceFirst;
    nuanceButton->offImage = set.nuanceSecond;
    nuanceButton->pressImage = set.nuanceThird;
    nuanceButton->button->setImage (set.nuanceFirst, set.nuanceSecond, set.nuanceThird, true);
    // Family 0's button sits half a unit right of and below its scale and is half a pixel smaller.
    // Family 1's matches the scale's origin and is one pixel larger.
    if (f == 0)
        placePicture (*nuanceButton, set.nuanceFirst, 128, 507.5f, s, -0.5f);
    else
        placePicture (*nuanceButton, set.nuanceFirst, 127, 507, s, 1.0f);

    // Each family has its own read-out picture; only the threshold read-out's third value differs
    // by one unit between them.
    const auto& plateOfReadOut = f == 0 ? knobImages.image101 : knobImages.image102;
    thresholdKnob->setLabel2 (plateOfReadOut, 13, 72, f == 0 ? 14.0f : 13.0f, 73.5f, 0.4f, s, 0.0f);
    makeupKnob->setLabel2 (plateOfReadOut, 8, 80, 9, 81, 0.4f, s, 0.0f);
    mixKnob->setLabel2 (plateOfReadOut, 18, 80, 19, 81, 0.4f, s, 0.0f);

    thresholdKnob->Resize (s);
    ratioKnob->Resize (s);
    recoveryKnob->Resize (s);
    makeupKnob->Resize (s);
    mixKnob->Resize (s);

    // dontSendNotification keeps this from reaching buttonClicked and switching family again.
    modelSelector->toggle1->setToggleState (f == 0, juce::dontSendNotification);
    modelSelector->toggle2->setToggleState (f == 1, juce::dontSendNotification);
    modelSelector->Change_Image();
    repaint();
}

// Places only the parts that do not depend on the family, after the base's own resize.
void Knob2_Comp::All_setResize()
{
    Section_Panel::All_setResize();
    const float s = processor.uiScaleCurrent.load();
    auto plain = [s] (juce::Component& c, float x, float y, float w, float h)
    { c.setBounds ((int) (x * s), (int) (y * s), (int) (w * s), (int) (h * s)); };
    auto sized = [s] (juce::Component& c, float x, float y, const juce::Image& picture, float factor)
    {
        c.setBounds ((int) (x * s), (int) (y * s), (int) (factor * s * (float) picture.getWidth()),
                     (int) (factor * s * (float) picture.getHeight()));
    };

    auto& selector = *modelSelector;
    plain (selector, 174, 186, 172, 115);
    sized (*selector.imageComponent, 21, 19, knobImages.image62, 0.8f);
    plain (*selector.toggle1, 34, 25, 42, 42);
    plain (*selector.toggle2, 96, 25, 42, 42);
    sized (*selector.light1, 3, 2, knobImages.image83, 0.5f);
    sized (*selector.light2, 58, -1, knobImages.image84, 0.5f);

    const auto& on = knobImages.image40;
    // The origin and outer size round to nearest, but the inner face truncates. For example, a
    // 103-pixel picture at s = 1.5 gives 123.6, so the outer size is 124 and the face 123.
    enableButton->setBounds ((int) (117.5f * s + 0.5f), (int) (598.0f * s + 0.5f),
                             (int) (0.8f * s * (float) on.getWidth() + 0.5f),
                             (int) (0.8f * s * (float) on.getHeight() + 0.5f));
    enableButton->imageComponent->setBounds (0, 0, (int) (0.8f * s * (float) on.getWidth()),
                                             (int) (0.8f * s * (float) on.getHeight()));
    plain (*enableButton->toggle, 37, 20, 48, 54);
}

// ----- pointer, clicks, painting -----

void Knob2_Comp::mouseEnter (const juce::MouseEvent& e)
{
    Section_Panel::mouseEnter (e);

    // Moving from a knob onto its neighbour takes the first knob's read-out away at once.
    if (pointerOn (*ratioKnob, *ratioBackground))
        thresholdKnob->Label_No_Visible();
    // Moving onto a neighbour hides a read-out: ratio hides threshold, recovery or mix hides
    // makeup, and makeup hides mix.
    if (pointerOn (*recoveryKnob, *recoveryBackground) || pointerOn (*mixKnob, *mixBackground))
        makeupKnob->Label_No_Visible();
    if (pointerOn (*makeupKnob, *makeupBackground))
        mixKnob->Label_No_Visible();

    // Decoding ahead of need: the pointer near the selector or the knobs may switch the family next.
    if (overHotSpot ({ 1, 3, 4, 6, 7, 8 }))
    {
        // Near spots 1, 3, 4, 6, 7 or 8, each family's makeup strip not yet fetched is preloaded,
        // and that family's meter request, 0 or 2, is raised.
        for (int f = 0; f < numFamilies; ++f)
        {
            auto& set = families[(size_t) f];
            if (set.makeupStrip.isNull() && !set.makeupPreloaded)
            {
                preload (set.makeupStrip, set.makeupPreloaded, familyPictures[f].makeupStrip);
                processor.compMeterRequests[f == 0 ? 0 : 2] = true;
            }
        }
    }
    // Over family f's toggle, that family's mix and threshold strips are preloaded too.
    for (int f = 0; f < numFamilies; ++f)
    {
        if (selectorToggles[(size_t) f]->isMouseOver())
        {
            auto& set = families[(size_t) f];
            preload (set.mixStrip, set.mixPreloaded, familyPictures[f].mixStrip);
            preload (set.thresholdStrip, set.thresholdPreloaded, familyPictures[f].thresholdStrip);
        }
    }
}

void Knob2_Comp::buttonClicked (juce::Button* b)
{
    Section_Panel::buttonClicked (b); // the edited mark for clicks the user makes

    // A selector toggle's click ends here once selectorToggleClicked reports it.
    if (selectorToggleClicked (b))
        return;
    // Mark k sets its knob to the value k as a user action; for example, the third ratio mark sets
    // 2.
    for (int k = 0; k < numSteps; ++k)
    {
        if (b == ratioSteps[(size_t) k].get())
        {
            Knob_Common::setValueAsUserAction (processor, *ratioKnob->slider, "Ratio", (double) k);
            return;
        }
        if (b == recoverySteps[(size_t) k].get())
        {
            Knob_Common::setValueAsUserAction (processor, *recoveryKnob->slider, "Recovery", (double) k);
            return;
        }
    }
    if (b == enableButton->toggle.get())
        enableButton->Change_Image();
}

// Draws nothing itself; it serves processor flags on each paint.
void Knob2_Comp::paint (juce::Graphics&)
{
    // Flag 2 starts the live phase and is cleared as it is read; flag 3 ends it and clears both.
    auto& fade = processor.conditionUiFlags;
    // While "Condition" moves, the aged badge is drawn live; when it stops, it is cached again.
    if (fade[2].exchange (false))
    {
        // Caching is turned off so every fade step redraws the badge at its new alpha.
        badgeOverlay->setBufferedToImage (false);
        applyBadgeFade();
        badgeOverlay->repaint();
    }
    if (fade[3].load())
    {
        applyBadgeFade();
        badgeOverlay->repaint();
        // Caching is turned back on only if no cached image is set.
        if (badgeOverlay->getCachedComponentImage() == nullptr)
            badgeOverlay->setBufferedToImage (true);
        fade[2] = false;
        fade[3] = false;
    }

    // The request is served once for both the compressor and the equaliser panel.
    if (processor.uiReloadAfterRestore.exchange (false))
    {
        // exchange (false) lets only the first paint take the request, so the reload runs once;
        // any EQ panels among the parent's children are reloaded from here.
        reloadAllImages();
        if (auto* parent = getParentComponent())
            for (auto* sibling : parent->getChildren())
                if (auto* eq = dynamic_cast<Knob3_EQ*> (sibling))
                    eq->reloadAllImages();
    }

    // A press on the other family's segment decodes its pictures before the release switches to it.
    const auto face = modelSelector->imageComponent->getImage();
    // The face is compared with the pictures the selector shows for the other family's choice, so
    // only a press on the segment not yet chosen loads pictures.
    if (modelSelector->toggle1->isMouseOver() && face == modelSelector->image6)
        Comp1_Image_SetUP1();
    if (modelSelector->toggle2->isMouseOver() && face == modelSelector->image5)
        Comp2_Image_SetUP1();

    // The read-out hide request is served last, after any reload above.
    serveReadOutHideRequest();
}

std::vector<Knob_QM_Mod*> Knob2_Comp::readOutKnobs() const
{
    return { thresholdKnob.get(), makeupKnob.get(), mixKnob.get() };
}

// All five knobs recompute their drag extent.
void Knob2_Comp::KnobWeight_Change()
{
    thresholdKnob->updateDragExtent();
    ratioKnob->updateDragExtent();
    recoveryKnob->updateDragExtent();
    makeupKnob->updateDragExtent();
    mixKnob->updateDragExtent();
}
