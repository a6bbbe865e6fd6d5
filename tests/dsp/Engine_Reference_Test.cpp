// Each engine with a fast form, rendered on its own: the reference program (every approximation by the library
// function, every block path and fused loop by its per-sample step) writes the renders, and the normal build holds
// its own to them within the bound on any change of the sound. The chain cases reach only the settings the chain
// uses; these reach each model, routing and layout.
#include "tests/common/Render_Reference.h"
#include "tests/dsp/dynamics/Sidechain_Shelf.h"

#include "dsp/drive/All_Dist_Component.h"
#include "dsp/drive/Cx_Preamp.h"
#include "dsp/dynamics/All_Comp_Component.h"
#include "dsp/dynamics/Cx_2254_Comp.h"
#include "dsp/dynamics/Def_Comp_Component.h"
#include "dsp/filters/All_EQ_Component.h"
#include "dsp/filters/Halfband_Oversampler_2x.h"
#include "dsp/util/Fast_Math_Atan.h"
#include "dsp/util/Fast_Math_Log.h"
#include "dsp/util/Fast_Math_Sine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr int blocks = 24;

// A level sweep from -40 dB to +6 dB and back, a tone and some noise, the channels apart.
juce::AudioBuffer<double> makeInput (int channels)
{
    constexpr int n = blocks * blockSize;
    juce::AudioBuffer<double> b (channels, n);
    juce::Random random (5);
    for (int i = 0; i < n; ++i)
    {
        const double envelope = std::pow (10.0, (-40.0 + 46.0 * std::sin (M_PI * i / n)) / 20.0);
        for (int c = 0; c < channels; ++c)
            b.setSample (
                c, i,
                envelope
                    * (0.8 * std::sin (0.0311 * i * (1.0 + 0.1 * c) + c) + 0.2 * (2.0 * random.nextDouble() - 1.0)));
    }
    return b;
}

// Runs process over the input in blocks and returns the output.
juce::AudioBuffer<double> render (int channels, const std::function<void (juce::AudioBuffer<double>&)>& process)
{
    auto b = makeInput (channels);
    for (int start = 0; start < b.getNumSamples(); start += blockSize)
    {
        juce::AudioBuffer<double> view (b.getArrayOfWritePointers(), channels, start, blockSize);
        process (view);
    }
    return b;
}

struct Engine_Case
{
    std::string name;
    int channels;
    std::function<std::function<void (juce::AudioBuffer<double>&)>()> make; // a prepared engine's block step
};

// The compressor engine with the side-chain filters that are on (none, the high pass and glue, or all four),
// both parallel paths, threshold feedback, glue and imager. Modulated attack and release keep the detectors'
// plain steps; without them the Modern and OPTO detectors take their lean steps.
std::function<void (juce::AudioBuffer<double>&)> compressorEngine (int algorithm, int routing, int channels,
                                                                   bool modulated, int filters)
{
    auto e = std::make_shared<All_Comp_Component> (0);
    e->setDbTableLookup ((algorithm + routing) % 2 == 0);
    e->feedbackAmount = 12.0;
    e->feedbackWeight = 0.6;
    e->feedforwardWeight = 0.4;
    e->prepareToPlay (rate, blockSize, channels);
    // The first routing keeps the detectors' RMS stage.
    e->Parameter (-24.0f, 4.0f, 3.0f, 120.0f, 6.0f, routing == 0 ? 2.0f : 0.0f, -40.0f, algorithm, 30.0f, 40.0f, false,
                  filters > 0 ? 60 : 0, false, routing, false, true, 1, filters > 0 ? 50.0f : 0.0f, 20.0f, 80.0f, false,
                  false, false, false);
    if (filters > 2)
    {
        for (auto& f : e->sidechainLowShelf)
            setSidechainShelf (f, Biquad_Type::lowShelf, 200.0, -6.0, rate);
        for (auto& f : e->sidechainHighShelf)
            setSidechainShelf (f, Biquad_Type::highShelf, 5000.0, 4.0, rate);
        e->sidechainLowShelfOn = e->sidechainHighShelfOn = true;
    }
    if (modulated)
    {
        e->set_Variable_Attack_Amount (2.0);
        e->set_Variable_Release_Amount (50.0);
    }
    return [e] (juce::AudioBuffer<double>& b) { e->processAudio (b, b); };
}

std::vector<Engine_Case> engineCases()
{
    std::vector<Engine_Case> cases;
    static const char* const algorithms[] = { "modern", "fet", "vca", "master", "opto", "tube" };
    const auto compressorCase = [&] (int algorithm, int routing, int channels, bool modulated, int filters)
    {
        cases.push_back ({ std::string ("compressor_") + algorithms[algorithm] + "_routing" + std::to_string (routing)
                               + (modulated ? "_modulated" : "") + "_filters" + std::to_string (filters)
                               + (channels == 1 ? "_mono" : ""),
                           channels,
                           [=] { return compressorEngine (algorithm, routing, channels, modulated, filters); } });
    };
    for (int algorithm = 0; algorithm < 6; ++algorithm)
        for (int routing = 0; routing < 3; ++routing)
            compressorCase (algorithm, routing, 2, true, 2);
    for (int algorithm : { 0, 4 })
    {
        for (int routing = 0; routing < 3; ++routing)
            for (int filters : { 0, 2, 4 })
                compressorCase (algorithm, routing, 2, false, filters);
        compressorCase (algorithm, 2, 1, false, 2);
    }

    // The flavour compressor's models, as the preamp modes and flavour types pick them.
    for (int type = 1; type <= 6; ++type)
        for (int mode = 0; mode < 4; ++mode)
            cases.push_back ({ "flavourCompressor_type" + std::to_string (type) + "_mode" + std::to_string (mode), 2,
                               [=]
                               {
                                   auto c = std::make_shared<Def_Comp_Component> (0);
                                   c->flavourType = type;
                                   c->preampMode = mode;
                                   c->routing = mode % 3;
                                   c->prepareToPlay (rate, blockSize, 2);
                                   return [c] (juce::AudioBuffer<double>& b) { c->processAudio (b); };
                               } });

    // The channel compressor's two families, without the random texture and noise.
    for (int family = 0; family < 2; ++family)
        cases.push_back ({ "channelCompressor_family" + std::to_string (family), 2,
                           [=]
                           {
                               auto c = std::make_shared<Cx_2254_Comp> (0);
                               c->family = family;
                               c->noiseEnabled = false;
                               c->textureEnabled = false;
                               c->mix = 1.0;
                               c->thresholdDb = -18.0;
                               c->prepareToPlay (rate, blockSize, 2);
                               c->updateParams_Comp();
                               c->resetRamps();
                               return [c] (juce::AudioBuffer<double>& b) { c->processAudio (b); };
                           } });

    // The preamp's models in both modes, driven hard.
    for (int model = 0; model < 3; ++model)
        for (bool mic : { false, true })
            cases.push_back ({ "preamp_model" + std::to_string (model) + (mic ? "_mic" : "_line"), 2,
                               [=]
                               {
                                   auto p = std::make_shared<Cx_Preamp>();
                                   p->stage1.setSeedSource ([] { return 99u; });
                                   p->stage2.setSeedSource ([] { return 98u; });
                                   p->prepareToPlay (rate, 2, blockSize);
                                   p->model = model;
                                   p->lineMic = mic;
                                   p->Set_Preamp (30.0);
                                   p->Set_Trim (2.0);
                                   return [p] (juce::AudioBuffer<double>& b) { p->processAudio (b); };
                               } });

    // Every numbered drive model and the curves with a fast form, mixing with their own dry copy.
    std::vector<int> driveModels;
    for (int model = -14; model <= -1; ++model)
        driveModels.push_back (model);
    for (int curve : { 1, 6, 16, 26, 31 })
        driveModels.push_back (curve);
    for (int model : driveModels)
        cases.push_back ({ "drive_model" + std::string (model < 0 ? "Minus" : "") + std::to_string (std::abs (model)),
                           2,
                           [=]
                           {
                               auto d = std::make_shared<All_Dist_Component>();
                               d->setSeedSource ([] { return 123456u; });
                               d->setSineVariant (true);
                               d->prepareToPlay (rate, 2, blockSize);
                               d->set_Param (model, 1.0, 3.0, 0.7, 1.0, false);
                               d->set_StereoBalance (0.5, 0.05);
                               return [d] (juce::AudioBuffer<double>& b) { d->processAudio (b, false); };
                           } });

    // Every band type and variant, one after the other through the cascade.
    cases.push_back ({ "equaliser_cascade", 2,
                       []
                       {
                           auto bands = std::make_shared<std::vector<std::unique_ptr<All_EQ_Component>>>();
                           const float frequencies[] = { 120.0f, 900.0f, 3000.0f, 8000.0f };
                           for (int type = 0; type < 8; ++type)
                               for (int variant = 0; variant < 2; ++variant)
                               {
                                   auto band = std::make_unique<All_EQ_Component>();
                                   band->prepareToPlay (rate, blockSize, 2);
                                   band->configure (type, variant, frequencies[(type + variant) % 4], 0.8f,
                                                    (type % 2 == 0 ? 4.0f : -3.0f));
                                   band->setRightMultipliers (1.02f, 0.98f, 1.01f);
                                   bands->push_back (std::move (band));
                               }
                           return [bands] (juce::AudioBuffer<double>& b)
                           {
                               std::vector<All_EQ_Component*> list;
                               for (auto& band : *bands)
                                   list.push_back (band.get());
                               All_EQ_Component::processCascade (list.data(), (int) list.size(), b);
                           };
                       } });

    // The oversampler up and down, with a shaping at the doubled rate between.
    for (int channels : { 1, 2 })
        cases.push_back ({ "oversampler_" + std::to_string (channels) + "ch", channels,
                           []
                           {
                               auto o = std::make_shared<Halfband_Oversampler_2x>();
                               o->initProcessing (blockSize);
                               return [o] (juce::AudioBuffer<double>& b)
                               {
                                   juce::dsp::AudioBlock<double> block (b);
                                   auto up = o->processSamplesUp (block);
                                   for (size_t c = 0; c < up.getNumChannels(); ++c)
                                       for (size_t i = 0; i < up.getNumSamples(); ++i)
                                           up.setSample ((int) c, (int) i,
                                                         std::tanh (2.0 * up.getSample ((int) c, (int) i)));
                                   o->processSamplesDown (block);
                               };
                           } });
    return cases;
}

std::string caseName (const ::testing::TestParamInfo<Engine_Case>& info)
{
    return info.param.name;
}

// Every engine case on the build's own forms: the output stays finite. A test of its own in the signal tests.
class Engine_Render : public ::testing::TestWithParam<Engine_Case>
{
};

void expectFinite (const juce::AudioBuffer<double>& output, const std::string& name)
{
    for (int ch = 0; ch < output.getNumChannels(); ++ch)
        for (int i = 0; i < output.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (output.getSample (ch, i))) << name << " channel " << ch << " sample " << i;
}

TEST_P (Engine_Render, OutputStaysFinite)
{
    const auto& c = GetParam();
    expectFinite (render (c.channels, c.make()), c.name);
}

INSTANTIATE_TEST_SUITE_P (Engines, Engine_Render, ::testing::ValuesIn (engineCases()), caseName);

// The comparison itself: only where there is something to write or to compare with, that is in the reference
// program's run (which writes the renders) and in the CTest entry that holds the normal build's renders to them.
// Elsewhere the suite has no cases, so no test claims a comparison it does not make.
class Engine_Reference : public ::testing::TestWithParam<Engine_Case>
{
};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST (Engine_Reference);

std::vector<Engine_Case> comparedCases()
{
    auto cases = engineCases();
    Render_Reference::expectRenders ("engine", cases.size());
    if (Render_Reference::dumpFolder() == nullptr && Render_Reference::referenceFolder() == nullptr)
        return {};
    return cases;
}

TEST_P (Engine_Reference, RendersWithinTheBoundOfThePlainForms)
{
    const auto& c = GetParam();
    const auto output = render (c.channels, c.make());
    expectFinite (output, c.name);
    Render_Reference::checkWholeRender (output, c.name.c_str(), "engine");
}

INSTANTIATE_TEST_SUITE_P (Engines, Engine_Reference, ::testing::ValuesIn (comparedCases()), caseName);

// The engines' lanes take what one value takes, in both builds: in the reference program that is the plain form, so a
// lane form that kept its approximation there would render the fast form under the reference's name.
TEST (Engine_Reference_Lanes, EachLaneGivesTheOneValueForm)
{
    using namespace Fast_Math;
    const double values[] = { 0.3, 1.7, 2.0, 3.9, -0.02, 123.4, -4.4, 7e-5 };
    for (size_t i = 0; i + 3 < std::size (values); ++i)
    {
        const double a = values[i], b = values[i + 1], c = values[i + 2], d = values[i + 3];
        const auto quad = Lanes::make (a, b, c, d);
        const double one[] = { a, b, c, d };
        const auto closeAtan = Close::atan (quad), fineAtan = Fine::atan (quad), fineSin = Fine::sin (quad);
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_EQ (closeAtan[k], Close::atan (one[k])) << one[k];
            EXPECT_EQ (fineAtan[k], Fine::atan (one[k])) << one[k];
            EXPECT_EQ (fineSin[k], Fine::sin (one[k])) << one[k];
            if (std::abs (one[k]) <= 4.5)
            {
                EXPECT_EQ (Close::sin (quad)[k], Close::sin (one[k])) << one[k];
            }
        }
        // The detectors' level in dB, for positive levels.
        const double p = std::abs (a) + 0.5, q = std::abs (b) + 0.5;
        const auto pair = Short::decibelsOfHalf (Lanes::make (p, q));
        EXPECT_EQ (pair[0], Short::decibelsOfHalf (p)) << p;
        EXPECT_EQ (pair[1], Short::decibelsOfHalf (q)) << q;
    }
}
} // namespace
