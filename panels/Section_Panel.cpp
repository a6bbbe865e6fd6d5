/*
 * Base of the section panels: a hidden slider bound to the model parameter drives runSetUp, which
 * bounds-checks the index, records it, sets the selector toggles and calls the derived modelSetUp.
 * The panel listens to its own mouse events and those of every child, so entering the overlay or a
 * gap hot spot asks for read-outs to be hidden. That request is a per-knob state:
 * requestReadOutHide turns state 1 into 2 and repaints, and paint then runs
 * serveReadOutHideRequest, which hides the read-outs away from the pointer and sets every knob to
 * 3.
 */
#include "panels/Section_Panel.h"

#include "processor/PluginProcessor.h"
#include "processor/Undo_Step.h"
#include "widgets/Knob_QM_Mod.h"
#include "widgets/Parameter_Attachment.h"
#include "widgets/Picture_Cache.h"

#include <algorithm>

Section_Panel::Section_Panel (QM_Plugin_Template& p, const juce::String& modelParameterId, int models)
    : processor (p)
    , numModels (models)
{
    overlayLabel = std::make_unique<juce::Label>();
    overlayLabel->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    overlayLabel->addListener (this);
    overlayLabel->addMouseListener (this, true);
    addAndMakeVisible (*overlayLabel);

    if (modelParameterId.isNotEmpty() && numModels > 0)
    {
        modelSlider = std::make_unique<juce::Slider>();
        // A panel with an empty id or no models gets no slider, so selectModel and
        // sliderValueChanged do nothing for it.
        modelAttachment = Parameter_Attachment::slider (processor, modelParameterId, *modelSlider);
        // The listener comes after the attachment: building the panel re-skins it below, but changes nothing.
        modelSlider->addListener (this);
        // While the base is being built, the virtual modelSetUp reached here is this class's empty
        // one, and selectorToggles is still empty; only the shown model and the count are
        // recorded.
        runSetUp ((int) modelSlider->getValue());
    }
    // Listening recursively makes mouseEnter fire for every child the pointer enters, hot spots
    // included.
    addMouseListener (this, true);
}

Section_Panel::~Section_Panel()
{
    removeMouseListener (this);
    if (modelSlider != nullptr)
        modelSlider->removeListener (this);
    overlayLabel->removeMouseListener (this);
}

void Section_Panel::addHotSpots (int count)
{
    for (int i = 0; i < count; ++i)
    {
        auto label = std::make_unique<juce::Label>();
        label->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
        addAndMakeVisible (*label);
        hotSpots.push_back (std::move (label));
    }
}

int Section_Panel::dragDistance (int pixels, float widgetScale, double knobWeight)
{
    // Example: 250 pixels, widget scale 0.75, knob weight 1.0 give 250 x 0.75 = 187.5, truncated
    // to 187.
    return (int) ((float) pixels * (float) ((double) widgetScale * knobWeight));
}

void Section_Panel::runSetUp (int k)
{
    // With 4 models, k = 4 or k = -1 is ignored and leaves the shown model as it was.
    if (k < 0 || k >= numModels)
        return;
    shownModel = k;
    ++setUpCount;
    for (size_t i = 0; i < selectorToggles.size(); ++i)
        selectorToggles[i]->setToggleState ((int) i == k, juce::dontSendNotification);
    // setUpCount counts each set-up that gets this far, including repeats of the same model.
    modelSetUp (k);
}

void Section_Panel::selectModel (int k)
{
    if (modelSlider == nullptr)
        return;
    if ((int) modelSlider->getValue() != k)
    {
        Undo_Step::begin (processor);
        // The asynchronous callback later reaches sliderValueChanged and runs the same set-up a
        // second time.
        modelSlider->setValue ((double) k, juce::sendNotificationAsync);
    }
    // Runs at once, so the click shows its model before that callback arrives, and also when k is
    // already the value.
    runSetUp (k);
}

void Section_Panel::sliderValueChanged (juce::Slider* slider)
{
    if (slider == modelSlider.get())
        runSetUp ((int) slider->getValue());
}

void Section_Panel::sliderDragEnded (juce::Slider*)
{
    // Reached for any slider this panel listens to; the hidden model slider is never dragged.
    processor.presetEditedMark = true;
}

bool Section_Panel::pointerOverToggle() const
{
    for (auto* t : selectorToggles)
        if (t->isMouseOver())
            return true;
    for (auto* t : onOffToggles)
        if (t->isMouseOver())
            return true;
    return false;
}

void Section_Panel::buttonClicked (juce::Button*)
{
    // Only clicks the user makes mark the preset edited; changes made by code happen without the pointer there.
    if (pointerOverToggle())
        processor.presetEditedMark = true;
}

void Section_Panel::buttonStateChanged (juce::Button* b)
{
    // A press on a switch begins its undo step (the attachment opens none: Parameter_Attachment). Only the mouse and
    // keys press a button, so automation opens no step here.
    if (b->getState() == juce::Button::buttonDown
        && std::find (onOffToggles.begin(), onOffToggles.end(), b) != onOffToggles.end())
        Undo_Step::begin (processor);
    if (pointerOverToggle())
        requestReadOutHide();
}

void Section_Panel::mouseEnter (const juce::MouseEvent&)
{
    // The overlay and the hot spots sit in the gaps between knobs, so being over one means being
    // over no knob.
    bool overGap = overlayLabel->isMouseOver();
    for (auto& h : hotSpots)
        overGap = overGap || h->isMouseOver();
    if (overGap)
        requestReadOutHide();
}

void Section_Panel::paint (juce::Graphics&)
{
    serveReadOutHideRequest();
}

void Section_Panel::resized()
{
    const float s = processor.uiScaleCurrent.load();
    // The overlay covers the design area at the current scale: at s = 0.75 it is 1092 x 624.
    overlayLabel->setBounds (0, 0, (int) (1456.0f * s), (int) (832.0f * s));
    All_setResize();
}

void Section_Panel::All_setResize()
{
    if (shownModel >= 0)
        modelSetUp (shownModel);
}

juce::Image Section_Panel::load (int resource)
{
    auto picture = Picture_Cache::get (resource);
    // Reading one pixel decodes the picture now, so that drawing it later costs nothing.
    if (picture.isValid())
        const juce::Image::BitmapData pixels (picture, 0, 0, 1, 1, juce::Image::BitmapData::readOnly);
    // The count goes up even when the cache returns an invalid picture.
    ++picturesLoaded;
    return picture;
}

void Section_Panel::preload (juce::Image& strip, bool& preloaded, int resource)
{
    if (strip.isNull() && !preloaded)
    {
        strip = load (resource);
        preloaded = true;
    }
}

void Section_Panel::removeToggleListeners()
{
    for (auto* t : selectorToggles)
        t->removeListener (this);
    for (auto* t : onOffToggles)
        t->removeListener (this);
}

bool Section_Panel::overHotSpot (std::initializer_list<int> indexes) const
{
    for (int i : indexes)
        if ((size_t) i < hotSpots.size() && hotSpots[(size_t) i]->isMouseOver())
            return true;
    return false;
}

bool Section_Panel::selectorToggleClicked (juce::Button* b)
{
    for (size_t k = 0; k < selectorToggles.size(); ++k)
    {
        if (b == selectorToggles[k])
        {
            // A toggle's position in selectorToggles is the model number it selects.
            selectModel ((int) k);
            return true;
        }
    }
    return false;
}

std::unique_ptr<juce::TextButton> Section_Panel::makeStepButton()
{
    auto b = std::make_unique<juce::TextButton>();
    b->setWantsKeyboardFocus (false);
    // Fully transparent yet still clickable; added last, so it lies above the knob under it.
    b->setAlpha (0.0f);
    b->addListener (this);
    addAndMakeVisible (*b);
    return b;
}

void Section_Panel::For_Label_hide()
{
    for (auto* k : readOutKnobs())
        if (!k->isMouseOver (true))
            k->Label_No_Visible();
}

void Section_Panel::requestReadOutHide()
{
    // Only a read-out a release left up goes; one that automation or the wheel brought up keeps its own timing.
    for (auto* k : readOutKnobs())
        if (k->panelLabelState == 1)
        {
            k->panelLabelState = 2;
            // The read-out's own area is what changes; repainting it is what runs this panel's paint.
            k->labelBackground->repaint();
        }
}

void Section_Panel::serveReadOutHideRequest()
{
    const auto knobs = readOutKnobs();
    bool hideRequested = false;
    for (auto* k : knobs)
        hideRequested = hideRequested || k->panelLabelState == 2;
    if (hideRequested)
        for (auto* k : knobs)
        {
            if (!k->isMouseOver (true))
                k->Label_No_Visible();
            k->panelLabelState = 3;
        }
}
