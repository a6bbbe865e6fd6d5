#pragma once

#include "dsp/filters/Biquad.h"

#include <juce_audio_basics/juce_audio_basics.h>

// Peaking section designed with Orfanidis' prescribed-Nyquist-gain method, so the
// peak keeps its analog shape near the Nyquist frequency. Direct form I with a
// 1024-sample coefficient glide.
class Master_OrfanidisCalc
{
public:
    static constexpr int glideLength = 1024;

    struct Design
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
        double sampleRate = 48000.0;
        double bandwidthGainDivisor = 1.4142135623730951;
    };
    Design design;

    // mode 1 scales Q by 0.3 |gain| (proportional Q).
    void setParameter (const int& mode, const float& frequency, const float& q, const float& gainDb);
    void processSamples (double* samples, int count) noexcept;
    // Both sections over their own channel, the same result as each on its own.
    static void processPair (Master_OrfanidisCalc& a, double* samplesA, Master_OrfanidisCalc& b, double* samplesB,
                             int count) noexcept;
    void processAudio (juce::AudioBuffer<double>& buffer, const int& channel) noexcept;
    void reset() noexcept { x1 = x2 = y1 = y2 = 0.0; }

    const Biquad_Coefficients& getTargets() const noexcept { return target; }
    const Biquad_Coefficients& getCurrent() const noexcept { return current; }
    bool isGliding() const noexcept { return gliding; }
    const Biquad_Coefficients& getIncrement() const noexcept { return increment; }
    int getGlidePosition() const noexcept { return glidePosition; }
    // Samples the running glide still takes, the last one landing on the targets.
    int glideSamplesLeft() const noexcept { return glidePosition < glideLength - 1 ? glideLength - glidePosition : 1; }
    // After a pass elsewhere has run `samples` samples of the glide and reached `reached`: the glide goes on
    // from there, or ends on the targets when those samples finished it.
    void glideAdvanced (const Biquad_Coefficients& reached, int samples) noexcept;
    bool hasInputOffset() const noexcept { return inputOffsetOn; }
    // The last two inputs and outputs (x1 the latest).
    void getState (double& px1, double& px2, double& py1, double& py2) const noexcept
    {
        px1 = x1;
        px2 = x2;
        py1 = y1;
        py2 = y2;
    }
    void setState (double px1, double px2, double py1, double py2) noexcept
    {
        x1 = px1;
        x2 = px2;
        y1 = py1;
        y2 = py2;
    }

private:
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    Biquad_Coefficients target { 0.0, 0.0, 0.0, 0.0, 0.0 };
    bool inputOffsetOn = false;
    double inputOffset = 1e-16;
    int glidePosition = 0;
    Biquad_Coefficients increment { 0.0, 0.0, 0.0, 0.0, 0.0 };
    bool gliding = false;
    Biquad_Coefficients current { 1.0, 1.0, 1.0, 1.0, 1.0 };
};
