#include "dsp/filters/All_EQ_Component.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double pi = 3.14159265358979323846;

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
    b.K = std::tan (F * mb.reciprocalSampleRate * pi);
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

    if (channels == 2 && bandType == Band_Type::orfanidisPeak && variant == 0)
    {
        Master_OrfanidisCalc::processPair (orfanidisL, buffer.getWritePointer (0), orfanidisR,
                                           buffer.getWritePointer (1), numSamples);
        return;
    }
    const bool biquadPair = (bandType == Band_Type::orfanidisPeak && variant == 1)
                            || ((bandType == Band_Type::lowShelf || bandType == Band_Type::highShelf) && variant <= 1)
                            || ((bandType == Band_Type::lowPass || bandType == Band_Type::highPass) && variant == 0);
    if (channels == 2 && biquadPair && variant >= 0)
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
