#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

// Hides the click of a signal-path switch: once armed, the signal falls within one block
// to a floor (the mute threshold) and stays there for a few blocks (a mute level decaying
// per block down to the threshold), then is faded back in with a level growing per block
// (linear within a block), then left at full level, after which the cross-fade disarms
// itself. The signal is never cut to silence, so a switch made while the fade holds the
// floor is heard as a dip, not a dropout.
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

    // True while the last block ended at the floor: a switch made now is heard at the floor level
    // only. Audio thread.
    bool isAtFloor() const noexcept { return armed.load (std::memory_order_relaxed) && atFloor; }

    // Stops a running fade at once and leaves the cross-fade idle (while no block runs, or when the
    // faded path is no longer heard). Audio thread.
    void reset() noexcept;

    // While held, an armed fade stays at the floor (a re-preparation is under way). Audio thread.
    void setHolding (bool hold) noexcept { holding = hold; }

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
    bool muting = false;
    bool holding = false;
    bool atFloor = false;

    void fallToFloor (juce::AudioBuffer<double>& buffer, double fromLevel) noexcept;
    double muteLevel = 0.5;
    double fadeInLevel = 1e-05;
    double previousFadeInLevel = 1e-05;
};
