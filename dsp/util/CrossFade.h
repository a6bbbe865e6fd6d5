#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

// Hides the click of a signal-path switch: once armed, the block is muted for a few
// blocks (a mute level decaying per block down to a threshold), then faded back in
// with a level growing per block (linear within a block), then left at full level,
// after which the cross-fade disarms itself.
//
// arm() may be called from any thread. setSettings runs only while no block runs;
// Process runs on the audio thread.
class CrossFade
{
public:
    CrossFade();

    // Starts a cross-fade; arming one that is already running leaves it running.
    void arm() noexcept { armed.store (true, std::memory_order_relaxed); }
    bool isArmed() const noexcept { return armed.load (std::memory_order_relaxed); }

    // The mute level is multiplied by muteDecay per block until it reaches
    // muteThreshold; the fade-in level starts at muteThreshold and is multiplied by
    // fadeInGrowth per block until it reaches 1. Returns false and changes nothing
    // unless muteThreshold > 0, muteDecay < 1 and fadeInGrowth > 1 (all finite), which
    // are needed for the cross-fade to end.
    bool setSettings (double muteThreshold, double muteDecay, double fadeInGrowth) noexcept;

    // One block in place while armed; does nothing while idle. Works on every channel
    // and any block length without a buffer of its own.
    void Process (juce::AudioBuffer<double>& buffer) noexcept;

    double getMuteThreshold() const noexcept { return muteThreshold; }
    double getMuteDecay() const noexcept { return muteDecay; }
    double getFadeInGrowth() const noexcept { return fadeInGrowth; }

private:
    std::atomic<bool> armed { false };
    double muteThreshold = 1e-05;
    double muteDecay = 0.1;
    double fadeInGrowth = 1.0;
    bool fadeInStarted = false;
    double muteLevel = 0.5;
    double fadeInLevel = 1e-05;
    double previousFadeInLevel = 1e-05;
};
