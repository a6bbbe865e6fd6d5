#pragma once

#include "widgets/Knob_QM_Simple_Single.h"
#include "widgets/On_Off_Push_Image_Button.h"
#include "widgets/QM_BrowserImage.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

class QM_Plugin_Template;

// The options menu: a full-window overlay that fades in with the info plate (about, user guide, web page, update
// check) and the option switches laid over it (knob weight, meter reference, click mode, animations, step modes,
// "Analog Noise", reset). The options are process-wide statics of the processor; a change is written there at once and
// announced to the editor through its option requests. "Analog Noise" is a parameter and changes through its
// attachment.
class Menu_Section : public juce::Component,
                     public juce::Timer,
                     public juce::Slider::Listener,
                     public juce::Button::Listener
{
public:
    explicit Menu_Section (QM_Plugin_Template& processor);
    ~Menu_Section() override;

    void mouseUp (const juce::MouseEvent&) override;
    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;

    // The owner's protocol: open (timer, overlay flag, visible, focus, fade in) and close (fade out, then hide).
    void open();
    void close();
    bool isOpen() const { return opening && isVisible(); }

    // Opens or closes according to `opening`.
    void triggerAnimation();
    // Lays every child out at the current scale and refreshes the option pictures.
    void All_setTransform();

    void Update_On_or_Off();
    void Single_or_Double();
    void Anime_On_or_Off();
    void Step1_On_or_Off();
    void Step2_On_or_Off();
    void Random_And_Noise_On_or_Off();
    // The year-notice picture for a calendar year (2022..2029; any other year shows 2022's).
    static int yearNoticePicture (int year);
    // The index of "Analog Noise" the parameter holds (0 Disable, 1 Mute, 2 On).
    int noiseIndex() const;
    // Reads the update checker's result into the status label (once per opening for a newer version).
    void pollUpdateStatus();
    // The text of a meter reference as the menu shows it ("+2 dB", "0 dB", "-8 dB").
    static juce::String meterReferenceText (double reference);
    // The meter references the knob offers: -8 to +2 dB in steps of 2 dB.
    static constexpr double meterReferenceLow = -8.0, meterReferenceHigh = 2.0, meterReferenceStep = 2.0;
    // The reference the knob takes for a stored one: within its range, on the nearest step.
    static double meterReferenceFor (double stored);

    bool opening = false;
    bool closedNotice = false;
    juce::URL downloadUrl;
    juce::Image yearNoticeImage;

    static constexpr float knobStartAngle = 135.0f, knobSweep = 270.0f, knobInset = 0.5f, knobImageScale = 0.55f;
    static constexpr int knobDragPixels = 270;
    // Where the meter reference's knob sits, beside the reset on the plate's lower half (design coordinates).
    static constexpr float meterKnobX = 1000.0f, meterKnobY = 568.0f;
    // The maker's web page.
    static const char* const webAddress;

    std::unique_ptr<juce::Label> backdrop, panelGuardUpper, panelGuardLower;
    std::unique_ptr<juce::ImageComponent> infoPlate, yearNotice;
    std::unique_ptr<juce::TextButton> guideButton, webLink, debugHotSpot;
    std::unique_ptr<On_Off_Push_Image_Button> updateCheckToggle;
    std::unique_ptr<juce::ImageButton> checkNowButton, downloadButton;
    std::unique_ptr<juce::Label> versionLabel, updateStatusLabel;
    // The texts of the documentation and web rows, under their invisible hot spots.
    std::unique_ptr<juce::Label> guideText, webText;
    std::unique_ptr<Knob_QM_Simple_Single> knobWeightKnob, meterScaleKnob;
    // The meter reference's caption and its value in dB, beside its knob.
    std::unique_ptr<juce::Label> meterScaleText, meterScaleValue;
    std::unique_ptr<On_Off_Push_Image_Button> clickModeToggle, animationToggle, preampStepToggle, compStepToggle,
        noisePicture, resetButton;
    std::array<std::unique_ptr<juce::TextButton>, 3> noiseButtons;
    std::unique_ptr<juce::Slider> noiseSlider;
    std::unique_ptr<juce::SliderParameterAttachment> noiseAttachment;

private:
    // Children that fade with the menu, in fade order.
    std::vector<juce::Component*> fadingChildren() const;
    void fadeIn (juce::Component&, int ms);
    void fadeOut (juce::Component&, int ms);
    void showInfoPlate();
    void setOptionPicture (On_Off_Push_Image_Button&, const juce::Image&);
    // Places a small knob at design (x, y) with its picture drawn at knobImageScale inside its box.
    void placeKnob (Knob_QM_Simple_Single&, float x, float y);
    // Raises one of the editor's option requests.
    template <typename Setter> void request (Setter&&);

    QM_Plugin_Template& processor;
    QM_BrowserImage images;
    juce::ComponentAnimator animator;
    bool statusLatched = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Menu_Section)
};
