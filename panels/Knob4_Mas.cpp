/*
 * Builds and lays out the master section: two push switches with captions, two image-strip knobs
 * over their backgrounds, a power switch and a plate, all placed from design coordinates times the
 * processor's UI scale. Clicks arrive through buttonClicked, which for "OverSampling" only records
 * the change and starts a 50 ms timer. The timer and every paint then call
 * applyPendingOverSampling, which calls the processor once the toggle has rested 250 ms and is not
 * shown pressed. Moves of the "Condition" knob raise the processor's condition flags, and paint
 * lowers the panel-fade flag once the pointer has left that knob.
 */
#include "panels/Knob4_Mas.h"

#include "processor/PluginProcessor.h"
#include "widgets/Parameter_Attachment.h"
#include "widgets/Picture_Cache.h"

namespace
{
// A picture number of zero or less leaves the holder empty, as the plate holder is, whose picture
// is set afterwards. Setting an image with a placement replaces the centred placement given first.
std::unique_ptr<juce::ImageComponent> imageHolder (int picture)
{
    auto c = std::make_unique<juce::ImageComponent>();
    c->setImagePlacement (juce::RectanglePlacement::centred);
    if (picture > 0)
        c->setImage (Picture_Cache::get (picture), juce::RectanglePlacement::stretchToFit);
    return c;
}

// The three numbers are the on, off and pressed pictures; clickingTogglesState makes each click
// flip the toggle, so the parameter attachment sees every change.
std::unique_ptr<On_Off_Push_Image_Button> pushSwitch (int on, int off, int pressed)
{
    auto b = std::make_unique<On_Off_Push_Image_Button> (1);
    b->onImage = Picture_Cache::get (on);
    b->offImage = Picture_Cache::get (off);
    b->pressImage = Picture_Cache::get (pressed);
    b->button->setClickingTogglesState (true);
    b->button->setImage (b->onImage, b->offImage, b->pressImage, true);
    return b;
}

// Gap hot spots (design rectangles inside the panel).
constexpr float gapRects[14][4]
    = { { 10, 5, 66, 200 },    { 127, 5, 65, 200 },  { 10, 42, 180, 27 },  { 10, 103, 180, 38 },  { 10, 175, 182, 119 },
        { 10, 287, 70, 73 },   { 127, 287, 64, 73 }, { 10, 380, 60, 100 }, { 141, 380, 54, 100 }, { 10, 455, 60, 140 },
        { 136, 455, 60, 140 }, { 10, 335, 182, 65 }, { 10, 467, 185, 45 }, { 10, 585, 185, 40 } };
} // namespace

// Each widget is built and given its pictures first, and all are added together after, so the
// order of the list below sets their stacking: later entries lie on top.
Knob4_Mas::Knob4_Mas (QM_Plugin_Template& p)
    : Section_Panel (p, "", 0)
{
    overSamplingButton = pushSwitch (129, 128, 130);
    overSamplingAttachment = Parameter_Attachment::button (processor, "OverSampling", *overSamplingButton->button);
    overSamplingButton->button->setImage (overSamplingButton->onImage, overSamplingButton->offImage,
                                          overSamplingButton->pressImage, true);
    overSamplingButton->button->addListener (this);
    overSamplingCaption = imageHolder (348);

    routingButton = pushSwitch (132, 131, 133);
    routingAttachment = Parameter_Attachment::button (processor, "Routing", *routingButton->button);
    routingButton->button->setImage (routingButton->onImage, routingButton->offImage, routingButton->pressImage, true);
    routingButton->button->addListener (this);
    routingCaption = imageHolder (350);
    flavorCaption = imageHolder (345);

    conditionBackground = imageHolder (346);
    // The drag constants and label heights come from the header; 81 frames here against 121 for
    // the gain knob must match the strips' frame counts, or setImage would slice the picture into
    // wrong steps.
    conditionKnob = std::make_unique<Knob_QM_Mod> (processor, "Condition", dragPixelsCondition,
                                                   labelFontHeightCondition, hoverDelayMs);
    conditionKnob->stripImage = Picture_Cache::get (398);
    conditionKnob->frameCount = 81;
    conditionKnob->horizontalStrip = false;
    conditionKnob->imageScale = 0.8f;
    conditionKnob->sliderX = conditionKnob->sliderY = 0;
    conditionKnob->slider->setImage (conditionKnob->stripImage, 81, false);
    conditionKnob->labelMode = 3;
    conditionKnob->labelDecimals = 1;
    conditionKnob->labelScale = 1.0f;
    conditionKnob->labelSuffix = "";
    conditionKnob->resetValue = 50.0f;
    conditionKnob->lowText = "NEW";
    // Limits are read after the knob has built its slider, so they follow the parameter's range
    // rather than fixed numbers.
    conditionKnob->lowLimit = conditionKnob->slider->getMinimum();
    conditionKnob->highText = "AGED";
    conditionKnob->highLimit = conditionKnob->slider->getMaximum();
    conditionKnob->clickWithoutDrag = true;
    conditionKnob->slider->addListener (this);

    masterGainBackground = imageHolder (347);
    masterGainKnob = std::make_unique<Knob_QM_Mod> (processor, "MasterGain", dragPixelsMasterGain,
                                                    labelFontHeightMasterGain, hoverDelayMs);
    masterGainKnob->stripImage = Picture_Cache::get (399);
    masterGainKnob->frameCount = 121;
    masterGainKnob->horizontalStrip = false;
    masterGainKnob->imageScale = 1.0f;
    masterGainKnob->sliderX = masterGainKnob->sliderY = 0;
    masterGainKnob->slider->setImage (masterGainKnob->stripImage, 121, false);
    masterGainKnob->labelMode = 1;
    masterGainKnob->labelDecimals = 1;
    masterGainKnob->labelScale = 1.0f;
    masterGainKnob->labelSuffix = "dB";
    masterGainKnob->resetValue = 0.0f;
    masterGainKnob->clickWithoutDrag = true;
    masterGainKnob->editExtraDecimals = 1;
    masterGainKnob->slider->addListener (this);

    powerBackground = imageHolder (349);
    powerButton = std::make_unique<Single_Image_Button> (processor, "Power");
    powerButton->toggle->addListener (this);
    powerButton->setImage (Picture_Cache::get (136), Picture_Cache::get (135));
    powerButton->Change_Image();

    plateImage = Picture_Cache::get (285);
    panelPlate = imageHolder (0);
    panelPlate->setImage (plateImage, juce::RectanglePlacement::stretchToFit);

    // The three on/off toggles go to the base class list.
    onOffToggles = { powerButton->toggle.get(), overSamplingButton->button.get(), routingButton->button.get() };

    for (auto* c : { (juce::Component*) overSamplingCaption.get(), (juce::Component*) routingCaption.get(),
                     (juce::Component*) flavorCaption.get(), (juce::Component*) conditionBackground.get(),
                     (juce::Component*) masterGainBackground.get(), (juce::Component*) powerBackground.get(),
                     (juce::Component*) panelPlate.get(), (juce::Component*) overSamplingButton.get(),
                     (juce::Component*) routingButton.get(), (juce::Component*) conditionKnob.get(),
                     (juce::Component*) masterGainKnob.get(), (juce::Component*) powerButton.get() })
        addAndMakeVisible (*c);
    conditionKnob->fadeLabels = true;
    masterGainKnob->fadeLabels = true;
    // Fourteen hot spots, one for each row of gapRects; All_setResize indexes that table by hot
    // spot, so the count must never exceed its rows.
    addHotSpots (14);
}

// The timer stops first so no callback can reach the switch while it is torn down, and the
// listeners go before the attachments that drive those buttons.
Knob4_Mas::~Knob4_Mas()
{
    stopTimer();
    overSamplingButton->button->removeListener (this);
    routingButton->button->removeListener (this);
    overSamplingAttachment.reset();
    routingAttachment.reset();
}

// Repeated clicks each refresh the time stamp and restart the timer, so only the last state is
// applied, 250 ms after the last change.
void Knob4_Mas::buttonClicked (juce::Button* b)
{
    Section_Panel::buttonClicked (b); // the edited mark for clicks the user makes

    // Every change of the parameter reaches here through the attachment's click notification (click, automation,
    // preset, undo, A/B). The processor fades routing and oversampling switches itself.
    if (b == overSamplingButton->button.get())
    {
        overSamplingPending = true;
        overSamplingChangedAt = juce::Time::getMillisecondCounter();
        startTimer (50);
    }
    else if (b == powerButton->toggle.get())
        powerButton->Change_Image();
}

// Example: a change at counter 1000 with ticks every 50 ms; at 1200 only 200 ms have passed and it
// waits, at 1250 it applies if the button no longer shows its pressed picture or is held down.
// Unsigned subtraction keeps the elapsed time right across a wrap of the millisecond counter.
bool Knob4_Mas::applyPendingOverSampling()
{
    if (!overSamplingPending)
        return false;
    auto& inner = *overSamplingButton->button;
    const bool showsPressed = inner.currentImage == overSamplingButton->pressImage || inner.isDown();
    const bool settled
        = juce::Time::getMillisecondCounter() - overSamplingChangedAt >= (juce::uint32) overSamplingSettleMs;
    if (showsPressed || !settled)
        return false;
    // Pending is cleared and the timer stopped before calling the processor, so a paint during the
    // call cannot apply the same change a second time.
    overSamplingPending = false;
    stopTimer();
    processor.Set_But_OverSampling (inner.getToggleState());
    return true;
}

void Knob4_Mas::timerCallback()
{
    applyPendingOverSampling();
}

// Any value change of "Condition", from drag, wheel or reset, marks both fades active; the ends
// are marked in sliderDragEnded and paint.
void Knob4_Mas::sliderValueChanged (juce::Slider* slider)
{
    if (slider == conditionKnob->slider.get())
    {
        processor.conditionUiFlags[2] = true; // badge fade active
        processor.conditionUiFlags[0] = true; // panel fade active
    }
}

void Knob4_Mas::sliderDragEnded (juce::Slider* slider)
{
    // The base class runs first so its handling of a drag end is not skipped for "Condition".
    Section_Panel::sliderDragEnded (slider);
    if (slider == conditionKnob->slider.get())
    {
        processor.conditionUiFlags[3] = true; // badge fade ended
        processor.conditionUiFlags[1] = true; // panel fade ended
    }
}

std::vector<Knob_QM_Mod*> Knob4_Mas::readOutKnobs() const
{
    return { conditionKnob.get(), masterGainKnob.get() };
}

// When the pointer enters one knob, the other knob's read-out is hidden, so at most one of the two
// stays visible.
void Knob4_Mas::mouseEnter (const juce::MouseEvent& e)
{
    Section_Panel::mouseEnter (e);

    auto overKnob = [] (Knob_QM_Mod& k) { return k.slider->isMouseOver() || k.areaLabel->isMouseOver(); };
    if (conditionKnob->labelBackground->isVisible() && overKnob (*masterGainKnob))
        conditionKnob->Label_No_Visible();
    if (masterGainKnob->labelBackground->isVisible() && overKnob (*conditionKnob))
        masterGainKnob->Label_No_Visible();
}

void Knob4_Mas::paint (juce::Graphics& g)
{
    // The panel-fade flag is cleared on any repaint while the pointer is off the "Condition"
    // slider; the badge flags are left alone.
    Section_Panel::paint (g);

    // A fade the pointer left without a drag end (a wheel step, a reset click) ends here.
    if (!conditionKnob->slider->isMouseOver() && processor.conditionUiFlags[0].load())
        processor.conditionUiFlags[0] = false;

    // Painting also tries the pending change, so it can be applied between timer ticks.
    applyPendingOverSampling();
}

// A change of knob weight is passed to both knobs, which rework their drag extent.
void Knob4_Mas::KnobWeight_Change()
{
    conditionKnob->updateDragExtent();
    masterGainKnob->updateDragExtent();
}

// Coordinates are design units times the UI scale, truncated to int; the lambdas differ only in
// where layoutAdd and size offsets are added.
void Knob4_Mas::All_setResize()
{
    const float s = processor.uiScaleCurrent.load();
    auto plain = [s] (juce::Component& c, float x, float y, float w, float h)
    { c.setBounds ((int) (x * s), (int) (y * s), (int) (w * s), (int) (h * s)); };
    // At (x, y) plus the layout add, sized factor x the picture plus `add` in width and height.
    auto sized
        = [s] (juce::Component& c, const juce::Image& image, float x, float y, float factor, float addW, float addH)
    {
        // An invalid picture gives a zero size, so the component gets only its add values as width
        // and height.
        const float w = image.isValid() ? (float) image.getWidth() : 0.0f;
        const float h = image.isValid() ? (float) image.getHeight() : 0.0f;
        c.setBounds ((int) (x * s + layoutAdd), (int) (y * s + layoutAdd), (int) (factor * s * w + addW),
                     (int) (factor * s * h + addH));
    };
    auto knobBounds = [s] (juce::Component& c, float x, float y, float w, float h)
    {
        c.setBounds ((int) (x * s + layoutAdd), (int) (y * s + layoutAdd), (int) (w * s + layoutAdd),
                     (int) (h * s + layoutAdd));
    };

    // Example at scale 1.5 with a 100 pixel wide on picture: width is 0.8 times 1.5 times 100,
    // less 1, giving 119; the switch and its caption share one origin so the caption lies under
    // the button.
    sized (*overSamplingButton, overSamplingButton->onImage, 50.3f, 55.5f, 0.8f, -1.0f, -1.0f);
    sized (*routingButton, routingButton->onImage, 50.3f, 129, 0.8f, -1.0f, -1.0f);
    sized (*overSamplingCaption, overSamplingCaption->getImage(), 50.3f, 55.5f, 0.8f, 0.0f, 0.0f);
    sized (*routingCaption, routingCaption->getImage(), 50.3f, 129, 0.8f, 0.0f, 0.0f);
    sized (*flavorCaption, flavorCaption->getImage(), 50.7f, 246, 0.8f, 0.0f, 1.0f);

    sized (*conditionBackground, conditionBackground->getImage(), 53.5f, 276, 0.8f, imageSizeAdd, imageSizeAdd);
    knobBounds (*conditionKnob, 53.5f, 276, 100, 100);

    sized (*masterGainBackground, masterGainBackground->getImage(), 44, 381, 0.8f, 0.0f, 0.0f);
    knobBounds (*masterGainKnob, 44, 381, 105, 120);

    sized (*powerBackground, powerBackground->getImage(), 46, 490, 0.8f, imageSizeAdd, imageSizeAdd);
    const auto powerOn = powerButton->onImage;
    // The power button's y adds 0.5 before truncating to round to nearest, and its size is one
    // pixel wider and taller than the picture area placed inside it at the origin.
    powerButton->setBounds ((int) (39.0f * s), (int) (490.0f * s + 0.5f),
                            (int) (0.8f * s * (float) powerOn.getWidth() + 1.0f),
                            (int) (0.8f * s * (float) powerOn.getHeight() + 1.0f));
    powerButton->imageComponent->setBounds (0, 0, (int) (0.8f * s * (float) powerOn.getWidth()),
                                            (int) (0.8f * s * (float) powerOn.getHeight()));
    plain (*powerButton->toggle, 34, 22, 64, 72);

    panelPlate->setBounds ((int) 0.5f, (int) (0.5f + s), (int) (0.8f * s * (float) plateImage.getWidth()),
                           (int) (0.8f * s * (float) plateImage.getHeight()));

    // Knobs are resized for the scale before their read-outs, which share one backing picture
    // fetched per layout.
    conditionKnob->Resize (s);
    masterGainKnob->Resize (s);
    const auto readOut = Picture_Cache::get (355);
    conditionKnob->setLabel2 (readOut, 8, 69, 9, 70.5f, 0.4f, s, 0.0f);
    masterGainKnob->setLabel2 (readOut, 18, 94, 20, 95.5f, 0.4f, s, 0.0f);

    // Rows are x, y, width, height in design units, scaled without layoutAdd.
    for (size_t i = 0; i < hotSpots.size(); ++i)
        plain (*hotSpots[i], gapRects[i][0], gapRects[i][1], gapRects[i][2], gapRects[i][3]);
}
