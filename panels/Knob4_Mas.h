#pragma once

#include "panels/Section_Panel.h"
#include "widgets/Knob_QM_Mod.h"
#include "widgets/On_Off_Push_Image_Button.h"
#include "widgets/QM_Knob_Image.h"
#include "widgets/Single_Image_Button.h"

#include <memory>

// The master section: the "OverSampling" and "Routing" push switches, the "Condition" and "MasterGain" knobs, the
// "Power" switch, and the caption of the "Analog Flavor" opener (the opener itself belongs to the container).
//
// "OverSampling" is the one switch the editor applies itself: once per change, after the toggle has settled and
// is no longer shown pressed, with the toggle's final state. While audio runs the processor has usually switched
// it already (behind its own cross-fade), and the call then changes nothing; while the host runs no blocks it is
// what switches. "Condition" raises the flags that let the editor and the compressor panel fade the aged faces.
class Knob4_Mas : public Section_Panel, private juce::Timer
{
public:
    explicit Knob4_Mas (QM_Plugin_Template& processor);
    ~Knob4_Mas() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;

    void All_setResize() override;
    void KnobWeight_Change() override;

    // Applies a waiting "OverSampling" change when it has settled; true when it called the processor.
    bool applyPendingOverSampling();
    bool isOverSamplingPending() const noexcept { return overSamplingPending; }

    static constexpr int dragPixelsCondition = 300, dragPixelsMasterGain = 400;
    static constexpr float labelFontHeightMasterGain = 12.6f, labelFontHeightCondition = 12.0f;
    // How long a change of "OverSampling" rests before the panel applies it.
    static constexpr int overSamplingSettleMs = 250;

    std::unique_ptr<Knob_QM_Mod> conditionKnob;
    std::unique_ptr<juce::ImageComponent> conditionBackground;
    std::unique_ptr<On_Off_Push_Image_Button> overSamplingButton;
    std::unique_ptr<juce::ButtonParameterAttachment> overSamplingAttachment;
    std::unique_ptr<juce::ImageComponent> overSamplingCaption;
    std::unique_ptr<On_Off_Push_Image_Button> routingButton;
    std::unique_ptr<juce::ButtonParameterAttachment> routingAttachment;
    std::unique_ptr<juce::ImageComponent> routingCaption;
    std::unique_ptr<juce::ImageComponent> flavorCaption;
    std::unique_ptr<Knob_QM_Mod> masterGainKnob;
    std::unique_ptr<juce::ImageComponent> masterGainBackground;
    std::unique_ptr<Single_Image_Button> powerButton;
    std::unique_ptr<juce::ImageComponent> powerBackground;
    std::unique_ptr<juce::ImageComponent> panelPlate;

protected:
    std::vector<Knob_QM_Mod*> readOutKnobs() const override;

private:
    void timerCallback() override;

    QM_Knob_Image knobImages;
    juce::Image plateImage;
    bool overSamplingPending = false;
    juce::uint32 overSamplingChangedAt = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob4_Mas)
};
