// A saved state restored into a fresh instance sounds as it was saved, from the first block: the same
// signal through the original and through the restored instance nulls, for every switch against every
// model choice, whether the host restores before or after preparing. Both instances start from rest with
// the same seeds, so nothing but the state can differ.
#include "tests/processor/ProcessorTestUtils.h"

#include "dsp/util/Juce_Compat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace test_utils;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

std::unique_ptr<QM_Plugin_Template> makeSeededInstance()
{
    return makeSeededStereo (rate, blockSize, 4242u);
}

// Half a second of a tone with noise on it, loud enough to drive every stage: long enough for the
// response loader and every fade of a first block to show.
juce::AudioBuffer<float> makeInput()
{
    juce::AudioBuffer<float> b (2, static_cast<int> (0.5 * rate));
    juce::Random random (3);
    for (int i = 0; i < b.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            b.setSample (c, i,
                         static_cast<float> (0.4 * std::sin (2.0 * M_PI * 220.0 * i / rate + c)
                                             + 0.05 * (2.0 * random.nextDouble() - 1.0)));
    return b;
}

// Renders with the per-block drift drawn from the same sequence every time.
juce::AudioBuffer<float> renderFromRest (QM_Plugin_Template& p, const juce::AudioBuffer<float>& input)
{
    Juce_Compat::threadRandom().setSeed (77);
    return render (p, input, blockSize);
}

// Largest difference relative to the reference's peak, in dB (-400 for identical renders). A sample that is not
// finite in either render gives +infinity: std::max would pass over it.
double nullDepthDb (const juce::AudioBuffer<float>& reference, const juce::AudioBuffer<float>& other)
{
    double peak = 0.0, diff = 0.0;
    for (int c = 0; c < reference.getNumChannels(); ++c)
        for (int i = 0; i < reference.getNumSamples(); ++i)
        {
            const auto r = static_cast<double> (reference.getSample (c, i));
            const auto o = static_cast<double> (other.getSample (c, i));
            if (!std::isfinite (r) || !std::isfinite (o))
                return std::numeric_limits<double>::infinity();
            peak = std::max (peak, std::abs (r));
            diff = std::max (diff, std::abs (r - o));
        }
    if (diff == 0.0)
        return -400.0;
    if (peak == 0.0)
        return std::numeric_limits<double>::infinity();
    return 20.0 * std::log10 (diff / peak);
}

struct Setting
{
    const char* id;
    float value;
};
} // namespace

TEST (State_Restore, EverySwitchAndModelPairSoundsAsSavedFromTheFirstBlock)
{
    // Each switch away from its default, against every choice of every model selector.
    const Setting switches[] = {
        { "Preamp Enable", 0.0f }, { "Comp Enable", 0.0f }, { "EQ Enable", 0.0f },   { "OverSampling", 1.0f },
        { "Routing", 0.0f },       { "LINE MIC", 1.0f },    { "Nuance Slam", 1.0f }, { "Mid HiQ", 0.0f },
    };
    std::vector<Setting> models;
    for (int m = 0; m < 3; ++m)
        models.push_back ({ "Preamp Select", static_cast<float> (m) });
    for (int m = 0; m < 2; ++m)
        models.push_back ({ "Comp Select", static_cast<float> (m) });
    for (int m = 0; m < 3; ++m)
        models.push_back ({ "EQ Select", static_cast<float> (m) });
    for (int m = 0; m < 6; ++m)
        models.push_back ({ "Analog Flavor", static_cast<float> (m) });

    const auto input = makeInput();
    for (const auto& s : switches)
        for (const auto& m : models)
        {
            SCOPED_TRACE (testing::Message() << s.id << " " << s.value << ", " << m.id << " " << m.value);

            // The original, set up and prepared; its state is saved before it plays.
            auto original = makeSeededInstance();
            for (const auto& setting : { Setting { "Power", 1.0f }, Setting { "Preamp", 24.0f }, m, s })
                setParameter (*original, setting.id, setting.value);
            original->prepareToPlay (rate, blockSize);
            juce::MemoryBlock state;
            original->getStateInformation (state);
            const auto reference = renderFromRest (*original, input);

            // Restored before the host prepares it, and restored into a prepared instance.
            auto restoredFirst = makeSeededInstance();
            restoredFirst->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
            restoredFirst->prepareToPlay (rate, blockSize);
            EXPECT_LT (nullDepthDb (reference, renderFromRest (*restoredFirst, input)), -120.0)
                << "restored, then prepared";

            auto preparedFirst = makeSeededInstance();
            preparedFirst->prepareToPlay (rate, blockSize);
            preparedFirst->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
            EXPECT_LT (nullDepthDb (reference, renderFromRest (*preparedFirst, input)), -120.0)
                << "prepared, then restored";
        }
}
