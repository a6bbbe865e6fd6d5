#pragma once

#include "browser/BrowserComponent.h"
#include "editor/Display_Class.h"
#include "editor/Meter_Master.h"
#include "editor/Meter_Over.h"
#include "editor/UI_BG_and_Panel.h"
#include "editor/UI_TopGround.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

class QM_Plugin_Template;

// The plug-in's window: five full-size layers (background, meters, frame, meter glows, browser), one scale for the
// whole interface, the default size and the resize limits from the display, the options file, and the per-paint
// service of the processor's requests. While it shows, the processor measures levels for the meters.
class QM_Plugin_Template_Editor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    explicit QM_Plugin_Template_Editor (QM_Plugin_Template& owner);
    ~QM_Plugin_Template_Editor() override;

    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;

    void Resize_Func_Set_Def_Scale();
    void Resize_Func_Set_Limit();
    void Resize_RealTime_Check (juce::Graphics&);
    void All_setTransform2();
    void Option_func();
    // Sets the size for the current scale at the fixed aspect ratio.
    void applySize();

    // One request per change the options menu makes; Option_func serves and clears them.
    struct Option_Requests
    {
        bool knobWeight = false, meterReference = false, clickMode = false, animation = false, preampStep = false,
             compStep = false, updateCheck = false, reset = false, locksChanged = false;
    };
    Option_Requests optionRequests;

    // The look-and-feel of the editor: it hides the corner resizer, and skips labels that would draw nothing (the
    // panels' full-size mouse areas), which otherwise build a clip for a transparent outline at every meter repaint.
    class ResizeLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        void drawCornerResizer (juce::Graphics&, int, int, bool, bool) override { }
        void drawLabel (juce::Graphics&, juce::Label&) override;
    };

    // Set by every change the options file records. paintOverChildren writes at most once per optionsSettleMs
    // (optionsChangedAt is the last write); a held change is written when that time is up, and the destructor
    // writes what is still pending.
    bool optionsDirty = false;
    bool optionsWritePending = false;
    juce::uint32 optionsChangedAt = 0;
    juce::uint32 optionsSettleMs = 200;
    int optionsWrites = 0;
    bool optionsFlushScheduled = false;
    // Set at the first paint on a real display. Before that the options file is neither written nor created: an
    // editor that a scan or a manifest tool builds and drops must leave the user's folders alone, and a scale derived
    // without a display must not become the user's.
    bool openedOnDisplay = false;
    // Draws the diagnostic text of the debug overlay.
    void For_Debug_Temp (juce::Graphics&);
    // Applies a new meter reference (int (Meter_Scale_Change)) to every meter.
    void setMeterReference (int reference);
    bool scaleResetDone = false;
    juce::String displayClass { "None" };
    int displayHeight = 100;
    int bottomMargin = 140;
    bool started = false;
    bool displayTracked = false;
    float lastDisplayWidth = 0.0f, lastDisplayHeight = 0.0f;
    bool displayChangeResize = false;
    bool transformWatch = false;
    static constexpr float baseWidth = 1456.0f, baseHeight = 832.0f, inverseBaseWidth = 1.0f / 1456.0f;
    float minWidth = 400.0f, minHeight = 300.0f, maxWidth = 3000.0f, maxHeight = 2000.0f;
    bool lastWriteFailed = false;

    std::unique_ptr<UI_BG_and_Panel> bgLayer;
    std::unique_ptr<Meter_Master> meterMaster;
    std::unique_ptr<UI_TopGround> topLayer;
    std::unique_ptr<Meter_Over> meterOver;
    std::unique_ptr<BrowserComponent> browser;

private:
    void timerCallback() override;
    juce::Rectangle<int> userArea() const;
    void setLayersVisible (bool visible);
    // Still pictures of the panels that lie over a meter are redrawn with it 30 times a second: cached, they are
    // copied instead of scaled each time.
    void cachePicturesOverMeters();
    void writeOptions();
    // Paint-rate figures for the debug overlay.
    double lastPaintMs = 0.0, smoothedFps = 0.0;
    std::array<double, 30> paintIntervals {};
    int paintCount = 0;

    QM_Plugin_Template& processor;
    ResizeLookAndFeel resizeLookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QM_Plugin_Template_Editor)
};
