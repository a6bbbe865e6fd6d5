#pragma once

#include "panels/Section_Panel.h"
#include "widgets/Knob_QM_Mod.h"
#include "widgets/Knob_QM_Simple.h"
#include "widgets/On_Off_Push_Image_Button.h"
#include "widgets/QM_Knob_Image.h"
#include "widgets/Single_Image_Button.h"
#include "widgets/Triple_Image_Button.h"

#include <array>
#include <memory>

// The equaliser section: the "84", "31" and "MOD" models, three shelving/peak gains, five stepped frequency and filter
// selectors, the high-Q switch and the section switch. The models share the controls and differ in artwork and a few
// layout numbers.
//
// Every stepped selector has an invisible button over each mark of its scale (27 in all); a click on a mark is one undo
// step that moves the parameter at once. A model's pictures are decoded only when that model is shown, pressed,
// hovered near or reloaded, and never twice. The panel is skinned by its first layout, not by its constructor.
class Knob3_EQ : public Section_Panel
{
public:
    explicit Knob3_EQ (QM_Plugin_Template& processor);
    ~Knob3_EQ() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void buttonClicked (juce::Button*) override;

    void All_setResize() override;
    void KnobWeight_Change() override;

    // Skin and lay the panel out for model "84", "31" or "MOD" at the current scale.
    void EQ1_SetUP();
    void EQ2_SetUP();
    void EQ3_SetUP();
    // Decode a model's pictures, once.
    void EQ1_Image_SetUP1();
    void EQ2_Image_SetUP1();
    void EQ3_Image_SetUP1();
    // Decodes the pictures of all three models; the layout stays as it is.
    void reloadAllImages();

    static constexpr int numModels = 3;
    static constexpr int numHotSpots = 17;

    // The stepped selectors, in the order of their step buttons.
    enum Band
    {
        hiFreq = 0,
        midFreq,
        lowFreq,
        highPass,
        lowPass,
        numBands
    };
    static constexpr int bandChoices[numBands] = { 4, 7, 5, 5, 6 };
    static const char* const bandParameters[numBands];

    // The pictures of one model; null until decoded.
    struct Model_Images
    {
        std::array<juce::Image, numBands> bandStrip, bandBackground;
        std::array<juce::Image, 3> gainStrip, gainBackground; // hi, mid, low
        juce::Image hiQOn, hiQOff, hiQThird, plate;
        bool loaded = false;
        std::array<bool, 3> gainPreloaded { false, false, false };
    };
    std::array<Model_Images, numModels> models;

    QM_Knob_Image knobImages;
    std::unique_ptr<Triple_Image_Button> modelSelector;
    std::array<std::unique_ptr<juce::ImageComponent>, numBands> bandBackgrounds;
    std::array<std::unique_ptr<Knob_QM_Simple>, numBands> bandKnobs;
    std::array<std::unique_ptr<juce::ImageComponent>, 3> gainBackgrounds;
    std::array<std::unique_ptr<Knob_QM_Mod>, 3> gainKnobs; // "Hi Gain", "Mid Gain", "Low Gain"
    std::unique_ptr<On_Off_Push_Image_Button> hiQButton;
    std::unique_ptr<juce::ButtonParameterAttachment> hiQAttachment;
    std::unique_ptr<Single_Image_Button> enableButton;
    std::unique_ptr<juce::ImageComponent> panelPlate;
    // H0..H3, M0..M6, L0..L4, P0..P4, Q0..Q5.
    std::array<std::vector<std::unique_ptr<juce::TextButton>>, numBands> stepButtons;

protected:
    std::vector<Knob_QM_Mod*> readOutKnobs() const override;
    void modelSetUp (int model) override;

private:
    void modelSetUpFor (int model);
    void loadModel (int model);
    void preloadGain (int model, int gain);

    static constexpr int dragPixelsGain = 300;
    static constexpr int dragPixelsStepped = 300;
    static constexpr float labelFontHeight = 12.6f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob3_EQ)
};
