#include "dsp/filters/All_EQ_Component.h"
#include "dsp/filters/Biquad_Step.h"
#include "dsp/util/Lanes.h"
#include "dsp/util/Math_Constants.h"

#include <algorithm>
#include <cmath>

namespace
{
bool allFinite (std::initializer_list<float> values)
{
    for (float v : values)
        if (!std::isfinite (v))
            return false;
    return true;
}
} // namespace

All_EQ_Component::All_EQ_Component() = default;

All_EQ_Component::Channel_Values All_EQ_Component::valuesFor (int channel) const noexcept
{
    const bool right = channel == 1;
    Channel_Values v;
    v.frequency = frequency * (right ? rightFrequencyMultiplier : leftFrequencyMultiplier);
    v.q = (double) (q * (right ? rightQMultiplier : leftQMultiplier));
    v.gain = gain * (right ? rightGainMultiplier : leftGainMultiplier);
    return v;
}

double All_EQ_Component::clampFrequency (double f) const noexcept
{
    return std::clamp (f, 1.0, maxFrequencyRatio * sampleRate);
}

void All_EQ_Component::designBiquad (Master_Biquad& mb, int channel, int type)
{
    const auto v = valuesFor (channel);
    const double F = clampFrequency (v.frequency);
    auto& b = mb.biquad;
    b.filterType = type;
    b.reciprocalQ = 1.0 / v.q;
    b.shelfSlope = 1.0 / (v.q * 0.0847457627118644 + 0.18305084745762712);
    b.K = std::tan (F * mb.reciprocalSampleRate * Math_Constants::pi);
    b.gainDb = v.gain;
    b.calcBiquad();
    b.startGlide();
}

bool All_EQ_Component::updateParameter()
{
    if (!allFinite ({ frequency, q, gain, leftFrequencyMultiplier, leftQMultiplier, leftGainMultiplier,
                      rightFrequencyMultiplier, rightQMultiplier, rightGainMultiplier }))
        return false;
    if (valuesFor (0).q <= 0.0 || valuesFor (1).q <= 0.0)
        return false;

    switch (bandType)
    {
    case Band_Type::parametricPeak:
    {
        Master_ParametricEQ* sections[2] = { &parametricL, &parametricR };
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto v = valuesFor (ch);
            float designQ = (float) v.q;
            if (variant == 1 && v.gain != 0.0f)
                designQ = (float) (v.q * 0.3 * std::abs ((double) v.gain));
            if (designQ <= 0.0f)
                continue;
            sections[ch]->design ((float) clampFrequency (v.frequency), designQ, v.gain);
        }
        break;
    }
    case Band_Type::orfanidisPeak:
        if (variant == 0)
        {
            Master_OrfanidisCalc* sections[2] = { &orfanidisL, &orfanidisR };
            for (int ch = 0; ch < 2; ++ch)
            {
                const auto v = valuesFor (ch);
                const float F = (float) clampFrequency (v.frequency);
                const float Q = (float) v.q;
                sections[ch]->setParameter (0, F, Q, v.gain);
            }
        }
        else if (variant == 1)
        {
            designBiquad (biquadL, 0, 4);
            designBiquad (biquadR, 1, 4);
        }
        break;
    case Band_Type::frameworkPeak:
        if (variant == 0 || variant == 1)
            juceIIR.setParameter ((float) clampFrequency (frequency), q, gain,
                                  variant == 0 ? Juce_EQ_Type::Peak : Juce_EQ_Type::BandPass);
        break;
    case Band_Type::lowShelf:
    case Band_Type::highShelf:
        if (variant == 0 || variant == 1)
        {
            const int type
                = (bandType == Band_Type::lowShelf ? Biquad_Type::lowShelf : Biquad_Type::highShelf) + 2 * variant;
            designBiquad (biquadL, 0, type);
            designBiquad (biquadR, 1, type);
        }
        break;
    case Band_Type::lowPass:
    case Band_Type::highPass:
        if (variant == 0)
        {
            const int type = bandType == Band_Type::lowPass ? Biquad_Type::lowPass : Biquad_Type::highPass;
            designBiquad (biquadL, 0, type);
            designBiquad (biquadR, 1, type);
        }
        else if (variant == 1)
        {
            juceIIR.setParameter ((float) clampFrequency (frequency), q, gain,
                                  bandType == Band_Type::lowPass ? Juce_EQ_Type::LowPass : Juce_EQ_Type::HighPass);
        }
        break;
    case Band_Type::firstOrder:
        if (variant == 0)
        {
            revL.setCutoff (clampFrequency (valuesFor (0).frequency));
            revR.setCutoff (clampFrequency (valuesFor (1).frequency));
        }
        else if (variant == 1)
        {
            svfL.setCoefficients ((double) (int) clampFrequency (valuesFor (0).frequency), valuesFor (0).q);
            svfR.setCoefficients ((double) (int) clampFrequency (valuesFor (1).frequency), valuesFor (1).q);
        }
        break;
    default:
        break;
    }
    return true;
}

void All_EQ_Component::update_Gain()
{
    if (!allFinite ({ gain, leftGainMultiplier, rightGainMultiplier }))
        return;

    const bool biquadGain
        = ((bandType == Band_Type::lowShelf || bandType == Band_Type::highShelf) && (variant == 0 || variant == 1))
          || (bandType == Band_Type::orfanidisPeak && variant == 1);
    if (biquadGain)
    {
        Master_Biquad* sections[2] = { &biquadL, &biquadR };
        for (int ch = 0; ch < 2; ++ch)
        {
            auto& b = sections[ch]->biquad;
            b.gainDb = valuesFor (ch).gain;
            b.calcBiquad();
            b.startGlide();
        }
    }
    else if (bandType == Band_Type::orfanidisPeak && variant == 0)
    {
        updateParameter();
    }
}

bool All_EQ_Component::configure (int newType, int newVariant, float newFrequency, float newQ, float newGainDb)
{
    if (!allFinite ({ newFrequency, newQ, newGainDb }) || newQ <= 0.0f)
        return false;
    bandType = newType;
    variant = newVariant;
    frequency = newFrequency;
    q = newQ;
    gain = newGainDb;
    return updateParameter();
}

void All_EQ_Component::setLeftMultipliers (float frequencyMul, float qMul, float gainMul)
{
    leftFrequencyMultiplier = frequencyMul;
    leftQMultiplier = qMul;
    leftGainMultiplier = gainMul;
}

void All_EQ_Component::setRightMultipliers (float frequencyMul, float qMul, float gainMul)
{
    rightFrequencyMultiplier = frequencyMul;
    rightQMultiplier = qMul;
    rightGainMultiplier = gainMul;
}

void All_EQ_Component::prepareToPlay (double newSampleRate, int blockSize, int newNumChannels)
{
    if (!std::isfinite (newSampleRate) || newSampleRate <= 0.0 || newNumChannels < 0)
        return;

    sampleRate = newSampleRate;

    parametricL.sampleRate = parametricR.sampleRate = (float) newSampleRate;
    orfanidisL.design.sampleRate = orfanidisR.design.sampleRate = newSampleRate;

    biquadL.prepare (newSampleRate);
    biquadR.prepare (newSampleRate);

    juceIIR.prepare ({ newSampleRate, (juce::uint32) juce::jmax (0, blockSize), (juce::uint32) newNumChannels });

    revL.prepare (newSampleRate);
    revR.prepare (newSampleRate);

    svfSampleRateL = svfSampleRateR = newSampleRate;
    svfL.prepare (newSampleRate);
    svfR.prepare (newSampleRate);

    numChannels = newNumChannels;
}

bool All_EQ_Component::runsBiquadPair() const noexcept
{
    return (bandType == Band_Type::orfanidisPeak && variant == 1)
           || ((bandType == Band_Type::lowShelf || bandType == Band_Type::highShelf) && (variant == 0 || variant == 1))
           || ((bandType == Band_Type::lowPass || bandType == Band_Type::highPass) && variant == 0);
}

bool All_EQ_Component::selectsJuceIIR() const noexcept
{
    return (bandType == Band_Type::frameworkPeak && (variant == 0 || variant == 1))
           || ((bandType == Band_Type::lowPass || bandType == Band_Type::highPass) && variant == 1);
}

void All_EQ_Component::processAudio (juce::AudioBuffer<double>& buffer) noexcept
{
    const int numSamples = buffer.getNumSamples();
    if (numSamples <= 0 || buffer.getNumChannels() <= 0)
        return;

    if (selectsJuceIIR())
    {
        juceIIR.process (buffer);
        return;
    }

    // Left/right pairs: one instance per channel, mono or stereo only.
    if (numChannels != 1 && numChannels != 2)
        return;
    const int channels = std::min (buffer.getNumChannels(), numChannels);

    // A stereo section runs as a cascade of one: its pass keeps the state in registers.
    if (channels == 2 && buffer.getReadPointer (0) != buffer.getReadPointer (1) && cascadeKind (buffer) != 0)
    {
        All_EQ_Component* const self[] = { this };
        processCascade (self, 1, buffer);
        return;
    }
    if (channels == 2 && bandType == Band_Type::orfanidisPeak && variant == 0)
    {
        Master_OrfanidisCalc::processPair (orfanidisL, buffer.getWritePointer (0), orfanidisR,
                                           buffer.getWritePointer (1), numSamples);
        return;
    }
    if (channels == 2 && runsBiquadPair())
    {
        Biquad::processPair (biquadL.biquad, buffer.getWritePointer (0), biquadR.biquad, buffer.getWritePointer (1),
                             numSamples);
        return;
    }

    for (int ch = 0; ch < channels; ++ch)
    {
        double* data = buffer.getWritePointer (ch);
        const bool right = ch == 1;

        switch (bandType)
        {
        case Band_Type::parametricPeak:
            (right ? parametricR : parametricL).processSamples (data, numSamples);
            break;
        case Band_Type::orfanidisPeak:
            if (variant == 0)
                (right ? orfanidisR : orfanidisL).processSamples (data, numSamples);
            else if (variant == 1)
                (right ? biquadR : biquadL).biquad.processSamples (data, numSamples);
            break;
        case Band_Type::lowShelf:
        case Band_Type::highShelf:
            if (variant == 0 || variant == 1)
                (right ? biquadR : biquadL).biquad.processSamples (data, numSamples);
            break;
        case Band_Type::lowPass:
        case Band_Type::highPass:
            if (variant == 0)
                (right ? biquadR : biquadL).biquad.processSamples (data, numSamples);
            break;
        case Band_Type::firstOrder:
            if (variant == 0)
                (right ? revR : revL).processSamples (data, numSamples);
            else if (variant == 1)
                (right ? svfR : svfL).process (data, numSamples);
            break;
        default:
            break;
        }
    }
}

void All_EQ_Component::reset() noexcept
{
    for (auto* p : { &parametricL, &parametricR })
    {
        auto& r = p->record;
        r.x1 = r.x2 = r.y1 = r.y2 = 0.0;
    }
    orfanidisL.reset();
    orfanidisR.reset();
    biquadL.biquad.reset();
    biquadR.biquad.reset();
    juceIIR.reset();
    revL.prepare (revL.sampleRate);
    revR.prepare (revR.sampleRate);
    svfL.prepare (svfL.sampleRate);
    svfR.prepare (svfR.sampleRate);
}

bool All_EQ_Component::getTargetCoefficients (int channel, Biquad_Coefficients& out) const noexcept
{
    const bool right = channel == 1;
    if (selectsJuceIIR())
    {
        const double* c = juceIIR.getRawCoefficients();
        out = { c[0], c[1], c[2], c[3], c[4] };
        return true;
    }

    switch (bandType)
    {
    case Band_Type::parametricPeak:
    {
        const auto& r = (right ? parametricR : parametricL).record;
        out = { r.b0 / r.a0, r.b1 / r.a0, r.b2 / r.a0, r.a1 / r.a0, r.a2 / r.a0 };
        return true;
    }
    case Band_Type::orfanidisPeak:
        if (variant == 0)
        {
            out = (right ? orfanidisR : orfanidisL).getTargets();
            return true;
        }
        if (variant == 1)
        {
            out = (right ? biquadR : biquadL).biquad.getTargets();
            return true;
        }
        return false;
    case Band_Type::lowShelf:
    case Band_Type::highShelf:
        if (variant != 0 && variant != 1)
            return false;
        out = (right ? biquadR : biquadL).biquad.getTargets();
        return true;
    case Band_Type::lowPass:
    case Band_Type::highPass:
        if (variant != 0)
            return false;
        out = (right ? biquadR : biquadL).biquad.getTargets();
        return true;
    case Band_Type::firstOrder:
        if (variant != 0)
            return false;
        {
            const auto& r = right ? revR : revL;
            out = { r.b0, r.b1, 0.0, -r.a, 0.0 };
        }
        return true;
    default:
        return false;
    }
}

int All_EQ_Component::cascadeKind (const juce::AudioBuffer<double>& buffer) const noexcept
{
    if (numChannels != 2 || buffer.getNumChannels() < 2 || selectsJuceIIR())
        return 0;
    // A glide joins a pass only when both channels stand at the same place in it, as the pair loops need.
    if (bandType == Band_Type::orfanidisPeak && variant == 0)
    {
        if (orfanidisL.hasInputOffset() || orfanidisR.hasInputOffset() || !glidesInStep (orfanidisL, orfanidisR))
            return 0;
        return 1;
    }
    if (runsBiquadPair())
    {
        if (!glidesInStep (biquadL.biquad, biquadR.biquad))
            return 0;
        return 2;
    }
    return 0;
}

namespace
{
using Lanes::Doubles;
constexpr int maxPassSections = 4;
constexpr int maxPairPassSections = 4;

// One stereo section of a pass: its coefficients, their step per sample while gliding, and its state, left
// in the low lane. Direct form I keeps x1, x2, y1, y2 in s0..s3; transposed form II keeps z1, z2 in s0, s1.
struct Pass_Section
{
    Doubles<2> c0, c1, c2, c3, c4;
    Doubles<2> d0, d1, d2, d3, d4;
    Doubles<2> s0, s1, s2, s3;
};

// One section's coefficients, their step per sample while gliding, and its state, as locals on any register
// type (two lanes for a stereo section, four for two sections side by side). Each lane runs exactly the
// arithmetic of the section's own pair loop, in the same order. In a gliding pass every section steps its
// coefficients before each sample, as the glide loops do; a settled section's step is zero and leaves them exact.
// Vectors pass between inlined helpers only: the calling-convention note does not apply.
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif
template <typename V, bool DirectForm1, bool Glide> struct Section_Step
{
    V c0, c1, c2, c3, c4;
    V d0, d1, d2, d3, d4;
    V s0, s1, s2, s3;

    // A gliding section steps its coefficients before each sample.
    LANES_INLINE void stepCoefficients() noexcept
    {
        if constexpr (Glide)
        {
            c0 += d0;
            c1 += d1;
            c2 += d2;
            c3 += d3;
            c4 += d4;
        }
    }

    LANES_INLINE V tick (const V& x) noexcept
    {
        stepCoefficients();
        if constexpr (DirectForm1)
            return directForm1Step (c0, c1, c2, c3, c4, s0, s1, s2, s3, x);
        else
            return biquadStep (c0, c1, c2, c3, c4, s0, s1, x);
    }

    // Two samples in a row, the same arithmetic as two ticks. The direct form's state does not move: the
    // first sample overwrites the older values (s1, s3), so for the second one they are the latest.
    LANES_INLINE void tickTwo (V& first, V& second) noexcept
    {
        if constexpr (DirectForm1)
        {
            stepCoefficients();
            const V x = first;
            first = directForm1Output (c0, c1, c2, c3, c4, s0, s1, s2, s3, x);
            s1 = x;
            s3 = first;
            stepCoefficients();
            const V x2 = second;
            second = directForm1Output (c0, c1, c2, c3, c4, s1, s0, s3, s2, x2);
            s0 = x2;
            s2 = second;
        }
        else
        {
            first = tick (first);
            second = tick (second);
        }
    }
};

using Pass_Function = void (*) (Pass_Section*, double*, double*, int) noexcept;

// Two neighbouring sections of the same form in one four-lane register: the first one's left and right in
// the low lanes, the second one's in the high lanes, a few samples behind, so it takes the output the first
// one gave a few steps before. Every lane runs exactly the arithmetic of its section's own pair loop, in the same
// order. A few sections may run before the two, two lanes each, in step with the first of them.
LANES_INLINE void split (const Doubles<4>& q, Doubles<2>& low, Doubles<2>& high) noexcept
{
    low = Lanes::lowHalf (q);
    high = Lanes::highHalf (q);
}

// The low lanes of a, the high lanes of b.
LANES_INLINE Doubles<4> lowThenHigh (const Doubles<4>& a, const Doubles<4>& b) noexcept
{
    return Lanes::join (Lanes::lowHalf (a), Lanes::highHalf (b));
}

// The same recursion on the compiler's vector types, two or four lanes.
template <typename V, bool DirectForm1, bool Glide> struct Lane_Runner : Section_Step<V, DirectForm1, Glide>
{
    // Lanes that took a step without a sample of their own take it back: the high ones (HighBack) or the
    // low ones get their values from before the step again.
    template <bool HighBack> LANES_INLINE void takeBack (const Lane_Runner& before) noexcept
    {
        if constexpr (Glide)
        {
            this->c0 = keep<HighBack> (this->c0, before.c0);
            this->c1 = keep<HighBack> (this->c1, before.c1);
            this->c2 = keep<HighBack> (this->c2, before.c2);
            this->c3 = keep<HighBack> (this->c3, before.c3);
            this->c4 = keep<HighBack> (this->c4, before.c4);
        }
        this->s0 = keep<HighBack> (this->s0, before.s0);
        this->s1 = keep<HighBack> (this->s1, before.s1);
        this->s2 = keep<HighBack> (this->s2, before.s2);
        this->s3 = keep<HighBack> (this->s3, before.s3);
    }

    template <bool HighBack> static LANES_INLINE V keep (const V& now, const V& was) noexcept
    {
        return HighBack ? lowThenHigh (now, was) : lowThenHigh (was, now);
    }
};

template <bool DirectForm1, bool Glide>
LANES_INLINE Lane_Runner<Doubles<2>, DirectForm1, Glide> duoRunner (const Pass_Section& s) noexcept
{
    return { { s.c0, s.c1, s.c2, s.c3, s.c4, s.d0, s.d1, s.d2, s.d3, s.d4, s.s0, s.s1, s.s2, s.s3 } };
}

template <bool DirectForm1, bool Glide>
LANES_INLINE void keepDuo (const Lane_Runner<Doubles<2>, DirectForm1, Glide>& r, Pass_Section& s) noexcept
{
    if constexpr (Glide)
    {
        s.c0 = r.c0;
        s.c1 = r.c1;
        s.c2 = r.c2;
        s.c3 = r.c3;
        s.c4 = r.c4;
    }
    s.s0 = r.s0;
    s.s1 = r.s1;
    s.s2 = r.s2;
    s.s3 = r.s3;
}

template <bool DirectForm1, bool Glide>
LANES_INLINE Lane_Runner<Doubles<4>, DirectForm1, Glide> quadRunner (const Pass_Section& a,
                                                                     const Pass_Section& b) noexcept
{
    return { { Lanes::join (a.c0, b.c0), Lanes::join (a.c1, b.c1), Lanes::join (a.c2, b.c2), Lanes::join (a.c3, b.c3),
               Lanes::join (a.c4, b.c4), Lanes::join (a.d0, b.d0), Lanes::join (a.d1, b.d1), Lanes::join (a.d2, b.d2),
               Lanes::join (a.d3, b.d3), Lanes::join (a.d4, b.d4), Lanes::join (a.s0, b.s0), Lanes::join (a.s1, b.s1),
               Lanes::join (a.s2, b.s2), Lanes::join (a.s3, b.s3) } };
}

template <bool DirectForm1, bool Glide>
LANES_INLINE void keepQuad (const Lane_Runner<Doubles<4>, DirectForm1, Glide>& r, Pass_Section& a,
                            Pass_Section& b) noexcept
{
    if constexpr (Glide)
    {
        split (r.c0, a.c0, b.c0);
        split (r.c1, a.c1, b.c1);
        split (r.c2, a.c2, b.c2);
        split (r.c3, a.c3, b.c3);
        split (r.c4, a.c4, b.c4);
    }
    split (r.s0, a.s0, b.s0);
    split (r.s1, a.s1, b.s1);
    split (r.s2, a.s2, b.s2);
    split (r.s3, a.s3, b.s3);
}

// One step of the register pair, its output kept as the latest of the last Lag.
template <int Lag, typename Runner>
LANES_INLINE Doubles<4> lagStep (Runner& runner, const Doubles<4>& x, Doubles<4>* history) noexcept
{
    const Doubles<4> y = runner.tick (x);
    for (int k = Lag - 1; k > 0; --k)
        history[k] = history[k - 1];
    history[0] = y;
    return y;
}

// Sample i through the sections before the pair.
template <int Singles, typename A, typename B>
LANES_INLINE Doubles<2> duoInput (A& a, B& b, const double* left, const double* right, int i) noexcept
{
    Doubles<2> x = Lanes::make (left[i], right[i]);
    if constexpr (Singles > 0)
        x = a.tick (x);
    if constexpr (Singles > 1)
        x = b.tick (x);
    return x;
}

// Up to two single sections (their forms in the bits of Kinds), then the two of the register (Duo_Form:
// direct form I when true). The block needs at least one sample.
template <unsigned Kinds, int Singles, bool DuoDirect, bool Glide>
LANES_INLINE void runDuoPass (Pass_Section* sections, double* left, double* right, int n) noexcept
{
    static_assert (Singles >= 0 && Singles <= 2, "up to two sections before the pair");
    auto a = duoRunner<(Kinds & 1u) != 0, Glide> (sections[0]);
    auto b = duoRunner<(Kinds & 2u) != 0, Glide> (sections[Singles > 1 ? 1 : 0]);
    auto q = quadRunner<DuoDirect, Glide> (sections[Singles], sections[Singles + 1]);

    // The second section runs Lag samples behind the first, its input coming from a step Lag steps back, so that a
    // step need not wait for the one just before it: the direct form, whose input term starts its sum, needs a lag
    // of three for that, the transposed form one.
    constexpr int Lag = DuoDirect ? 3 : 1;
    Doubles<4> history[static_cast<std::size_t> (Lag)] = {}; // the last Lag steps' outputs, the latest first
    int t = 0;
    // The first Lag steps: the second section has nothing yet, and its lanes take each step back (as do the
    // first section's once a block shorter than the lag runs out).
    for (; t < Lag; ++t)
    {
        const auto before = q;
        const bool first = t < n;
        const Doubles<2> earlier = Lanes::lowHalf (history[Lag - 1]);
        lagStep<Lag> (q, Lanes::join (first ? duoInput<Singles> (a, b, left, right, t) : earlier, earlier), history);
        if (first)
            q.template takeBack<true> (before);
        else
            q = before;
    }
    // Two samples a turn where the lag lets both inputs be known before either step (the state stays put).
    if constexpr (Lag >= 2 && Singles == 0)
        for (; t + 1 < n; t += 2)
        {
            Doubles<4> x = Lanes::join (Lanes::make (left[t], right[t]), Lanes::lowHalf (history[Lag - 1]));
            Doubles<4> z = Lanes::join (Lanes::make (left[t + 1], right[t + 1]), Lanes::lowHalf (history[Lag - 2]));
            q.tickTwo (x, z);
            for (int k = Lag - 1; k > 1; --k)
                history[k] = history[k - 2];
            history[1] = x;
            history[0] = z;
            left[t - Lag] = x[2];
            right[t - Lag] = x[3];
            left[t + 1 - Lag] = z[2];
            right[t + 1 - Lag] = z[3];
        }
#pragma GCC unroll 2
    for (; t < n; ++t)
    {
        const Doubles<4> y = lagStep<Lag> (
            q, Lanes::join (duoInput<Singles> (a, b, left, right, t), Lanes::lowHalf (history[Lag - 1])), history);
        const Doubles<2> out = Lanes::highHalf (y);
        left[t - Lag] = out[0];
        right[t - Lag] = out[1];
    }
    // The second section's last Lag samples: now the first one has nothing and takes each step back.
    for (t = std::max (t, Lag); t < n + Lag; ++t)
    {
        const auto before = q;
        // Lanes that take their step back may take any input: the one the second section takes.
        const Doubles<2> earlier = Lanes::lowHalf (history[Lag - 1]);
        const Doubles<4> y = lagStep<Lag> (q, Lanes::join (earlier, earlier), history);
        q.template takeBack<false> (before);
        const Doubles<2> out = Lanes::highHalf (y);
        left[t - Lag] = out[0];
        right[t - Lag] = out[1];
    }

    if constexpr (Singles > 0)
        keepDuo (a, sections[0]);
    if constexpr (Singles > 1)
        keepDuo (b, sections[1]);
    keepQuad (q, sections[Singles], sections[Singles + 1]);
}

#define CASCADE_DUO(form)                                                                                              \
    LANES_CLONES void runDuo_##form (Pass_Section* s, double* l, double* r, int n) noexcept                            \
    {                                                                                                                  \
        runDuoPass<0, 0, form != 0, false> (s, l, r, n);                                                               \
    }                                                                                                                  \
    LANES_CLONES void runGlideDuo_##form (Pass_Section* s, double* l, double* r, int n) noexcept                       \
    {                                                                                                                  \
        runDuoPass<0, 0, form != 0, true> (s, l, r, n);                                                                \
    }
CASCADE_DUO (0)
CASCADE_DUO (1)
#undef CASCADE_DUO

// By the pair's form (transposed, direct).
const Pass_Function duoPasses[2] = { runDuo_0, runDuo_1 };
const Pass_Function glideDuoPasses[2] = { runGlideDuo_0, runGlideDuo_1 };

template <unsigned Kinds, int N, bool Glide>
LANES_INLINE void runPass (Pass_Section* sections, double* left, double* right, int n) noexcept
{
    static_assert (N >= 1 && N <= 4, "one to four sections a pass");
    // The sections take turns on every sample instead of each running the whole block, so their state stays in
    // registers.
    auto a = duoRunner<(Kinds & 1u) != 0, Glide> (sections[0]);
    auto b = duoRunner<(Kinds & 2u) != 0, Glide> (sections[N > 1 ? 1 : 0]);
    auto c = duoRunner<(Kinds & 4u) != 0, Glide> (sections[N > 2 ? 2 : 0]);
    auto d = duoRunner<(Kinds & 8u) != 0, Glide> (sections[N > 3 ? 3 : 0]);
    int i = 0;
    for (; i + 1 < n; i += 2)
    {
        Doubles<2> x = Lanes::make (left[i], right[i]), z = Lanes::make (left[i + 1], right[i + 1]);
        a.tickTwo (x, z);
        if constexpr (N > 1)
            b.tickTwo (x, z);
        if constexpr (N > 2)
            c.tickTwo (x, z);
        if constexpr (N > 3)
            d.tickTwo (x, z);
        left[i] = x[0];
        right[i] = x[1];
        left[i + 1] = z[0];
        right[i + 1] = z[1];
    }
    if (i < n)
    {
        const Doubles<2> x = Lanes::tickThrough<N> (Lanes::make (left[i], right[i]), a, b, c, d);
        left[i] = x[0];
        right[i] = x[1];
    }
    keepDuo (a, sections[0]);
    if constexpr (N > 1)
        keepDuo (b, sections[1]);
    if constexpr (N > 2)
        keepDuo (c, sections[2]);
    if constexpr (N > 3)
        keepDuo (d, sections[3]);
}

// Plain functions per shape, so each gets the AVX and baseline clones (a template cannot).
#define CASCADE_PASS(kinds, count)                                                                                     \
    LANES_CLONES void runPass_##count##_##kinds (Pass_Section* s, double* l, double* r, int n) noexcept                \
    {                                                                                                                  \
        runPass<kinds, count, false> (s, l, r, n);                                                                     \
    }                                                                                                                  \
    LANES_CLONES void runGlidePass_##count##_##kinds (Pass_Section* s, double* l, double* r, int n) noexcept           \
    {                                                                                                                  \
        runPass<kinds, count, true> (s, l, r, n);                                                                      \
    }
CASCADE_PASS (0, 1)
CASCADE_PASS (1, 1)
CASCADE_PASS (0, 2)
CASCADE_PASS (1, 2)
CASCADE_PASS (2, 2)
CASCADE_PASS (3, 2)
CASCADE_PASS (0, 3)
CASCADE_PASS (1, 3)
CASCADE_PASS (2, 3)
CASCADE_PASS (3, 3)
CASCADE_PASS (4, 3)
CASCADE_PASS (5, 3)
CASCADE_PASS (6, 3)
CASCADE_PASS (7, 3)
CASCADE_PASS (0, 4)
CASCADE_PASS (1, 4)
CASCADE_PASS (2, 4)
CASCADE_PASS (3, 4)
CASCADE_PASS (4, 4)
CASCADE_PASS (5, 4)
CASCADE_PASS (6, 4)
CASCADE_PASS (7, 4)
CASCADE_PASS (8, 4)
CASCADE_PASS (9, 4)
CASCADE_PASS (10, 4)
CASCADE_PASS (11, 4)
CASCADE_PASS (12, 4)
CASCADE_PASS (13, 4)
CASCADE_PASS (14, 4)
CASCADE_PASS (15, 4)
#undef CASCADE_PASS

const Pass_Function passOfOne[] = { runPass_1_0, runPass_1_1 };
const Pass_Function passOfTwo[] = { runPass_2_0, runPass_2_1, runPass_2_2, runPass_2_3 };
const Pass_Function passOfThree[]
    = { runPass_3_0, runPass_3_1, runPass_3_2, runPass_3_3, runPass_3_4, runPass_3_5, runPass_3_6, runPass_3_7 };
const Pass_Function glidePassOfOne[] = { runGlidePass_1_0, runGlidePass_1_1 };
const Pass_Function glidePassOfTwo[] = { runGlidePass_2_0, runGlidePass_2_1, runGlidePass_2_2, runGlidePass_2_3 };
const Pass_Function glidePassOfThree[] = { runGlidePass_3_0, runGlidePass_3_1, runGlidePass_3_2, runGlidePass_3_3,
                                           runGlidePass_3_4, runGlidePass_3_5, runGlidePass_3_6, runGlidePass_3_7 };
const Pass_Function passOfFour[]
    = { runPass_4_0, runPass_4_1, runPass_4_2,  runPass_4_3,  runPass_4_4,  runPass_4_5,  runPass_4_6,  runPass_4_7,
        runPass_4_8, runPass_4_9, runPass_4_10, runPass_4_11, runPass_4_12, runPass_4_13, runPass_4_14, runPass_4_15 };
const Pass_Function glidePassOfFour[]
    = { runGlidePass_4_0,  runGlidePass_4_1,  runGlidePass_4_2,  runGlidePass_4_3, runGlidePass_4_4,  runGlidePass_4_5,
        runGlidePass_4_6,  runGlidePass_4_7,  runGlidePass_4_8,  runGlidePass_4_9, runGlidePass_4_10, runGlidePass_4_11,
        runGlidePass_4_12, runGlidePass_4_13, runGlidePass_4_14, runGlidePass_4_15 };

// How a run of stereo sections splits into passes: the split that costs the least per sample, of which only
// the first pass is taken here, the rest is chosen again from where it ends. The costs are the instructions
// per sample measured for passes of one to three sections and for two of one form sharing a register; a
// pass of four is priced below its instructions (about 47), since its sections' recursions overlap and it
// measured faster than two passes.
struct Pass_Choice
{
    int size;
    bool pair;
};

constexpr int maxLookAhead = 16;

Pass_Choice firstPass (const int* forms, int length) noexcept
{
    constexpr int passCost[maxPairPassSections + 1] = { 0, 19, 27, 38, 40 };
    constexpr int pairCost = 25;
    int best[maxLookAhead + 1];
    Pass_Choice first[maxLookAhead + 1];
    best[length] = 0;
    for (int j = length - 1; j >= 0; --j)
    {
        best[j] = passCost[1] + best[j + 1];
        first[j] = { 1, false };
        for (int size = 2; size <= maxPairPassSections && j + size <= length; ++size)
            if (passCost[size] + best[j + size] < best[j])
            {
                best[j] = passCost[size] + best[j + size];
                first[j] = { size, false };
            }
        if (j + 2 <= length && forms[j] == forms[j + 1] && pairCost + best[j + 2] <= best[j])
        {
            best[j] = pairCost + best[j + 2];
            first[j] = { 2, true };
        }
    }
    return first[0];
}

Doubles<2> pairOf (const Biquad_Coefficients& l, const Biquad_Coefficients& r,
                   double Biquad_Coefficients::*field) noexcept
{
    return Lanes::make (l.*field, r.*field);
}

// The coefficients a section's next sample starts from and their step (zero when settled).
template <typename Section> void loadCoefficients (Pass_Section& s, const Section& l, const Section& r) noexcept
{
    const bool gliding = l.isGliding();
    const auto& cL = gliding ? l.getCurrent() : l.getTargets();
    const auto& cR = gliding ? r.getCurrent() : r.getTargets();
    s.c0 = pairOf (cL, cR, &Biquad_Coefficients::b0);
    s.c1 = pairOf (cL, cR, &Biquad_Coefficients::b1);
    s.c2 = pairOf (cL, cR, &Biquad_Coefficients::b2);
    s.c3 = pairOf (cL, cR, &Biquad_Coefficients::a1);
    s.c4 = pairOf (cL, cR, &Biquad_Coefficients::a2);
    const Biquad_Coefficients none { 0.0, 0.0, 0.0, 0.0, 0.0 };
    const auto& dL = gliding ? l.getIncrement() : none;
    const auto& dR = gliding ? r.getIncrement() : none;
    s.d0 = pairOf (dL, dR, &Biquad_Coefficients::b0);
    s.d1 = pairOf (dL, dR, &Biquad_Coefficients::b1);
    s.d2 = pairOf (dL, dR, &Biquad_Coefficients::b2);
    s.d3 = pairOf (dL, dR, &Biquad_Coefficients::a1);
    s.d4 = pairOf (dL, dR, &Biquad_Coefficients::a2);
}

// Hands the coefficients a gliding pass reached back to the section.
template <typename Section> void glideAdvanced (const Pass_Section& s, Section& l, Section& r, int samples) noexcept
{
    if (!l.isGliding())
        return;
    Biquad_Coefficients cL, cR;
    Lanes::split (s.c0, cL.b0, cR.b0);
    Lanes::split (s.c1, cL.b1, cR.b1);
    Lanes::split (s.c2, cL.b2, cR.b2);
    Lanes::split (s.c3, cL.a1, cR.a1);
    Lanes::split (s.c4, cL.a2, cR.a2);
    l.glideAdvanced (cL, samples);
    r.glideAdvanced (cR, samples);
}
} // namespace

void All_EQ_Component::processCascade (All_EQ_Component* const* bands, int count,
                                       juce::AudioBuffer<double>& buffer) noexcept
{
    const int n = buffer.getNumSamples();
    if (bands == nullptr || n <= 0)
        return;
    // Both lanes must be channels of their own.
    const bool pairs = buffer.getNumChannels() >= 2 && buffer.getReadPointer (0) != buffer.getReadPointer (1);

    int index = 0;
    while (index < count)
    {
        // The run of stereo sections from here (as far as the look-ahead goes) and their forms.
        int forms[maxLookAhead];
        int run = 0;
        while (index + run < count && run < maxLookAhead)
        {
            auto* band = bands[index + run];
            const int kind = band != nullptr && pairs ? band->cascadeKind (buffer) : 0;
            if (kind == 0)
                break;
            forms[run++] = kind;
        }
        if (run == 0)
        {
            if (bands[index] != nullptr)
                bands[index]->processAudio (buffer);
            ++index;
            continue;
        }

        const Pass_Choice choice = firstPass (forms, run);
        const int duoAt = choice.pair ? 0 : -1;
        int size = choice.size;
        All_EQ_Component* group[maxPassSections];
        unsigned kinds = 0;
        for (int k = 0; k < size; ++k)
        {
            group[k] = bands[index + k];
            if (forms[k] == 1)
                kinds |= 1u << k;
        }

        Pass_Section sections[maxPassSections];
        for (int k = 0; k < size; ++k)
        {
            auto& s = sections[k];
            const auto* band = group[k];
            if (((kinds >> k) & 1u) != 0)
            {
                double x1L, x2L, y1L, y2L, x1R, x2R, y1R, y2R;
                band->orfanidisL.getState (x1L, x2L, y1L, y2L);
                band->orfanidisR.getState (x1R, x2R, y1R, y2R);
                s.s0 = Lanes::make (x1L, x1R);
                s.s1 = Lanes::make (x2L, x2R);
                s.s2 = Lanes::make (y1L, y1R);
                s.s3 = Lanes::make (y2L, y2R);
            }
            else
            {
                const auto& bL = band->biquadL.biquad;
                const auto& bR = band->biquadR.biquad;
                s.s0 = Lanes::make (bL.getZ1(), bR.getZ1());
                s.s1 = Lanes::make (bL.getZ2(), bR.getZ2());
                s.s2 = s.s3 = Doubles<2>::expand (0.0);
            }
        }

        // The block in stretches over which no glide ends: a glide's last sample closes a stretch, and the
        // sections settled from there on run without steps.
        double* left = buffer.getWritePointer (0);
        double* right = buffer.getWritePointer (1);
        for (int done = 0; done < n;)
        {
            int length = n - done;
            bool glide = false;
            for (int k = 0; k < size; ++k)
            {
                auto* band = group[k];
                const bool directForm1 = ((kinds >> k) & 1u) != 0;
                if (directForm1)
                    loadCoefficients (sections[k], band->orfanidisL, band->orfanidisR);
                else
                    loadCoefficients (sections[k], band->biquadL.biquad, band->biquadR.biquad);
                const bool gliding = directForm1 ? band->orfanidisL.isGliding() : band->biquadL.biquad.isGliding();
                if (gliding)
                {
                    glide = true;
                    length = std::min (length, directForm1 ? band->orfanidisL.glideSamplesLeft()
                                                           : band->biquadL.biquad.glideSamplesLeft());
                }
            }

            if (duoAt >= 0)
            {
                (glide ? glideDuoPasses : duoPasses)[kinds & 1u](sections, left + done, right + done, length);
            }
            else
            {
                const auto* table = size == 1   ? (glide ? glidePassOfOne : passOfOne)
                                    : size == 2 ? (glide ? glidePassOfTwo : passOfTwo)
                                    : size == 3 ? (glide ? glidePassOfThree : passOfThree)
                                                : (glide ? glidePassOfFour : passOfFour);
                table[kinds](sections, left + done, right + done, length);
            }

            if (glide)
                for (int k = 0; k < size; ++k)
                {
                    auto* band = group[k];
                    if (((kinds >> k) & 1u) != 0)
                        glideAdvanced (sections[k], band->orfanidisL, band->orfanidisR, length);
                    else
                        glideAdvanced (sections[k], band->biquadL.biquad, band->biquadR.biquad, length);
                }
            done += length;
        }

        // Block end, as each section's own loop leaves it: the latest values flushed when tiny.
        for (int k = 0; k < size; ++k)
        {
            const auto& s = sections[k];
            auto* band = group[k];
            double l0, r0, l1, r1;
            Lanes::split (s.s0, l0, r0);
            Lanes::split (s.s1, l1, r1);
            if (((kinds >> k) & 1u) != 0)
            {
                double l2, r2, l3, r3;
                Lanes::split (s.s2, l2, r2);
                Lanes::split (s.s3, l3, r3);
                band->orfanidisL.setState (flushedDirectForm1 (l0), l1, flushedDirectForm1 (l2), l3);
                band->orfanidisR.setState (flushedDirectForm1 (r0), r1, flushedDirectForm1 (r2), r3);
            }
            else
            {
                band->biquadL.biquad.setState (flushedTransposed (l0), flushedTransposed (l1));
                band->biquadR.biquad.setState (flushedTransposed (r0), flushedTransposed (r1));
            }
        }
        index += size;
    }
}
