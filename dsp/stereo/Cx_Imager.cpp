/*
 * Combines two imagers and a plain side-gain stage into a two-pass stereo-width stage for a double
 * buffer. The constructor and Set_Imager_Amount turn the amount into settings for the current
 * mode. prepareToPlay passes the rate and channel count down to all three stages. Pass one runs
 * imager A, and pass two runs imager B or the side gain, then a gain ramp over the whole buffer.
 * mode must be set before Set_Imager_Amount, which reads it.
 */
#include "dsp/stereo/Cx_Imager.h"
#include "dsp/drive/Drive_Gain.h"
#include "dsp/util/Lanes.h"

#include <cmath>

namespace
{
// The gain stage after the pass over every channel of the buffer: Block_Ramp's products, with the loops compiled
// four samples wide in the AVX clone as well.
LANES_CLONES void applyGain (juce::AudioBuffer<double>& buffer, double from, double to) noexcept
{
    Drive_Gain::apply (buffer, buffer.getNumChannels(), buffer.getNumSamples(), from, to);
}
} // namespace

Cx_Imager::Cx_Imager()
{
    imagerA.fastApproximation = true;
    imagerB.fastApproximation = true;
    // Setting mode 1 first fills the simple stage; mode 0 then overwrites imager A and sets imager
    // B, so every stage starts with a setting.
    mode = 1;
    Set_Imager_Amount (0.5, 1.0, 1.0);
    mode = 0;
    Set_Imager_Amount (0.5, 1.0, 1.0);
}

void Cx_Imager::prepareToPlay (double newSampleRate, int numChannels)
{
    if (newSampleRate > 0.0 && std::isfinite (newSampleRate))
        sampleRate = newSampleRate;
    channelCount = juce::jmax (0, numChannels);
    imagerA.prepareToPlay (sampleRate, channelCount);
    imagerB.prepareToPlay (sampleRate, channelCount);
    simple.sampleRate = sampleRate;
    simple.channelCount = channelCount;
}

void Cx_Imager::Set_Imager_Amount (const double& newAmount, const double& a, const double& b)
{
    if (!std::isfinite (newAmount) || !std::isfinite (a) || !std::isfinite (b))
        return;

    // The amount is kept even when the mode is out of range and no stage changes.
    amount = newAmount;
    if (mode < 0 || mode > 3)
        return;

    // With amount 0.5 and unit factors, t = 0.625, so mode 0 gives imager A -0.010625 and imager B
    // 0.01.
    const double t = newAmount + 0.125;
    switch (mode)
    {
    case 0:
        imagerA.setAmount (-0.017 * t * a, 0.0);
        imagerB.setAmount (0.016 * t * b, 0.0);
        break;
    case 2:
        imagerA.setAmount (-0.002 * t * a, 0.0);
        imagerB.setAmount (0.0027 * t * b, 0.0);
        break;
    case 3:
        imagerA.setAmount (-0.0085 * t * a, 0.0);
        imagerB.setAmount (0.008 * t * b, 0.0);
        break;
    case 1:
    default:
        imagerA.setAmount (-0.03 * t * a, 0.0);
        simple.sideGain = 0.016200000000000003 * t * b;
        simple.correctionWeight = 0.0;
        simple.rateRatio = imagerA.fastApproximation ? 2.08333e-05 * simple.sampleRate : simple.sampleRate / 48000.0;
        break;
    }
}

int Cx_Imager::usableChannels (const juce::AudioBuffer<double>& buffer) const
{
    return juce::jmin (buffer.getNumChannels(), channelCount);
}

void Cx_Imager::runImager (Stereo_Imager& imager, juce::AudioBuffer<double>& buffer, double afterGain)
{
    // The imagers are voiced for a signal 60 dB down.
    imager.ImagerProcess (buffer, inputGain, outputGain * afterGain);
}

void Cx_Imager::processPassOne (juce::AudioBuffer<double>& buffer)
{
    if (channelCount != 2 || usableChannels (buffer) < 2 || !(amount > 0.0))
        return;
    runImager (imagerA, buffer);
}

void Cx_Imager::processPassTwo (juce::AudioBuffer<double>& buffer, double gainFrom, double gainTo, bool widen)
{
    // A steady gain rides on imager B's output gain and the pass returns early, so the gain is not
    // applied twice. A changing gain runs imager B at unit gain and then ramps.
    const bool steady = gainFrom == gainTo;
    if (widen && channelCount == 2 && usableChannels (buffer) >= 2)
        switch (mode)
        {
        case 0:
        case 2:
            runImager (imagerB, buffer, steady ? gainTo : 1.0);
            if (steady)
                return;
            break;
        case 1:
            simple.process (buffer, 2);
            break;
        default:
            break;
        }
    applyGain (buffer, gainFrom, gainTo);
}

void Cx_Imager::Simple_Width::process (juce::AudioBuffer<double>& buffer, int channels) const
{
    if (channels < 2)
        return;
    double* left = buffer.getWritePointer (0);
    double* right = buffer.getWritePointer (1);
    const int n = buffer.getNumSamples();
    const double g = sideGain;
    const double c = correctionWeight;

    for (int i = 0; i < n; ++i)
    {
        const double l = left[i];
        const double r = right[i];
        // The sum outL + outR equals l + r, while the difference becomes (l - r)(1 + 2g).
        const double outL = l + g * (l - r);
        const double outR = r + g * (r - l);
        // Mode 1 sets correctionWeight to 0, so the subtracted term is zero there.
        left[i]
            = outL
              - c * rateRatio * juce::jlimit (0.0, 1.0, 0.666666666666666 + correctionSlope * (1.0 - std::abs (outL)));
        right[i]
            = outR
              - c * rateRatio * juce::jlimit (0.0, 1.0, 0.666666666666666 + correctionSlope * (1.0 - std::abs (outR)));
    }
}
