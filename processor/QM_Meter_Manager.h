#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

// Display ramps of a meter, owned by the reader (the editor's meter widgets on the
// message thread). Other threads only publish a new step count; the reader applies it
// itself the next time it touches the ramps, so no other thread writes them.
template <int NumRamps> class Meter_Display_Ramps
{
public:
    explicit Meter_Display_Ramps (int steps) noexcept
    {
        for (auto& ramp : ramps)
            ramp.reset (steps);
        publishedSteps.store (steps, std::memory_order_relaxed);
    }

    // Owner's constructor only, before any reader exists.
    void initialise (int index, float current, float target) noexcept
    {
        auto& ramp = ramps[(size_t) juce::jlimit (0, NumRamps - 1, index)];
        ramp.setCurrentAndTargetValue (current);
        ramp.setTargetValue (target);
    }

    // Any thread: every ramp will take this many steps and stand at its target.
    void publishSteps (int steps) noexcept
    {
        publishedSteps.store (steps, std::memory_order_relaxed);
        editCount.fetch_add (1, std::memory_order_release);
    }

    int getPublishedSteps() const noexcept { return publishedSteps.load (std::memory_order_relaxed); }

    // Reader only.
    void applyPending() noexcept
    {
        const unsigned int count = editCount.load (std::memory_order_acquire);
        if (count == appliedCount)
            return;
        appliedCount = count;
        const int steps = publishedSteps.load (std::memory_order_relaxed);
        for (auto& ramp : ramps)
            ramp.reset (steps);
    }

    // Reader only; applies a pending step count first.
    juce::LinearSmoothedValue<float>& get (int index) noexcept
    {
        applyPending();
        return ramps[(size_t) juce::jlimit (0, NumRamps - 1, index)];
    }

    // Reader only: sets the ramp's target and takes one step. An index out of range
    // returns 0 and changes nothing.
    float step (int index, float target) noexcept
    {
        if (index < 0 || index >= NumRamps)
            return 0.0f;
        auto& ramp = get (index);
        ramp.setTargetValue (target);
        return ramp.getNextValue();
    }

private:
    std::array<juce::LinearSmoothedValue<float>, (size_t) NumRamps> ramps;
    std::atomic<int> publishedSteps { 0 };
    std::atomic<unsigned int> editCount { 0 };
    unsigned int appliedCount = 0;
};

// Turns the per-block level pairs of the block processing into smoothed meter values:
// an optional scale boost, then a two-channel attack/release follower whose release
// changes when both inputs are silent.
//
// Threads: process_Meter and prepare run on the audio (or preparing) thread. The
// ballistics may be rewritten from the message thread while blocks run, so the values
// the follower reads are atomics. The reader takes displayLevel and drives the display
// ramps through the reader methods only.
class QM_Meter_Manager
{
public:
    // A level meter rests at 0; a gain-reduction meter rests at 1 (no reduction).
    explicit QM_Meter_Manager (int rampSteps, bool gainReduction = false);

    // Preparing thread, no block running: stores the rate, sets the three coefficients
    // to 1 - exp(-k / sampleRate), clears the display values, feeds one silent sample
    // and marks the manager prepared. Returns false and changes nothing for a rate or a
    // k that is not finite and above 0.
    bool prepare (double sampleRate, double attackK, double releaseK, double silentReleaseK);

    // Any thread: new ballistics at the stored rate, 1 - exp(-k / meterSampleRate).
    // Returns false and changes nothing for a k that is not finite and above 0.
    bool setBallistics (double attackK, double releaseK, double silentReleaseK);

    // Any thread. Returns false and changes nothing for a non-finite factor or cap.
    bool setScale (bool enabled, double factor, double cap);

    // Audio thread: one block's pair of levels (gains for the gain-reduction meter)
    // run numSamples times through the follower. A block of 0 samples shows 0; a
    // non-finite level leaves the follower and the display as they are.
    void process_Meter (const double& left, const double& right, const int& numSamples) noexcept;

    // Any thread: the display ramps will take floor(a x b) steps, each standing at its
    // target. Returns false and changes nothing when the product is not a finite count
    // from 0 to maxRampSteps.
    bool RAMP_TIME_Edit (const float& a, const float& b) noexcept;

    // Reader side.
    bool isPrepared() const noexcept { return prepared.load (std::memory_order_relaxed); }
    double getDisplayLevel (int channel) const noexcept;
    void applyPendingRampTime() noexcept { displayRamps.applyPending(); }
    juce::LinearSmoothedValue<float>& displayRamp (int index) noexcept { return displayRamps.get (index); }
    float stepDisplayRamp (int index, float target) noexcept { return displayRamps.step (index, target); }
    int getPublishedRampSteps() const noexcept { return displayRamps.getPublishedSteps(); }

    // Audio-thread state, for the preparing thread and for checks.
    double getScaledInput (int channel) const noexcept;
    double getScaleBoost (int channel) const noexcept;

    static constexpr int numDisplayRamps = 4;
    static constexpr int maxRampSteps = 1 << 20;
    static constexpr double silenceLevel = 1e-05;

    std::atomic<bool> scaleMode { false };
    std::atomic<double> scaleFactor { 1.0 };
    std::atomic<double> scaleCap { 2.0 };
    std::atomic<double> meterSampleRate { 44100.0 };
    std::atomic<bool> prepared { false };
    std::atomic<double> attackCoeff { 0.01 };
    std::atomic<double> releaseCoeff { 1.3 };
    std::atomic<double> silentReleaseCoeff { 1.3 };
    std::array<std::atomic<double>, 2> displayLevel { { 0.0, 0.0 } };

private:
    static bool validK (double k) noexcept;

    double scaledInput[2] = { 0.0, 0.0 };
    double activeReleaseCoeff = 1.3;
    double levelEnvelope[2] = { 0.0, 0.0 };
    double scaleBoost[2] = { 1.0, 1.0 };
    Meter_Display_Ramps<numDisplayRamps> displayRamps;
};

// The preamp's drive level for the editor: a plain level record with three display
// ramps, written once per block by the audio thread and read by the editor.
class Drive_Level_Meter
{
public:
    Drive_Level_Meter();

    // Preparing thread: marks the meter prepared, zeroes the level and has the display
    // ramps take displayRampSteps steps, standing at their targets.
    void prepare() noexcept;

    // Audio thread: the level and the value the editor reads.
    void setLevel (double newLevel) noexcept;

    // Reader side.
    bool isPrepared() const noexcept { return prepared.load (std::memory_order_relaxed); }
    double getDisplayLevel() const noexcept { return displayLevel.load (std::memory_order_relaxed); }
    void applyPendingRampTime() noexcept { displayRamps.applyPending(); }
    juce::LinearSmoothedValue<float>& displayRamp (int index) noexcept { return displayRamps.get (index); }
    float stepDisplayRamp (int index, float target) noexcept { return displayRamps.step (index, target); }

    static constexpr int numDisplayRamps = 3;
    static constexpr int displayRampSteps = 12;

    std::atomic<bool> prepared { false };
    std::atomic<double> level { 0.0 };
    std::atomic<double> displayLevel { 0.0 };

private:
    Meter_Display_Ramps<numDisplayRamps> displayRamps;
};
