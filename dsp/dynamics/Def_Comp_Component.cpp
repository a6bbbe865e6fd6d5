/*
 * Builds one compressor engine with table-read dB conversion, the imager's fast approximation on,
 * and glue forcing and glue make-up off, then on each preparation re-derives the engine's
 * arguments from the flavour type and preamp mode. prepareToPlay has to run before processAudio so
 * the engine has a rate and the voicing is applied. set_Def_Comp_Params can be called again after
 * the model fields change.
 */
#include "dsp/dynamics/Def_Comp_Component.h"

#include <cmath>

Def_Comp_Component::Def_Comp_Component (int hostKind)
    : engine (std::make_unique<All_Comp_Component> (hostKind))
{
    engine->setDbTableLookup (true);
    engine->imager.fastApproximation = true;
    engine->glueForced = false;
    engine->glueMakeupEnable = false;
}

Def_Comp_Component::~Def_Comp_Component() = default;

void Def_Comp_Component::prepareToPlay (double sampleRate, int blockSize, int numChannels)
{
    // A non-positive, NaN or infinite rate, an empty block or a negative channel count leaves the
    // engine and voicing as they were.
    if (!(sampleRate > 0.0) || !std::isfinite (sampleRate) || blockSize <= 0 || numChannels < 0)
        return;
    channelCount = numChannels;
    engine->prepareToPlay (sampleRate, blockSize, numChannels);
    set_Def_Comp_Params();
}

bool Def_Comp_Component::set_Def_Comp_Params()
{
    // Every check runs before any member is written, so a failed call leaves thresholdBase and
    // algorithm untouched.
    if (flavourType < 1 || flavourType > 6 || preampMode < 0 || preampMode > 3)
        return false;
    if (!std::isfinite (attackOffset) || !std::isfinite (releaseOffset) || !std::isfinite (highPassBase)
        || !std::isfinite (highPassOffset) || !std::isfinite (glueBase))
        return false;

    if (routing < 0 || routing > 2)
        return false;

    // Indexed by preamp mode 0..2 only: mode 3 keeps the previous algorithm for flavour types 1, 2
    // and 4. For example, flavour 2 with mode 1 gives algorithm 4.
    static constexpr int type1Algorithms[3] = { 4, 3, 2 };
    static constexpr int type2Algorithms[3] = { 3, 4, 3 };
    static constexpr int type4Algorithms[3] = { 4, 3, 4 };

    const int m = preampMode;
    switch (flavourType)
    {
    case 1:
        thresholdBase = 0.0;
        if (m < 3)
            algorithm = type1Algorithms[m];
        break;
    case 2:
        thresholdBase = -16.0;
        if (m < 3)
            algorithm = type2Algorithms[m];
        break;
    case 3:
        thresholdBase = 5.0;
        algorithm = 2;
        break;
    case 4:
        thresholdBase = -20.0;
        if (m < 3)
            algorithm = type4Algorithms[m];
        break;
    case 5:
        thresholdBase = 9.0;
        algorithm = 5;
        break;
    default:
        thresholdBase = -29.0;
        algorithm = 1;
        break;
    }
    // For example, flavour 5 gives 9 - 60 = -51.
    const double threshold = thresholdBase - 60.0;

    // These four tables take mode 3 too: mode 1 gives ratio 1.02, glue type 3, glue scale 40 times
    // glueBase and a mix of 12.5.
    static constexpr double ratios[4] = { 1.03, 1.02, 1.03, 1.02 };
    static constexpr int glueTypes[4] = { 2, 3, 1, 1 };
    static constexpr double glueScales[4] = { 30.0, 40.0, 20.0, 20.0 };
    static constexpr double mixes[4] = { 15.0, 12.5, 8.0, 5.0 };

    // Mode 3 ignores both offsets, giving a fixed 2.1 attack and 200 release.
    const double attack = m < 3 ? attackOffset + 2.1 : 2.1;
    const double release = m < 3 ? releaseOffset + 200.0 : 200.0;
    // The sum truncates toward zero, e.g. 340 + 12.7 gives 352.
    const int highPassHz = (int) (highPassBase + highPassOffset);

    return engine->Parameter ((float) threshold, (float) ratios[m], (float) attack, (float) release, 0.0f, 0.0f, -60.0f,
                              algorithm, 0.0f, 0.0f, false, highPassHz, false, routing, false, true, glueTypes[m],
                              (float) (glueScales[m] * glueBase), 0.0f, (float) mixes[m], false, false, false, false);
}

void Def_Comp_Component::processAudio (juce::AudioBuffer<double>& block)
{
    engine->processAudio (block, block);
}
