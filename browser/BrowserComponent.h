#pragma once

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
                         public juce::ValueTree::Listener
{
public:
    explicit BrowserComponent (QM_Plugin_Template& processor);
    ~BrowserComponent() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override { }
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
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { }

    // Shows the lock-column opener's arrow for the lock state.
    void Set_Lock_Image();
    // Follows the animation option.
    void Set_Anime_OnOff();
    // The text of the resize cover at the current scale.
    juce::String resizeCoverText() const;
    bool isResizeCoverShowing() const { return isTimerRunning(); }
    bool anyPaneVisible() const;
    // The pane of the active slot's current list.
    juce::Component& ownPane();

    // Places of the preset panes (factory A, user A, factory B, user B), the lock column and the pop-ups; each is
    // filled by its own work.
    std::array<std::unique_ptr<juce::Component>, 4> panes;
    std::unique_ptr<juce::Component> lockPanel;
    std::unique_ptr<KnobMaster> knobMaster;
    std::unique_ptr<juce::Component> menuSection, saveSection, deleteSection;
    // The options menu held in menuSection.
    Menu_Section& menu() const { return static_cast<Menu_Section&> (*menuSection); }
    std::unique_ptr<On_Off_Push_Image_Button> lockOpener;
    bool lockOpenerClicked = false;
    bool popupOpen = false;

    std::unique_ptr<juce::TextButton> factoryTabButton, userTabButton, paneSaveButton, paneDeleteButton,
        paneImportButton, paneExportButton, factoryReinstallButton;
    std::unique_ptr<juce::Label> presetNameLabel, presetNameShadow;
    std::unique_ptr<juce::TextButton> browserButton;

    // Slot state the pane places need until the slots arrive: the active slot and whether its list is the user list.
    int activeSlot = 0;
    bool slotUserA = false, slotUserB = false;

    int paintedOnce = 0;
    double paneFadeMs = 5.0;
    static constexpr int coverMs = 700;

private:
    void togglePopup (juce::Component& popup);
    void openOrCloseOwnPane();
    void showTab (bool user);
    void attachPaneControls (bool attach);
    void hideAllPanes();

    QM_Plugin_Template& processor;
    juce::ValueTree stateTree;
    juce::UndoManager* undoManager;
    QM_Knob_Image knobImages;
    QM_BrowserImage browserImages;
    juce::ComponentAnimator paneAnimator;
    bool paneControlsAttached = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrowserComponent)
};
