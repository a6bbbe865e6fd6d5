/*
 * Builds and lays out the preamp section panel: its model selector, its LINE/MIC selector, the
 * Trim and Preamp knobs, the enable switch and the picture holders beneath them. The faces follow
 * parameter values. modelSetUp swaps the badge and the knob strips for a model and then calls
 * Line_Mic_SetUP. A change of "LINE MIC" arrives in sliderValueChanged through the hidden slider
 * and runs the same plate and overlay work. Pictures come from Picture_Cache and are fetched
 * lazily per model, and the pointer nearing the selector decodes them early. All_setResize
 * recomputes every bound from the processor's current UI scale.
 */
#include "panels/Knob1_Pre.h"

#include "processor/PluginProcessor.h"
#include "processor/Undo_Step.h"
#include "widgets/Parameter_Attachment.h"
#include "widgets/Picture_Cache.h"

namespace
{
// Creates an empty holder that centres its picture; showImage sets the placement again whenever it
// gives the holder a picture.
std::unique_ptr<juce::ImageComponent> imageHolder()
{
    auto c = std::make_unique<juce::ImageComponent>();
    c->setImagePlacement (juce::RectanglePlacement::centred);
    return c;
}

// Gives a holder its picture (stretched); nothing is touched when it already shows it that way.
void showImage (juce::ImageComponent& c, const juce::Image& image,
                juce::RectanglePlacement placement = juce::RectanglePlacement::stretchToFit)
{
    if (c.getImage() == image && c.getImagePlacement() == placement)
        return;
    c.setImage (image, placement);
}

// Reads one pixel, which makes a lazily decoded picture decode now rather than at its first paint.
void decodeNow (const juce::Image& image)
{
    // Null pictures and pictures already decoded are left alone, so a decoded picture costs only
    // the isDecoded check.
    if (image.isValid() && !Picture_Cache::isDecoded (image))
    {
        auto copy = image; // shares the pixels; reading one pixel decodes them
        // The BitmapData exists only for its side effect and is destroyed at the end of this
        // block; a 1x1 read-only area at the origin is the smallest access that reaches the
        // pixels.
        juce::Image::BitmapData touch (copy, 0, 0, 1, 1, juce::Image::BitmapData::readOnly);
    }
}

// Picture_Cache numbers indexed by model; each table has exactly three entries, so every index
// into them must stay within 0..2.
constexpr int badgePictures[3] = { 351, 352, 353 };
constexpr int preampStripPictures[3] = { 358, 359, 360 };
constexpr int trimStripPictures[3] = { 361, 362, 363 };
constexpr int overlayLinePictures[3] = { 239, 240, 241 };
constexpr int overlayMicPictures[3] = { 242, 243, 244 };

// Gap hot spots (design rectangles). 1-4, 12 and 13 lie next to the model selector and the "Preamp" knob.
constexpr float gapRects[17][4]
    = { { 185, 360, 28, 67 },  { 253, 370, 10, 55 }, { 303, 370, 10, 55 },  { 355, 370, 19, 55 },
        { 185, 430, 74, 75 },  { 307, 440, 65, 65 }, { 307, 440, 65, 65 },  { 185, 548, 59, 80 },
        { 319, 548, 55, 80 },  { 187, 650, 51, 80 }, { 328, 650, 45, 80 },  { 185, 352, 188, 30 },
        { 185, 420, 187, 29 }, { 185, 492, 69, 60 }, { 240, 492, 133, 60 }, { 185, 620, 188, 50 },
        { 185, 701, 188, 41 } };
// Zero-based indices into gapRects and hotSpots of the gaps beside the selector. mouseEnter treats
// the pointer over any of them like the pointer over the selector itself. Each index must stay
// below 17, the count given to addHotSpots.
constexpr int predecodeSpots[] = { 0, 1, 2, 3, 11, 12 };
} // namespace

// The order of construction matters. Step_Preamp_Change needs preampKnob, and Line_Mic_SetUP needs
// lineMicSlider, lineMicSelector, lineMicFace and lineMicOverlay, so all of these exist before
// those calls. The 3 given to the base matches the three entries of each picture table.
Knob1_Pre::Knob1_Pre (QM_Plugin_Template& p)
    : Section_Panel (p, "Preamp Select", 3)
{
    auto pic = [] (int n) { return Picture_Cache::get (n); };

    lineMicFace = imageHolder();
    lineMicOverlay = imageHolder();
    trimBackground = imageHolder();
    preampBadge = imageHolder();
    panelPlate = imageHolder();

    modelSelector = std::make_unique<Triple_Image_Button> (processor);
    // Toggles are pushed in order, so a toggle's index in selectorToggles is its model number;
    // selectorPosition, modelSetUp and mouseEnter all rely on this.
    for (auto* t : { modelSelector->toggle1.get(), modelSelector->toggle2.get(), modelSelector->toggle3.get() })
    {
        t->addListener (this);
        selectorToggles.push_back (t);
    }
    modelSelector->setImage (pic (223), pic (227), pic (231), pic (224), pic (225), pic (226), pic (228), pic (229),
                             pic (230), pic (232), pic (233), pic (234));
    modelSelector->set_Light_Image (pic (202), 0.6f, pic (203), 0.45f, pic (204), 0.5f);

    lineMicSelector = std::make_unique<Double_Image_Button> (processor, "", "", true);
    for (auto* t : { lineMicSelector->toggle1.get(), lineMicSelector->toggle2.get() })
    {
        t->addListener (this);
        onOffToggles.push_back (t);
    }
    lineMicSelector->setImage (pic (124), pic (124), pic (122), pic (122), pic (125), pic (127), pic (123), pic (126));
    lineMicSelector->set_Light_Image (pic (196), 0.2f, pic (197), 0.1f);

    lineMicSlider = std::make_unique<juce::Slider>();
    // The hidden slider carries the "LINE MIC" parameter: isMic reads it, and buttonClicked sets
    // it to change the parameter.
    lineMicAttachment = Parameter_Attachment::slider (processor, "LINE MIC", *lineMicSlider);
    // The panel listens only after the attachment exists, so sliderValueChanged follows the
    // parameter from here on; the destructor removes this listener before it releases the
    // attachment.
    lineMicSlider->addListener (this);

    showImage (*trimBackground, pic (354));
    trimKnob = std::make_unique<Knob_QM_Mod> (processor, "Trim", dragPixelsTrim, labelFontHeight, hoverDelayMs);
    trimKnob->labelMode = 1;
    trimKnob->labelDecimals = 1;
    trimKnob->labelScale = 1.0f;
    trimKnob->labelSuffix = "dB";
    trimKnob->resetValue = 0.0f;
    trimKnob->clickWithoutDrag = true;
    trimKnob->slider->addListener (this);

    preampKnob = std::make_unique<Knob_QM_Mod> (processor, "Preamp", dragPixelsPreamp, labelFontHeight, hoverDelayMs);
    preampKnob->labelMode = 1;
    preampKnob->labelDecimals = 1;
    preampKnob->labelScale = 1.0f;
    preampKnob->labelSuffix = "dB";
    preampKnob->resetValue = 10.0f;
    preampKnob->clickWithoutDrag = true;
    preampKnob->slider->addListener (this);
    // Runs once preampKnob exists, so the knob starts with the step option's current setting.
    Step_Preamp_Change();

    preampEnable = std::make_unique<Single_Image_Button> (processor, "Preamp Enable");
    preampEnable->toggle->addListener (this);
    onOffToggles.push_back (preampEnable->toggle.get());
    preampEnable->setImage (pic (294), pic (293));
    preampEnable->Change_Image();

    // Kept in a member because All_setResize sizes panelPlate from this picture's dimensions.
    plateImage = pic (286);
    showImage (*panelPlate, plateImage);

    // Sets the Line/Mic plate, the selector state and the overlay picture from the parameter
    // before the first layout.
    Line_Mic_SetUP();

    trimKnob->fadeLabels = true;
    preampKnob->fadeLabels = true;

    // Added in this order, so later children lie on top: the backgrounds and plates lie under the
    // selectors, the knobs and the switch.
    for (auto* c : { (juce::Component*) trimBackground.get(), (juce::Component*) preampBadge.get(),
                     (juce::Component*) panelPlate.get(), (juce::Component*) lineMicFace.get(),
                     (juce::Component*) lineMicOverlay.get(), (juce::Component*) modelSelector.get(),
                     (juce::Component*) lineMicSelector.get(), (juce::Component*) trimKnob.get(),
                     (juce::Component*) preampKnob.get(), (juce::Component*) preampEnable.get() })
        addAndMakeVisible (*c);
    // The overlay belongs to stereo input only, so it starts hidden on mono input.
    lineMicOverlay->setVisible (isStereoInput());
    // The plate and its overlay lie over the input meter, which repaints every 16 ms: keep them as ready pixels
    // instead of scaling the pictures again on every meter frame.
    lineMicFace->setBufferedToImage (true);
    lineMicOverlay->setBufferedToImage (true);
    // One hot spot per row of gapRects; All_setResize places hotSpots[i] at gapRects[i].
    addHotSpots (17);
}

// The listener is removed first and the attachment released after it, while the slider itself
// still exists.
Knob1_Pre::~Knob1_Pre()
{
    lineMicSlider->removeListener (this);
    lineMicAttachment.reset();
}

// buttonClicked sets exactly 0 for line and 1 for mic; the 0.5 threshold assigns any value in
// between to the nearer end.
bool Knob1_Pre::isMic() const
{
    return lineMicSlider->getValue() >= 0.5;
}

// Stereo means the first input bus has exactly two channels. No input bus, or any other channel
// count, counts as not stereo.
bool Knob1_Pre::isStereoInput() const
{
    return processor.getBusCount (true) > 0 && processor.getChannelCountOfBus (true, 0) == 2;
}

int Knob1_Pre::shownPreampModel() const
{
    // The model slider's value is truncated to an int; callers check that the result lies in 0..2
    // before they index the picture tables.
    return (int) modelSlider->getValue();
}

// Fetches model m's Preamp strip only on its first call. The flag, not the image, marks the fetch
// as done, so a null result is not fetched again. m must be 0..2.
void Knob1_Pre::loadPreampStrip (int m)
{
    if (preampStripLoadedFlags[(size_t) m])
        return;
    preampStrips[(size_t) m] = Picture_Cache::get (preampStripPictures[m]);
    preampStripLoadedFlags[(size_t) m] = true;
}

// Same once-only fetch for model m's Trim strip, with its own flags.
void Knob1_Pre::loadTrimStrip (int m)
{
    if (trimStripLoadedFlags[(size_t) m])
        return;
    trimStrips[(size_t) m] = Picture_Cache::get (trimStripPictures[m]);
    trimStripLoadedFlags[(size_t) m] = true;
}

// Any model outside 0..2 is ignored, so an out-of-range slider value never indexes the three-entry
// tables.
void Knob1_Pre::runModel (int model)
{
    if (model >= 0 && model < 3)
        modelSetUp (model);
}

// Applies model m. It fetches the badge and both strips and gives the strips to the knobs, with 81
// frames for Trim and 121 for Preamp. It sizes the badge from its pixels and sets the selector
// toggles. Last, it refreshes the Line/Mic plate and overlay, because the overlay depends on the
// model too.
void Knob1_Pre::modelSetUp (int m)
{
    const float s = processor.uiScaleCurrent.load();
    // Scales a design rectangle and adds layoutAdd before truncating. For example, s = 1.5 turns
    // the Trim knob's x of 242 into 363 + layoutAdd, then truncated.
    auto knobBounds = [s] (juce::Component& c, float x, float y, float w, float h)
    {
        c.setBounds ((int) (x * s + layoutAdd), (int) (y * s + layoutAdd), (int) (w * s + layoutAdd),
                     (int) (h * s + layoutAdd));
    };

    // The badge is fetched again on every set-up, while the strips are kept after their first
    // fetch.
    badges[(size_t) m] = Picture_Cache::get (badgePictures[m]);
    loadPreampStrip (m);
    loadTrimStrip (m);

    trimKnob->stripImage = trimStrips[(size_t) m];
    trimKnob->frameCount = 81;
    trimKnob->horizontalStrip = false;
    trimKnob->imageScale = 0.8f;
    trimKnob->sliderX = trimKnob->sliderY = 0;
    // The slider gets the same strip with the same frame count and vertical layout as the knob's
    // own fields.
    trimKnob->slider->setImage (trimStrips[(size_t) m], 81, false);
    knobBounds (*trimKnob, 242, 433, 90, 95);

    const auto& badge = badges[(size_t) m];
    showImage (*preampBadge, badge);
    // The origin rounds to nearest and the size is 0.8 of the badge's pixels times s. At s = 1, x
    // gives 220.5, stored as 220, and y gives 524.
    preampBadge->setBounds ((int) (220.0f * s + 0.5f), (int) (523.5f * s + 0.5f),
                            (int) (0.8f * s * (float) badge.getWidth()), (int) (0.8f * s * (float) badge.getHeight()));

    preampKnob->stripImage = preampStrips[(size_t) m];
    preampKnob->frameCount = 121;
    preampKnob->horizontalStrip = false;
    preampKnob->imageScale = 0.8f;
    preampKnob->sliderX = preampKnob->sliderY = 0;
    preampKnob->slider->setImage (preampStrips[(size_t) m], 121, false);
    knobBounds (*preampKnob, 220, 523.5f, 148, 145);

    // Resize runs after strip, frame count and bounds are all set, so each knob lays out with the
    // new model's picture.
    trimKnob->Resize (s);
    preampKnob->Resize (s);

    // Only the toggle at index m is turned on; dontSendNotification keeps this from reaching
    // buttonClicked and selecting the model again.
    for (size_t i = 0; i < selectorToggles.size(); ++i)
        selectorToggles[i]->setToggleState ((int) i == m, juce::dontSendNotification);
    modelSelector->Change_Image();

    // Runs again here because the stereo overlay picture depends on the model just applied.
    Line_Mic_SetUP();
    repaint();
}

// Picks one of four plates from (stereo, mic). The stereo-line plate is fetched on every call into
// a local. The other three are cached in members after their first fetch. The selector then
// mirrors mic without notification, and the overlay is updated.
void Knob1_Pre::Line_Mic_SetUP()
{
    const bool stereo = isStereoInput();
    const bool mic = isMic();
    // plate points either at the local bankPlate or at a member, and both outlive the showImage
    // call below.
    const juce::Image* plate = nullptr;
    juce::Image bankPlate;
    if (stereo && !mic)
    {
        bankPlate = Picture_Cache::get (306);
        plate = &bankPlate;
    }
    else
    {
        // Chooses the member that caches this case: stereo mic, mono mic or mono line.
        auto& member = stereo ? stereoMicPlate : (mic ? monoMicPlate : monoLinePlate);
        if (member.isNull())
            member = Picture_Cache::get (stereo ? 308 : (mic ? 307 : 305));
        plate = &member;
    }
    showImage (*lineMicFace, *plate);
    lineMicFace->repaint();

    // dontSendNotification keeps these state changes from reaching buttonClicked.
    lineMicSelector->toggle1->setToggleState (!mic, juce::dontSendNotification);
    lineMicSelector->toggle2->setToggleState (mic, juce::dontSendNotification);
    lineMicSelector->Change_Image();
    Line_Mic_Image();
}

// The overlay's picture changes only on stereo input with a model in 0..2; on mono input it keeps
// its last picture but is hidden.
void Knob1_Pre::Line_Mic_Image()
{
    const bool stereo = isStereoInput();
    const int m = shownPreampModel();
    if (stereo && m >= 0 && m < 3)
        showImage (*lineMicOverlay, Picture_Cache::get (isMic() ? overlayMicPictures[m] : overlayLinePictures[m]),
                   juce::RectanglePlacement::xLeft);
    lineMicOverlay->setVisible (stereo);
    lineMicOverlay->repaint();
}

// userStep 0 leaves the knob unstepped; the option is read from the processor's static atomic each
// time this runs.
void Knob1_Pre::Step_Preamp_Change()
{
    // Steps for what the user moves only: the slider keeps the parameter's range, so it shows what plays.
    preampKnob->slider->userStep = QM_Plugin_Template::Step_Preamp.load() ? 5.0 : 0.0;
}

// Returns a 1-based position so that 0 can mean "not a selector toggle". For example, the second
// toggle gives 2, which buttonClicked turns into model 1.
int Knob1_Pre::selectorPosition (juce::Button* b) const
{
    for (size_t i = 0; i < selectorToggles.size(); ++i)
        if (selectorToggles[i] == b)
            return (int) i + 1;
    return 0;
}

// Only the hidden LINE MIC slider is handled here; every other slider goes on to the base panel.
void Knob1_Pre::sliderValueChanged (juce::Slider* slider)
{
    if (slider == lineMicSlider.get())
    {
        // The processor applies "LINE MIC" (and fades the switch); the panel follows the parameter.
        processor.lineMicRepaint = true;
        Line_Mic_SetUP();
        return;
    }
    Section_Panel::sliderValueChanged (slider);
}

void Knob1_Pre::buttonClicked (juce::Button* b)
{
    Section_Panel::buttonClicked (b); // the edited mark for clicks the user makes

    // Selector toggles are checked first; selectModel receives the 0-based model.
    if (const int k = selectorPosition (b); k > 0)
    {
        selectModel (k - 1);
        return;
    }
    if (b == lineMicSelector->toggle1.get() || b == lineMicSelector->toggle2.get())
    {
        // toggle2 is Mic and toggle1 is Line, the same pairing Line_Mic_SetUP uses when it sets
        // their states.
        const bool wantMic = b == lineMicSelector->toggle2.get();
        // A click on the side already chosen changes no parameter and opens no undo step.
        if (wantMic != isMic())
        {
            // The undo step opens before the value is set, so this change is recorded in it.
            Undo_Step::begin (processor);
            lineMicSlider->setValue (wantMic ? 1.0 : 0.0, juce::sendNotificationAsync);
        }
        processor.lineMicRepaint = true;
        Line_Mic_SetUP();
        // Until the parameter's notification arrives the selector shows the choice just made.
        lineMicSelector->toggle1->setToggleState (!wantMic, juce::dontSendNotification);
        lineMicSelector->toggle2->setToggleState (wantMic, juce::dontSendNotification);
        lineMicSelector->Change_Image();
        return;
    }
    // A click on the enable switch redraws its face; any other button gets only the base handling
    // above.
    if (b == preampEnable->toggle.get())
        preampEnable->Change_Image();
}

// The two knobs whose read-outs the base panel manages.
std::vector<Knob_QM_Mod*> Knob1_Pre::readOutKnobs() const
{
    return { trimKnob.get(), preampKnob.get() };
}

// The base handles the pointer first. The panel then hides the read-out the pointer left and
// decodes strips a model switch may soon need.
void Knob1_Pre::mouseEnter (const juce::MouseEvent& e)
{
    Section_Panel::mouseEnter (e);

    // Moving straight from one knob onto the other hides the first one's read-out.
    auto overKnob = [] (Knob_QM_Mod& k) { return k.slider->isMouseOver() || k.areaLabel->isMouseOver(); };
    // A knob counts as under the pointer over its slider or over its area label.
    if (trimKnob->labelBackground->isVisible() && overKnob (*preampKnob))
        trimKnob->Label_No_Visible();
    if (preampKnob->labelBackground->isVisible() && overKnob (*trimKnob))
        preampKnob->Label_No_Visible();

    // Interest in the model selector: decode the strips before a switch needs them.
    bool nearSelector = modelSelector->isMouseOver (true);
    // isMouseOver (true) on the selector also counts its children, such as the toggles and lights.
    for (const int i : predecodeSpots)
        nearSelector = nearSelector || hotSpots[(size_t) i]->isMouseOver();
    // Any model may be picked next, so all three Preamp strips are fetched and decoded.
    if (nearSelector)
        for (int m = 0; m < 3; ++m)
        {
            loadPreampStrip (m);
            decodeNow (preampStrips[(size_t) m]);
        }
    // k is the 1-based position of the selector toggle under the pointer, 0 if none; only that
    // model's Trim strip is decoded.
    if (const int k =
            [this]
        {
            for (size_t i = 0; i < selectorToggles.size(); ++i)
                if (selectorToggles[i]->isMouseOver())
                    return (int) i + 1;
            return 0;
        }();
        k > 0)
    {
        loadTrimStrip (k - 1);
        decodeNow (trimStrips[(size_t) (k - 1)]);
    }
}

// A press on the current model's toggle hides the stereo overlay. mouseUp then calls
// Line_Mic_Image, which shows it again on stereo input.
void Knob1_Pre::mouseDown (const juce::MouseEvent&)
{
    const int m = shownPreampModel();
    if (m >= 0 && m < (int) selectorToggles.size() && selectorToggles[(size_t) m]->isMouseOver())
    {
        lineMicOverlay->setVisible (false);
        lineMicOverlay->repaint();
    }
}

void Knob1_Pre::mouseUp (const juce::MouseEvent&)
{
    Line_Mic_Image();
}

// Both knobs recompute their drag extent.
void Knob1_Pre::KnobWeight_Change()
{
    trimKnob->updateDragExtent();
    preampKnob->updateDragExtent();
}

// Model set-up and Line/Mic set-up run first because they choose the pictures that some bounds
// below are read from. Then every child's design rectangle is scaled by s.
void Knob1_Pre::All_setResize()
{
    const float s = processor.uiScaleCurrent.load();
    // plain truncates the scaled values without rounding. sized takes the picture's size times
    // factor and s, plus add; a null picture leaves only add.
    auto plain = [s] (juce::Component& c, float x, float y, float w, float h)
    { c.setBounds ((int) (x * s), (int) (y * s), (int) (w * s), (int) (h * s)); };
    auto sized = [s] (juce::Component& c, const juce::Image& image, float x, float y, float factor, float add)
    {
        const float w = image.isValid() ? (float) image.getWidth() : 0.0f;
        const float h = image.isValid() ? (float) image.getHeight() : 0.0f;
        c.setBounds ((int) (x * s + layoutAdd), (int) (y * s + layoutAdd), (int) (factor * s * w + add),
                     (int) (factor * s * h + add));
    };
    auto pic = [] (int n) { return Picture_Cache::get (n); };

    runModel (shownPreampModel());
    Line_Mic_SetUP();

    // The face and its overlay are both sized from the stereo-line plate, whichever plate is
    // shown. At s = 1, a 400-pixel-wide picture gives (int) (320 + 0.5) = 320.
    const auto stereoLine = pic (306);
    lineMicFace->setBounds ((int) 0.5f, (int) 0.5f, (int) (0.8f * s * (float) stereoLine.getWidth() + 0.5f),
                            (int) (0.8f * s * (float) stereoLine.getHeight() + 0.5f));
    // The overlay copies the face's bounds, so the two stay aligned.
    lineMicOverlay->setBounds (lineMicFace->getBounds());

    // The selector's parts are placed relative to the selector. The lights take half their picture
    // size, and the face takes 0.8 of its picture.
    plain (*lineMicSelector, 210, 651, 172, 115);
    {
        const auto bg = pic (124);
        plain (*lineMicSelector->imageComponent, 21, 19, 0.8f * (float) bg.getWidth(), 0.8f * (float) bg.getHeight());
        plain (*lineMicSelector->toggle1, 31, 28, 44, 34);
        plain (*lineMicSelector->toggle2, 78, 28, 44, 34);
        const auto l1 = pic (196), l2 = pic (197);
        plain (*lineMicSelector->light1, -10, -14, 0.5f * (float) l1.getWidth(), 0.5f * (float) l1.getHeight());
        plain (*lineMicSelector->light2, 46, -21, 0.5f * (float) l2.getWidth(), 0.5f * (float) l2.getHeight());
    }

    sized (*trimBackground, pic (354), 242, 433, 0.8f, imageSizeAdd);

    plain (*modelSelector, 184.5f, 359, 210, 95);
    {
        const auto bg = pic (223);
        plain (*modelSelector->imageComponent, 18, 18, 0.8f * (float) bg.getWidth(), 0.8f * (float) bg.getHeight());
        plain (*modelSelector->toggle1, 27, 24, 42, 42);
        plain (*modelSelector->toggle2, 80, 24, 42, 42);
        plain (*modelSelector->toggle3, 130, 24, 42, 42);
        // Design offsets of lights 1..3, whose pictures are 202..204 in the same order.
        const float lightPos[3][2] = { { -10, -6 }, { 41, -6 }, { 91, -4 } };
        juce::ImageComponent* lights[3]
            = { modelSelector->light1.get(), modelSelector->light2.get(), modelSelector->light3.get() };
        for (int i = 0; i < 3; ++i)
        {
            const auto l = pic (202 + i);
            plain (*lights[i], lightPos[i][0], lightPos[i][1], 0.5f * (float) l.getWidth(),
                   0.5f * (float) l.getHeight());
        }
    }

    {
        const auto on = pic (294);
        // Both bounds use 0.8 of the picture, but the switch's outer bounds add 0.5 before
        // truncation and the inner face does not.
        sized (*preampEnable, on, 221.5f, 718, 0.8f, 0.5f);
        preampEnable->imageComponent->setBounds (0, 0, (int) (0.8f * s * (float) on.getWidth()),
                                                 (int) (0.8f * s * (float) on.getHeight()));
        plain (*preampEnable->toggle, 37, 20, 48, 54);
    }

    // plateImage is the picture the constructor chose for this plate.
    sized (*panelPlate, plateImage, 193, 121, 0.8f, 0.0f);

    // Both read-outs draw on the same picture.
    const auto readOut = pic (355);
    trimKnob->setLabel2 (readOut, 2, 66, 3, 68, 0.4f, s, 0.0f);
    preampKnob->setLabel2 (readOut, 21.5f, 109, 23, 110.5f, 0.4f, s, 0.0f);

    // hotSpots holds the 17 spots made by addHotSpots, one per gapRects row.
    for (size_t i = 0; i < hotSpots.size(); ++i)
        plain (*hotSpots[i], gapRects[i][0], gapRects[i][1], gapRects[i][2], gapRects[i][3]);
}
