#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

// The channel-strip processor the host creates: parameters, saved state, the A/B snapshot, and the
// signal chain. Values that the editor side and the audio thread share are atomics (relaxed).
class QM_Plugin_Template : public juce::AudioProcessor, public juce::AudioProcessorValueTreeState::Listener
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
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    // Saved state and A/B snapshot
    static void saveStateToXml (const juce::AudioProcessor& processor, juce::XmlElement& element);
    static void loadStateFromXml (const juce::XmlElement& element, juce::AudioProcessor& processor);
    void toggleAB();

    // Largest saved state accepted from a host.
    static constexpr int maxStateBytes = 1 << 20;

    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState parameterState;
    juce::XmlElement abSnapshot { "AB" };

    // Shared flags and values
    std::atomic<bool> applyAllPending { true };
    std::atomic<bool> debugOverlay { false };
    std::atomic<bool> stateRestored { false };
    std::atomic<int> metersActive { 0 };
    std::atomic<float> uiScaleDefault { 1.0f };
    std::atomic<float> uiScaleCurrent { 1.0f };
    std::atomic<float> uiScaleSaved { 1.1f };
    std::atomic<bool> backgroundRefresh { false };
    std::atomic<bool> optionsLoaded { false };
    std::atomic<bool> presetEditedMark { false };
    std::atomic<int> wrapperKind { 0 };
    std::atomic<int> hostClass { 0 };
    std::atomic<int> cpuKind { 0 };
    std::atomic<float> widgetScale { 1.0f };
    std::atomic<bool> lockCheck { false };
    std::atomic<bool> uiReloadAfterRestore { false };
    std::atomic<bool> flavorAnimationStarted { false };
    std::atomic<bool> overlayPanelShown { false };
    std::atomic<bool> undoInProgress { false };
    std::atomic<bool> lineMicPanelRequest { true };
    std::atomic<bool> restoredUserListA { false };
    std::atomic<bool> restoredUserListB { false };
    std::atomic<bool> changeMeter { false };
    std::array<std::atomic<bool>, 13> presetLoadLocks {};
    std::atomic<bool> redMeterRequest { false };
    std::array<std::atomic<bool>, 4> compMeterRequests {};
    std::atomic<bool> lineMicRepaint { false };
    std::atomic<bool> backgroundImageReload { true };
    std::array<std::atomic<bool>, 4> conditionUiFlags {};
    std::atomic<double> conditionFade { 1.0 };
    std::atomic<bool> measurementMode { false };
    std::atomic<double> measurementValue { 1.0 };

    // Parameter mirrors and signal state
    std::atomic<int> preampModel { 0 };
    std::atomic<double> softClipModelAmount { 0.01 };
    std::atomic<double> softClipConditionAmount { 0.0 };
    std::atomic<int> preampPosition { 0 };
    std::atomic<bool> lineMic { false };
    std::atomic<bool> preampEnabled { true };
    std::atomic<double> preampOffGain { 0.954992586021436 };
    std::atomic<int> compFamily { 0 };
    std::atomic<double> compMix { 0.0 };
    std::atomic<bool> compEnabled { true };
    std::atomic<int> eqModel { 0 };
    std::atomic<int> highPassIndex { 1 };
    std::atomic<int> lowPassIndex { 1 };
    std::atomic<bool> eqEnabled { true };
    std::atomic<int> analogFlavorIndex { 0 };
    std::atomic<int> routing { 1 };
    std::atomic<double> conditionAmount { 0.5 };
    std::atomic<double> masterGainFactor { 1.0 };
    std::atomic<int> analogNoiseMode { 1 };
    std::atomic<bool> oversamplingOn { false };
    std::atomic<bool> powerOn { false };
    std::atomic<double> noiseLevel { 0.0 };
    std::atomic<double> previousMasterGain { 0.0 };

    juce::AudioParameterFloat* reductionParameter = nullptr;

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
    void setSlotProperty (const juce::Identifier& id, const juce::var& value);
    void makeSlotALive();
    void applyRestoredTree (const juce::ValueTree& restored);

    // Parameter notifications are ignored until construction has finished.
    std::atomic<bool> constructed { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QM_Plugin_Template)
};
