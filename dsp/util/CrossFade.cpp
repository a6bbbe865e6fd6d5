#include "dsp/util/CrossFade.h"
#include "dsp/util/Block_Ramp.h"

#include <cmath>

CrossFade::CrossFade() = default;

bool CrossFade::setSettings (double threshold, double decay, double growth) noexcept
{
    if (!std::isfinite (threshold) || !std::isfinite (decay) || !std::isfinite (growth) || !(threshold > 0.0)
        || !(decay < 1.0) || !(growth > 1.0))
        return false;

    muteThreshold = threshold;
    muteDecay = decay;
    fadeInGrowth = growth;
    fadeInLevel = threshold;
    previousFadeInLevel = threshold;
    return true;
}

void CrossFade::reset() noexcept
{
    armed.store (false, std::memory_order_relaxed);
    fadeInStarted = false;
    muting = false;
    holding = false;
    atFloor = false;
    muteLevel = 0.5;
    fadeInLevel = muteThreshold;
    previousFadeInLevel = muteThreshold;
}

void CrossFade::fallToFloor (juce::AudioBuffer<double>& buffer, double fromLevel) noexcept
{
    Block_Ramp::apply (buffer, buffer.getNumChannels(), buffer.getNumSamples(), fromLevel, muteThreshold);
    atFloor = true;
}

void CrossFade::Process (juce::AudioBuffer<double>& buffer) noexcept
{
    if (!armed.load (std::memory_order_relaxed))
        return;

    // The first armed block falls from full level to the mute floor, so the signal is never cut at a
    // block boundary; the muted blocks after it hold the floor instead of dropping out to silence.
    const bool firstBlock = !muting && !fadeInStarted;
    muting = true;
    const double arrivingLevel = firstBlock ? 1.0 : muteThreshold;

    if (holding)
    {
        fallToFloor (buffer, arrivingLevel);
        return;
    }

    muteLevel *= muteDecay;

    if (muteLevel > muteThreshold && !fadeInStarted)
    {
        fallToFloor (buffer, arrivingLevel);
        return;
    }

    // The block in which the fade-in starts still holds the floor.
    const bool startBlock = !fadeInStarted;
    fadeInStarted = true;

    fadeInLevel *= fadeInGrowth;

    if (fadeInLevel >= 1.0)
    {
        if (startBlock)
            fallToFloor (buffer, arrivingLevel);
        reset();
        return;
    }

    if (startBlock)
        fallToFloor (buffer, arrivingLevel);
    else
    {
        Block_Ramp::apply (buffer, buffer.getNumChannels(), buffer.getNumSamples(), previousFadeInLevel, fadeInLevel);
        atFloor = false;
    }

    previousFadeInLevel = fadeInLevel;
}
