#pragma once

#include "editor/For_Anime_Meter.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class QM_Plugin_Template;

// The "Analog Flavor" pop-up: six picture tiles over a blurred backdrop, a glow behind the selected one and four
// level tubes. It flies open from one point and back into it (or shows and hides at once with the animations off).
// The choice lives in a hidden combo box attached to the "Analog Flavor" parameter: a tile click selects the combo
// item inside one undo step, the attachment sets the parameter, and the processor applies it on the audio thread.
class AF_Anime : public juce::Component, public juce::Button::Listener, public juce::ComboBox::Listener
{
public:
    explicit AF_Anime (QM_Plugin_Template& processor);
    ~AF_Anime() override;

    static constexpr int numFlavors = 6;

    void Image_Load();
    void triggerAnimation();
    void Set_Anime_OnOff();
    void Image_Repaint();

    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void visibilityChanged() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void resized() override;
    void paint (juce::Graphics&) override;

    bool panelOpen = false;
    int selectedFlavorId = 1;
    bool flavorClicked = false, flavorApplied = false;
    juce::ComboBox flavorCombo;

    bool imagesLoaded = false, refreshAllTiles = false, staticRefresh = true;
    std::array<bool, numFlavors> tileRefresh {};
    struct Tile_State
    {
        bool selectedPending = false, hoverEnterArmed = true, hoverExitArmed = true;
    };
    std::array<Tile_State, numFlavors> tileStates {};

    juce::Point<int> collapsePoint { 540, 510 };
    std::array<juce::Rectangle<int>, numFlavors> tileTargets {};
    juce::ComponentAnimator animator;
    juce::Point<int> halfTileSize { 30, 100 }, glowSize { 388, 248 }, backdropSize { 556, 391 };

    std::unique_ptr<juce::ImageComponent> flavorBackdrop, flavorGlow;
    std::unique_ptr<For_Anime_Meter> tubeMeter;
    std::unique_ptr<juce::Label> hotAreaPanel, hotAreaContent, tileShield, hotAreaSmall;
    std::array<std::unique_ptr<juce::ImageComponent>, numFlavors> flavorTiles;
    std::array<std::unique_ptr<juce::TextButton>, numFlavors> flavorButtons;

    // Pictures per flavour (index 0..5): small (fly-in), normal, selected and hover tiles, and the glow.
    struct Flavor_Pictures
    {
        juce::Image small, normal, selected, hover, glow;
    };
    std::array<Flavor_Pictures, numFlavors> pictures;
    std::array<juce::Image, 3> backdrops;

    static int pictureNumber (int flavor, int kind); // kind 0 small, 1 normal, 2 selected, 3 hover, 4 glow

private:
    void setPicture (juce::ImageComponent& c, const juce::Image& picture);
    void showBackdropForModel();
    int buttonIndex (const juce::Button* b) const;

    QM_Plugin_Template& processor;
    std::unique_ptr<juce::ComboBoxParameterAttachment> flavorAttachment;
    int appliedFlavorId = 0;
    bool clickSelectionPending = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AF_Anime)
};
