#pragma once

#include "panels/Section_Panel.h"
#include "widgets/Double_Image_Button.h"
#include "widgets/Knob_QM_Mod.h"
#include "widgets/Knob_QM_Simple.h"
#include "widgets/On_Off_Push_Image_Button.h"
#include "widgets/QM_Knob_Image.h"
#include "widgets/Single_Image_Button.h"

#include <array>
#include <memory>

// The compressor section: the "25" and "32" families, threshold, ratio, recovery, make-up, mix, "Nuance Slam" and the
// section switch. Both families use the same controls; they differ in their artwork and in a few layout numbers.
//
// Ratio and recovery are stepped knobs with an invisible button over every mark of their scales; a click on a mark is
// one undo step that moves the parameter at once. A family's pictures are decoded only when that family is shown,
// pressed, hovered near or reloaded, and never twice.
class Knob2_Comp : public Section_Panel
{
public:
    explicit Knob2_Comp (QM_Plugin_Template& processor);
    ~Knob2_Comp() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void buttonClicked (juce::Button*) override;

    void All_setResize() override;
    void KnobWeight_Change() override;

    // Skin and lay the panel out for family "25" or "32" at the current scale.
    void Comp1_SetUP();
    void Comp2_SetUP();
    // Decode a family's pictures, once.
    void Comp1_Image_SetUP1();
    void Comp2_Image_SetUP1();
    // Decodes the pictures of both families and shows the current one again (after a preset or slot change).
    void reloadAllImages();
    // The threshold and make-up knobs step by 2 dB while the options ask for stepped compressor knobs.
    void applyStepOption();

    static constexpr int numFamilies = 2;
    static constexpr int numHotSpots = 14;
    static constexpr int numSteps = 5;

    // The pictures of one family; null until decoded.
    struct Family_Images
    {
        juce::Image thresholdBackground, thresholdStrip, ratioBackground, ratioStrip, recoveryBackground, recoveryStrip,
            makeupBackground, makeupStrip, mixBackground, mixStrip, nuanceBackground, nuanceFirst, nuanceSecond,
            nuanceThird, badge, badgeAged, plate;
        bool loaded = false;
        bool thresholdPreloaded = false, makeupPreloaded = false, mixPreloaded = false;
    };
    std::array<Family_Images, numFamilies> families;

    QM_Knob_Image knobImages;
    std::unique_ptr<Double_Image_Button> modelSelector;
    std::unique_ptr<juce::ImageComponent> thresholdBackground;
    std::unique_ptr<Knob_QM_Mod> thresholdKnob;
    std::unique_ptr<juce::ImageComponent> ratioBackground;
    std::unique_ptr<Knob_QM_Simple> ratioKnob;
    std::unique_ptr<juce::ImageComponent> recoveryBackground;
    std::unique_ptr<Knob_QM_Simple> recoveryKnob;
    std::unique_ptr<juce::ImageComponent> makeupBackground;
    std::unique_ptr<Knob_QM_Mod> makeupKnob;
    std::unique_ptr<juce::ImageComponent> mixBackground;
    std::unique_ptr<Knob_QM_Mod> mixKnob;
    std::unique_ptr<juce::ImageComponent> nuanceBackground;
    std::unique_ptr<On_Off_Push_Image_Button> nuanceButton;
    std::unique_ptr<juce::ButtonParameterAttachment> nuanceAttachment;
    std::unique_ptr<Single_Image_Button> enableButton;
    std::unique_ptr<juce::ImageComponent> badge, badgeOverlay;
    std::unique_ptr<juce::ImageComponent> panelPlate;
    std::array<std::unique_ptr<juce::TextButton>, numSteps> ratioSteps, recoverySteps;

protected:
    std::vector<Knob_QM_Mod*> readOutKnobs() const override;
    void modelSetUp (int family) override;

private:
    void familySetUp (int family);
    void loadFamily (int family);
    void applyBadgeFade();

    static constexpr int dragPixelsContinuous = 300;
    static constexpr int dragPixelsStepped = 300;
    static constexpr float labelFontHeight = 12.6f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob2_Comp)
};
