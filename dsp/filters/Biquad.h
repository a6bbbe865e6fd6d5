#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Normalised second-order coefficients (a0 = 1).
struct Biquad_Coefficients
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;

    bool operator== (const Biquad_Coefficients& o) const noexcept
    {
        return b0 == o.b0 && b1 == o.b1 && b2 == o.b2 && a1 == o.a1 && a2 == o.a2;
    }
};

// Starts a glide from the coefficients in use towards the targets: each coefficient's step per sample is its
// distance times `step` (one over the glide's length). Settled on targets equal to the coefficients in use there
// is nothing to glide (it would add zero throughout): the section stays settled. Shared by the sections that glide
// their coefficients.
inline void startCoefficientGlide (const Biquad_Coefficients& current, const Biquad_Coefficients& target, double step,
                                   Biquad_Coefficients& increment, bool& gliding, int& glidePosition) noexcept
{
    if (!gliding && current == target)
        return;
    glidePosition = 0;
    increment.b0 = (target.b0 - current.b0) * step;
    increment.b1 = (target.b1 - current.b1) * step;
    increment.b2 = (target.b2 - current.b2) * step;
    increment.a1 = (target.a1 - current.a1) * step;
    increment.a2 = (target.a2 - current.a2) * step;
    gliding = true;
}

// A glide that a pass elsewhere has run `samples` samples of, reaching `reached`: it goes on from there, or
// ends on the targets when those samples finished it. Shared by the sections that glide their coefficients.
inline void advanceCoefficientGlide (Biquad_Coefficients& current, const Biquad_Coefficients& target, bool& gliding,
                                     int& glidePosition, int samplesLeft, const Biquad_Coefficients& reached,
                                     int samples) noexcept
{
    if (!gliding || samples <= 0)
        return;
    if (samples >= samplesLeft)
    {
        current = target;
        gliding = false;
    }
    else
        current = reached;
    glidePosition += samples;
}

// Whether two sections' glides stand at the same place (both settled, or both gliding at the same sample), so that a
// loop running both takes the same branch for both on every sample. Shared by the sections that glide their
// coefficients.
template <typename Section> bool glidesInStep (const Section& a, const Section& b) noexcept
{
    return a.isGliding() == b.isGliding() && (!a.isGliding() || a.getGlidePosition() == b.getGlidePosition());
}

// Whether two sections can run in one loop, each over a channel of its own: two recursions side by side run faster
// than one after the other.
template <typename Section>
bool runTogether (const Section& a, const double* samplesA, const Section& b, const double* samplesB,
                  int count) noexcept
{
    return samplesA != nullptr && samplesB != nullptr && samplesA != samplesB && count >= 0 && glidesInStep (a, b);
}

// The filter types of Biquad.
namespace Biquad_Type
{
enum : int
{
    lowPass = 0,
    highPass,
    bandPass,
    notch,
    peak,
    lowShelf, // slope from shelfSlope
    highShelf, // slope from shelfSlope
    lowShelfQ, // slope from reciprocalQ
    highShelfQ // slope from reciprocalQ
};
} // namespace Biquad_Type

// Second-order section in transposed direct form II. New coefficients are
// reached through a linear glide over 1024 samples so setting changes never step.
//
// Types: 0 low-pass, 1 high-pass, 2 band-pass, 3 notch, 4 peak,
// 5 low shelf (slope from shelfSlope), 6 high shelf (slope from shelfSlope),
// 7 low shelf (slope from reciprocalQ), 8 high shelf (slope from reciprocalQ).
class Biquad
{
public:
    static constexpr int glideLength = 1024;

    // Inputs of calcBiquad, written by the owner.
    int filterType = 0;
    double K = 0.5; // tan (pi f / fs)
    double reciprocalQ = 0.707;
    double gainDb = 0.0; // sign selects boost or cut
    double shelfSlope = 0.5; // types 5 and 6 only

    // Recomputes the target coefficients; state and glide are untouched.
    // An unknown type keeps the previous targets.
    void calcBiquad();

    // Starts a 1024-sample glide from the coefficients in use towards the targets. Settled on targets equal
    // to the coefficients in use, there is nothing to glide (the glide would add zero for 1024 samples): it
    // stays settled, which the owners that re-apply unchanged settings every block rely on.
    void startGlide();

    // Filters in place.
    void processSamples (double* samples, int count) noexcept;
    // Both filters over their own channel, the same result as each on its own.
    static void processPair (Biquad& a, double* samplesA, Biquad& b, double* samplesB, int count) noexcept;

    void reset() noexcept { z1 = z2 = 0.0; }

    const Biquad_Coefficients& getTargets() const noexcept { return target; }
    const Biquad_Coefficients& getCurrent() const noexcept { return current; }
    // The coefficients the next sample would start from.
    const Biquad_Coefficients& getActive() const noexcept { return gliding ? current : target; }
    bool isGliding() const noexcept { return gliding; }
    int getGlidePosition() const noexcept { return glidePosition; }
    const Biquad_Coefficients& getIncrement() const noexcept { return increment; }
    // Samples the running glide still takes, the last one landing on the targets.
    int glideSamplesLeft() const noexcept { return glidePosition < glideLength - 1 ? glideLength - glidePosition : 1; }
    // After a pass elsewhere has run `samples` samples of the glide and reached `reached`: the glide goes on
    // from there, or ends on the targets when those samples finished it.
    void glideAdvanced (const Biquad_Coefficients& reached, int samples) noexcept;
    double getZ1() const noexcept { return z1; }
    double getZ2() const noexcept { return z2; }
    void setState (double newZ1, double newZ2) noexcept
    {
        z1 = newZ1;
        z2 = newZ2;
    }

private:
    Biquad_Coefficients target;
    Biquad_Coefficients current { 1.0, 1.0, 1.0, 1.0, 1.0 };
    Biquad_Coefficients increment { 0.0, 0.0, 0.0, 0.0, 0.0 };
    int glidePosition = 0;
    bool gliding = false;
    double z1 = 0.0, z2 = 0.0;
};

// One Biquad plus the reciprocal sample rate its owner uses for the frequency term.
class Master_Biquad
{
public:
    double reciprocalSampleRate = 0.1;
    Biquad biquad;

    // Stores 1/fs and restarts a glide towards the unchanged targets.
    void prepare (double sampleRate);

    void process (juce::AudioBuffer<double>& buffer, const int& channel) noexcept;
};
