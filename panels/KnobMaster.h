#pragma once

#include "editor/AF_Anime.h"
#include "panels/Knob1_Pre.h"
#include "panels/Knob2_Comp.h"
#include "panels/Knob3_EQ.h"
#include "panels/Knob4_Mas.h"
#include "widgets/On_Off_Push_Image_Button.h"
#include "widgets/QM_Knob_Image.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

class QM_Plugin_Template;

// Holds every control of the strip: the four section panels, the "Analog Flavor" opener and panel, the faces and
// hot spots of the preset bar (the browser performs their actions), the update notice, and the transparent overlay
// and gap hot spots that hide knob read-outs when the pointer leaves the knobs.
class KnobMaster : public juce::Component,
                   public juce::Slider::Listener,
                   public juce::Button::Listener,
                   public juce::Label::Listener,
                   public juce::KeyListener,
                   public juce::ComboBox::Listener
{
public:
    explicit KnobMaster (QM_Plugin_Template& processor);
    ~KnobMaster() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override { }
    void paint (juce::Graphics&) override;
    void resized() override;

    void sliderValueChanged (juce::Slider*) override { }
    void sliderDragStarted (juce::Slider*) override { }
    void sliderDragEnded (juce::Slider*) override { }
    void buttonClicked (juce::Button*) override;
    void buttonStateChanged (juce::Button*) override;
    void labelTextChanged (juce::Label*) override { }
    void comboBoxChanged (juce::ComboBox*) override { Analog_Flavor_Image_Change(); }
    using juce::Component::keyPressed;
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;

    // Shows the current flavour's face on the opener.
    void Analog_Flavor_Image_Change();
    // Lays out panels, opener, flavour panel, preset bar and hot spots at the current scale.
    void All_setResize();
    // Re-applies the drag distance of every panel knob.
    void KnobWeight_Change();
    // Opens or closes the "Analog Flavor" panel.
    void openFlavorPanel();
    void closeFlavorPanel();
    bool isFlavorPanelOpen() const;

    static int flavorFaceResource (int comboId); // 1..6 -> picture; 0 for any other id

    // Preset bar
    std::unique_ptr<juce::ImageComponent> presetNamePlate, presetArrowFace;
    std::unique_ptr<juce::TextButton> prevPresetButton, nextPresetButton;
    std::unique_ptr<juce::ImageComponent> undoRedoPlate, undoRedoFace;
    std::unique_ptr<juce::TextButton> undoButton, redoButton;
    std::unique_ptr<juce::ImageComponent> slotPlate, slotFace;
    std::unique_ptr<juce::TextButton> slotAButton, slotBButton;
    std::unique_ptr<juce::ImageComponent> slotPressFace;
    std::unique_ptr<juce::TextButton> copyButton, saveButton;
    std::unique_ptr<juce::ImageComponent> menuPlate, menuFace;
    std::unique_ptr<juce::TextButton> menuButton, logoMenuButton, noticeMenuButton;
    std::unique_ptr<juce::ImageComponent> updateNotice;
    bool noticePending = true;

    std::unique_ptr<Knob1_Pre> knob1Pre;
    std::unique_ptr<Knob2_Comp> knob2Comp;
    std::unique_ptr<Knob3_EQ> knob3Eq;
    std::unique_ptr<Knob4_Mas> knob4Mas;
    std::unique_ptr<AF_Anime> flavorPanel;
    std::unique_ptr<On_Off_Push_Image_Button> flavorOpener;
    int flavorFaceId = 0; // combo id (1..6) whose face the opener shows

private:
    void setFace (juce::ImageComponent& face, int resource);
    bool anyHotSpotUnderPointer() const;
    void hideAllReadOuts();

    QM_Plugin_Template& processor;
    QM_Knob_Image knobImages;
    std::unique_ptr<juce::ParameterAttachment> flavorAttachment;

public:
    std::unique_ptr<juce::Label> overlayLabel;
    static constexpr float layoutAdd = 0.5f;
    std::array<std::unique_ptr<juce::Label>, 12> hotSpots;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KnobMaster)
};
