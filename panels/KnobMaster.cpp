/*
 * Hosts the four section panels and the top bar of invisible click areas over painted plates, plus
 * an update notice and the "Analog Flavor" panel with its opener button. The container listens to
 * its children's mouse events and swaps the bar's pictures for hover, pressed and rest states
 * through setFace. The flavour parameter reaches the opener through a parameter attachment, and
 * paint carries combo changes into the panel's tiles and marks the preset as edited after a
 * flavour was applied. All_setResize places everything from design coordinates times the
 * processor's UI scale and then tells each section panel to lay itself out.
 */
#include "panels/KnobMaster.h"

#include "processor/PluginProcessor.h"
#include "widgets/Picture_Cache.h"

#include <utility>

namespace
{
// Fully transparent but still clickable; clicks on them do not take keyboard focus, so the
// container's key listener keeps getting Escape.
std::unique_ptr<juce::TextButton> hotSpotButton()
{
    auto b = std::make_unique<juce::TextButton>();
    b->setAlpha (0.0f);
    b->setWantsKeyboardFocus (false);
    b->setMouseClickGrabsKeyboardFocus (false);
    return b;
}

// A resource of zero or less leaves the component without a picture.
std::unique_ptr<juce::ImageComponent> face (int resource)
{
    auto c = std::make_unique<juce::ImageComponent>();
    if (resource > 0)
        c->setImage (Picture_Cache::get (resource), juce::RectanglePlacement::stretchToFit);
    return c;
}

// Design rectangles of the gap hot spots.
constexpr float gapRects[12][4]
    = { { 550, 67, 42, 57 },   { 855, 74, 53, 50 },   { 991, 70, 23, 55 },    { 1186, 68, 19, 55 },
        { 1245, 70, 24, 55 },  { 555, 60, 350, 14 },  { 860, 60, 405, 13 },   { 555, 111, 700, 16 },
        { 1090, 317, 24, 50 }, { 1228, 317, 20, 50 }, { 1105, 317, 130, 18 }, { 1105, 357, 130, 18 } };
} // namespace

// Combo ids are one-based: id 3 gives faces[2], 147; ids outside 1 to 6 give 0, which
// Analog_Flavor_Image_Change treats as keeping the current picture.
int KnobMaster::flavorFaceResource (int comboId)
{
    static constexpr int faces[6] = { 137, 142, 147, 152, 157, 162 };
    return comboId >= 1 && comboId <= 6 ? faces[comboId - 1] : 0;
}

KnobMaster::KnobMaster (QM_Plugin_Template& p)
    : processor (p)
{
    // Added first, the overlay lies under everything later added; listening with children included
    // lets it report pointer moves inside itself.
    overlayLabel = std::make_unique<juce::Label>();
    overlayLabel->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    overlayLabel->addListener (this);
    overlayLabel->addMouseListener (this, true);
    addAndMakeVisible (*overlayLabel);

    knob1Pre = std::make_unique<Knob1_Pre> (processor);
    knob2Comp = std::make_unique<Knob2_Comp> (processor);
    knob3Eq = std::make_unique<Knob3_EQ> (processor);
    knob4Mas = std::make_unique<Knob4_Mas> (processor);
    for (auto* panel : { (Component*) knob1Pre.get(), (Component*) knob2Comp.get(), (Component*) knob3Eq.get(),
                         (Component*) knob4Mas.get() })
        addAndMakeVisible (*panel);

    presetNamePlate = face (304);
    presetArrowFace = face (183);
    prevPresetButton = hotSpotButton();
    nextPresetButton = hotSpotButton();
    undoRedoPlate = face (171);
    undoRedoFace = face (0);
    undoButton = hotSpotButton();
    redoButton = hotSpotButton();
    slotPlate = face (169);
    slotFace = face (0);
    slotAButton = hotSpotButton();
    slotBButton = hotSpotButton();
    slotPressFace = face (179);
    copyButton = hotSpotButton();
    saveButton = hotSpotButton();
    menuPlate = face (170);
    menuFace = face (181);
    menuButton = hotSpotButton();
    logoMenuButton = hotSpotButton();
    noticeMenuButton = hotSpotButton();
    updateNotice = face (134);
    // Only these seven report clicks to this container.
    for (auto* b : { prevPresetButton.get(), nextPresetButton.get(), undoButton.get(), redoButton.get(),
                     copyButton.get(), saveButton.get(), menuButton.get() })
        b->addListener (this);

    for (auto* c : { (Component*) presetNamePlate.get(), (Component*) undoRedoPlate.get(), (Component*) slotPlate.get(),
                     (Component*) menuPlate.get(), (Component*) presetArrowFace.get(), (Component*) undoRedoFace.get(),
                     (Component*) slotFace.get(), (Component*) slotPressFace.get(), (Component*) menuFace.get(),
                     (Component*) prevPresetButton.get(), (Component*) nextPresetButton.get(),
                     (Component*) undoButton.get(), (Component*) redoButton.get(), (Component*) slotAButton.get(),
                     (Component*) slotBButton.get(), (Component*) copyButton.get(), (Component*) saveButton.get(),
                     (Component*) logoMenuButton.get(), (Component*) menuButton.get() })
        addAndMakeVisible (*c);

    // The notice starts hidden; if a notification is already flagged it is shown now, otherwise
    // paint shows it later while noticePending is set.
    addChildComponent (*updateNotice);
    if (QM_Plugin_Template::Update_Notification.load())
    {
        updateNotice->setVisible (true);
        addAndMakeVisible (*noticeMenuButton);
    }

    flavorPanel = std::make_unique<AF_Anime> (processor);
    flavorPanel->setVisible (false);
    flavorPanel->panelOpen = false;
    flavorPanel->flavorCombo.addListener (this);

    flavorOpener = std::make_unique<On_Off_Push_Image_Button> (2);
    flavorOpener->addMouseListener (this, true);
    flavorOpener->button->addListener (this);
    // The opener's face follows the "Analog Flavor" parameter (message-thread callbacks).
    if (auto* flavor = processor.parameterState.getParameter ("Analog Flavor"))
    {
        // Parameter index 2 becomes face id 3 and so resource 147; the initial update gives the
        // opener the current flavour at once. Without the parameter no attachment exists and the
        // opener keeps its default picture.
        flavorAttachment = std::make_unique<juce::ParameterAttachment> (*flavor,
                                                                        [this] (float index)
                                                                        {
                                                                            flavorFaceId = (int) index + 1;
                                                                            Analog_Flavor_Image_Change();
                                                                        });
        flavorAttachment->sendInitialUpdate();
    }
    addAndMakeVisible (*flavorOpener);

    // The gap labels are added after the opener and so lie above it.
    for (auto& h : hotSpots)
    {
        h = std::make_unique<juce::Label>();
        h->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
        addAndMakeVisible (*h);
    }

    // Added last, the flavour panel stacks above every other child once shown, and its bounds
    // cover the whole container.
    addChildComponent (*flavorPanel);
    // Listening with children included makes mouseEnter, mouseDown and mouseExit fire for every
    // child, which the face swaps rely on.
    addMouseListener (this, true);
    addKeyListener (this);
}

// The attachment is reset before the members go, so no parameter callback reaches
// Analog_Flavor_Image_Change during teardown.
KnobMaster::~KnobMaster()
{
    removeKeyListener (this);
    removeMouseListener (this);
    flavorOpener->removeMouseListener (this);
    overlayLabel->removeMouseListener (this);
    flavorAttachment.reset();
}

// Equal juce::Image objects share their pixel data, so an unchanged face is skipped and triggers
// no repaint on each mouse event.
void KnobMaster::setFace (juce::ImageComponent& c, int resource)
{
    const auto picture = Picture_Cache::get (resource);
    if (c.getImage() == picture)
        return;
    c.setImage (picture, juce::RectanglePlacement::stretchToFit);
}

void KnobMaster::Analog_Flavor_Image_Change()
{
    if (const int resource = flavorFaceResource (flavorFaceId); resource > 0)
        flavorOpener->button->setImage (Picture_Cache::get (resource), 1, false, true);
    flavorOpener->button->repaint();
}

// Both the panel's visibility and its open flag must hold.
bool KnobMaster::isFlavorPanelOpen() const
{
    // A panel still fading out after a close counts as closed.
    return flavorPanel->isVisible() && flavorPanel->panelOpen;
}

// Pictures are loaded before the panel is shown, and panelOpen is set before triggerAnimation, the
// same order closeFlavorPanel uses with false.
void KnobMaster::openFlavorPanel()
{
    flavorPanel->Image_Load();
    if (!flavorPanel->isVisible())
        flavorPanel->setVisible (true);
    flavorPanel->panelOpen = true;
    flavorPanel->triggerAnimation();
    // Escape must reach the container while the panel is open.
    if (isShowing())
        grabKeyboardFocus();
}

void KnobMaster::closeFlavorPanel()
{
    flavorPanel->panelOpen = false;
    flavorPanel->triggerAnimation();
}

// True when the pointer is over the overlay or any gap label, the spaces between controls.
bool KnobMaster::anyHotSpotUnderPointer() const
{
    if (overlayLabel->isMouseOver())
        return true;
    for (auto& h : hotSpots)
        if (h->isMouseOver())
            return true;
    return false;
}

void KnobMaster::hideAllReadOuts()
{
    for (Section_Panel* panel : { (Section_Panel*) knob1Pre.get(), (Section_Panel*) knob2Comp.get(),
                                  (Section_Panel*) knob3Eq.get(), (Section_Panel*) knob4Mas.get() })
        panel->For_Label_hide();
}

void KnobMaster::mouseEnter (const juce::MouseEvent&)
{
    // Hovering the opener readies the closed panel: its tiles gather at the point they fly out of, and its pictures
    // are decoded before the first click needs them.
    if (flavorOpener->button->isMouseOver() && !flavorPanel->isVisible())
    {
        flavorPanel->triggerAnimation();
        flavorPanel->Image_Load();
    }
    if (anyHotSpotUnderPointer())
        hideAllReadOuts();
    // Hover pictures for the preset arrows; the other bar faces change only on press.
    if (prevPresetButton->isMouseOver())
        setFace (*presetArrowFace, 186);
    else if (nextPresetButton->isMouseOver())
        setFace (*presetArrowFace, 184);
}

void KnobMaster::mouseDown (const juce::MouseEvent&)
{
    // Only the first matching button gets its pressed face, in this order.
    if (prevPresetButton->isMouseOver())
        setFace (*presetArrowFace, 187);
    else if (nextPresetButton->isMouseOver())
        setFace (*presetArrowFace, 185);
    else if (copyButton->isMouseOver())
        setFace (*slotPressFace, 178);
    else if (saveButton->isMouseOver())
        setFace (*slotPressFace, 180);
    else if (menuButton->isMouseOver())
        setFace (*menuFace, 182);
}

// Each face returns to rest only if it shows its pressed picture and the pointer has left its
// button; example: a copy press shows 178, and leaving the copy area sets 179.
void KnobMaster::mouseExit (const juce::MouseEvent&)
{
    if (!prevPresetButton->isMouseOver() && !nextPresetButton->isMouseOver())
        setFace (*presetArrowFace, 183);
    const auto pressFace = slotPressFace->getImage();
    if ((pressFace == Picture_Cache::get (178) && !copyButton->isMouseOver())
        || (pressFace == Picture_Cache::get (180) && !saveButton->isMouseOver()))
        setFace (*slotPressFace, 179);
    if (menuFace->getImage() == Picture_Cache::get (182) && !menuButton->isMouseOver())
        setFace (*menuFace, 181);
}

// After release the arrows show their hover picture, copy and save go back to rest, and the menu
// keeps its pressed picture until mouseExit restores it.
void KnobMaster::buttonClicked (juce::Button* b)
{
    if (b == prevPresetButton.get())
        setFace (*presetArrowFace, 186);
    else if (b == nextPresetButton.get())
        setFace (*presetArrowFace, 184);
    else if (b == copyButton.get() || b == saveButton.get())
        setFace (*slotPressFace, 179);
    else if (b == menuButton.get())
        setFace (*menuFace, 182);
    else if (b == flavorOpener->button.get())
        openFlavorPanel();
}

// Any state change of the opener while under the pointer, hover or press, hides all read-outs.
void KnobMaster::buttonStateChanged (juce::Button* b)
{
    if (b == flavorOpener->button.get() && flavorOpener->button->isMouseOver())
        hideAllReadOuts();
}

// Returning true consumes Escape for as long as the panel is visible, its closing fade included.
bool KnobMaster::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (key != juce::KeyPress::escapeKey || !isVisible() || !flavorPanel->isVisible())
        return false;
    // Escape belongs to the panel until it has gone, its closing fade included; a second one does not restart it.
    if (flavorPanel->panelOpen)
        closeFlavorPanel();
    return true;
}

// The combo may change without a click, so paint compares its id against the panel's stored one
// and refreshes only on a change within the valid range.
void KnobMaster::paint (juce::Graphics&)
{
    // A flavour change from the parameter (automation, preset, undo) reaches the panel's tiles and the opener here.
    if (const int id = flavorPanel->flavorCombo.getSelectedId();
        id >= 1 && id <= AF_Anime::numFlavors && id != flavorPanel->selectedFlavorId)
    {
        flavorPanel->selectedFlavorId = id;
        flavorPanel->refreshAllTiles = true;
        flavorPanel->Image_Repaint();
        Analog_Flavor_Image_Change();
    }
    // std::exchange reads and clears the applied flag in one step, so one applied flavour marks
    // the preset edited once.
    flavorPanel->flavorClicked = false;
    if (std::exchange (flavorPanel->flavorApplied, false))
        processor.presetEditedMark = true;

    // The notice is added once, and only shown or hidden afterwards.
    if (noticePending && QM_Plugin_Template::Update_Notification.load())
    {
        updateNotice->setVisible (true);
        if (noticeMenuButton->getParentComponent() != this)
            addAndMakeVisible (*noticeMenuButton);
        noticeMenuButton->setVisible (true);
        noticePending = false;
    }
}

void KnobMaster::resized()
{
    const float s = processor.uiScaleCurrent.load();
    // The overlay spans the full design size of 1456 by 832 at the current scale.
    overlayLabel->setBounds (0, 0, (int) (1456.0f * s), (int) (832.0f * s));
    All_setResize();
}

void KnobMaster::All_setResize()
{
    const float s = processor.uiScaleCurrent.load();
    auto plain = [s] (juce::Component& c, float x, float y, float w, float h)
    { c.setBounds ((int) (x * s), (int) (y * s), (int) (w * s), (int) (h * s)); };

    // Example at scale 1.25: the EQ panel lands at 900, 150 with size 456 by 877, since 365 times
    // 1.25 and 702 times 1.25 are truncated. The first two panels overlap by 10 design units, the
    // later one on top.
    plain (*knob1Pre, 0, 0, 380, 822);
    plain (*knob2Comp, 370, 120, 365, 702);
    plain (*knob3Eq, 720, 120, 365, 702);
    plain (*knob4Mas, 1070, 120, 200, 702);
    // Each panel gets its bounds before laying out its own children.
    for (Section_Panel* panel : { (Section_Panel*) knob1Pre.get(), (Section_Panel*) knob2Comp.get(),
                                  (Section_Panel*) knob3Eq.get(), (Section_Panel*) knob4Mas.get() })
        panel->All_setResize();

    // At scale 1 the opener is 149 by 45 pixels, from 0.4 times 374 and 114 less 0.5, truncated.
    flavorOpener->setBounds ((int) (1095.5f * s), (int) (323.5f * s), (int) (0.4f * s * 374.0f - 0.5f),
                             (int) (0.4f * s * 114.0f - 0.5f));
    flavorPanel->setBounds (0, 0, getWidth(), getHeight());

    auto plate = [s] (juce::Component& c, const juce::Image& picture, float x, float y)
    {
        const float w = picture.isValid() ? (float) picture.getWidth() : 0.0f;
        const float h = picture.isValid() ? (float) picture.getHeight() : 0.0f;
        c.setBounds ((int) (x * s + layoutAdd), (int) (y * s + layoutAdd), (int) (0.8f * s * w + layoutAdd),
                     (int) (0.8f * s * h + layoutAdd));
    };
    // Plates are placed first because the faces below copy their bounds and so sit exactly over
    // them.
    plate (*presetNamePlate, presetNamePlate->getImage(), 564, 57.5f);
    plate (*undoRedoPlate, undoRedoPlate->getImage(), 886, 57.5f);
    plate (*slotPlate, slotPlate->getImage(), 999, 57.5f);
    plate (*menuPlate, menuPlate->getImage(), 1191, 57.5f);
    plate (*updateNotice, updateNotice->getImage(), 1273, 74);
    presetArrowFace->setBounds (presetNamePlate->getBounds());
    undoRedoFace->setBounds (undoRedoPlate->getBounds());
    slotFace->setBounds (slotPlate->getBounds());
    slotPressFace->setBounds (slotPlate->getBounds());
    menuFace->setBounds (menuPlate->getBounds());

    auto spot = [s] (juce::Component& c, float x, float y, float w, float h)
    { c.setBounds ((int) (x * s + layoutAdd), (int) (y * s + layoutAdd), (int) (w * s), (int) (h * s)); };
    spot (*prevPresetButton, 591, 75.5f, 36, 36);
    spot (*nextPresetButton, 821, 75.5f, 36, 36);
    const float barX[7] = { 907, 952, 1014, 1058, 1101, 1145, 1206 };
    juce::Component* bar[7] = { undoButton.get(), redoButton.get(), slotAButton.get(), slotBButton.get(),
                                copyButton.get(), saveButton.get(), menuButton.get() };
    // The seven bar buttons share one row, each 38 by 40 design units, at the x positions in barX.
    for (int i = 0; i < 7; ++i)
        spot (*bar[i], barX[i], 70.5f, 38, 40);
    spot (*logoMenuButton, 236, 78, 112, 30);
    // Adding 0.5 rounds the notice button's side to the nearest pixel, and the button is square.
    const int side = (int) (35.0f * s + 0.5f);
    noticeMenuButton->setBounds ((int) (1274.0f * s + layoutAdd), (int) (75.0f * s + layoutAdd), side, side);

    for (size_t i = 0; i < hotSpots.size(); ++i)
        plain (*hotSpots[i], gapRects[i][0], gapRects[i][1], gapRects[i][2], gapRects[i][3]);

    // The line/mic setup runs after every panel is laid out, and the processor's request flag is
    // cleared afterwards.
    knob1Pre->Line_Mic_SetUP();
    processor.lineMicPanelRequest = false;
}

// Forwards the knob weight change to all four section panels.
void KnobMaster::KnobWeight_Change()
{
    for (Section_Panel* panel : { (Section_Panel*) knob1Pre.get(), (Section_Panel*) knob2Comp.get(),
                                  (Section_Panel*) knob3Eq.get(), (Section_Panel*) knob4Mas.get() })
        panel->KnobWeight_Change();
}
