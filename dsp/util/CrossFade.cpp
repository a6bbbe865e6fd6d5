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

void CrossFade::Process (juce::AudioBuffer<double>& buffer) noexcept
{
    if (!armed.load (std::memory_order_relaxed))
        return;

    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();

    muteLevel *= muteDecay;

    if (muteLevel > muteThreshold && !fadeInStarted)
    {
        buffer.clear();
        return;
    }

    // The block in which the fade-in starts is still silent.
    const bool startBlock = !fadeInStarted;
    fadeInStarted = true;

    fadeInLevel *= fadeInGrowth;

    if (fadeInLevel >= 1.0)
    {
        fadeInStarted = false;
        muteLevel = 0.5;
        fadeInLevel = muteThreshold;
        armed.store (false, std::memory_order_relaxed);
        if (startBlock)
            buffer.clear();
        return;
    }

    if (startBlock)
    {
        buffer.clear();
    }
    else
    {
        Block_Ramp::apply (buffer, numChannels, numSamples, previousFadeInLevel, fadeInLevel);
    }

    previousFadeInLevel = fadeInLevel;
}
