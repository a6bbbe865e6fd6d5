#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include "processor/Parameter_Handover.h"
#include "processor/QM_Meter_Manager.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>

class Analog_Flavor;
class AnalogNoise;
class Cx_EQ_Analog_Flavor;
class Cx_EQ_Filter;
class Cx_EQ_Mid_PEQ;
class Cx_EQ_Shelf_1_Low;
class Cx_EQ_Shelf_2_Hi;
class Halfband_Oversampler_2x;
class Cx_Imager;
class Cx_Preamp;
class Cx_Spice;
class Cx_2254_Comp;
class Def_Comp_Component;
class SimpleDelay;
class CrossFade;
class PlugD_Host;

// The channel-strip processor the host creates: parameters, saved state, the A/B snapshot, and the
// signal chain. Values that the editor side and the audio thread share are atomics (relaxed).
//
// Threads: the audio thread owns the signal-processing modules. Parameter callbacks (any thread) only
// post the new value into the hand-over; the audio thread applies what is pending at the start of its
// next block, in the fixed order of a full application. The module setters below (Set_*, Params_Init,
// updateParams_EQ...) therefore run only on the audio thread, or on the preparing thread while no block runs. Switching
// oversampling re-prepares under the callback lock on the message thread (in an offline render, on the
// rendering thread).
class QM_Plugin_Template : public juce::AudioProcessor,
                           public juce::AudioProcessorValueTreeState::Listener,
                           private juce::Timer
{
public:
    QM_Plugin_Template();
    ~QM_Plugin_Template() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlock (juce::AudioBuffer<double>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<double>&, juce::MidiBuffer&) override;
    bool supportsDoublePrecisionProcessing() const override { return true; }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override { }
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override { }
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    // Parameters, saved state and the A/B snapshot (message thread; the parameter tree is also read by
    // the audio thread through its raw values).
    static void saveStateToXml (const juce::AudioProcessor& processor, juce::XmlElement& element);
    static void loadStateFromXml (const juce::XmlElement& element, juce::AudioProcessor& processor);
    void toggleAB();
    static constexpr int maxStateBytes = 1 << 20; // largest saved state accepted from a host
    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState parameterState;
    juce::XmlElement abSnapshot { "AB" };
    // Set by the open browser (message thread): writes the slot state it has not written back yet into the tree, so
    // that it lands in the undo step it belongs to.
    std::function<void()> recordPendingSlotState;

    // Oversampling: the one switch the editor side makes directly, and the latency the host is told.
    // From the message thread: switches at once under the callback lock (nothing when unchanged). From
    // any other thread: the message thread is asked to follow the "OverSampling" parameter, except in an
    // offline render, where the calling thread switches under the callback lock. During preparation:
    // switches directly.
    void Set_But_OverSampling (const bool& on);
    int getReportedLatency() const noexcept { return reportedLatency.load(); }
    int getPreparedBlockSize() const noexcept { return preparedBlockSize; }
    double getPreparedSampleRate() const noexcept { return preparedSampleRate; }

    // Written by the processor, read by the editor side: the applied state of a parameter. Faces follow
    // the parameters themselves; these mirror what the audio thread has applied.
    std::atomic<int> preampModel { 0 };
    std::atomic<bool> lineMic { false };
    std::atomic<int> compFamily { 0 };
    std::atomic<int> eqModel { 0 };
    std::atomic<int> highPassIndex { 1 };
    std::atomic<int> lowPassIndex { 1 };
    std::atomic<int> hiFreqIndex { 2 };
    std::atomic<int> midFreqIndex { 2 };
    std::atomic<int> lowFreqIndex { 4 };
    std::atomic<int> analogNoiseMode { 1 };
    std::atomic<bool> powerOn { false };
    std::atomic<double> conditionFade { 1.0 };

    // Requests the processor raises and the editor serves (cleared by the editor's paint or timers).
    std::atomic<bool> stateRestored { false };
    // The one rule for the saved state: the state tree (parameter values and slot properties), the undo history, the
    // A/B snapshot and the browser's slot state are read and written only while this is held, on whatever thread.
    // - A host's save or restore holds it throughout, and so does every editor action that changes them as a whole
    //   (A/B, the arrows, a pick, an import, undo and redo, Undo_Step's flush and begin): a save sees the state before
    //   or after an action, never half of it. The browser's paint only tries it and leaves the tree alone when taken.
    // - The framework's own timer writes parameter values into the tree on the message thread under the tree state's
    //   lock alone; other threads touch the tree only inside copyState and replaceState, which take that lock too
    //   (always after this one; no tree or parameter listener takes this one). Controls attach without the undo
    //   manager, so that only Undo_Step opens a step.
    // - The audio thread never takes it (parameter callbacks only post into the hand-over), and no thread holding it
    //   waits for the message thread. It is re-entrant: an action that holds it may call others that take it.
    juce::CriticalSection stateLock;
    std::atomic<bool> restoredUserListA { false };
    std::atomic<bool> restoredUserListB { false };
    std::atomic<bool> redMeterRequest { false };
    std::array<std::atomic<bool>, 4> compMeterRequests {};
    std::atomic<bool> backgroundImageReload { true };
    std::atomic<bool> lineMicPanelRequest { true };
    // Set by the editor side, read by the processor: meters are measured only while an editor shows,
    // and a full re-application of every parameter can be asked for.
    std::atomic<int> metersActive { 0 };
    std::atomic<bool> applyAllPending { true };
    // Facts about the host and the machine, found by the processor and the editor.
    std::atomic<int> wrapperKind { 0 };
    std::atomic<int> hostClass { 0 };
    std::atomic<int> cpuKind { 0 };
    // Editor-side state kept here so that it outlives the editor window (written and read only by the
    // editor, the panels and the browser).
    std::atomic<bool> debugOverlay { false };
    std::atomic<float> uiScaleDefault { 1.0f };
    std::atomic<float> uiScaleCurrent { 1.0f };
    std::atomic<float> uiScaleSaved { 1.1f };
    std::atomic<float> widgetScale { 1.0f };
    std::atomic<bool> backgroundRefresh { false };
    std::atomic<bool> optionsLoaded { false };
    std::atomic<bool> presetEditedMark { false };
    std::atomic<bool> lockCheck { false };
    std::atomic<bool> uiReloadAfterRestore { false };
    std::atomic<bool> flavorAnimationStarted { false };
    std::atomic<bool> overlayPanelShown { false };
    std::atomic<bool> undoInProgress { false };
    std::atomic<bool> changeMeter { false };
    std::array<std::atomic<bool>, 13> presetLoadLocks {};
    std::atomic<bool> lineMicRepaint { false };
    std::array<std::atomic<bool>, 4> conditionUiFlags {};

    // Meters: written by the audio thread while metersActive is 1, read by the editor's meter timer.
    // Levels are (left, right).
    std::array<std::atomic<double>, 2> inputPeakLevels {}, inputRmsLevels {}, outputPeakLevels {}, outputRmsLevels {};
    enum MeterIndex
    {
        meterGainReduction = 0,
        meterInputPeak,
        meterInputRms,
        meterOutputPeak,
        meterOutputRms
    };
    std::array<std::unique_ptr<QM_Meter_Manager>, 5> meterManagers;
    std::unique_ptr<Drive_Level_Meter> driveLevel;

    // Program-wide settings shared by every instance (options menu, persisted by the editor).
    static std::atomic<double> Knob_Weight;
    static std::atomic<bool> Update_Check;
    static std::atomic<float> Meter_Scale_Change;
    static std::atomic<bool> Material_SingleClick;
    static std::atomic<bool> Def_Anime_Off;
    static std::atomic<bool> Step_Preamp;
    static std::atomic<bool> Step_Comp;
    static std::atomic<bool> Update_Notification;
    static std::atomic<bool> Updater_Init;
    static std::atomic<bool> Updater_Init2;

private:
    friend class Processor_Test_Access;

    // Parameter application (audio thread or preparation)
    void Params_Init();
    void updateSpiceDrive();
    void Set_Pre_Select (const int& index);
    void Set_Comp_Select (const int& index);
    void Set_EQ_Sel (const int& index);
    void Set_AnalogFlavor_Select (const int& index);
    void Set_Hi_EQ();
    void Set_Mid_EQ();
    void Set_Lo_EQ();
    void updateParams_EQ();
    void Set_EQ_Stereo();
    void Set_Rounting_Select (const bool& preEq);
    void Set_Comp_Nuance1 (const bool& on);
    void Set_Sec_Pre (const bool& on);
    void Set_Sec_Comp (const bool& on);
    void Set_Condition (const double& percent);
    void Set_MasterVol (const double& db);
    void updateMasterGain();

    // Switches the measurement mode on when the given host is the measurement application (the constructor
    // passes the real host; tests pass others). Call before the processor is prepared or while no block runs.
    void applyHostDetection (const PlugD_Host& host);

    // Preparation and the oversampling switch
    void prepareToPlay_MIX (bool oversampled, int factor, double sampleRate, int blockSize, int numChannels,
                            int numOutputs);
    void init_Meter();

    // Everything below belongs to the audio thread (or to preparation while no block runs).

    // Measurement mode (set from the host detection)
    std::atomic<bool> measurementMode { false };
    std::atomic<double> measurementValue { 1.0 };

    // Applied parameter state and signal state
    std::atomic<double> softClipModelAmount { 0.01 };
    std::atomic<double> softClipConditionAmount { 0.0 };
    std::atomic<int> preampPosition { 0 };
    std::atomic<bool> preampEnabled { true };
    std::atomic<double> preampOffGain { 0.954992586021436 };
    std::atomic<double> compMix { 0.0 };
    std::atomic<bool> compEnabled { true };
    std::atomic<bool> eqEnabled { true };
    std::atomic<int> analogFlavorIndex { 0 };
    std::atomic<int> routing { 1 };
    std::atomic<double> conditionAmount { 0.5 };
    std::atomic<double> masterGainFactor { 1.0 };
    std::atomic<bool> oversamplingOn { false };
    std::atomic<double> noiseLevel { 0.0 };
    std::atomic<double> previousMasterGain { 0.0 };

    // Values derived by the setters
    std::atomic<double> preampDriveScale { 1.2 };
    std::atomic<double> preampModelGainOffset { 0.0 };
    std::atomic<double> driveMeterScale { 0.38 };
    std::atomic<double> nuanceSpiceFactor { 1.0 };
    std::atomic<double> nuanceImagerFactor { 1.0 };
    std::atomic<double> eqImagerFactor { 1.0 };
    std::atomic<double> flavorImagerFactor { 1.0 };
    std::atomic<double> eqCompensationOffset { 0.07 };
    std::atomic<double> conditionModelOffset { 0.0 };
    std::atomic<int> analogFlavorChoice { 0 };
    std::atomic<double> flavourLevelOffset { 0.0 };
    std::atomic<double> hiDriveOffset { 0.05 };
    std::atomic<double> conditionFlavourOffset { 0.0 };
    std::atomic<double> midGainOffset { 0.21 };
    std::atomic<double> lowGainOffset { 0.0 };
    std::atomic<int> flavourStereoRow { 8 };
    std::atomic<int> flavourStereoCase { 3 };
    std::atomic<double> flavourStereoAmount { 0.3 };
    std::atomic<double> conditionScale { 1.0 };
    std::atomic<double> conditionValue { 50.0 };
    std::atomic<double> conditionShapeTerm { 0.0 };
    std::atomic<double> conditionSidechainOffset { 0.0 };
    std::atomic<double> stereoConditionAmount { 0.0 };
    std::atomic<double> masterGainDb { 0.0 };
    std::atomic<double> oversamplingGainOffset { 0.0 };
    std::atomic<double> eqBoostCompensation { 0.0 };
    std::atomic<double> hiGainDb { 0.0 };
    std::atomic<int> midHiQ { 1 };
    std::atomic<double> midGainDb { 0.0 };
    std::atomic<double> lowGainDb { 0.0 };
    std::atomic<double> hiCrossGain { 0.0 };
    std::atomic<double> hiShapedGain { 0.0 };
    std::atomic<double> midShapedGain { 0.0 };
    std::atomic<double> lowCrossGain { 0.0 };
    std::atomic<double> lowShapedGain { 0.0 };
    std::atomic<int> secondChannelIndex { 1 };
    double latencyDelaySeconds = 0.002;
    // Latency in samples: the part the processing adds, and the total the host is told.
    std::atomic<int> extraLatency { 0 };
    std::atomic<int> reportedLatency { 0 };

    double driftValues[2] = { 0.0, 0.0 };

    // Owned objects, created once by the constructor
    std::unique_ptr<PlugD_Host> hostDetector;
    juce::AudioBuffer<double> workBuffer, doubleBuffer, dryBuffer;
    std::unique_ptr<Cx_Preamp> preamp;
    std::unique_ptr<Cx_Spice> spice;
    std::unique_ptr<Def_Comp_Component> flavourComp;
    std::unique_ptr<Cx_2254_Comp> channelComp;
    std::unique_ptr<Cx_EQ_Filter> eqFilter;
    std::unique_ptr<Cx_EQ_Shelf_1_Low> eqLowShelf;
    std::unique_ptr<Cx_EQ_Shelf_2_Hi> eqHighShelf;
    std::unique_ptr<Cx_EQ_Mid_PEQ> eqMidPeak;
    std::unique_ptr<Cx_Imager> imager;
    std::unique_ptr<Analog_Flavor> analogFlavor;
    std::unique_ptr<Cx_EQ_Analog_Flavor> flavourShelf;
    std::unique_ptr<CrossFade> routingCrossFade, modelCrossFade;
    std::unique_ptr<Halfband_Oversampler_2x> oversampler;
    std::unique_ptr<SimpleDelay> powerOnDelay, powerOffDelay;
    std::unique_ptr<AnalogNoise> analogNoise;

    juce::AudioParameterFloat* reductionParameter = nullptr;

    template <typename Sample> void processChunked (juce::AudioBuffer<Sample>& buffer);
    template <typename Sample> void bypassChunked (juce::AudioBuffer<Sample>& buffer);
    void process (juce::AudioBuffer<double>& buffer);
    void processBypassedBlock (juce::AudioBuffer<double>& buffer);
    void measureLevels (const juce::AudioBuffer<double>& buffer, int numChannels, double* peaks, double* rms) const;
    void applyPendingChanges();

    // The applied state of the switches that change the signal path, and their cross-fades.
    struct Path_State
    {
        int preampModel;
        bool lineMic;
        int routing;
        bool oversampling;
    };
    Path_State switchedPathState() const;
    CrossFade* fadeFor (int index) const;
    uint64_t deferPathSwitches (uint64_t pending);
    void armFadesForChangedPaths (const Path_State& before);
    bool switchesAtOnce (int index) const;
    void applyParameter (int index, float value, bool fullApplication);
    void pollSelectors();
    void prepareLocked (double sampleRate, int samplesPerBlock);
    void switchOversampling (bool on);
    void switchOnMessageThread (bool on);
    void timerCallback() override;
    void voiceChannelCompForPreamp();
    void applySidechainEq();
    void applyMidBand (int model);
    void applyLowBand (int model);
    void applyCompressorMidBoost();
    void reportLatency();
    int mainInputChannels() const;

    void setSlotProperty (const juce::Identifier& id, const juce::var& value);
    // Makes slot A the live one in the given tree (the state tree, or a restored tree before it becomes it).
    void makeSlotALive (juce::ValueTree& tree);
    void applyRestoredTree (const juce::ValueTree& restored);

    // Parameter notifications are ignored until construction has finished.
    std::atomic<bool> constructed { false };

    Parameter_Handover handover;
    // Path switches waiting for their cross-fade to reach the floor (audio thread).
    uint64_t deferredChanges = 0;
    // Whether the processing ran in the last block (Power on and not bypassed by the host).
    bool pathPlaying = false;
    // Whether a block has been played since the last preparation: before it, nothing was heard, so a
    // path switch (a restored state, the host's first values) takes effect at once, without a fade.
    std::atomic<bool> heardSincePrepare { false };
    // Path switches wait for their cross-fade (tests that replay recorded sound switch at once).
    bool pathSwitchFades = true;
    // Set while the host's bypass runs a block through the road (audio thread).
    bool hostBypassed = false;
    // The oversampling state the audio thread asks the message thread to switch to, or -1.
    std::atomic<int> oversamplingRequest { -1 };
    // A latency computed off the message thread, which the message thread reports.
    std::atomic<bool> latencyReportPending { false };
    std::array<float, ParameterIndex::count> lastSelectorValues {};
    // Every parameter's value, looked up by name once: the block start polls some of them.
    std::array<std::atomic<float>*, ParameterIndex::count> rawValues {};
    bool oversamplingConfigured = false;
    bool prepared = false;
    int preparedBlockSize = 0;
    double preparedSampleRate = 0.0;
    int preparedChannels = 0;
    int preparedBufferChannels = 0;
    // Latency reports: a sequence number per computed latency (written under the callback lock) and the
    // last one reported (under latencyReportLock).
    uint64_t latencySequence = 0;
    uint64_t reportedSequence = 0;
    juce::CriticalSection latencyReportLock;
    int appliedPreampModel = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QM_Plugin_Template)
};
