/*
 * Builds, skins and lays out the equaliser section for three models: five stepped band selectors,
 * three gain knobs with value read-outs, a HiQ push button, an enable switch and a three-segment
 * model selector. Constant tables indexed by model hold the picture numbers and the unscaled
 * geometry. loadModel decodes a model's pictures into `models` once, and modelSetUpFor applies
 * them at the current UI scale. mouseEnter and paint decode pictures before a likely model switch,
 * and paint also serves a reload request for this panel and any compressor sibling. Clicking a
 * step button over a scale mark sets that band's parameter to the mark's index.
 */
#include "panels/Knob3_EQ.h"

#include "panels/Knob2_Comp.h"
#include "panels/Panel_Layout.h"
#include "processor/PluginProcessor.h"
#include "widgets/Image_Button_Parts.h"
#include "widgets/Knob_Common.h"
#include "widgets/Parameter_Attachment.h"

// Parameter IDs of the stepped selectors, indexed by band. The same band index selects each band's
// reset value, position, scale marks, pictures and step buttons.
const char* const Knob3_EQ::bandParameters[Knob3_EQ::numBands]
    = { "Hi Freq", "Mid Freq", "Low Freq", "High Pass", "Low Pass" };

namespace
{
using Panel_Layout::plainBounds;
using Panel_Layout::Rect;
using Panel_Layout::setStrip;

// Picture numbers of the three models.
struct Model_Pictures
{
    // Each entry is a picture number handed to load or preload. The band arrays follow the band
    // index and the gain arrays follow the gain knob index 0 to 2.
    int bandStrip[Knob3_EQ::numBands], bandBackground[Knob3_EQ::numBands];
    int gainStrip[3], gainBackground[3];
    // In modelSetUpFor these become the HiQ button's on, off and press pictures, and the plate
    // goes on panelPlate.
    int hiQOn, hiQOff, hiQThird, plate;
};
// Row m is the model number passed to loadModel and modelSetUpFor.
constexpr Model_Pictures modelPictures[Knob3_EQ::numModels] = {
    { { 374, 375, 376, 377, 378 },
      { 321, 322, 323, 324, 325 },
      { 379, 380, 381 },
      { 326, 327, 328 },
      114,
      113,
      115,
      282 },
    { { 382, 383, 384, 385, 386 },
      { 329, 330, 331, 332, 333 },
      { 387, 388, 389 },
      { 334, 335, 336 },
      117,
      116,
      118,
      283 },
    { { 390, 391, 392, 393, 394 },
      { 337, 338, 339, 340, 341 },
      { 395, 396, 397 },
      { 342, 343, 344 },
      120,
      119,
      121,
      284 },
};

// Per model, unscaled bounds of each hot spot; entry i goes to hotSpots[i] through plainBounds at
// the current scale. mouseEnter checks entries 6, 12, 13 and 14 to decide whether to decode gain
// strips early.
constexpr Rect hotSpotRects[Knob3_EQ::numModels][Knob3_EQ::numHotSpots] = {
    { { 10, 120, 48, 460 },
      { 127, 120, 42, 460 },
      { 140, 127, 93, 186 },
      { 147, 339, 88, 246 },
      { 210, 120, 29, 460 },
      { 296, 120, 64, 460 },
      { 10, 111, 340, 37 },
      { 10, 214, 340, 53 },
      { 10, 332, 145, 53 },
      { 211, 332, 140, 53 },
      { 10, 456, 340, 51 },
      { 10, 573, 350, 45 },
      { 128, 54, 31, 65 },
      { 201, 54, 32, 65 },
      { 277, 54, 77, 65 },
      { 10, 615, 150, 40 },
      { 210, 615, 150, 40 } },
    { { 10, 120, 52, 460 },
      { 127, 120, 42, 460 },
      { 140, 127, 95, 184 },
      { 147, 338, 88, 246 },
      { 212, 120, 28, 460 },
      { 297, 120, 63, 460 },
      { 10, 111, 340, 39 },
      { 10, 205, 340, 62 },
      { 10, 327, 145, 60 },
      { 212, 327, 140, 62 },
      { 10, 447, 340, 60 },
      { 10, 567, 350, 50 },
      { 128, 54, 31, 65 },
      { 201, 54, 32, 65 },
      { 277, 54, 77, 65 },
      { 10, 615, 150, 40 },
      { 210, 615, 150, 40 } },
    { { 10, 120, 55, 460 },
      { 127, 120, 42, 460 },
      { 140, 127, 95, 185 },
      { 147, 347, 88, 246 },
      { 209, 120, 29, 460 },
      { 300, 120, 60, 459 },
      { 10, 111, 340, 36 },
      { 10, 205, 340, 64 },
      { 10, 332, 145, 58 },
      { 210, 329, 140, 61 },
      { 10, 450, 340, 59 },
      { 10, 567, 350, 51 },
      { 128, 54, 31, 65 },
      { 201, 54, 32, 65 },
      { 277, 54, 77, 65 },
      { 10, 615, 150, 40 },
      { 210, 615, 150, 40 } },
};

// The marks of each stepped selector's scale, the same for every model.
const std::vector<Rect> stepRects[Knob3_EQ::numBands] = {
    { { 112, 125, 30, 20 }, { 128, 147, 27, 19 }, { 132, 171, 29, 20 }, { 126, 197, 28, 20 } },
    { { 112, 245, 29, 18 },
      { 127, 265, 36, 19 },
      { 133, 289, 35, 20 },
      { 129, 314, 28, 20 },
      { 112, 337, 26, 20 },
      { 81, 339, 26, 23 },
      { 50, 333, 26, 23 } },
    { { 112, 366, 29, 19 }, { 129, 387, 27, 19 }, { 134, 411, 28, 19 }, { 128, 435, 29, 18 }, { 111, 456, 31, 19 } },
    { { 22, 522, 32, 20 }, { 35, 498, 26, 20 }, { 59, 481, 26, 21 }, { 88, 478, 26, 23 }, { 117, 488, 29, 23 } },
    { { 209, 500, 26, 21 },
      { 233, 482, 26, 21 },
      { 261, 478, 25, 22 },
      { 288, 487, 26, 20 },
      { 304, 509, 26, 20 },
      { 308, 535, 35, 21 } },
};

// Where each stepped selector and its scale sit; each gain knob and its scale.
constexpr juce::Point<float> bandPositions[Knob3_EQ::numBands]
    = { { 22, 124 }, { 22, 245 }, { 22, 364 }, { 22, 478 }, { 213, 478 } };
// Unlike the band positions, these are rounded to the nearest pixel when scaled.
constexpr juce::Point<float> gainPositions[3] = { { 213, 137 }, { 213, 256 }, { 213, 375 } };

// Read-out plate and label positions inside each gain knob, per model: { plate x, plate y, label x, label y }.
constexpr float readOutPositions[Knob3_EQ::numModels][3][4] = {
    { { 14, 83, 15, 85 }, { 14, 83, 15, 85 }, { 15, 83, 15, 85 } },
    { { 14, 79, 15, 80.5f }, { 15, 79, 16, 80.5f }, { 15, 79, 16, 80.5f } },
    { { 14, 78, 15, 79.5f }, { 14, 78, 15, 79.5f }, { 15, 78, 16, 79.5f } },
};

// Returns 0.8 × scale × the picture's width or height, plus add, truncated to int. For example,
// width 130 at s = 1.5 with add 0.5 gives 156.5, which becomes 156. An add of 0.5 rounds to the
// nearest pixel and -0.5 biases downwards.
int scaledSize (const juce::Image& picture, bool width, float s, float add)
{
    // A picture that is not yet decoded counts as size zero, so laying out before loading gives
    // bounds of roughly add instead of touching an invalid image.
    const float v = picture.isValid() ? (float) (width ? picture.getWidth() : picture.getHeight()) : 0.0f;
    return (int) (0.8f * s * v + add);
}

} // namespace

// Creates every child control and hot spot, but no pictures or geometry; those wait for
// modelSetUpFor and All_setResize.
Knob3_EQ::Knob3_EQ (QM_Plugin_Template& p)
    : Section_Panel (p, "EQ Select", numModels)
{
    auto& b = knobImages;
    modelSelector = std::make_unique<Triple_Image_Button> (processor);
    modelSelector->setImage (b.image68, b.image72, b.image76, b.image69, b.image70, b.image71, b.image73, b.image74,
                             b.image75, b.image77, b.image78, b.image79);
    modelSelector->set_Light_Image (b.image85, 0.35f, b.image86, 0.35f, b.image87, 0.32f);
    // selectorToggles is filled in model order, so index m is model m's segment; mouseEnter relies
    // on this to preload the hovered model.
    for (auto* t : { modelSelector->toggle1.get(), modelSelector->toggle2.get(), modelSelector->toggle3.get() })
    {
        t->addListener (this);
        selectorToggles.push_back (t);
    }

    // Every scale and plate picture is centred inside whatever bounds the layout later gives it.
    auto picture = []
    {
        auto c = std::make_unique<juce::ImageComponent>();
        c->setImagePlacement (juce::RectanglePlacement::centred);
        return c;
    };
    // Value each band knob returns to on reset, indexed by band; for example, the low frequency
    // selector resets to 4.
    const float bandResets[numBands] = { 2.0f, 2.0f, 4.0f, 0.0f, 5.0f };
    const char* gainIds[3] = { "Hi Gain", "Mid Gain", "Low Gain" };
    // Construction order: each knob after its scale, the gains between the frequency selectors.
    auto makeBand = [&] (int band)
    {
        bandBackgrounds[(size_t) band] = picture();
        // Band knobs use the stepped drag length, and the panel listens to their sliders.
        auto k = std::make_unique<Knob_QM_Simple> (processor, bandParameters[band], dragPixelsStepped);
        k->resetValue = bandResets[band];
        k->clickWithoutDrag = true;
        k->slider->addListener (this);
        bandKnobs[(size_t) band] = std::move (k);
    };
    auto makeGain = [&] (int gain)
    {
        gainBackgrounds[(size_t) gain] = picture();
        // Gain knobs show their value with one decimal and a "dB" suffix, allow one extra decimal
        // when edited and reset to 0.
        auto k
            = std::make_unique<Knob_QM_Mod> (processor, gainIds[gain], dragPixelsGain, labelFontHeight, hoverDelayMs);
        k->labelMode = 1;
        k->labelDecimals = 1;
        k->labelScale = 1.0f;
        k->labelSuffix = "dB";
        k->editExtraDecimals = 1;
        k->resetValue = 0.0f;
        k->fadeLabels = true;
        k->clickWithoutDrag = true;
        k->slider->addListener (this);
        gainKnobs[(size_t) gain] = std::move (k);
    };
    makeBand (hiFreq);
    makeGain (0);
    makeBand (midFreq);
    makeGain (1);
    // The HiQ button is made between the mid gain and the low band so that it keeps the
    // construction order. Its attachment is held in a member so that the destructor can release it
    // explicitly.
    hiQButton = std::make_unique<On_Off_Push_Image_Button> (1);
    hiQAttachment = Parameter_Attachment::button (processor, "Mid HiQ", *hiQButton->button);
    hiQButton->button->addListener (this);
    makeBand (lowFreq);
    makeGain (2);
    makeBand (highPass);
    makeBand (lowPass);
    enableButton = std::make_unique<Single_Image_Button> (processor, "EQ Enable");
    enableButton->setImage (b.image42, b.image43);
    enableButton->toggle->addListener (this);
    onOffToggles = { hiQButton->button.get(), enableButton->toggle.get() };
    panelPlate = picture();

    // Stacking, from the bottom: the selectors' scales under the plate, the gain scales and all controls above it.
    for (int band = 0; band < numBands; ++band)
        addAndMakeVisible (*bandBackgrounds[(size_t) band]);
    addAndMakeVisible (*panelPlate);
    for (auto& g : gainBackgrounds)
        addAndMakeVisible (*g);
    addAndMakeVisible (*modelSelector);
    for (juce::Component* c : { (juce::Component*) bandKnobs[hiFreq].get(), (juce::Component*) gainKnobs[0].get(),
                                (juce::Component*) bandKnobs[midFreq].get(), (juce::Component*) gainKnobs[1].get(),
                                (juce::Component*) hiQButton.get(), (juce::Component*) bandKnobs[lowFreq].get(),
                                (juce::Component*) gainKnobs[2].get(), (juce::Component*) bandKnobs[highPass].get(),
                                (juce::Component*) bandKnobs[lowPass].get(), (juce::Component*) enableButton.get() })
        addAndMakeVisible (*c);

    // Hot spots are added after all controls. Their count is the row length used with hotSpotRects
    // in modelSetUpFor.
    addHotSpots (numHotSpots);

    // Each band gets one step button per choice, and the k-th button of a band sets that band to
    // k. All_setResize reads stepRects[band][k] for each button, so bandChoices[band] must not
    // exceed that band's mark count.
    for (int band = 0; band < numBands; ++band)
    {
        for (int k = 0; k < bandChoices[band]; ++k)
            stepButtons[(size_t) band].push_back (makeStepButton());
    }
}

// Listeners on the selector toggles are removed, and the HiQ attachment is released explicitly
// before the members are torn down.
Knob3_EQ::~Knob3_EQ()
{
    removeToggleListeners();
    hiQAttachment.reset();
}

// ----- pictures -----

void Knob3_EQ::preloadGain (int model, int gain)
{
    // Hands preload the gain strip slot, its per-gain preloaded flag and the picture number from
    // the model's table.
    auto& set = models[(size_t) model];
    preload (set.gainStrip[(size_t) gain], set.gainPreloaded[(size_t) gain], modelPictures[model].gainStrip[gain]);
}

// Fills the model's picture set in a fixed order: the three frequency strips and scales, the gain
// strips through preloadGain, the gain scales, the two filter pictures, the HiQ pictures and
// finally the plate. loaded is set only at the end.
void Knob3_EQ::loadModel (int m)
{
    auto& set = models[(size_t) m];
    const auto& n = modelPictures[m];
    // A model counts as done once it is flagged loaded or its high-frequency strip already holds a
    // decoded picture.
    if (set.bandStrip[hiFreq].isValid() || set.loaded)
        return;
    for (int band : { hiFreq, midFreq, lowFreq })
        set.bandStrip[(size_t) band] = load (n.bandStrip[band]);
    for (int band : { hiFreq, midFreq, lowFreq })
        set.bandBackground[(size_t) band] = load (n.bandBackground[band]);
    // Gain strips go through preloadGain, sharing their per-gain flags with the hover-time
    // preloading.
    for (int g = 0; g < 3; ++g)
        preloadGain (m, g);
    for (int g = 0; g < 3; ++g)
        set.gainBackground[(size_t) g] = load (n.gainBackground[g]);
    for (int band : { highPass, lowPass })
    {
        set.bandStrip[(size_t) band] = load (n.bandStrip[band]);
        set.bandBackground[(size_t) band] = load (n.bandBackground[band]);
    }
    set.hiQOn = load (n.hiQOn);
    set.hiQOff = load (n.hiQOff);
    set.hiQThird = load (n.hiQThird);
    set.plate = load (n.plate);
    set.loaded = true;
}

void Knob3_EQ::EQ1_Image_SetUP1()
{
    loadModel (0);
}
void Knob3_EQ::EQ2_Image_SetUP1()
{
    loadModel (1);
}
void Knob3_EQ::EQ3_Image_SetUP1()
{
    loadModel (2);
}

// Each call goes through loadModel, which returns at once for a model already marked loaded.
void Knob3_EQ::reloadAllImages()
{
    EQ1_Image_SetUP1();
    EQ2_Image_SetUP1();
    EQ3_Image_SetUP1();
}

// ----- model set-up -----

void Knob3_EQ::EQ1_SetUP()
{
    modelSetUpFor (0);
}
void Knob3_EQ::EQ2_SetUP()
{
    modelSetUpFor (1);
}
void Knob3_EQ::EQ3_SetUP()
{
    modelSetUpFor (2);
}

// Out-of-range model numbers are ignored.
void Knob3_EQ::modelSetUp (int model)
{
    if (model >= 0 && model < numModels)
        modelSetUpFor (model);
}

// Makes model m the one shown. It decodes the model's pictures if needed, lays out the hot spots,
// plate, selectors, gain knobs and HiQ button at the current scale, then resizes the knobs and
// marks m's segment on the selector.
void Knob3_EQ::modelSetUpFor (int m)
{
    loadModel (m);
    const auto& set = models[(size_t) m];
    // The scale is read once, so every bound in one set-up uses the same value.
    const float s = processor.uiScaleCurrent.load();

    for (size_t i = 0; i < hotSpots.size(); ++i)
        plainBounds (*hotSpots[i], hotSpotRects[m][i], s);

    Image_Button_Parts::show (*panelPlate, set.plate);
    panelPlate->setBounds ((int) (3.0f * s + 0.5f), (int) (1.0f * s + 0.5f), scaledSize (set.plate, true, s, 0.0f),
                           scaledSize (set.plate, false, s, 0.0f));

    // Stepped selectors sit on whole pixels, one frame of their strip in size.
    for (int band = 0; band < numBands; ++band)
    {
        const auto& strip = set.bandStrip[(size_t) band];
        const auto& scale = set.bandBackground[(size_t) band];
        const auto at = bandPositions[band];
        // Truncated, not rounded; for example, at s = 1.25 the mid band at (22, 245) lands at (27,
        // 306).
        const int x = (int) (at.x * s), y = (int) (at.y * s);
        auto& background = *bandBackgrounds[(size_t) band];
        Image_Button_Parts::show (background, scale);
        background.setBounds (x, y, scaledSize (scale, true, s, imageSizeAdd),
                              scaledSize (scale, false, s, imageSizeAdd));
        auto& knob = *bandKnobs[(size_t) band];
        setStrip (knob, strip, bandChoices[band]);
        // One frame is the strip height divided by the number of choices. A 500-pixel strip with 5
        // choices gives 100, so the knob is 80 pixels tall at s = 1. Before decoding, the height
        // is 0.
        const float frameH = strip.isValid() ? (float) strip.getHeight() / (float) bandChoices[band] : 0.0f;
        knob.setBounds (x, y, scaledSize (strip, true, s, 0.0f), (int) (0.8f * s * frameH));
    }

    // Gain knobs: "84" has taller knobs than the square ones of "31" and "MOD".
    const float gainH = m == 0 ? 112.0f : 105.0f;
    // Model 1 uses a different read-out plate picture from models 0 and 2.
    const auto& readOutPlate = m == 1 ? knobImages.image102 : knobImages.image100;
    for (int g = 0; g < 3; ++g)
    {
        const auto at = gainPositions[g];
        auto& background = *gainBackgrounds[(size_t) g];
        const auto& scale = set.gainBackground[(size_t) g];
        Image_Button_Parts::show (background, scale);
        background.setBounds ((int) (at.x * s + 0.5f), (int) (at.y * s + 0.5f),
                              scaledSize (scale, true, s, imageSizeAdd), scaledSize (scale, false, s, imageSizeAdd));
        auto& knob = *gainKnobs[(size_t) g];
        // The gain strips are cut into 121 frames.
        setStrip (knob, set.gainStrip[(size_t) g], 121);
        // Width is fixed at 105 units. At s = 1.5 model 0 gets 158 × 168 and the others 158 × 158.
        knob.setBounds ((int) (at.x * s + 0.5f), (int) (at.y * s + 0.5f), (int) (105.0f * s + 0.5f),
                        (int) (gainH * s + 0.5f));
        const auto& r = readOutPositions[m][g];
        // Read-out plate and label offsets come from the per-model, per-gain table.
        knob.setLabel2 (readOutPlate, r[0], r[1], r[2], r[3], 0.4f, s, 0.0f);
    }

    // The three pictures are stored on the wrapper and also passed to its inner button.
    hiQButton->onImage = set.hiQOn;
    hiQButton->offImage = set.hiQOff;
    hiQButton->pressImage = set.hiQThird;
    hiQButton->button->setImage (set.hiQOn, set.hiQOff, set.hiQThird, true);
    // Model 2's HiQ button sits lower and rounds its size up. The other models round down, which
    // can lose a pixel.
    if (m == 2)
        hiQButton->setBounds ((int) (150.0f * s + 0.5f), (int) (291.0f * s + 0.5f),
                              scaledSize (set.hiQOn, true, s, 0.5f), scaledSize (set.hiQOn, false, s, 0.5f));
    else
        hiQButton->setBounds ((int) (150.0f * s + 0.5f), (int) (273.0f * s + 0.5f),
                              scaledSize (set.hiQOn, true, s, -0.5f), scaledSize (set.hiQOn, false, s, -0.5f));

    // Knobs are resized only after their bounds and strips are set, in construction order.
    bandKnobs[hiFreq]->Resize (s);
    gainKnobs[0]->Resize (s);
    bandKnobs[midFreq]->Resize (s);
    gainKnobs[1]->Resize (s);
    bandKnobs[lowFreq]->Resize (s);
    gainKnobs[2]->Resize (s);
    bandKnobs[highPass]->Resize (s);
    bandKnobs[lowPass]->Resize (s);

    // States are set without notification, so a model change does not reach buttonClicked;
    // Change_Image is called once all three states are in place.
    modelSelector->toggle1->setToggleState (m == 0, juce::dontSendNotification);
    modelSelector->toggle2->setToggleState (m == 1, juce::dontSendNotification);
    modelSelector->toggle3->setToggleState (m == 2, juce::dontSendNotification);
    modelSelector->Change_Image();
    repaint();
}

// Step buttons are placed first and the shown model's set-up follows. The selector and enable
// button are placed last, since the model set-up never touches them.
void Knob3_EQ::All_setResize()
{
    const float s = processor.uiScaleCurrent.load();
    for (int band = 0; band < numBands; ++band)
        for (size_t k = 0; k < stepButtons[(size_t) band].size(); ++k)
            plainBounds (*stepButtons[(size_t) band][k], stepRects[band][k], s);

    Section_Panel::All_setResize(); // the shown model's set-up

    // plain scales an unscaled rectangle with truncation; sized takes its size from a picture
    // times a factor.
    auto plain = [s] (juce::Component& c, float x, float y, float w, float h)
    { c.setBounds ((int) (x * s), (int) (y * s), (int) (w * s), (int) (h * s)); };
    auto sized = [s] (juce::Component& c, float x, float y, const juce::Image& picture, float factor)
    {
        c.setBounds ((int) (x * s), (int) (y * s), (int) (factor * s * (float) picture.getWidth()),
                     (int) (factor * s * (float) picture.getHeight()));
    };
    auto& selector = *modelSelector;
    plain (selector, 33.5f, 36.5f, 288, 120);
    sized (*selector.imageComponent, 39, 29, knobImages.image68, 0.8f);
    plain (*selector.toggle1, 53, 33, 42, 42);
    plain (*selector.toggle2, 127, 33, 42, 42);
    plain (*selector.toggle3, 201, 33, 42, 42);
    sized (*selector.light1, 28, 9, knobImages.image85, 0.5f);
    sized (*selector.light2, 105, 12, knobImages.image86, 0.5f);
    sized (*selector.light3, 180, 15, knobImages.image87, 0.5f);

    const auto& on = knobImages.image42;
    // The enable button's outer bounds use +0.5 rounding, while its picture inside uses
    // truncation.
    enableButton->setBounds ((int) (125.0f * s + 0.5f), (int) (598.0f * s + 0.5f), scaledSize (on, true, s, 0.5f),
                             scaledSize (on, false, s, 0.5f));
    enableButton->imageComponent->setBounds (0, 0, scaledSize (on, true, s, 0.0f), scaledSize (on, false, s, 0.0f));
    plain (*enableButton->toggle, 40, 20, 48, 54);
}

// ----- pointer, clicks, painting -----

void Knob3_EQ::mouseEnter (const juce::MouseEvent& e)
{
    // The base panel's handling runs first; this adds hiding of neighbouring read-outs and
    // preloading.
    Section_Panel::mouseEnter (e);

    // A gain knob counts as hovered when the pointer is over its slider, its label area or its
    // scale picture.
    auto over = [this] (int g)
    {
        const auto& k = *gainKnobs[(size_t) g];
        return k.slider->isMouseOver() || k.areaLabel->isMouseOver() || gainBackgrounds[(size_t) g]->isMouseOver();
    };
    // Moving from a gain knob onto its neighbour takes the first knob's read-out away at once.
    if (over (1))
    {
        gainKnobs[0]->Label_No_Visible();
        gainKnobs[2]->Label_No_Visible();
    }
    if (over (0) || over (2))
        gainKnobs[1]->Label_No_Visible();

    // Decoding ahead of need: the pointer near the selector may switch the model next.
    if (modelSelector->isMouseOver (true) || overHotSpot ({ 6, 12, 13, 14 }))
        for (int m = 0; m < numModels; ++m)
            preloadGain (m, 0);
    // Hovering model m's segment decodes that model's low and then mid gain strips; the high strip
    // is covered by the check above.
    for (int m = 0; m < numModels; ++m)
    {
        if (selectorToggles[(size_t) m]->isMouseOver())
        {
            preloadGain (m, 2);
            preloadGain (m, 1);
        }
    }
}

// After the base panel's handling, selector toggle clicks stop here. A step button sets its band's
// parameter as one user action, and the enable toggle refreshes its picture.
void Knob3_EQ::buttonClicked (juce::Button* b)
{
    Section_Panel::buttonClicked (b); // the edited mark for clicks the user makes

    if (selectorToggleClicked (b))
        return;
    for (int band = 0; band < numBands; ++band)
    {
        const auto& steps = stepButtons[(size_t) band];
        for (size_t k = 0; k < steps.size(); ++k)
        {
            if (b == steps[k].get())
            {
                // The value is the mark's index; for example, the third mark of the mid band sets
                // "Mid Freq" to 2.
                Knob_Common::setValueAsUserAction (processor, *bandKnobs[(size_t) band]->slider, bandParameters[band],
                                                   (double) k);
                return;
            }
        }
    }
    if (b == enableButton->toggle.get())
        enableButton->Change_Image();
}

// Draws nothing itself. It serves a pending picture reload, decodes a pressed model's pictures
// early and serves the read-out hide request.
void Knob3_EQ::paint (juce::Graphics&)
{
    // The request is served once for both the compressor and the equaliser panel; the layout stays.
    if (processor.uiReloadAfterRestore.exchange (false))
    {
        // Compressor siblings are found by dynamic_cast among the parent's children, and each one
        // found is reloaded.
        reloadAllImages();
        if (auto* parent = getParentComponent())
            for (auto* sibling : parent->getChildren())
                if (auto* comp = dynamic_cast<Knob2_Comp*> (sibling))
                    comp->reloadAllImages();
    }

    // A press on another model's segment decodes its pictures before the release switches to it.
    const auto face = modelSelector->imageComponent->getImage();
    const auto& sel = *modelSelector;
    // A segment's pictures are decoded only while the pointer is over that segment and the
    // selector face shows one of the two pictures checked for it.
    if (sel.toggle1->isMouseOver() && (face == sel.image7 || face == sel.image10))
        EQ1_Image_SetUP1();
    if (sel.toggle2->isMouseOver() && (face == sel.image5 || face == sel.image11))
        EQ2_Image_SetUP1();
    if (sel.toggle3->isMouseOver() && (face == sel.image6 || face == sel.image9))
        EQ3_Image_SetUP1();

    serveReadOutHideRequest();
}

// Only the three gain knobs have read-outs, returned in gain order.
std::vector<Knob_QM_Mod*> Knob3_EQ::readOutKnobs() const
{
    return { gainKnobs[0].get(), gainKnobs[1].get(), gainKnobs[2].get() };
}

// Every band and gain knob recomputes its drag extent.
void Knob3_EQ::KnobWeight_Change()
{
    for (auto& k : bandKnobs)
        k->updateDragExtent();
    for (auto& k : gainKnobs)
        k->updateDragExtent();
}
