#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

class Knob_QM_Mod;
class QM_Plugin_Template;

// What the four section panels share: the transparent overlay and gap hot spots that hide knob read-outs, the model
// switch through one hidden slider bound to the selection parameter, the edited mark, and the layout and drag rules.
//
// The model parameter reaches the panel only through the hidden slider: a click, automation, a preset, undo or an
// A/B swap all arrive as one slider callback, which re-skins the panel from the parameter's value. The processor
// applies the parameter itself; a panel never calls a processor setter.
class Section_Panel : public juce::Component,
                      public juce::Slider::Listener,
                      public juce::Button::Listener,
                      public juce::Label::Listener
{
public:
    // modelParameterId empty: the panel has no model switch.
    Section_Panel (QM_Plugin_Template& processor, const juce::String& modelParameterId, int numModels);
    ~Section_Panel() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override { }
    void mouseUp (const juce::MouseEvent&) override { }
    void paint (juce::Graphics&) override;
    void resized() override;

    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override { }
    void sliderDragEnded (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;
    void buttonStateChanged (juce::Button*) override;
    void labelTextChanged (juce::Label*) override { }

    // Lays the panel out for its current model at the current scale.
    virtual void All_setResize();
    // Hides the value read-outs of the panel's knobs that are not under the pointer, at once.
    virtual void For_Label_hide();
    // Re-applies the drag distances of the panel's knobs.
    virtual void KnobWeight_Change() { }

    // A click on selector position k: one undoable parameter change when k is not the model shown, and the
    // model's set-up at once in every case.
    void selectModel (int k);
    int getShownModel() const noexcept { return shownModel; }
    int getSetUpCount() const noexcept { return setUpCount; }

    // Layout helpers (design coordinates times the scale).
    static int scaled (float v, float s, float add = 0.0f) { return (int) (v * s + add); }
    // Full-range drag distance of a knob: pixels x (widget scale x knob weight), the product narrowed to float.
    static int dragDistance (int pixels, float widgetScale, double knobWeight);

    static constexpr float layoutAdd = 0.5f;
    static constexpr float imageSizeAdd = 1.0f;
    static constexpr int hoverDelayMs = 1200;

    std::unique_ptr<juce::Label> overlayLabel;
    std::vector<std::unique_ptr<juce::Label>> hotSpots;
    std::unique_ptr<juce::Slider> modelSlider; // hidden, never a child
    std::unique_ptr<juce::SliderParameterAttachment> modelAttachment;
    // The selector's toggles; the panel's own Part adds them (each a plain toggle, without attachment).
    std::vector<juce::Button*> selectorToggles;
    std::vector<juce::Button*> onOffToggles;
    // Pictures this panel has decoded (each one counted once per panel).
    int picturesLoaded = 0;

protected:
    // Shows model k: images, positions, the selector's toggles.
    virtual void modelSetUp (int) { }
    // Adds `count` transparent gap hot spots on top.
    void addHotSpots (int count);
    // Fetches a picture and decodes it now, so that drawing it later costs nothing; counts it.
    juce::Image load (int resource);
    // Loads a strip once: only while it is still null and was not loaded before.
    void preload (juce::Image& strip, bool& preloaded, int resource);
    // Stops listening to the selector's and the on/off toggles; a panel whose own members own them calls it from its
    // destructor, while they still exist.
    void removeToggleListeners();
    // Whether the pointer is over one of the given gap hot spots.
    bool overHotSpot (std::initializer_list<int> indexes) const;
    // A click on one of the selector's toggles selects its model as one undo step; false for any other button.
    bool selectorToggleClicked (juce::Button* b);
    // An invisible button over a mark of a stepped knob's scale, listened to by the panel and on top.
    std::unique_ptr<juce::TextButton> makeStepButton();
    // The panel's knobs that have a value read-out.
    virtual std::vector<Knob_QM_Mod*> readOutKnobs() const { return {}; }
    // The pointer went elsewhere: every read-out left up by a release is hidden at the next paint.
    void requestReadOutHide();
    // Serves that request: the read-outs away from the pointer go, and every request is done.
    void serveReadOutHideRequest();

    QM_Plugin_Template& processor;

private:
    void runSetUp (int k);
    bool pointerOverToggle() const;

    int numModels = 0;
    int shownModel = -1;
    int setUpCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Section_Panel)
};
