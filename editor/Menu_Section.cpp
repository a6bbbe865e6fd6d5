/*
 * An options overlay drawn over the editor. open() makes it visible and fades its children in.
 * close() fades them out, and a 100 ms timer hides the menu once no animation runs and the
 * backdrop's alpha is zero. Toggle buttons flip static processor flags, redraw their pictures and
 * set a request flag on the parent editor's optionRequests. Two knobs write Knob_Weight and
 * Meter_Scale_Change. A slider attached to the "Analog Noise" parameter drives the three-way noise
 * picture. While open, the timer and each paint poll the update checker's status. Every position
 * is an unscaled coordinate multiplied by processor.uiScaleCurrent.
 */
#include "editor/Menu_Section.h"

#include "editor/PluginEditor.h"
#include "editor/Update_Checker.h"
#include "editor/User_Guide.h"
#include "platform/Link_Opener.h"
#include "processor/Constants.h"
#include "processor/PluginProcessor.h"
#include "processor/Undo_Step.h"
#include "widgets/Parameter_Attachment.h"
#include "widgets/Picture_Cache.h"

const char* const Menu_Section::webAddress = "https://halvern.com";

namespace
{
const juce::Colour grey (0xFF808080), orange (0xFFFFA500);

// Builds a button that draws nothing: zero alpha and transparent colours. The menu lays these over
// a text or picture to give it a click area.
std::unique_ptr<juce::TextButton> hotSpot (const juce::String& text = {})
{
    auto b = std::make_unique<juce::TextButton> (text);
    b->setAlpha (0.0f);
    for (auto id : { juce::TextButton::buttonColourId, juce::TextButton::buttonOnColourId,
                     juce::TextButton::textColourOffId, juce::TextButton::textColourOnId })
        b->setColour (id, juce::Colours::transparentBlack);
    b->setWantsKeyboardFocus (false);
    b->setMouseClickGrabsKeyboardFocus (false);
    return b;
}

std::unique_ptr<juce::Label> plainLabel (juce::Colour background)
{
    auto l = std::make_unique<juce::Label>();
    l->setColour (juce::Label::backgroundColourId, background);
    return l;
}

std::unique_ptr<juce::Label> textLabel (const juce::String& text)
{
    auto l = std::make_unique<juce::Label> (juce::String(), text);
    l->setColour (juce::Label::textColourId, grey);
    l->setJustificationType (juce::Justification::centred);
    l->setInterceptsMouseClicks (false, false);
    return l;
}

// Shows the normal picture at rest, the same picture with a white overlay of hoverAlpha on hover,
// and the pressed picture while held down.
std::unique_ptr<juce::ImageButton> imageButton (const juce::Image& normal, const juce::Image& pressed,
                                                juce::uint8 hoverAlpha)
{
    auto b = std::make_unique<juce::ImageButton>();
    b->setImages (false, true, false, normal, 1.0f, {}, normal, 1.0f, juce::Colours::white.withAlpha (hoverAlpha),
                  pressed, 1.0f, {});
    b->setWantsKeyboardFocus (false);
    b->setMouseClickGrabsKeyboardFocus (false);
    return b;
}
} // namespace

Menu_Section::Menu_Section (QM_Plugin_Template& p)
    : processor (p)
{
    setWantsKeyboardFocus (true);
    backdrop = plainLabel (juce::Colour (0xF5001016));
    panelGuardUpper = plainLabel (juce::Colours::transparentBlack);
    panelGuardLower = plainLabel (juce::Colours::transparentBlack);
    infoPlate = std::make_unique<juce::ImageComponent>();
    infoPlate->setInterceptsMouseClicks (false, false);
    yearNotice = std::make_unique<juce::ImageComponent>();
    yearNotice->setInterceptsMouseClicks (false, false);
    guideButton = hotSpot ("PDF");
    webLink = hotSpot();
    debugHotSpot = hotSpot();

    updateCheckToggle = std::make_unique<On_Off_Push_Image_Button> (1);
    checkNowButton = imageButton (images.image23, images.image24, 0x0F);
    downloadButton = imageButton (images.image25, images.image26, 0x1A);
    versionLabel = textLabel ("v " + Plugin_Version);
    updateStatusLabel = textLabel ("No Check");
    guideText = textLabel ("Open User Guide (PDF)");
    webText = textLabel ("halvern.com");
    for (auto* l : { guideText.get(), webText.get() })
        l->setColour (juce::Label::textColourId, juce::Colour (0xFFE8C48A));
    webText->setJustificationType (juce::Justification::centredLeft);

    // Bound to no parameter: the menu reads them through its own listener. A modifier click resets them to their
    // default, a double click does nothing.
    auto makeKnob = [this] (double min, double max, double interval, double defaultValue)
    {
        auto k = std::make_unique<Knob_QM_Simple_Single> (processor, juce::String(), knobDragPixels);
        auto& s = *k->slider;
        s.setRange (min, max, interval);
        k->knobImage = images.image27;
        s.knobImage = k->knobImage;
        k->sliderX = 0;
        k->sliderY = 0;
        k->imageScale = knobImageScale;
        k->resetValue = (float) defaultValue;
        k->clickWithoutDrag = true;
        s.startDegrees = -knobStartAngle;
        s.setValue (defaultValue, juce::dontSendNotification);
        s.update_Knob_Rad (knobSweep);
        s.addListener (this);
        return k;
    };
    // A modifier click resets it to 1.0. It starts at its lowest value, so a stored weight below the range changes
    // nothing (the process keeps it until the knob is moved), while one above it comes back as 2.0.
    knobWeightKnob = makeKnob (0.8, 2.0, 0.0, 1.0);
    auto& weight = *knobWeightKnob->slider;
    // Puts 1.0 at mid-travel, so 0.8..1.0 and 1.0..2.0 each take half the sweep.
    weight.setSkewFactorFromMidPoint (1.0);
    weight.skewed = true;
    weight.skewCentre = 1.0;
    // Starting from 0.8 makes the next setValue differ unless the stored weight is 0.8. The stored
    // value then reaches sliderValueChanged, which writes it back and posts a knob-weight request.
    weight.setValue (0.8, juce::dontSendNotification);
    weight.setValue (QM_Plugin_Template::Knob_Weight.load(), juce::sendNotificationAsync);
    weight.update_Knob_Rad (knobSweep);
    // A stored meter reference outside the knob's steps shows, and is written back, as the nearest step.
    meterScaleKnob = makeKnob (meterReferenceLow, meterReferenceHigh, meterReferenceStep, 0.0);
    meterScaleKnob->slider->setValue (QM_Plugin_Template::Meter_Scale_Change.load(), juce::sendNotificationAsync);
    meterScaleKnob->slider->update_Knob_Rad (knobSweep);
    meterScaleText = textLabel ("Meter reference");
    meterScaleText->setJustificationType (juce::Justification::centredLeft);
    meterScaleValue = textLabel (meterReferenceText (meterScaleKnob->slider->getValue()));
    meterScaleValue->setJustificationType (juce::Justification::centredLeft);
    for (auto* l : { meterScaleText.get(), meterScaleValue.get() })
        l->setColour (juce::Label::textColourId, juce::Colour (0xFFB8AE94));

    for (auto* t :
         { &clickModeToggle, &animationToggle, &preampStepToggle, &compStepToggle, &noisePicture, &resetButton })
        *t = std::make_unique<On_Off_Push_Image_Button> (1);
    for (auto& b : noiseButtons)
        b = hotSpot();

    noiseSlider = std::make_unique<juce::Slider>();
    noiseSlider->addListener (this);
    // noiseSlider is never added as a child. It only carries the parameter's value for the noise
    // picture and the segment hot spots.
    noiseAttachment = Parameter_Attachment::slider (processor, "Analog Noise", *noiseSlider);

    for (auto* b :
         { (juce::Button*) guideButton.get(), (juce::Button*) webLink.get(), (juce::Button*) debugHotSpot.get(),
           (juce::Button*) updateCheckToggle->button.get(), (juce::Button*) checkNowButton.get(),
           (juce::Button*) downloadButton.get(), (juce::Button*) clickModeToggle->button.get(),
           (juce::Button*) animationToggle->button.get(), (juce::Button*) preampStepToggle->button.get(),
           (juce::Button*) compStepToggle->button.get(), (juce::Button*) resetButton->button.get() })
    {
        b->addListener (this);
        b->setWantsKeyboardFocus (false);
        b->setMouseClickGrabsKeyboardFocus (false);
    }
    for (auto& b : noiseButtons)
        b->addListener (this);
    // The noise picture only shows; its segments' hot spots take the clicks.
    noisePicture->setInterceptsMouseClicks (false, false);

    // mouseUp acts only on events from the menu itself or its backdrop. The two guards cover the
    // panel areas, so a click there hits a guard and does not close the menu.
    addMouseListener (this, false);
    for (auto* c : { backdrop.get(), panelGuardUpper.get(), panelGuardLower.get() })
        c->addMouseListener (this, false);

    for (auto* c :
         { (juce::Component*) backdrop.get(), (juce::Component*) panelGuardUpper.get(),
           (juce::Component*) panelGuardLower.get(), (juce::Component*) infoPlate.get(),
           (juce::Component*) yearNotice.get(), (juce::Component*) guideButton.get(), (juce::Component*) webLink.get(),
           (juce::Component*) debugHotSpot.get(), (juce::Component*) versionLabel.get(),
           (juce::Component*) knobWeightKnob.get(), (juce::Component*) meterScaleKnob.get(),
           (juce::Component*) meterScaleText.get(), (juce::Component*) meterScaleValue.get(),
           (juce::Component*) guideText.get(), (juce::Component*) webText.get() })
        addAndMakeVisible (*c);
    // The hot spots lie over their texts.
    guideButton->toFront (false);
    webLink->toFront (false);
    for (auto& b : noiseButtons)
        addAndMakeVisible (*b);
    // These start hidden and are shown below, or by the fades on opening.
    for (auto* c : { (juce::Component*) updateCheckToggle.get(), (juce::Component*) checkNowButton.get(),
                     (juce::Component*) updateStatusLabel.get(), (juce::Component*) downloadButton.get(),
                     (juce::Component*) resetButton.get(), (juce::Component*) clickModeToggle.get(),
                     (juce::Component*) animationToggle.get(), (juce::Component*) preampStepToggle.get(),
                     (juce::Component*) compStepToggle.get(), (juce::Component*) noisePicture.get() })
        addChildComponent (*c);

    // With animation off, children start visible at full alpha. Otherwise they wait at alpha 0 for
    // open()'s fade-in. The download button shows only once an address is known.
    const bool still = QM_Plugin_Template::Def_Anime_Off.load();
    for (auto* c : fadingChildren())
    {
        c->setAlpha (still ? 1.0f : 0.0f);
        if (still)
            c->setVisible (true);
    }
    downloadButton->setAlpha (still ? 1.0f : 0.0f);
    downloadButton->setVisible (still && !downloadUrl.isEmpty());
}

Menu_Section::~Menu_Section()
{
    // Stopping the timer and cancelling fades first means no callback or animation touches members
    // that are being torn down.
    stopTimer();
    animator.cancelAllAnimations (false);
    noiseAttachment.reset();
    removeMouseListener (this);
    for (auto* c : { backdrop.get(), panelGuardUpper.get(), panelGuardLower.get() })
        c->removeMouseListener (this);
}

// Lists the children that fade with the menu. The download button is left out because it shows
// only with a download address.
std::vector<juce::Component*> Menu_Section::fadingChildren() const
{
    return { backdrop.get(),          infoPlate.get(),        yearNotice.get(),       knobWeightKnob.get(),
             meterScaleKnob.get(),    meterScaleText.get(),   meterScaleValue.get(),  resetButton.get(),
             updateCheckToggle.get(), versionLabel.get(),     checkNowButton.get(),   clickModeToggle.get(),
             animationToggle.get(),   preampStepToggle.get(), compStepToggle.get(),   noisePicture.get(),
             guideText.get(),         webText.get(),          updateStatusLabel.get() };
}

template <typename Setter> void Menu_Section::request (Setter&& set)
{
    // Does nothing when the menu is not inside the editor.
    if (auto* editor = findParentComponentOfClass<QM_Plugin_Template_Editor>())
        set (editor->optionRequests);
}

void Menu_Section::open()
{
    setInterceptsMouseClicks (true, true);
    startTimer (100);
    processor.overlayPanelShown = true;
    setVisible (true);
    // Focus is taken only when the component is actually on screen.
    if (isShowing())
        grabKeyboardFocus();
    opening = true;
    triggerAnimation();
}

void Menu_Section::close()
{
    // While the fades run, clicks already reach the editor below.
    setInterceptsMouseClicks (false, false);
    opening = false;
    triggerAnimation();
}

void Menu_Section::fadeIn (juce::Component& c, int ms)
{
    // A child that is already fully visible is left alone, so opening again does not flash it.
    if (!c.isVisible() || c.getAlpha() < 1.0f)
    {
        c.setAlpha (0.0f);
        c.setVisible (true);
        // Animates to its current bounds, so only the alpha changes, rising to 1.0 over ms
        // milliseconds.
        animator.animateComponent (&c, c.getBounds(), 1.0f, ms, false, 1.0, 1.0);
    }
}

void Menu_Section::fadeOut (juce::Component& c, int ms)
{
    // The animator fades a proxy image of the child, which lets the child itself be hidden at
    // once.
    if (c.isShowing())
        animator.fadeOut (&c, ms);
    c.setVisible (false);
}

void Menu_Section::triggerAnimation()
{
    const bool still = QM_Plugin_Template::Def_Anime_Off.load();
    if (still)
    {
        // With animation off, opening shows everything at once and closing hides the menu
        // immediately.
        if (opening)
        {
            for (auto* c : fadingChildren())
            {
                c->setAlpha (1.0f);
                c->setVisible (true);
            }
            downloadButton->setAlpha (1.0f);
            downloadButton->setVisible (!downloadUrl.isEmpty());
        }
        else if (isVisible())
        {
            setVisible (false);
            stopTimer();
        }
        return;
    }
    if (opening)
    {
        for (auto* c : fadingChildren())
            if (c != updateStatusLabel.get())
                fadeIn (*c, 70);
        if (!downloadUrl.isEmpty())
        {
            fadeIn (*updateStatusLabel, 350);
            fadeIn (*downloadButton, 350);
        }
        else
            fadeIn (*updateStatusLabel, 70);
        return;
    }
    // The backdrop, year notice, version, status and info plate take 120 ms; the other children
    // take 70 ms.
    for (auto* c : fadingChildren())
        fadeOut (*c, c == backdrop.get() || c == yearNotice.get() || c == versionLabel.get()
                             || c == updateStatusLabel.get() || c == infoPlate.get()
                         ? 120
                         : 70);
    fadeOut (*downloadButton, 70);
    // A backdrop alpha of zero is the mark timerCallback waits for before hiding the menu.
    backdrop->setAlpha (0.0f);
    // The owner may have stopped the timer before closing: the menu's own hide timer always finishes a close.
    startTimer (100);
}

void Menu_Section::timerCallback()
{
    if (isVisible() && opening)
        pollUpdateStatus();
    // If open() runs during a close, opening is true again and the menu stays visible.
    if (!animator.isAnimating() && backdrop->getAlpha() == 0.0f && isVisible() && !opening)
    {
        setVisible (false);
        stopTimer();
    }
}

void Menu_Section::resized()
{
    backdrop->setBounds (getLocalBounds());
    All_setTransform();
}

// Scales every box by s. At s = 0.5, panelGuardUpper lands at 342,85 with size 285×105. It then
// refreshes fonts, toggle pictures and the info plate for the new scale.
void Menu_Section::All_setTransform()
{
    const float s = processor.uiScaleCurrent.load();
    auto place = [s] (juce::Component& c, float x, float y, float w, float h)
    { c.setBounds ((int) (x * s), (int) (y * s), (int) (w * s), (int) (h * s)); };
    auto placePicture = [s] (juce::Component& c, float x, float y, const juce::Image& picture, float f)
    {
        // Picture-shaped boxes are the picture's size × f × s, or zero when the picture is
        // missing.
        const int w = picture.isValid() ? (int) ((float) picture.getWidth() * f * s) : 0;
        const int h = picture.isValid() ? (int) ((float) picture.getHeight() * f * s) : 0;
        c.setBounds ((int) (x * s), (int) (y * s), w, h);
    };

    backdrop->setBounds (getLocalBounds());
    place (*panelGuardUpper, 685, 170, 570, 210);
    place (*panelGuardLower, 290, 372, 890, 280);
    place (*guideButton, 811, 194, 130, 22);
    place (*webLink, 740, 238, 138, 22);
    placePicture (*updateCheckToggle, 1115, 194, images.image21, 0.6f);
    placePicture (*checkNowButton, 986, 238, images.image23, 0.6f);
    place (*versionLabel, 1014, 302, 70, 17);
    place (*updateStatusLabel, 1117, 302, 110, 17);
    placePicture (*downloadButton, 986, 337, images.image23, 0.6f);
    placeKnob (*knobWeightKnob, 368, 424);
    placeKnob (*meterScaleKnob, meterKnobX, meterKnobY);
    place (*meterScaleText, meterKnobX - 38.0f, meterKnobY - 24.0f, 150, 20);
    place (*meterScaleValue, meterKnobX + 64.0f, meterKnobY + 19.0f, 70, 20);
    placePicture (*clickModeToggle, 836, 445, images.image29, 0.3f);
    placePicture (*animationToggle, 1047, 445, images.image31, 0.3f);
    placePicture (*preampStepToggle, 533, 453, images.image32, 0.3f);
    placePicture (*compStepToggle, 659, 453, images.image34, 0.3f);
    placePicture (*noisePicture, 315, 582, images.image36, 0.3f);
    // Three noise segments of width 82 start 84 units apart, matching the noise picture's three
    // positions.
    const float noiseX[3] = { 317, 401, 485 };
    for (size_t i = 0; i < noiseButtons.size(); ++i)
        place (*noiseButtons[i], noiseX[i], 583, 82, 20);
    placePicture (*resetButton, 851, 568, images.image39, 0.6f);

    const auto font = QM_Font::Balo_Semi().withHeight (14.0f * s);
    versionLabel->setFont (font);
    updateStatusLabel->setFont (font);
    for (auto* l : { meterScaleText.get(), meterScaleValue.get() })
        l->setFont (QM_Font::Balo_Semi().withHeight (14.4f * s));
    guideText->setBounds (guideButton->getBounds());
    webText->setBounds (webLink->getBounds());
    for (auto* l : { guideText.get(), webText.get() })
        l->setFont (QM_Font::Balo_Semi().withHeight (13.0f * s));

    Update_On_or_Off();
    Single_or_Double();
    Anime_On_or_Off();
    Step1_On_or_Off();
    Step2_On_or_Off();
    Random_And_Noise_On_or_Off();
    resetButton->button->setImage (images.image39, images.image39, images.image40, true);
    showInfoPlate();
}

int Menu_Section::yearNoticePicture (int year)
{
    // Each year of the span maps to its own picture id, counting up from 25. Any year outside the
    // span falls back to 25.
    return year >= 2022 && year <= 2029 ? 25 + (year - 2022) : 25;
}

void Menu_Section::showInfoPlate()
{
    const float s = processor.uiScaleCurrent.load();
    const auto plate = Picture_Cache::get (85);
    // The picture is set only when it differs, which avoids a needless repaint.
    if (infoPlate->getImage() != plate)
        infoPlate->setImage (plate, juce::RectanglePlacement::stretchToFit);
    const int pw = plate.isValid() ? (int) ((float) plate.getWidth() * 0.6f * s) : 0;
    const int ph = plate.isValid() ? (int) ((float) plate.getHeight() * 0.6f * s) : 0;
    infoPlate->setBounds ((int) (205.0f * s), (int) (142.0f * s), pw, ph);

    yearNoticeImage = Picture_Cache::get (yearNoticePicture (juce::Time::getCurrentTime().getYear()));
    if (yearNotice->getImage() != yearNoticeImage)
        yearNotice->setImage (yearNoticeImage, juce::RectanglePlacement::stretchToFit);
    const int yw = yearNoticeImage.isValid() ? (int) ((float) yearNoticeImage.getWidth() * 0.59f * s) : 0;
    // The extra pixel of height is added to the scaled picture height.
    const int yh = yearNoticeImage.isValid() ? (int) ((float) yearNoticeImage.getHeight() * 0.59f * s) + 1 : 0;
    yearNotice->setBounds ((int) (459.0f * s), (int) (272.0f * s), yw, yh);
    debugHotSpot->setBounds ((int) (569.0f * s), (int) (270.0f * s), (int) (65.0f * s), (int) (20.0f * s));
}

void Menu_Section::placeKnob (Knob_QM_Simple_Single& knob, float x, float y)
{
    const float s = processor.uiScaleCurrent.load();
    const auto& picture = knob.knobImage;
    // The box side is the picture width × 0.6 × s plus knobInset, and its corner is shifted by the
    // same inset.
    const int side = picture.isValid() ? (int) ((float) picture.getWidth() * 0.6f * s + knobInset) : 0;
    knob.setBounds ((int) (x * s + knobInset), (int) (y * s + knobInset), side, side);
    // The picture turns inside the box at a smaller size, so its corners never leave it.
    const int inner = picture.isValid() ? (int) (knob.imageScale * s * (float) picture.getWidth() + 0.5f) : 0;
    // sliderX and sliderY are 0 from makeKnob, so the turning picture starts at the box's
    // top-left. Its size, imageScale × s × picture width, is rounded to the nearest pixel.
    knob.slider->setBounds ((int) ((float) knob.sliderX * s + 0.5f), (int) ((float) knob.sliderY * s + 0.5f), inner,
                            inner);
    knob.slider->update_Knob_Rad (knobSweep);
}

double Menu_Section::meterReferenceFor (double stored)
{
    const juce::NormalisableRange<double> steps (meterReferenceLow, meterReferenceHigh, meterReferenceStep);
    // Clamps first and then snaps, so a stored value past either end maps to that end before
    // rounding to a step.
    return steps.snapToLegalValue (juce::jlimit (steps.start, steps.end, stored));
}

juce::String Menu_Section::meterReferenceText (double reference)
{
    // The cast truncates toward zero. 6.0 gives "+6 dB", -12.0 gives "-12 dB", and -0.5 gives "0
    // dB".
    const int dB = (int) reference;
    return (dB > 0 ? "+" : "") + juce::String (dB) + " dB";
}

void Menu_Section::setOptionPicture (On_Off_Push_Image_Button& b, const juce::Image& picture)
{
    b.button->setImage (picture, 1, false, true);
    b.button->repaint();
}

void Menu_Section::Update_On_or_Off()
{
    // Each toggle's picture is chosen from its static flag, so redrawing after a flag change is
    // the caller's job.
    setOptionPicture (*updateCheckToggle, QM_Plugin_Template::Update_Check.load() ? images.image21 : images.image22);
}

void Menu_Section::Single_or_Double()
{
    setOptionPicture (*clickModeToggle,
                      QM_Plugin_Template::Material_SingleClick.load() ? images.image29 : images.image28);
}

void Menu_Section::Anime_On_or_Off()
{
    setOptionPicture (*animationToggle, QM_Plugin_Template::Def_Anime_Off.load() ? images.image31 : images.image30);
}

void Menu_Section::Step1_On_or_Off()
{
    setOptionPicture (*preampStepToggle, QM_Plugin_Template::Step_Preamp.load() ? images.image32 : images.image33);
}

void Menu_Section::Step2_On_or_Off()
{
    setOptionPicture (*compStepToggle, QM_Plugin_Template::Step_Comp.load() ? images.image34 : images.image35);
}

int Menu_Section::noiseIndex() const
{
    // Rounds and clamps: 1.6 gives 2 and -0.3 gives 0.
    return juce::jlimit (0, 2, juce::roundToInt (noiseSlider->getValue()));
}

void Menu_Section::Random_And_Noise_On_or_Off()
{
    const int mode = noiseIndex();
    setOptionPicture (*noisePicture, mode == 0 ? images.image36 : mode == 1 ? images.image37 : images.image38);
}

void Menu_Section::visibilityChanged()
{
    if (isVisible())
    {
        // Clearing the latch lets a found update be announced again on each opening.
        statusLatched = false;
        showInfoPlate();
        Random_And_Noise_On_or_Off();
    }
    else
    {
        closedNotice = true;
        // The processor flag follows visibility, so every path that hides the menu clears it,
        // including the immediate close when animation is off.
        processor.overlayPanelShown = false;
    }
}

void Menu_Section::paint (juce::Graphics&)
{
    // Polling here lets a status arriving while the timer is stopped still show on the next
    // repaint.
    pollUpdateStatus();
}

void Menu_Section::pollUpdateStatus()
{
    // Polling stops once a download address is known or an update was announced this opening. It
    // also does nothing until the updater has been started.
    if (!downloadUrl.isEmpty() || statusLatched || !QM_Plugin_Template::Updater_Init.load())
        return;
    auto* checker = LatestVersionCheckerAndUpdater::getInstance();
    const int status = LatestVersionCheckerAndUpdater::NewVersion_Check.load (std::memory_order_acquire);
    if (status == 1)
    {
        // A newer version is announced once per opening, also when the server gave no download address.
        statusLatched = true;
        const auto address = checker->getDownloadAddress();
        // downloadUrl is set only when Link_Opener::isSafeLink accepts the address. Otherwise the
        // version is still shown, but a click on the download button opens nothing.
        if (Link_Opener::isSafeLink (address))
            downloadUrl = juce::URL (address);
        updateStatusLabel->setColour (juce::Label::textColourId, orange);
        updateStatusLabel->setText ("v " + checker->getLatestVersion(), juce::dontSendNotification);
        // With animation off, or when the menu is not on screen, the label and button appear at
        // once instead of fading.
        if (QM_Plugin_Template::Def_Anime_Off.load() || !isShowing())
        {
            for (auto* c : { (juce::Component*) downloadButton.get(), (juce::Component*) updateStatusLabel.get() })
            {
                c->setAlpha (1.0f);
                c->setVisible (true);
            }
        }
        else
        {
            updateStatusLabel->setAlpha (0.0f);
            fadeIn (*updateStatusLabel, 350);
            fadeIn (*downloadButton, 350);
        }
        QM_Plugin_Template::Update_Notification = true;
    }
    else if (status == 2)
    {
        // Statuses 2 and 3 set the label text on every poll. Any other status leaves the label
        // unchanged.
        updateStatusLabel->setColour (juce::Label::textColourId, orange);
        updateStatusLabel->setText ("No Internet Connect", juce::dontSendNotification);
    }
    else if (status == 3)
    {
        updateStatusLabel->setColour (juce::Label::textColourId, grey);
        updateStatusLabel->setText ("No New Update", juce::dontSendNotification);
    }
}

void Menu_Section::mouseUp (const juce::MouseEvent& e)
{
    // Only events from the backdrop or the menu itself count here.
    if (e.eventComponent != backdrop.get() && e.eventComponent != this)
        return;
    const auto where = e.getEventRelativeTo (this).getPosition();
    // getComponentAt returns the topmost child, so a click landing on a guard, knob or button does
    // not close the menu.
    if (getComponentAt (where) == backdrop.get())
    {
        // A click on the backdrop closes; the owner's flag follows the menu's state.
        close();
    }
}

void Menu_Section::buttonClicked (juce::Button* b)
{
    if (b == guideButton.get())
        User_Guide::open();
    else if (b == webLink.get())
        Link_Opener::openLink (webAddress);
    else if (b == clickModeToggle->button.get())
    {
        // Each option toggle follows the same order: flip the static flag, redraw its picture,
        // then tell the editor through a request flag.
        QM_Plugin_Template::Material_SingleClick = !QM_Plugin_Template::Material_SingleClick.load();
        Single_or_Double();
        request ([] (auto& r) { r.clickMode = true; });
    }
    else if (b == animationToggle->button.get())
    {
        QM_Plugin_Template::Def_Anime_Off = !QM_Plugin_Template::Def_Anime_Off.load();
        Anime_On_or_Off();
        request ([] (auto& r) { r.animation = true; });
    }
    else if (b == preampStepToggle->button.get())
    {
        QM_Plugin_Template::Step_Preamp = !QM_Plugin_Template::Step_Preamp.load();
        Step1_On_or_Off();
        request ([] (auto& r) { r.preampStep = true; });
    }
    else if (b == compStepToggle->button.get())
    {
        QM_Plugin_Template::Step_Comp = !QM_Plugin_Template::Step_Comp.load();
        Step2_On_or_Off();
        request ([] (auto& r) { r.compStep = true; });
    }
    else if (b == updateCheckToggle->button.get())
    {
        QM_Plugin_Template::Update_Check = !QM_Plugin_Template::Update_Check.load();
        Update_On_or_Off();
        request ([] (auto& r) { r.updateCheck = true; });
    }
    else if (b == checkNowButton.get())
    {
        // Marks the updater as started and clears the latch so the poll can show the result. A
        // status not yet available leaves the label as it is until a later poll.
        LatestVersionCheckerAndUpdater::getInstance()->checkForNewVersion_Now();
        QM_Plugin_Template::Updater_Init = true;
        statusLatched = false;
        pollUpdateStatus();
    }
    else if (b == downloadButton.get())
    {
        if (!downloadUrl.isEmpty())
            Link_Opener::openLink (downloadUrl.toString (true));
    }
    else if (b == resetButton->button.get())
    {
        // Reset clears four flags but leaves Update_Check as set.
        QM_Plugin_Template::Material_SingleClick = false;
        QM_Plugin_Template::Def_Anime_Off = false;
        QM_Plugin_Template::Step_Preamp = false;
        QM_Plugin_Template::Step_Comp = false;
        // The undo step is opened before the parameter-backed noise slider changes. The knobs
        // follow asynchronously, and their listeners write the values back.
        Undo_Step::begin (processor);
        noiseSlider->setValue (1.0, juce::sendNotificationSync);
        knobWeightKnob->slider->setValue (1.0, juce::sendNotificationAsync);
        meterScaleKnob->slider->setValue (0.0, juce::sendNotificationAsync);
        Single_or_Double();
        Anime_On_or_Off();
        Step1_On_or_Off();
        Step2_On_or_Off();
        Random_And_Noise_On_or_Off();
        request ([] (auto& r) { r.reset = true; });
    }
    else if (b == debugHotSpot.get())
    {
        // The debug overlay turns on only while the "Power" parameter's normalised value is below
        // 0.5.
        if (auto* power = processor.parameterState.getParameter ("Power"); power != nullptr && power->getValue() < 0.5f)
            processor.debugOverlay = true;
    }
    else
    {
        for (size_t k = 0; k < noiseButtons.size(); ++k)
            if (b == noiseButtons[k].get())
            {
                Undo_Step::begin (processor);
                // Segment k sets the noise slider to k, so the three hot spots select 0, 1 and 2.
                noiseSlider->setValue ((double) k, juce::sendNotificationSync);
                Random_And_Noise_On_or_Off();
            }
    }
}

void Menu_Section::sliderValueChanged (juce::Slider* s)
{
    if (s == knobWeightKnob->slider.get())
    {
        // The weight is written on every change, including the one from loading the stored value
        // at construction.
        QM_Plugin_Template::Knob_Weight = knobWeightKnob->slider->getValue();
        knobWeightKnob->slider->update_Knob_Rad (knobSweep);
        knobWeightKnob->slider->repaint();
        request ([] (auto& r) { r.knobWeight = true; });
    }
    else if (s == meterScaleKnob->slider.get())
    {
        const double value = meterScaleKnob->slider->getValue();
        meterScaleValue->setText (meterReferenceText (value), juce::dontSendNotification);
        meterScaleKnob->slider->repaint();
        // Only a turn is a new reference: the knob taking the stored value, or following the editor's reset, leaves
        // the meters and the static as they are.
        if (value != meterReferenceFor ((double) QM_Plugin_Template::Meter_Scale_Change.load()))
        {
            QM_Plugin_Template::Meter_Scale_Change = (float) value;
            request ([] (auto& r) { r.meterReference = true; });
        }
    }
    else if (s == noiseSlider.get())
        Random_And_Noise_On_or_Off();
}
