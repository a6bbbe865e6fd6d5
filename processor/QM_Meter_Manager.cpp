/*
 * Turns one pair of channel levels per block into smoothed meter values for the editor. An
 * optional scale boost comes first, then a per-channel attack/release follower whose release
 * coefficient switches when both inputs are near silence. prepare stores the rate before
 * setBallistics derives the coefficients from it, then primes the follower with one silent sample.
 * Results leave through atomics. Step counts for the display ramps are only published here; the
 * reader applies them. Drive_Level_Meter simply stores the last finite level it is given.
 */
#include "processor/QM_Meter_Manager.h"

#include <cmath>

namespace
{
constexpr auto relaxed = std::memory_order_relaxed;

double limitToUnit (double x) noexcept
{
    return juce::jlimit (0.0, 1.0, x);
}
} // namespace

// rampSteps is clamped to 0..maxRampSteps before the ramps receive it.
QM_Meter_Manager::QM_Meter_Manager (int rampSteps, bool gainReduction)
    : displayRamps (juce::jlimit (0, maxRampSteps, rampSteps))
{
    // Level meters: the first three ramps rest at 0, the fourth heads for 1.
    // Gain-reduction meter: all four head for 1 and the follower rests at 1.
    for (int i = 0; i < numDisplayRamps; ++i)
        displayRamps.initialise (i, 0.0f, (gainReduction || i == numDisplayRamps - 1) ? 1.0f : 0.0f);

    // Starting the gain-reduction follower at 1 makes its first blocks release down from "no
    // reduction" instead of attacking up from 0.
    if (gainReduction)
        levelEnvelope[0] = levelEnvelope[1] = 1.0;
}

bool QM_Meter_Manager::validK (double k) noexcept
{
    // Zero, negative and non-finite k are refused, so each coefficient stays inside (0, 1).
    return std::isfinite (k) && k > 0.0;
}

bool QM_Meter_Manager::prepare (double sampleRate, double attackK, double releaseK, double silentReleaseK)
{
    if (!std::isfinite (sampleRate) || !(sampleRate > 0.0) || !validK (attackK) || !validK (releaseK)
        || !validK (silentReleaseK))
        return false;

    meterSampleRate.store (sampleRate, relaxed);
    prepared.store (true, relaxed);
    setBallistics (attackK, releaseK, silentReleaseK);
    activeReleaseCoeff = 0.0;
    displayLevel[0].store (0.0, relaxed);
    displayLevel[1].store (0.0, relaxed);
    // The silent sample selects the silent release and moves each envelope one sample step. It
    // also republishes displayLevel.
    process_Meter (0.0, 0.0, 1);
    return true;
}

bool QM_Meter_Manager::setBallistics (double attackK, double releaseK, double silentReleaseK)
{
    if (!validK (attackK) || !validK (releaseK) || !validK (silentReleaseK))
        return false;

    const double fs = meterSampleRate.load (relaxed);
    // Example: k = 10 at 48000 Hz gives 1 - exp(-10/48000) ≈ 0.000208 per sample.
    attackCoeff.store (1.0 - std::exp (-attackK / fs), relaxed);
    releaseCoeff.store (1.0 - std::exp (-releaseK / fs), relaxed);
    silentReleaseCoeff.store (1.0 - std::exp (-silentReleaseK / fs), relaxed);
    return true;
}

bool QM_Meter_Manager::setScale (bool enabled, double factor, double cap)
{
    if (!std::isfinite (factor) || !std::isfinite (cap))
        return false;

    scaleFactor.store (factor, relaxed);
    scaleCap.store (cap, relaxed);
    scaleMode.store (enabled, relaxed);
    return true;
}

void QM_Meter_Manager::process_Meter (const double& left, const double& right, const int& numSamples) noexcept
{
    // A non-finite level would stick in the follower for good.
    if (!std::isfinite (left) || !std::isfinite (right))
        return;

    double s[2] = { left, right };
    if (scaleMode.load (relaxed))
    {
        // Lifts small reductions so they show on the display, never past full scale.
        const double k = scaleFactor.load (relaxed);
        const double cap = scaleCap.load (relaxed);
        for (int ch = 0; ch < 2; ++ch)
        {
            // Example: level 0.5 with factor 1 gives boost 1.5 and shows 0.75. Level 0.8 with
            // factor 2 gives boost 1.4, and 1.12 is clamped to 1.
            const double boost = std::min (cap, (1.0 - s[ch]) * k + 1.0);
            scaleBoost[ch] = boost;
            s[ch] = limitToUnit (boost * s[ch]);
        }
    }
    scaledInput[0] = s[0];
    scaledInput[1] = s[1];

    // Silence is judged on the scaled values, and both channels must be at or below 1e-05.
    const bool silent = std::abs (s[0]) <= silenceLevel && std::abs (s[1]) <= silenceLevel;
    activeReleaseCoeff = silent ? silentReleaseCoeff.load (relaxed) : releaseCoeff.load (relaxed);

    // The release choice and scaledInput are updated even for an empty block. The envelopes keep
    // their values while the display shows 0.
    if (numSamples <= 0)
    {
        displayLevel[0].store (0.0, relaxed);
        displayLevel[1].store (0.0, relaxed);
        return;
    }

    const double attack = attackCoeff.load (relaxed);
    const double releaseFactor = 1.0 - activeReleaseCoeff;
    for (int ch = 0; ch < 2; ++ch)
    {
        const double x = std::abs (s[ch]);
        double envelope = levelEnvelope[ch];
        for (int i = 0; i < numSamples; ++i)
        {
            // Release is a multiplicative decay toward 0 that can undershoot x; the attack then
            // pulls it back toward x on the next sample.
            if (envelope > x)
                envelope *= releaseFactor;
            else
                envelope += (x - envelope) * attack;
        }
        levelEnvelope[ch] = envelope;
        displayLevel[(size_t) ch].store (envelope, relaxed);
    }
}

bool QM_Meter_Manager::RAMP_TIME_Edit (const float& a, const float& b) noexcept
{
    const double product = (double) a * (double) b;
    // Example: 0.5 × 25 = 12.5 publishes 12 steps. The product must be a finite value in
    // 0..maxRampSteps after flooring.
    if (!std::isfinite (product) || product < 0.0 || product >= (double) maxRampSteps + 1.0)
        return false;

    displayRamps.publishSteps ((int) std::floor (product));
    return true;
}

double QM_Meter_Manager::getDisplayLevel (int channel) const noexcept
{
    return (channel == 0 || channel == 1) ? displayLevel[(size_t) channel].load (relaxed) : 0.0;
}

double QM_Meter_Manager::getScaledInput (int channel) const noexcept
{
    // These are plain doubles written by process_Meter; any other channel returns 0.
    return (channel == 0 || channel == 1) ? scaledInput[channel] : 0.0;
}

double QM_Meter_Manager::getScaleBoost (int channel) const noexcept
{
    return (channel == 0 || channel == 1) ? scaleBoost[channel] : 0.0;
}

Drive_Level_Meter::Drive_Level_Meter()
    : displayRamps (displayRampSteps)
{
}

void Drive_Level_Meter::prepare() noexcept
{
    level.store (0.0, relaxed);
    displayLevel.store (0.0, relaxed);
    // Publishing bumps the edit count, so the reader resets its ramps on its next applyPending.
    displayRamps.publishSteps (displayRampSteps);
    prepared.store (true, relaxed);
}

void Drive_Level_Meter::setLevel (double newLevel) noexcept
{
    if (!std::isfinite (newLevel))
        return;
    // A non-finite level is ignored above, leaving both values at the last finite level.
    level.store (newLevel, relaxed);
    displayLevel.store (newLevel, relaxed);
}
