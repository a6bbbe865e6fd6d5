#pragma once

#include "widgets/CustomLabel.h"
#include "widgets/Knob_QM_Basic.h"
#include "widgets/LabelLookAndFeel.h"
#include "widgets/Multi_Image_Knob.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class QM_Plugin_Template;

// The control of a continuous parameter: a film-strip knob bound to the parameter, with a value read-out that appears
// after the pointer rests on the knob, follows drags, reports changes from elsewhere and turns into a text field on a
// double-click. A click with Shift, Ctrl, Alt or Command and no drag puts the knob back to `resetValue`.
//
// A drag, a wheel step, a reset click and a typed value each change the parameter as one host gesture and one undo
// step. The owner (a panel) hands in the pictures, lays the knob out and coordinates the read-outs of neighbouring
// knobs through Label_No_Visible and panelLabelState.
class Knob_QM_Mod : public Knob_QM_Basic,
                    public juce::Slider::Listener,
                    public juce::Label::Listener,
                    public juce::Timer
{
public:
    // An empty or unknown parameter ID binds nothing. The two trailing arguments are unused.
    Knob_QM_Mod (QM_Plugin_Template& processor, const juce::String& parameterId, int dragPixels, float labelFontHeight,
                 int hoverDelayMs, int = 0, bool = false);
    ~Knob_QM_Mod() override;

    // Lays the slider out inside the knob from the strip's frame size, imageScale, sliderX/Y and the UI scale.
    void Resize (const float& uiScale);
    // Places the read-out: its background picture at (bgX, bgY) and the label at (labelX, labelY), both the size of
    // the picture x imageScale; every coordinate x uiScale + add. Typed entry and the wheel read-out start here.
    void setLabel2 (const juce::Image& background, const float& bgX, const float& bgY, const float& labelX,
                    const float& labelY, const float& imageScale, const float& uiScale, const float& add);
    // Hides a showing read-out and re-arms the hover delay (the panels call it for the knobs the pointer left).
    void Label_No_Visible();
    // Recomputes the drag extent from the processor's scale and the knob weight (the constructor does it once).
    void updateDragExtent();

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override { }
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override { }
    void resized() override;
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void labelTextChanged (juce::Label*) override;
    void timerCallback() override;

    // The read-out text of the current value by the label mode (mode 3 without testing its texts for emptiness),
    // with the negative-zero guard applied.
    juce::String readOutText (int decimals);

    bool bufferingEnabled = false;
    std::unique_ptr<Multi_Image_Knob> slider;
    std::unique_ptr<juce::ImageComponent> labelBackground;
    std::unique_ptr<CustomLabel> valueLabel;
    std::unique_ptr<juce::Label> areaLabel;
    int sliderX = 1, sliderY = 1;
    float imageScale = 1.0f;
    int frameCount = 1;
    bool horizontalStrip = false;
    int editExtraDecimals = 0;
    int labelAreaState = 0;
    int panelLabelState = 0;
    bool hoverShown = false, wheelShown = false, externalShown = false;
    double lastShownValue = 1e-05;
    int hoverState = 0; // 0 idle, 1 hover delay, 2 drag follow, 3 delayed hide
    QM_Plugin_Template& processor;
    LabelLookAndFeel labelLookAndFeel;
    std::unique_ptr<juce::SliderParameterAttachment> attachment;

private:
    enum class Show
    {
        enter,
        held,
        always
    };
    // Shows and refreshes the read-out through the helper of `how`, in the label mode (mode 4 fetches the text).
    void showByMode (Show how);
    void fetchParameterText();
    bool validMode() const { return labelMode >= 1 && labelMode <= 4; }
    void hideAndRearm (bool restartTimer);
    void startHover();
};
