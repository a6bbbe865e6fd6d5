// The comparison slots A and B: their state in members and in the state tree's slot properties, the per-repaint
// reconciliation with the panes, the name display, the A/B switch, copy, previous/next, undo and redo.
#include "browser/BrowserComponent.h"

#include "browser/FileManager.h"
#include "browser/Preset_File.h"
#include "processor/Constants.h"
#include "processor/PluginProcessor.h"
#include "processor/Undo_Step.h"
#include "widgets/Picture_Cache.h"

namespace
{
// An undoable action that swaps the whole contents of an XmlElement held by reference between two
// stored copies; the A/B switch uses it so undo and redo restore the snapshot of the slot that is
// not active. The target is held by reference, so it must outlive every step in the undo history
// that holds this action.
class Snapshot_Change : public juce::UndoableAction
{
public:
    // The before and after states are stored as const XmlElement members, so later changes to the
    // snapshot do not affect what undo and redo restore.
    Snapshot_Change (juce::XmlElement& target, const juce::XmlElement& beforeState, const juce::XmlElement& afterState)
        : snapshot (target)
        , before (beforeState)
        , after (afterState)
    {
    }
    // Called by UndoManager::perform when the action is first added, and again on each redo; it
    // assigns the stored after state.
    bool perform() override
    {
        snapshot = after;
        return true;
    }
    // Restores the state captured before the change by assigning it over the target's contents.
    bool undo() override
    {
        snapshot = before;
        return true;
    }
    // Weighs the action for the undo manager's size limit by the attribute count of the before
    // state; for example, 10 attributes give 64 * 11 = 704 units.
    int getSizeInUnits() override { return 64 * (before.getNumAttributes() + 1); }

private:
    juce::XmlElement& snapshot;
    const juce::XmlElement before, after;
};
} // namespace

// Returns a reference, so callers can assign a slot's row through it. Slot 0 maps to A and any
// other slot to B; for example, rowFor (1, true) gives rowUserB.
int& BrowserComponent::rowFor (int slot, bool user)
{
    if (slot == 0)
        return user ? rowUserA : rowFactoryA;
    return user ? rowUserB : rowFactoryB;
}

// Returns a reference to a slot's name for one list, mapped the same way as rowFor; slot 0 is A
// and any other slot is B.
juce::String& BrowserComponent::nameFor (int slot, bool user)
{
    if (slot == 0)
        return user ? nameUserA : nameFactoryA;
    return user ? nameUserB : nameFactoryB;
}

// Changes a pane's selection while its loadOnSelect is cleared, and puts back whatever value it
// had before. A row outside 0 to numRows-1, such as -1, deselects every row, so callers pass -1 to
// clear a pick.
void BrowserComponent::selectWithoutLoading (PatchBrowser& pane, int row)
{
    const bool wasLoading = pane.loadOnSelect;
    pane.loadOnSelect = false;
    // selectRow is called with no scrolling and with other rows deselected first.
    if (juce::isPositiveAndBelow (row, pane.presetModel->getNumRows()))
        pane.presetList->selectRow (row, true, true);
    else
        pane.presetList->deselectAllRows();
    pane.loadOnSelect = wasLoading;
}

// nameRefresh is set only when the mark actually flips, so the name display is recomputed only
// when the leading star has to appear or go.
void BrowserComponent::setEdited (int slot, bool edited)
{
    auto& mark = slot == 0 ? editedA : editedB;
    if (mark != edited)
    {
        mark = edited;
        nameRefresh = true;
    }
}

void BrowserComponent::showSlotFace()
{
    // The face picture is chosen from the active slot alone.
    setSlotFace (activeSlot == 0 ? 173 : 177);
}

void BrowserComponent::setSlotFace (int picture)
{
    knobMaster->slotFace->setImage (Picture_Cache::get (picture), juce::RectanglePlacement::stretchToFit);
    // The shown picture number is recorded so that a pressed face can later be taken back by
    // comparing numbers.
    slotFaceShown = picture;
}

void BrowserComponent::setUndoRedoFace (int picture)
{
    // The picture is not set again when it is already shown, so repeated calls each repaint do not
    // redo the image work.
    if (picture == undoRedoFaceShown)
        return;
    knobMaster->undoRedoFace->setImage (Picture_Cache::get (picture), juce::RectanglePlacement::stretchToFit);
    undoRedoFaceShown = picture;
}

// Reads every slot property under the state lock, using defaults when a property is missing: -1
// rows mean nothing is picked, and names default to "Default". A non-zero Undo_Change_AB, such as
// 2, selects slot 1. Each pane's row is then reselected without loading a preset.
void BrowserComponent::Valuetree_Init()
{
    const juce::ScopedLock treeLock (processor.stateLock);
    activeSlot = (int) stateTree.getProperty (ID::Undo_Change_AB, 0) != 0 ? 1 : 0;
    slotUserA = (bool) stateTree.getProperty (ID::Undo_Factory_or_UserA, false);
    slotUserB = (bool) stateTree.getProperty (ID::Undo_Factory_or_UserB, false);
    rowFactoryA = (int) stateTree.getProperty (ID::Undo_PatchSelect_Factory_A, -1);
    rowUserA = (int) stateTree.getProperty (ID::Undo_PatchSelect_User_A, -1);
    rowFactoryB = (int) stateTree.getProperty (ID::Undo_PatchSelect_Factory_B, -1);
    rowUserB = (int) stateTree.getProperty (ID::Undo_PatchSelect_User_B, -1);
    nameFactoryA = stateTree.getProperty (ID::Undo_PatchName_Factory_A, "Default").toString();
    nameUserA = stateTree.getProperty (ID::Undo_PatchName_User_A, "Default").toString();
    nameFactoryB = stateTree.getProperty (ID::Undo_PatchName_Factory_B, "Default").toString();
    nameUserB = stateTree.getProperty (ID::Undo_PatchName_User_B, "Default").toString();
    editedA = (bool) stateTree.getProperty (ID::Patch_Edit_A, false);
    editedB = (bool) stateTree.getProperty (ID::Patch_Edit_B, false);
    // The array follows the order of the panes: factory A, user A, factory B, user B.
    const int rows[4] = { rowFactoryA, rowUserA, rowFactoryB, rowUserB };
    for (size_t i = 0; i < panes.size(); ++i)
        selectWithoutLoading (*panes[i], rows[i]);
}

// Mirrors one changed slot property into its member. Changes to other trees are ignored.
void BrowserComponent::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id)
{
    if (tree != stateTree)
        return;
    // A restore on another thread: the next paint re-reads every slot property on the message thread.
    if (!juce::MessageManager::existsAndIsCurrentThread())
    {
        treeChangedElsewhere = true;
        return;
    }
    // On the message thread only the changed property is applied. The row properties also reselect
    // their pane, through an assignment made inside the call's argument.
    const auto v = tree.getProperty (id);
    auto reselect = [this] (int pane, int row) { selectWithoutLoading (*panes[(size_t) pane], row); };
    if (id == ID::Undo_Change_AB)
        activeSlot = (int) v != 0 ? 1 : 0;
    else if (id == ID::Undo_Factory_or_UserA)
        slotUserA = (bool) v;
    else if (id == ID::Undo_Factory_or_UserB)
        slotUserB = (bool) v;
    else if (id == ID::Undo_PatchSelect_Factory_A)
        reselect (0, rowFactoryA = (int) v);
    else if (id == ID::Undo_PatchSelect_User_A)
        reselect (1, rowUserA = (int) v);
    else if (id == ID::Undo_PatchSelect_Factory_B)
        reselect (2, rowFactoryB = (int) v);
    else if (id == ID::Undo_PatchSelect_User_B)
        reselect (3, rowUserB = (int) v);
    else if (id == ID::Undo_PatchName_Factory_A)
        nameFactoryA = v.toString();
    else if (id == ID::Undo_PatchName_User_A)
        nameUserA = v.toString();
    else if (id == ID::Undo_PatchName_Factory_B)
        nameFactoryB = v.toString();
    else if (id == ID::Undo_PatchName_User_B)
        nameUserB = v.toString();
    else if (id == ID::Patch_Edit_A)
        editedA = (bool) v;
    else if (id == ID::Patch_Edit_B)
        editedB = (bool) v;
}

// Runs its steps in a fixed order: loads and list clicks first, then rows, the source list, open
// panes, and the write-back. Step 9's save handling comes after the write-back, so its changes
// reach the tree at the next write-back.
void BrowserComponent::Patch_Paint()
{
    // The write-back at its end and the slot state it settles form one change of the state tree.
    const juce::ScopedLock treeLock (processor.stateLock);
    // 1. Presets loaded by import: the slot's name follows the file.
    for (int slot = 0; slot < 2; ++slot)
    {
        auto& f = factoryPane (slot);
        auto& u = userPane (slot);
        // If both panes of a slot report a load, the factory one wins, because this block clears
        // the user flag first. The factory flag itself stays set for the later steps.
        if (f.presetLoaded)
        {
            u.presetLoaded = false;
            nameFor (slot, false) = f.presetInfo["patch_name"];
            f.rememberedRow = u.rememberedRow = -1;
        }
        if (u.presetLoaded)
        {
            f.presetLoaded = false;
            nameFor (slot, true) = u.presetInfo["patch_name"];
            f.rememberedRow = u.rememberedRow = -1;
        }
    }
    // 2. Clicks in a list clear the slot's edited mark.
    takeListClicks();
    // 3. Rows.
    for (size_t i = 0; i < panes.size(); ++i)
    {
        // getSelectedRow (0) gives -1 when nothing is selected. The slot is i / 2 and odd i means
        // a user pane; for example, i = 3 maps to rowUserB.
        const int r = panes[i]->presetList->getSelectedRow (0);
        auto& row = rowFor ((int) i / 2, (i % 2) == 1);
        if (r != row)
        {
            row = r;
            nameRefresh = true;
        }
    }
    // 4. Which list each slot's preset comes from.
    for (int slot = 0; slot < 2; ++slot)
    {
        // The tab shown decides the slot's list, but only when that list has a row. Clearing the
        // other pane's load flag keeps step 5 from resetting that pane's row.
        const bool tabUser = slot == 0 ? tabUserA : tabUserB;
        if (!tabUser && rowFor (slot, false) != -1)
        {
            slotUser (slot) = false;
            userPane (slot).presetLoaded = false;
        }
        if (tabUser && rowFor (slot, true) != -1)
        {
            slotUser (slot) = true;
            factoryPane (slot).presetLoaded = false;
        }
    }
    // 5. Loads no slot claimed.
    for (size_t i = 0; i < panes.size(); ++i)
        if (panes[i]->presetLoaded)
        {
            rowFor ((int) i / 2, (i % 2) == 1) = -1;
            panes[i]->presetLoaded = false;
            nameRefresh = true;
        }
    // 6. While a pane is open, picks load and knob read-outs stay quiet; after a save the slot's user list shows.
    if (anyPaneVisible())
    {
        // savedFlag is only read here; step 9 consumes it with std::exchange.
        processor.undoInProgress = true;
        for (auto& pane : panes)
            pane->loadOnSelect = true;
        attachPaneControls (true);
        if (saveDialog().savedFlag)
        {
            processor.restoredUserListA = processor.restoredUserListB = false;
            factoryPane (activeSlot).setVisible (false);
            auto& u = userPane (activeSlot);
            u.setAlpha (1.0f);
            u.setVisible (true);
            u.scanPatches();
        }
    }
    // 7. Open panes.
    for (size_t i = 0; i < panes.size(); ++i)
    {
        auto& pane = *panes[i];
        if (!pane.isVisible())
            continue;
        const int slot = (int) i / 2;
        const bool user = (i % 2) == 1;
        // With no row picked in this pane, the search editor is shown in place of the search
        // button.
        if (rowFor (slot, user) == -1)
        {
            pane.searchEditor->setVisible (true);
            pane.searchButton->setVisible (false);
        }
        // The other pane's row and remembered row are cleared every time, but its selection and
        // name only when it really has a pick.
        if (pane.presetList->getNumSelectedRows() > 0)
        {
            // The other list gives up its pick. Only a real pick is cleared: rewriting an idle name on every
            // repaint would record a step after an undo and so throw the redo step away.
            auto& other = user ? factoryPane (slot) : userPane (slot);
            if (other.presetList->getNumSelectedRows() > 0)
            {
                selectWithoutLoading (other, -1);
                nameFor (slot, !user) = {};
            }
            rowFor (slot, !user) = -1;
            other.rememberedRow = -1;
        }
        // The request is taken only for user panes. When it is taken, it is cleared even if the
        // delete dialog is already open, so a key press made then is dropped.
        if (user && std::exchange (pane.presetModel->deleteKeyRequested, false) && !deleteSection->isVisible())
        {
            // The delete key asks about the row picked in this pane; nothing opens without one.
            const auto picked = pane.getSelectedPatch();
            // prepare decides whether the picked file can be offered; a false result leaves the
            // dialog closed.
            if (deleteDialog().prepare (picked))
            {
                popupOpen = true;
                deleteDialog().opening = true;
                deleteDialog().triggerAnimation();
            }
        }
    }
    // 8. Write-back.
    writeSlotProperties();
    // 9. After a save the active slot holds the user preset.
    if (std::exchange (saveDialog().savedFlag, false))
    {
        processor.restoredUserListA = processor.restoredUserListB = false;
        slotUser (activeSlot) = true;
        rowFor (activeSlot, false) = -1;
        setEdited (activeSlot, false);
        auto& f = factoryPane (activeSlot);
        if (f.presetList->getNumSelectedRows() > 0)
        {
            selectWithoutLoading (f, -1);
            nameFor (activeSlot, false) = {};
            f.rememberedRow = -1;
        }
    }
    // 10. A double-click on a preset closes the browser.
    bool doubleClicked = false;
    // std::exchange comes first in the expression so every pane's flag is cleared; with || first,
    // a true value would short-circuit and skip the remaining panes.
    for (auto& pane : panes)
        doubleClicked = std::exchange (pane->presetModel->doubleClicked, false) || doubleClicked;
    if (doubleClicked)
        hideAllPanes();
    // 11. An edit of a control marks the active slot.
    takeEditedMark();
}

// Consumes each pane's click flag and clears the edited mark of that pane's slot. A click in user
// A (i == 1) clears both restored-list flags, while a click in user B (i == 3) clears only B's.
void BrowserComponent::takeListClicks()
{
    for (size_t i = 0; i < panes.size(); ++i)
    {
        auto& model = *panes[i]->presetModel;
        if (!model.itemClicked)
            continue;
        if (i == 1)
            processor.restoredUserListA = processor.restoredUserListB = false;
        if (i == 3)
            processor.restoredUserListB = false;
        setEdited ((int) i / 2, false);
        model.itemClicked = false;
    }
}

void BrowserComponent::takeEditedMark()
{
    // The atomic exchange takes the processor's mark exactly once, even when it is set from
    // another thread between repaints.
    if (processor.presetEditedMark.exchange (false))
    {
        setEdited (activeSlot, true);
        knobMaster->undoRedoFace->repaint();
    }
}

// Writes all thirteen slot members into the state tree under the state lock. Callers that already
// hold the lock re-enter it, since juce::CriticalSection is re-entrant.
void BrowserComponent::writeSlotProperties()
{
    const juce::ScopedLock treeLock (processor.stateLock);
    // Only changed values become undoable actions of the current transaction.
    stateTree.setProperty (ID::Undo_Change_AB, activeSlot, undoManager);
    stateTree.setProperty (ID::Undo_Factory_or_UserA, slotUserA, undoManager);
    stateTree.setProperty (ID::Undo_Factory_or_UserB, slotUserB, undoManager);
    stateTree.setProperty (ID::Undo_PatchSelect_Factory_A, rowFactoryA, undoManager);
    stateTree.setProperty (ID::Undo_PatchSelect_User_A, rowUserA, undoManager);
    stateTree.setProperty (ID::Undo_PatchSelect_Factory_B, rowFactoryB, undoManager);
    stateTree.setProperty (ID::Undo_PatchSelect_User_B, rowUserB, undoManager);
    stateTree.setProperty (ID::Undo_PatchName_Factory_A, nameFactoryA, undoManager);
    stateTree.setProperty (ID::Undo_PatchName_User_A, nameUserA, undoManager);
    stateTree.setProperty (ID::Undo_PatchName_Factory_B, nameFactoryB, undoManager);
    stateTree.setProperty (ID::Undo_PatchName_User_B, nameUserB, undoManager);
    stateTree.setProperty (ID::Patch_Edit_A, editedA, undoManager);
    stateTree.setProperty (ID::Patch_Edit_B, editedB, undoManager);
}

// A restore made on another thread is taken in first, so the reconciliation works from the
// restored state rather than stale members.
void BrowserComponent::settleSlots()
{
    const juce::ScopedLock treeLock (processor.stateLock);
    followRestoredState();
    Patch_Paint();
}

// Covers only the steps that do not read the lists' selected rows; the pane, row and dialog steps
// of Patch_Paint are skipped.
void BrowserComponent::recordPendingSlotState()
{
    const juce::ScopedLock treeLock (processor.stateLock);
    followRestoredState();
    takeListClicks();
    takeEditedMark();
    writeSlotProperties();
}

// Builds the label text from the active slot's list. The name is taken from the selected file's
// name when either slot has a row in that kind of list. An empty result falls back to "Search"
// while this pane shows its search editor, otherwise to "Default". When the user list was
// restored, the tree's stored name wins. An edited slot gets a leading star, so "Bass" becomes
// "*Bass".
void BrowserComponent::refreshName()
{
    const juce::ScopedLock treeLock (processor.stateLock);
    const int slot = activeSlot;
    const bool user = slotUser (slot);
    auto& pane = user ? userPane (slot) : factoryPane (slot);
    auto& name = nameFor (slot, user);
    if (rowFor (slot, user) != -1 || rowFor (1 - slot, user) != -1)
    {
        name = pane.getSelectedPatch().getFileNameWithoutExtension();
        if (name.isEmpty())
            name = pane.searchEditor->isVisible() && pane.isVisible() ? "Search" : "Default";
    }
    if (user)
    {
        // For slot 0, either restored flag selects the stored user-A name.
        if (slot == 0 && (processor.restoredUserListA.load() || processor.restoredUserListB.load()))
            name = stateTree.getProperty (ID::Undo_PatchName_User_A).toString();
        if (slot == 1 && processor.restoredUserListB.load())
            name = stateTree.getProperty (ID::Undo_PatchName_User_B).toString();
    }
    if (name.isEmpty())
        name = "Default";
    const bool edited = slot == 0 ? editedA : editedB;
    const auto text = edited ? "*" + name : name;
    presetNameLabel->setText (text, juce::dontSendNotification);
    presetNameShadow->setText (text, juce::dontSendNotification);
    presetNameText = presetNameShadowText = text;
    nameRefresh = false;
}

// The enabled states are only changed when they differ from the undo manager's.
void BrowserComponent::setUndoRedoButtons()
{
    const juce::ScopedLock treeLock (processor.stateLock);
    const bool canUndo = undoManager->canUndo();
    const bool canRedo = undoManager->canRedo();
    auto* km = knobMaster.get();
    if (km->undoButton->isEnabled() != canUndo)
        km->undoButton->setEnabled (canUndo);
    if (km->redoButton->isEnabled() != canRedo)
        km->redoButton->setEnabled (canRedo);
    // While a mouse button is held over either button, the pressed face stays and the face is not
    // replaced.
    const bool held = juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown()
                      && (km->undoButton->isMouseOver() || km->redoButton->isMouseOver());
    if (held)
        return;
    // Picks one of four pictures from the combination of canUndo and canRedo.
    setUndoRedoFace (canUndo ? (canRedo ? 192 : 191) : (canRedo ? 189 : 188));
}

// Pending slot state is settled before Undo_Step::begin, so it belongs to the previous step and
// not to the switch.
void BrowserComponent::switchSlot (int slot)
{
    // The swap of the parameters and the slot it names change under one hold: a host's save sees both or neither.
    const juce::ScopedLock treeLock (processor.stateLock);
    processor.undoInProgress = true;
    settleSlots();
    Undo_Step::begin (processor);
    if (slot != activeSlot)
    {
        // The snapshot is copied before and after toggleAB. UndoManager::perform calls perform at
        // once, assigning the after state, which the snapshot already holds.
        const juce::XmlElement before (processor.abSnapshot);
        processor.toggleAB();
        const juce::XmlElement after (processor.abSnapshot);
        undoManager->perform (new Snapshot_Change (processor.abSnapshot, before, after));
        activeSlot = slot;
        // The second settle writes the new Undo_Change_AB into the same transaction as the
        // snapshot change.
        settleSlots();
    }
    showSlotFace();
    nameRefresh = true;
    presetNameLabel->repaint();
    knobMaster->undoRedoFace->repaint();
}

// Copies the active slot x's preset pick to the other slot y, in the same list. For example, with
// A active on user row 4: rowUserB becomes 4, nameUserB is copied from nameUserA, both factory
// names are cleared, and slotUserB becomes true.
void BrowserComponent::copySlot()
{
    const juce::ScopedLock treeLock (processor.stateLock);
    const int x = activeSlot, y = 1 - activeSlot;
    const bool list = slotUser (x);
    nameFor (y, list) = nameFor (x, list);
    nameFor (x, !list) = {};
    nameFor (y, !list) = {};
    rowFor (y, list) = rowFor (x, list);
    auto& source = list ? userPane (x) : factoryPane (x);
    auto& target = list ? userPane (y) : factoryPane (y);
    // Both of y's panes are deselected first, so y ends up with a pick only in the copied list.
    selectWithoutLoading (factoryPane (y), -1);
    selectWithoutLoading (userPane (y), -1);
    for (auto& pane : panes)
        if (pane.get() != &source)
            pane->rememberedRow = -1;
    // The row is taken from the source list's actual selection, which replaces the value copied
    // from rowFor above.
    const int r = source.presetList->getSelectedRow (0);
    rowFor (y, list) = r;
    // target.loadOnSelect stays false after this, because selectWithoutLoading restores the value
    // it finds.
    target.loadOnSelect = false;
    selectWithoutLoading (target, r);
    target.rememberedRow = source.rememberedRow;
    if (r == -1)
    {
        target.searchEditor->setVisible (true);
        target.searchButton->setVisible (false);
    }
    slotUser (y) = list;
    // The current state is saved into the A/B snapshot.
    QM_Plugin_Template::saveStateToXml (processor, processor.abSnapshot);
}

void BrowserComponent::stepPreset (int step)
{
    // The preset's parameters and its name and row are recorded under one hold (the file read included).
    const juce::ScopedLock treeLock (processor.stateLock);
    processor.undoInProgress = true;
    // If the factory default file is missing, the factory presets are imported again and the
    // active factory pane is rescanned before stepping.
    if (!LoadSave::factoryDefault().existsAsFile())
    {
        FileManager::Factory_Preset_Import();
        factoryPane (activeSlot).scanPatches();
    }
    processor.restoredUserListA = processor.restoredUserListB = false;
    // Pending state is settled before the step begins, and again at its end, so the new row and
    // name are recorded in this step.
    settleSlots();
    Undo_Step::begin (processor);
    // loadOnSelect is turned on so that jump_Patch loads the preset, then turned off again
    // afterwards.
    for (auto& pane : panes)
        pane->loadOnSelect = true;
    setEdited (activeSlot, false);
    if (slotUser (activeSlot))
    {
        auto& u = userPane (activeSlot);
        u.jump_Patch (step);
        nameFor (activeSlot, true) = u.presetInfo["patch_name"];
    }
    else
    {
        auto& f = factoryPane (activeSlot);
        // From "Default" (nothing picked yet) the first step lands on the default preset itself, so step once more.
        const bool fromDefault = nameFor (activeSlot, false) == "Default";
        f.jump_Patch (step);
        if (fromDefault)
            f.jump_Patch (step);
        nameFor (activeSlot, false) = f.presetInfo["patch_name"];
    }
    for (auto& pane : panes)
        pane->loadOnSelect = false;
    settleSlots();
    nameRefresh = true;
    presetNameLabel->repaint();
    knobMaster->undoRedoFace->repaint();
}

// Pending slot state is flushed into the current step first, so the undo reverts it too.
void BrowserComponent::undoAction()
{
    const juce::ScopedLock treeLock (processor.stateLock);
    // What the last action left pending belongs to the step about to be undone.
    settleSlots();
    Undo_Step::flushPending (processor);
    // All load flags are cleared, so no stale load makes step 1 or 5 of the next reconciliation
    // rewrite the names and rows the undo restores.
    for (auto& pane : panes)
        pane->presetLoaded = false;
    undoManager->undo();
    showSlotFace();
    nameRefresh = true;
    presetNameLabel->repaint();
    knobMaster->undoRedoFace->repaint();
}

// Redo mirrors undo, settling and flushing first so pending state cannot follow the redone step.
void BrowserComponent::redoAction()
{
    const juce::ScopedLock treeLock (processor.stateLock);
    processor.undoInProgress = true;
    settleSlots();
    Undo_Step::flushPending (processor);
    for (auto& pane : panes)
        pane->presetLoaded = false;
    undoManager->redo();
    showSlotFace();
    nameRefresh = true;
    presetNameLabel->repaint();
    knobMaster->undoRedoFace->repaint();
}

// Makes the active slot's user pane show the saved file. It sets the slot to the user list,
// rescans the pane and selects the file's row without loading it. An index outside the rescanned
// list leaves the pane deselected.
void BrowserComponent::fileSaved (juce::File file)
{
    auto& pane = userPane (activeSlot);
    slotUser (activeSlot) = true;
    pane.presetList->deselectAllRows();
    pane.userLibrary = 1;
    pane.scanPatches();
    const int row = pane.presetModel->indexOf (file);
    selectWithoutLoading (pane, row);
}

// Visible user panes are rescanned with nothing picked, and their search editor is shown and
// focused. Both user panes, shown or not, then lose their picked flag and get the first
// action-strip image.
void BrowserComponent::fileDeleted (juce::File)
{
    for (int slot = 0; slot < 2; ++slot)
    {
        auto& pane = userPane (slot);
        if (!pane.isVisible())
            continue;
        pane.scanPatches();
        selectWithoutLoading (pane, -1);
        pane.searchEditor->setVisible (true);
        pane.searchButton->setVisible (false);
        if (pane.searchEditor->isShowing())
            pane.searchEditor->grabKeyboardFocus();
        pane.keepSelection = true;
    }
    for (int slot = 0; slot < 2; ++slot)
    {
        auto& pane = userPane (slot);
        pane.userPresetPicked = false;
        pane.actionStrip->setImage (browserImages.image2, juce::RectanglePlacement::stretchToFit);
    }
}

void BrowserComponent::importPreset()
{
    // The chooser is kept in a member so it stays alive while the asynchronous dialog is open.
    importChooser = std::make_unique<juce::FileChooser> ("Load parameters values from file", juce::File(),
                                                         "*." + PATCH_EXTENSION);
    juce::Component::SafePointer<BrowserComponent> safe (this);
    importChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                [safe] (const juce::FileChooser& chooser)
                                {
                                    // The SafePointer becomes null if this component was deleted
                                    // while the dialog was open.
                                    if (safe == nullptr)
                                        return;
                                    const auto file = chooser.getResult();
                                    if (file == juce::File())
                                        return; // cancelled
                                    const juce::ScopedLock treeLock (safe->processor.stateLock);
                                    // Import follows the same order as the preset bar: settle,
                                    // begin, load, then settle, so step 1 of the reconciliation
                                    // takes the file's name into this step.
                                    safe->settleSlots();
                                    Undo_Step::begin (safe->processor);
                                    safe->ownPane().loadFromFile (file, true);
                                    safe->settleSlots();
                                });
}

// After the factory presets are imported again, all four panes are rescanned, so the user lists
// are refreshed too.
void BrowserComponent::reinstallFactoryPresets()
{
    FileManager::Factory_Preset_Import();
    for (auto& pane : panes)
        pane->scanPatches();
}
