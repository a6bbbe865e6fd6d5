#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Width processor: shapes the side signal (L - R) through sine folding and a
// raised-cosine shaper while the mid signal (L + R) passes untouched. Negative
// amounts narrow, positive amounts widen.
class Stereo_Imager
{
public:
    Stereo_Imager();

    // Stores rate and channel count, clears the tracker and recomputes the
    // derived values from the stored amounts.
    void prepareToPlay (double newSampleRate, int numChannels);

    static constexpr double maxAmount = 100.0;

    // Sets the width amount and the tracker (side DC follower) amount and
    // recomputes drive, mix, rate ratio and tracker coefficient. Non-finite
    // amounts or amounts beyond maxAmount are refused.
    void setAmount (double newAmount, double newTrackerAmount);

    // Processes the first two channels in place, the input scaled by inputGain before and the output by
    // outputGain after in the same pass; a one-channel buffer is treated as a pair of the same channel.
    void ImagerProcess (juce::AudioBuffer<double>& buffer, double inputGain = 1.0, double outputGain = 1.0);

    // Polynomial sine and cosine instead of the library functions.
    bool fastApproximation = true;

    double getSampleRate() const { return sampleRate; }
    int getNumChannels() const { return channelCount; }
    double getAmount() const { return amount; }
    double getTrackerAmount() const { return trackerAmount; }
    double getDrive() const { return drive; }
    double getMix() const { return mix; }
    double getRateRatio() const { return rateRatio; }
    double getTrackerCoefficient() const { return trackerCoefficient; }
    double getTrackerState() const { return tracker; }

private:
    void updateDerived();
    template <bool Fast> void run (double* left, double* right, int n, double inputGain, double outputGain);

    double sampleRate = 48000.0;
    int channelCount = 2;
    double tracker = 0.0;
    static constexpr double shaperScale = juce::MathConstants<double>::pi;
    static constexpr double angleLimit = juce::MathConstants<double>::halfPi;
    double drive = 1.0;
    double mix = 1.0;
    double rateRatio = 1.0;
    double trackerCoefficient = 1.0;
    double amount = 0.2;
    double trackerAmount = 0.2;
};
