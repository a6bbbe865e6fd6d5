/*
 * Hosts the preset bar and four preset panes, indexed slot * 2 + user (0 factory A, 1 user A, 2
 * factory B, 3 user B), together with the menu, save and delete pop-ups and the transparent
 * hot-spot buttons whose clicks all go through buttonClicked. State shared with the processor (the
 * parameter tree, the undo manager and the lock and undo flags) is read under processor.stateLock,
 * because a host thread may restore it at any time. Paint follows a restored tree and drains the
 * one-shot notices the pop-ups and panes leave behind. The pane controls are children only while a
 * pane is open, and paint detaches them once the last pane closes.
 */
#include "browser/BrowserComponent.h"

#include "browser/FileManager.h"
#include "editor/PluginEditor.h"

#include "processor/Constants.h"
#include "processor/PluginProcessor.h"
#include "widgets/Picture_Cache.h"

namespace
{
// An invisible button that still takes clicks and never takes keyboard focus, so clicking it
// leaves focus where it was, for example in a search box.
std::unique_ptr<juce::TextButton> hotSpotButton()
{
    auto b = std::make_unique<juce::TextButton>();
    b->setAlpha (0.0f);
    b->setWantsKeyboardFocus (false);
    b->setMouseClickGrabsKeyboardFocus (false);
    return b;
}

// The label lets clicks through to whatever is under it and draws from a cached image. The same
// helper builds both the name and its shadow, and only the colour differs.
std::unique_ptr<juce::Label> nameLabel (juce::Colour colour)
{
    auto l = std::make_unique<juce::Label>();
    l->setJustificationType (juce::Justification::centred);
    l->setEditable (false);
    l->setColour (juce::Label::textColourId, colour);
    l->setInterceptsMouseClicks (false, false);
    l->setText ("A:Fact Default", juce::dontSendNotification);
    l->setBufferedToImage (true);
    return l;
}
} // namespace

BrowserComponent::BrowserComponent (QM_Plugin_Template& p)
    : processor (p)
    , undoManager (&p.undoManager)
{
    // Every bar button reports here, so one handler, buttonClicked, decides what each click does.
    knobMaster = std::make_unique<KnobMaster> (processor);
    for (juce::Button* b :
         { knobMaster->prevPresetButton.get(), knobMaster->nextPresetButton.get(), knobMaster->undoButton.get(),
           knobMaster->redoButton.get(), knobMaster->slotAButton.get(), knobMaster->slotBButton.get(),
           knobMaster->copyButton.get(), knobMaster->saveButton.get(), knobMaster->menuButton.get(),
           knobMaster->logoMenuButton.get(), knobMaster->noticeMenuButton.get() })
        b->addListener (this);

    listLookAndFeel.scrollbarWidth = 5;
    listLookAndFeel.thumbHoverContrast = 0.2f;
    presetNameLabel = nameLabel (PatchName_Color);
    presetNameShadow = nameLabel (PatchName_Color_Sub);
    presetNameLabel->setLookAndFeel (&labelLookAndFeel);
    presetNameShadow->setLookAndFeel (&labelLookAndFeel);

    // Odd indices are user libraries and even ones factory libraries. Each pane starts
    // transparent, because opening it fades it in from alpha 0.
    for (size_t i = 0; i < panes.size(); ++i)
    {
        panes[i] = std::make_unique<PatchBrowser> (processor, (i % 2) == 1);
        panes[i]->userLibrary = (i % 2) == 1 ? 1 : 0;
        panes[i]->searchEditor->setLookAndFeel (&searchLookAndFeel);
        panes[i]->presetList->setLookAndFeel (&listLookAndFeel);
        panes[i]->setAlpha (0.0f);
        panes[i]->init();
    }

    browserButton = hotSpotButton();
    factoryTabButton = hotSpotButton();
    userTabButton = hotSpotButton();
    menuSection = std::make_unique<Menu_Section> (processor);
    saveSection = std::make_unique<SaveSection> (processor, this);
    // One delete dialog serves both user panes. Its raw pointer is handed out before ownership
    // moves to deleteSection, and the object itself does not move, so the pointer stays valid.
    auto dialog = std::make_unique<DeleteSection> (processor);
    dialog->addListener (this);
    userPane (0).presetModel->deleteDialog = dialog.get();
    userPane (1).presetModel->deleteDialog = dialog.get();
    deleteSection = std::move (dialog);
    // These pop-ups are added before the panes are opened and shown. Always-on-top keeps them
    // above the panes anyway.
    for (auto* popup : { menuSection.get(), saveSection.get(), deleteSection.get() })
        popup->setAlwaysOnTop (true);
    paneSaveButton = hotSpotButton();
    paneDeleteButton = hotSpotButton();
    paneExportButton = hotSpotButton();
    paneImportButton = hotSpotButton();
    // The lock opener starts transparent and fades in together with the pane in
    // openOrCloseOwnPane.
    lockOpener = std::make_unique<On_Off_Push_Image_Button> (1);
    lockOpener->setAlpha (0.0f);
    lockPanel = std::make_unique<Browser_Lock> (processor);
    factoryReinstallButton = hotSpotButton();
    const std::initializer_list<juce::Button*> ownButtons
        = { browserButton.get(),    factoryTabButton.get(),   userTabButton.get(),
            paneSaveButton.get(),   paneDeleteButton.get(),   paneExportButton.get(),
            paneImportButton.get(), lockOpener->button.get(), factoryReinstallButton.get() };
    for (auto* b : ownButtons)
        b->addListener (this);

    addAndMakeVisible (*knobMaster);
    // The shadow is added first so that it is drawn beneath the name label.
    addAndMakeVisible (*presetNameShadow);
    addAndMakeVisible (*presetNameLabel);
    // The panes and pop-ups are added hidden and shown only on demand.
    for (auto& pane : panes)
        addChildComponent (*pane);
    addAndMakeVisible (*browserButton);
    addChildComponent (*saveSection);
    addChildComponent (*deleteSection);
    addChildComponent (*menuSection);

    for (auto& pane : panes)
    {
        pane->loadOnSelect = false;
        // The picked preset names the slot in the pick's own step, as the arrows do, not at the next repaint: a host
        // saving in between would otherwise store the new preset under the old name.
        pane->onPicked = [this]
        {
            const juce::ScopedLock treeLock (processor.stateLock);
            settleSlots();
            if (nameRefresh)
                refreshName();
            writeSlotProperties();
        };
    }
    {
        // A host's thread may be restoring: the tree handle, its listener and the slot state are taken under the lock.
        const juce::ScopedLock treeLock (processor.stateLock);
        stateTree = processor.parameterState.state;
        Valuetree_Init();
        stateTree.addListener (this);
    }
    // The processor calls back through this hook. The destructor empties it first, so the
    // processor never calls into a browser that is being torn down.
    processor.recordPendingSlotState = [this] { recordPendingSlotState(); };
    showSlotFace();
    setUndoRedoFace (188);
    Set_Lock_Image();
    addMouseListener (this, true);
    addKeyListener (this);
    // Escape typed in a search box follows the browser's order too: pop-ups above the pane close first.
    for (auto& pane : panes)
        pane->searchEditor->addKeyListener (this);
    // Stays 0 until paintOverChildren runs for the first time.
    paintedOnce = 0;
}

// Look-and-feel objects that are members of this component are detached from the labels and panes
// before those members are destroyed. The tree listener is removed under the same lock the
// constructor used to add it.
BrowserComponent::~BrowserComponent()
{
    processor.recordPendingSlotState = nullptr;
    for (auto& pane : panes)
    {
        pane->searchEditor->setLookAndFeel (nullptr);
        pane->presetList->setLookAndFeel (nullptr);
    }
    presetNameLabel->setLookAndFeel (nullptr);
    presetNameShadow->setLookAndFeel (nullptr);
    deleteDialog().removeListener (this);
    for (auto& pane : panes)
        pane->searchEditor->removeKeyListener (this);
    removeKeyListener (this);
    removeMouseListener (this);
    {
        const juce::ScopedLock treeLock (processor.stateLock);
        stateTree.removeListener (this);
    }
    // Stops running fades, so no fade ends on a pane being destroyed.
    paneAnimator.cancelAllAnimations (false);
}

PatchBrowser& BrowserComponent::ownPane()
{
    // The factory-or-user choice of the active slot picks the pane. For example, activeSlot 1 with
    // slotUserB true gives index 1 * 2 + 1 = 3, the user pane of B.
    const bool user = activeSlot == 0 ? slotUserA : slotUserB;
    return *panes[(size_t) (activeSlot * 2 + (user ? 1 : 0))];
}

bool BrowserComponent::paneShown (PatchBrowser& pane) const
{
    // While it fades in on a display, the framework hides a pane behind its stand-in: it is open all the same.
    return pane.isVisible() || paneAnimator.isAnimating (&pane);
}

bool BrowserComponent::anyPaneVisible() const
{
    for (auto& pane : panes)
        if (paneShown (*pane))
            return true;
    return false;
}

void BrowserComponent::hideAllPanes()
{
    // A fade still running would show its pane again when it ends.
    paneAnimator.cancelAllAnimations (false);
    for (auto& pane : panes)
        pane->setVisible (false);
}

void BrowserComponent::Set_Lock_Image()
{
    // image6 is used while lockCheck is set and image5 otherwise. Every pane is then told the same
    // state.
    const auto picture = processor.lockCheck.load() ? browserImages.image6 : browserImages.image5;
    lockOpener->button->setImage (picture, 1, false, true);
    lockOpener->button->repaint();
    for (auto& pane : panes)
        pane->Lock_Open (processor.lockCheck.load());
}

void BrowserComponent::Set_Anime_OnOff()
{
    knobMaster->flavorPanel->Set_Anime_OnOff();
    // Without animations the dialogs' children stay shown and opaque; with them, the dialogs fade them in.
    const bool still = QM_Plugin_Template::Def_Anime_Off.load();
    // Only dialogs whose pictures have loaded are touched. A child that now sits under another
    // parent is moved back under its dialog before it is shown.
    auto follow = [still] (juce::Component& dialog, const juce::Array<juce::Component*>& children)
    {
        for (auto* c : children)
        {
            if (still)
            {
                c->setAlpha (1.0f);
                if (c->getParentComponent() != &dialog)
                    dialog.addChildComponent (c);
                c->setVisible (true);
            }
            else
                c->setAlpha (0.0f);
        }
    };
    if (saveDialog().imagesLoaded)
        follow (saveDialog(), saveDialog().fadingChildren());
    if (deleteDialog().imagesLoaded)
        follow (deleteDialog(), deleteDialog().fadingChildren());
}

void BrowserComponent::openSaveDialog()
{
    // The dialog opens with the current preset name filled in.
    saveDialog().open (presetNameLabel->getText());
    popupOpen = true;
}

// Returns false, with nothing opened, when neither user pane has a picked user preset, or when no
// visible user pane currently selects one. If both user panes qualify, slot B's selection wins,
// because it is checked last.
bool BrowserComponent::openDeleteDialog()
{
    if (!userPane (0).userPresetPicked && !userPane (1).userPresetPicked)
        return false;
    // The target is the row picked in a visible user pane now, never one remembered from an earlier opening.
    juce::File picked;
    for (int slot = 0; slot < 2; ++slot)
        if (userPane (slot).isVisible() && DeleteSection::isUserPreset (userPane (slot).getSelectedPatch()))
            picked = userPane (slot).getSelectedPatch();
    if (picked == juce::File())
        return false;
    processor.overlayPanelShown = true;
    deleteDialog().prepare (picked);
    deleteDialog().opening = true;
    deleteDialog().triggerAnimation();
    popupOpen = true;
    return true;
}

// Only the menu and the save dialog are handled here. The delete dialog opens through
// openDeleteDialog, and any other component is ignored.
void BrowserComponent::togglePopup (juce::Component& popup)
{
    if (&popup == menuSection.get())
    {
        // The menu fades in and out by itself and reports its closing through its visibility.
        if (menu().isOpen())
            menu().close();
        else
            menu().open();
        popupOpen = menu().isOpen();
        return;
    }
    if (&popup == saveSection.get())
    {
        // The preset bar's save hot spot opens the dialog, or closes it when it is up.
        auto& dialog = saveDialog();
        // A dialog that is still visible but no longer opening, that is, fading out, is opened
        // again instead of being closed.
        if (dialog.isVisible() && dialog.opening)
        {
            popupOpen = false;
            dialog.close();
        }
        else
            openSaveDialog();
    }
}

// Returns at once when the state already matches, which is why a caller that needs a rebuild must
// detach first. The lock panel and the reinstall button are attached only when attaching while
// lockCheck is set.
void BrowserComponent::attachPaneControls (bool attach)
{
    if (attach == paneControlsAttached)
        return;
    paneControlsAttached = attach;
    for (auto* c : { (juce::Component*) factoryTabButton.get(), (juce::Component*) userTabButton.get(),
                     (juce::Component*) paneSaveButton.get(), (juce::Component*) paneDeleteButton.get(),
                     (juce::Component*) paneImportButton.get(), (juce::Component*) paneExportButton.get(),
                     (juce::Component*) lockOpener.get() })
    {
        if (attach)
            addAndMakeVisible (*c);
        else
            removeChildComponent (c);
    }
    if (!attach || !processor.lockCheck.load())
    {
        locks().Remove_Component();
        removeChildComponent (lockPanel.get());
        removeChildComponent (factoryReinstallButton.get());
    }
    else
    {
        locks().Add_Component();
        addAndMakeVisible (*lockPanel);
        addAndMakeVisible (*factoryReinstallButton);
    }
}

void BrowserComponent::openOrCloseOwnPane()
{
    for (auto& pane : panes)
        pane->init();
    // Any set load lock forces lockCheck on before the lock picture is chosen.
    for (auto& lock : processor.presetLoadLocks)
        if (lock.load())
            processor.lockCheck = true;
    FileManager::Factory_Preset_Import();
    locks().All_setTransform();
    Set_Lock_Image();
    saveSection->setVisible (false);
    deleteSection->setVisible (false);

    auto& own = ownPane();
    // The index is found by comparing addresses, and any pane that is not 0, 1 or 2 counts as 3.
    const auto ownIndex = (size_t) (&own == panes[0].get()   ? 0
                                    : &own == panes[1].get() ? 1
                                    : &own == panes[2].get() ? 2
                                                             : 3);
    // XOR with 1 gives the other pane of the same slot: 0 and 1 pair up, as do 2 and 3.
    auto& other = *panes[ownIndex ^ 1];
    // With neither pane of the slot open, the own pane fades in. Otherwise both panes close at
    // once, so the same button toggles the pane.
    if (!paneShown (own) && !paneShown (other))
    {
        // The opener must be a child before it fades: the fade's stand-in is drawn by its parent.
        attachPaneControls (true);
        for (auto* c : { (juce::Component*) &own, (juce::Component*) lockOpener.get() })
        {
            c->setAlpha (0.0f);
            c->setVisible (true);
            // The framework's proxy takes a snapshot at the display's scale: without a display (headless) the
            // component itself fades.
            const bool proxy = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
            paneAnimator.animateComponent (c, c->getBounds(), 1.0f, (int) paneFadeMs, proxy, 0.0, 0.0);
        }
        const bool user = &own == &userPane (activeSlot);
        if (isShowing())
        {
            // With no remembered row (-1) the search box takes focus, and otherwise the list does.
            if (rowFor (activeSlot, user) == -1)
                own.searchEditor->grabKeyboardFocus();
            else
                own.grabKeyboardFocus();
        }
    }
    else
    {
        paneAnimator.cancelAllAnimations (false);
        own.setVisible (false);
        other.setVisible (false);
    }
    // The list is rescanned and scrolled to the remembered row after either branch, whether the
    // pane opened or closed.
    own.scanPatches();
    const int row = rowFor (activeSlot, &own == &userPane (activeSlot));
    if (row >= 0)
        own.presetList->scrollToEnsureRowIsOnscreen (row);
}

// Records the chosen tab for the active slot and hides the other tab's pane. The chosen pane is
// shown fully opaque at once, without a fade.
void BrowserComponent::showTab (bool user)
{
    auto& factory = factoryPane (activeSlot);
    auto& users = userPane (activeSlot);
    (activeSlot == 0 ? tabUserA : tabUserB) = user;
    (user ? factory : users).setVisible (false);
    auto& shown = user ? users : factory;
    shown.setAlpha (1.0f);
    shown.setVisible (true);
    shown.scanPatches();
    (user ? factory : users).SearchBox_PatchMemo();
    if (rowFor (activeSlot, user) == -1 && shown.searchEditor->isShowing())
        shown.searchEditor->grabKeyboardFocus();
}

// The checks are independent ifs, each matched by pointer, and one click matches only one of them.
void BrowserComponent::buttonClicked (juce::Button* b)
{
    auto* km = knobMaster.get();
    if (b == paneSaveButton.get())
        openSaveDialog();
    if (b == paneDeleteButton.get())
        openDeleteDialog();
    if (b == km->saveButton.get())
        togglePopup (*saveSection);
    if (b == km->menuButton.get() || b == km->logoMenuButton.get() || b == km->noticeMenuButton.get())
        togglePopup (*menuSection);
    if (b == lockOpener->button.get())
    {
        // Clicks during the opener's fade-in only count as clicks.
        if (lockOpener->getAlpha() >= 1.0f)
        {
            processor.lockCheck = !processor.lockCheck.load();
            Set_Lock_Image();
            // Detaching first forces the next call past the early return, so the lock panel and
            // the reinstall button are re-added or dropped according to the new lock state.
            attachPaneControls (false);
            attachPaneControls (anyPaneVisible());
        }
        // Set even for a click that is ignored during the fade.
        lockOpenerClicked = true;
    }
    if (b == factoryReinstallButton.get())
        reinstallFactoryPresets();
    if (b == km->slotAButton.get())
        switchSlot (0);
    if (b == km->slotBButton.get())
        switchSlot (1);
    if (b == km->copyButton.get())
        copySlot();
    if (b == factoryTabButton.get())
        showTab (false);
    if (b == userTabButton.get())
        showTab (true);
    if (b == browserButton.get())
        openOrCloseOwnPane();
    if (b == paneExportButton.get())
        saveDialog().exportToFile();
    if (b == paneImportButton.get())
        importPreset();
    if (b == km->prevPresetButton.get())
        stepPreset (-1);
    if (b == km->nextPresetButton.get())
        stepPreset (1);
    if (b == km->undoButton.get())
        undoAction();
    if (b == km->redoButton.get())
        redoAction();
}

void BrowserComponent::mouseEnter (const juce::MouseEvent&)
{
    // The dialogs load their pictures while the pointer is on the way, so the click opens them at once.
    if (knobMaster->saveButton->isMouseOver() || paneSaveButton->isMouseOver())
        saveDialog().Image_Load();
    if (paneDeleteButton->isMouseOver())
        deleteDialog().Image_Load();
    // Pointing at a slot button closes any open pane before the slot can change.
    if (knobMaster->slotAButton->isMouseOver() || knobMaster->slotBButton->isMouseOver())
        hideAllPanes();
}

// The pressed face depends on which slot is active and, for undo and redo, on whether the other
// step is also possible. Undo and redo are read under the lock and shown pressed only when that
// step exists.
void BrowserComponent::mouseDown (const juce::MouseEvent&)
{
    // The pressed faces show while the button is held; mouseExit and the next click take them back.
    auto* km = knobMaster.get();
    const bool aActive = activeSlot == 0;
    if (km->slotAButton->isMouseOver())
        setSlotFace (aActive ? 175 : 176);
    else if (km->slotBButton->isMouseOver())
        setSlotFace (aActive ? 174 : 172);
    bool canUndo = false, canRedo = false;
    {
        const juce::ScopedLock treeLock (processor.stateLock);
        canUndo = undoManager->canUndo();
        canRedo = undoManager->canRedo();
    }
    if (km->undoButton->isMouseOver() && canUndo)
        setUndoRedoFace (canRedo ? 195 : 194);
    else if (km->redoButton->isMouseOver() && canRedo)
        setUndoRedoFace (canUndo ? 193 : 190);

    // Pressing the preset opener or either arrow sets uiReloadAfterRestore.
    if (browserButton->isMouseOver() || knobMaster->prevPresetButton->isMouseOver()
        || knobMaster->nextPresetButton->isMouseOver())
        processor.uiReloadAfterRestore = true;
}

void BrowserComponent::mouseExit (const juce::MouseEvent&)
{
    takeBackPressedFaces();
}

void BrowserComponent::mouseDrag (const juce::MouseEvent&)
{
    // The framework tells of the exit only at the release; a held button's face goes as soon as the pointer leaves.
    takeBackPressedFaces();
}

// Only the faces set in mouseDown are taken back, and only once the pointer has left the button
// that shows them.
void BrowserComponent::takeBackPressedFaces()
{
    auto* km = knobMaster.get();
    // The next setUndoRedoButtons() puts the undo/redo face back once the pointer has left the held button.
    const bool undoPressed = undoRedoFaceShown == 194 || undoRedoFaceShown == 195;
    const bool redoPressed = undoRedoFaceShown == 190 || undoRedoFaceShown == 193;
    if ((undoPressed && !km->undoButton->isMouseOver()) || (redoPressed && !km->redoButton->isMouseOver()))
        km->undoRedoFace->repaint();
    const bool aPressed = slotFaceShown == 175 || slotFaceShown == 176;
    const bool bPressed = slotFaceShown == 174 || slotFaceShown == 172;
    if ((aPressed && !km->slotAButton->isMouseOver()) || (bPressed && !km->slotBButton->isMouseOver()))
        showSlotFace();
}

void BrowserComponent::mouseUp (const juce::MouseEvent&)
{
    auto* km = knobMaster.get();
    // Releasing over any of these six buttons ends the undo guard.
    for (auto* b : { km->prevPresetButton.get(), km->nextPresetButton.get(), km->slotAButton.get(),
                     km->slotBButton.get(), km->undoButton.get(), km->redoButton.get() })
        if (b->isMouseOver())
            processor.undoInProgress = false;
}

// Other keys, and Escape while hidden, return false so that they reach other listeners. An opening
// save dialog closes after the delete dialog and before the panes.
bool BrowserComponent::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (key != juce::KeyPress::escapeKey || !isVisible())
        return false;
    // The top-most pop-up closes first: the menu, then the delete dialog, then the panes, then the flavour panel.
    if (menu().isOpen())
    {
        togglePopup (*menuSection);
        return true;
    }
    if (deleteSection->isVisible())
    {
        deleteDialog().close();
        popupOpen = false;
        return true;
    }
    if (saveSection->isVisible() && saveDialog().opening)
    {
        saveDialog().close();
        popupOpen = false;
        return true;
    }
    if (anyPaneVisible())
    {
        hideAllPanes();
        return true;
    }
    return knobMaster->keyPressed (key, this);
}

void BrowserComponent::followRestoredState()
{
    // A restore on a host's thread is rewriting the tree: this paint leaves it alone, a later one reads it whole.
    const juce::ScopedTryLock treeLock (processor.stateLock);
    if (!treeLock.isLocked())
        return;
    // The bitwise | evaluates both exchanges, so both flags are cleared in one pass. With || a set
    // first flag would leave treeChangedElsewhere set for the next paint.
    if (processor.stateRestored.exchange (false) | treeChangedElsewhere.exchange (false))
    {
        // The listener moves from the old tree to the new one before Valuetree_Init reads it.
        stateTree.removeListener (this);
        stateTree = processor.parameterState.state;
        stateTree.addListener (this);
        Valuetree_Init();
        // Slot A is live now: an open list of B would load a pick into A's parameters, so it closes.
        for (int slot = 0; slot < 2; ++slot)
            if (slot != activeSlot)
            {
                factoryPane (slot).setVisible (false);
                userPane (slot).setVisible (false);
            }
        showSlotFace();
        nameRefresh = true;
    }
}

void BrowserComponent::paint (juce::Graphics&)
{
    // A restore on a host's thread is rewriting the tree: this paint leaves the tree and the undo history alone, a
    // later one reads them whole (the lock is re-entrant, so the restore check below takes it again).
    const juce::ScopedTryLock treeLock (processor.stateLock);
    if (!treeLock.isLocked())
        return;
    followRestoredState();
    // The preset name, the patch state and the undo faces update only while the flavour panel is
    // closed.
    if (!knobMaster->isFlavorPanelOpen())
    {
        if (nameRefresh)
            refreshName();
        Patch_Paint();
        setUndoRedoButtons();
    }
    if (std::exchange (locks().locksChanged, false))
        if (auto* editor = findParentComponentOfClass<QM_Plugin_Template_Editor>())
            editor->optionRequests.locksChanged = true;
    // Each pop-up's closing notice is consumed once and clears popupOpen.
    for (bool* notice : { &saveDialog().closedNotice, &deleteDialog().closedNotice, &menu().closedNotice })
        if (std::exchange (*notice, false))
            popupOpen = false;
    bool anyHidden = false;
    for (auto& pane : panes)
        anyHidden = anyHidden || pane->paneHidden;
    // A pane reported hidden while none is still shown stops loading on select and ends the undo
    // guard. The hidden flags are cleared either way.
    if (anyHidden && !anyPaneVisible())
    {
        for (auto& pane : panes)
            pane->loadOnSelect = false;
        processor.undoInProgress = false;
    }
    if (anyHidden)
    {
        for (auto& pane : panes)
            pane->paneHidden = false;
        popupOpen = false;
    }
    // With the last pane closed, the pane controls leave and the undo guard ends.
    if (paneControlsAttached && !anyPaneVisible())
    {
        attachPaneControls (false);
        processor.undoInProgress = false;
    }
}

juce::String BrowserComponent::resizeCoverText() const
{
    const float s = processor.uiScaleCurrent.load();
    // The scale is shown relative to the default, with 100% at the default. For example, s = 1.5
    // with a default of 1.0 gives (1.5 + 1 - 1.0) * 100 = 150%.
    const int percent = juce::roundToInt (((double) s + 1.0 - (double) processor.uiScaleDefault.load()) * 100.0);
    return "Resize : " + juce::String (percent) + "%";
}

void BrowserComponent::paintOverChildren (juce::Graphics& g)
{
    paintedOnce = 1;
    // Each new refresh request restarts the cover timer. The flag is cleared below, so the timer
    // restarts only on the next request.
    if (processor.backgroundRefresh.load())
        startTimer (coverMs);

    const float s = processor.uiScaleCurrent.load();
    // While the timer runs, the cover hides the children and each paint requests another, so the
    // cover is redrawn until the timer stops.
    if (isTimerRunning())
    {
        g.fillAll (juce::Colour (0xFF0B1214));
        g.setColour (juce::Colours::white);
        g.setFont (QM_Font::Balo_Semi().withPointHeight (19.0f * s));
        g.drawText (resizeCoverText(), getLocalBounds(), juce::Justification::centred);
        processor.backgroundRefresh = false;
        repaint();
    }

    if (processor.debugOverlay.load())
    {
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0xB2));
        // The overlay's coordinates are in unscaled units and are multiplied by the current scale.
        g.fillRect (juce::Rectangle<float> (210, 310, 300, 400) * s);
        g.setColour (juce::Colours::red);
        g.setFont (15.0f * s);
        const juce::String lines[] = { "AB : " + juce::String (activeSlot),
                                       "Factory or User A : " + juce::String ((int) slotUserA),
                                       "Factory or User B : " + juce::String ((int) slotUserB),
                                       "Text Factory A : " + nameFactoryA,
                                       "Text User A     : " + nameUserA,
                                       "Text Factory B : " + nameFactoryB,
                                       "Text User B     : " + nameUserB,
                                       "Patch Factory A : " + juce::String (rowFactoryA),
                                       "Patch User A     : " + juce::String (rowUserA),
                                       "Patch Factory B : " + juce::String (rowFactoryB),
                                       "Patch User B     : " + juce::String (rowUserB) };
        float y = 320.0f;
        for (const auto& line : lines)
        {
            g.drawText (line, juce::Rectangle<float> (240, y, 260, 30) * s, juce::Justification::centredLeft);
            y += 30.0f;
        }
    }
}
