#pragma once

#include "browser/Browser_Lock.h"
#include "browser/DeleteSection.h"
#include "browser/PatchBrowser.h"
#include "browser/QM_Browser_L_F.h"
#include "browser/SaveSection.h"
#include "editor/Menu_Section.h"
#include "panels/KnobMaster.h"
#include "widgets/On_Off_Push_Image_Button.h"
#include "widgets/QM_BrowserImage.h"
#include "widgets/QM_Knob_Image.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

class QM_Plugin_Template;

// The editor's top layer and the parent of every control: the strip's controls (KnobMaster), the preset-name
// display, the places of the four preset panes, the save and delete dialogs, the options menu and the lock column,
// the actions of the preset-bar hot spots, Escape handling and the resize cover shown while the window is resized.
class BrowserComponent : public juce::Component,
                         public juce::Timer,
                         public juce::Button::Listener,
                         public juce::KeyListener,
                         public SaveSection::Listener,
                         public DeleteSection::Listener,
                         public juce::ValueTree::Listener
{
public:
    explicit BrowserComponent (QM_Plugin_Template& processor);
    ~BrowserComponent() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override { }
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override { } // the editor lays the children out

    void buttonClicked (juce::Button*) override;
    void buttonStateChanged (juce::Button*) override { }
    void timerCallback() override { stopTimer(); }
    using juce::Component::keyPressed;
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    using juce::Component::keyStateChanged;
    bool keyStateChanged (bool, juce::Component*) override { return false; }
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

    // Slot state: reads the thirteen slot properties of the state tree into the members and re-selects the rows.
    void Valuetree_Init();
    // The per-repaint reconciliation of the panes with the slot state, ending in the write-back to the tree.
    void Patch_Paint();
    // The reconciliation run by an action of its own, so that its slot state lands in its own undo step.
    void settleSlots();
    // What a step that closes records of the slot state: list clicks, the edited mark and the write-back. Safe while
    // a pick is under way (it does not read the lists' rows).
    void recordPendingSlotState();
    // Enables the undo and redo hot spots and shows their face.
    void setUndoRedoButtons();
    // Recomputes the preset-name display.
    void refreshName();
    // Preset-bar actions.
    void switchSlot (int slot);
    void copySlot();
    void stepPreset (int step);
    void undoAction();
    void redoAction();
    // A preset was saved to or deleted from the user folder.
    void fileSaved (juce::File file) override;
    void fileDeleted (juce::File file) override;
    // The save dialog opened as the pane's Save cell and the preset bar's save hot spot open it.
    void openSaveDialog();
    // The delete dialog opened for the preset picked in a visible user pane; nothing opens without one.
    bool openDeleteDialog();
    // Imports a preset file into the active slot's own pane (the chooser runs asynchronously).
    void importPreset();
    void reinstallFactoryPresets();

    // Shows the lock-column opener's arrow for the lock state.
    void Set_Lock_Image();
    // Follows the animation option.
    void Set_Anime_OnOff();
    // The text of the resize cover at the current scale.
    juce::String resizeCoverText() const;
    bool isResizeCoverShowing() const { return isTimerRunning(); }
    bool anyPaneVisible() const;
    // The pane of the active slot's current list.
    PatchBrowser& ownPane();
    PatchBrowser& factoryPane (int slot) { return *panes[(size_t) (slot * 2)]; }
    PatchBrowser& userPane (int slot) { return *panes[(size_t) (slot * 2 + 1)]; }

    // The looks of the preset lists, the search boxes and the preset-name labels; declared before the components
    // that use them, and detached from those before they go.
    QM_Browser_Label_Color labelLookAndFeel;
    QM_Browser_Search_Color searchLookAndFeel;
    QM_Browser_LookAndFeel listLookAndFeel;

    // The preset panes (factory A, user A, factory B, user B).
    std::array<std::unique_ptr<PatchBrowser>, 4> panes;
    std::unique_ptr<juce::Component> lockPanel;
    std::unique_ptr<KnobMaster> knobMaster;
    std::unique_ptr<juce::Component> menuSection, saveSection, deleteSection;
    // The options menu held in menuSection.
    Menu_Section& menu() const { return static_cast<Menu_Section&> (*menuSection); }
    SaveSection& saveDialog() const { return static_cast<SaveSection&> (*saveSection); }
    DeleteSection& deleteDialog() const { return static_cast<DeleteSection&> (*deleteSection); }
    Browser_Lock& locks() const { return static_cast<Browser_Lock&> (*lockPanel); }
    std::unique_ptr<On_Off_Push_Image_Button> lockOpener;
    bool lockOpenerClicked = false;
    bool popupOpen = false;

    std::unique_ptr<juce::TextButton> factoryTabButton, userTabButton, paneSaveButton, paneDeleteButton,
        paneImportButton, paneExportButton, factoryReinstallButton;
    std::unique_ptr<juce::Label> presetNameLabel, presetNameShadow;
    std::unique_ptr<juce::TextButton> browserButton;

    // Slot state (mirrored in the state tree's slot properties, so undo and a host save cover it).
    bool editedA = false, editedB = false;
    bool nameRefresh = true;
    // Set when the slot properties changed on another thread (a host restoring state there).
    std::atomic<bool> treeChangedElsewhere { false };
    bool tabUserA = false, tabUserB = false;
    int activeSlot = 0;
    bool slotUserA = false, slotUserB = false;
    int rowFactoryA = -1, rowUserA = -1, rowFactoryB = -1, rowUserB = -1;
    juce::String nameFactoryA, nameUserA, nameFactoryB, nameUserB;
    juce::String presetNameText, presetNameShadowText;

    int paintedOnce = 0;
    double paneFadeMs = 5.0;
    static constexpr int coverMs = 700;

private:
    void togglePopup (juce::Component& popup);
    void openOrCloseOwnPane();
    void showTab (bool user);
    void attachPaneControls (bool attach);
    void hideAllPanes();
    // Visible, or fading in.
    bool paneShown (PatchBrowser& pane) const;
    void setEdited (int slot, bool edited);
    // After a host restore: listen to the new state tree and read the slot state from it.
    void followRestoredState();
    // Reconciliation steps shared by the repaint and an undo step that closes.
    void takeListClicks();
    void takeEditedMark();
    void writeSlotProperties();
    void showSlotFace();
    int& rowFor (int slot, bool user);
    juce::String& nameFor (int slot, bool user);
    bool& slotUser (int slot) { return slot == 0 ? slotUserA : slotUserB; }
    // Selects a row in a pane's list without loading it.
    void selectWithoutLoading (PatchBrowser& pane, int row);
    // Shows a picture in the slot or undo/redo face, remembering which (a pressed face is taken back by number).
    void setSlotFace (int picture);
    void setUndoRedoFace (int picture);
    // A pressed face whose button the pointer has left goes back to the button's own face.
    void takeBackPressedFaces();
    int undoRedoFaceShown = -1;
    int slotFaceShown = -1;
    std::unique_ptr<juce::FileChooser> importChooser;

    QM_Plugin_Template& processor;
    juce::ValueTree stateTree;
    juce::UndoManager* undoManager;
    QM_Knob_Image knobImages;
    QM_BrowserImage browserImages;
    juce::ComponentAnimator paneAnimator;
    bool paneControlsAttached = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrowserComponent)
};
