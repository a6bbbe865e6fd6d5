#pragma once

#include "panels/Section_Panel.h"
#include "widgets/Double_Image_Button.h"
#include "widgets/Knob_QM_Mod.h"
#include "widgets/QM_Knob_Image.h"
#include "widgets/Single_Image_Button.h"
#include "widgets/Triple_Image_Button.h"

#include <array>
#include <memory>

// The preamp section: the model selector ("84", "31", "Mod"), the LINE/MIC selector, the "Trim" and "Preamp" knobs
// and the "Preamp Enable" switch. Its pictures follow the model (badge and knob strips) and the input: a Line/Mic
// plate by LINE/MIC and mono/stereo input, with a per-model overlay on stereo input.
//
// "Preamp Select" and "LINE MIC" each reach the panel through one hidden slider, whatever changed them (click,
// automation, preset, undo, A/B). The faces follow those parameter values; the processor applies the parameters and
// fades the path switch itself.
class Knob1_Pre : public Section_Panel
{
public:
    explicit Knob1_Pre (QM_Plugin_Template& processor);
    ~Knob1_Pre() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void sliderValueChanged (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;

    void All_setResize() override;
    void KnobWeight_Change() override;

    // Model set-ups for the models 0, 1, 2.
    void Pre1() { runModel (0); }
    void Pre2() { runModel (1); }
    void Pre3() { runModel (2); }
    // Chooses the Line/Mic plate, sets the LINE/MIC selector, then the overlay.
    void Line_Mic_SetUP();
    // Shows the model's Line/Mic overlay on stereo input, hides it on mono input.
    void Line_Mic_Image();
    // Re-applies the "Preamp" knob's step (5 dB or 0.1 dB) from the option.
    void Step_Preamp_Change();

    bool isMic() const;
    bool isStereoInput() const;
    int shownPreampModel() const;
    // Whether model m's "Preamp" / "Trim" strip has been fetched (handles decode on first use).
    bool preampStripLoaded (int m) const { return preampStripLoadedFlags[(size_t) m]; }
    bool trimStripLoaded (int m) const { return trimStripLoadedFlags[(size_t) m]; }
    const juce::Image& preampStrip (int m) const { return preampStrips[(size_t) m]; }
    const juce::Image& trimStrip (int m) const { return trimStrips[(size_t) m]; }

    static constexpr int dragPixelsTrim = 300, dragPixelsPreamp = 400;
    static constexpr float labelFontHeight = 12.6f;

    std::unique_ptr<Triple_Image_Button> modelSelector;
    std::unique_ptr<Double_Image_Button> lineMicSelector;
    std::unique_ptr<juce::Slider> lineMicSlider; // hidden, never a child
    std::unique_ptr<juce::SliderParameterAttachment> lineMicAttachment;
    std::unique_ptr<juce::ImageComponent> lineMicFace;
    std::unique_ptr<juce::ImageComponent> lineMicOverlay;
    std::unique_ptr<Knob_QM_Mod> trimKnob;
    std::unique_ptr<juce::ImageComponent> trimBackground;
    std::unique_ptr<Knob_QM_Mod> preampKnob;
    std::unique_ptr<juce::ImageComponent> preampBadge;
    std::unique_ptr<Single_Image_Button> preampEnable;
    std::unique_ptr<juce::ImageComponent> panelPlate;

protected:
    std::vector<Knob_QM_Mod*> readOutKnobs() const override;
    void modelSetUp (int model) override;

private:
    void runModel (int model);
    void loadPreampStrip (int m);
    void loadTrimStrip (int m);
    int selectorPosition (juce::Button* b) const;

    QM_Knob_Image knobImages;
    juce::Image plateImage;
    juce::Image monoLinePlate, stereoMicPlate, monoMicPlate;
    std::array<juce::Image, 3> trimStrips, badges, preampStrips;
    std::array<bool, 3> preampStripLoadedFlags {}, trimStripLoadedFlags {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob1_Pre)
};
