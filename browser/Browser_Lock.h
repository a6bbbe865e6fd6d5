#pragma once

#include "widgets/On_Off_Push_Image_Button.h"
#include "widgets/QM_BrowserImage.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class QM_Plugin_Template;

// The preset-load lock column: seven toggle plates beside the preset panes. A lock keeps its control at the current
// value whenever a preset is loaded from the browser. The processor's flags are the truth (they outlive the editor
// and are kept in the options file); the plates only show them.
class Browser_Lock : public juce::Component, public juce::Button::Listener
{
public:
    explicit Browser_Lock (QM_Plugin_Template& processor);
    ~Browser_Lock() override;

    void paint (juce::Graphics&) override { }
    void resized() override { } // laid out by All_setTransform
    void buttonClicked (juce::Button*) override;

    // Shows each plate for its lock's state and lays the plates out at the current scale.
    void All_setTransform();
    // Puts the plates on the panel, visible.
    void Add_Component();
    // Takes the plates off the panel (they stay owned here).
    void Remove_Component();

    static constexpr int numToggles = 7;
    std::array<std::unique_ptr<On_Off_Push_Image_Button>, numToggles> lockButtons;
    // Set after every lock click; the browser's repaint hands it to the editor, whose option polling turns it into a
    // write of the options file.
    bool locksChanged = false;

private:
    void showPlate (int index);
    const juce::Image& onPlate (int index) const;
    const juce::Image& offPlate (int index) const;

    QM_Plugin_Template& processor;
    QM_BrowserImage lockImages;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Browser_Lock)
};
