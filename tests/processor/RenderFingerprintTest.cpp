// Guards the sound against refactoring: a fixed, seeded signal rendered through the whole chain (double
// precision, noise "Disable" so nothing random reaches the output) must give the same fingerprint as the
// recorded one, and so must the same signal run through the double-precision stages on their own. The
// recorded values came from the code before any speed work; faster code may differ from them only within
// the bound below. The whole chain includes the flavour convolution, which runs in single precision and
// whose FFT engine depends on the machine, so it is also allowed single-precision round-off.
#include "tests/common/Processor_Test_Access.h"
#include "tests/common/Render_Reference.h"
#include "tests/processor/ProcessorTestUtils.h"

#include "dsp/drive/Cx_Preamp.h"
#include "dsp/drive/Cx_Spice.h"
#include "dsp/dynamics/Cx_2254_Comp.h"
#include "dsp/dynamics/Def_Comp_Component.h"
#include "dsp/filters/Cx_EQ_Filter.h"
#include "dsp/filters/Cx_EQ_Mid_PEQ.h"
#include "dsp/filters/Cx_EQ_Shelf_1_Low.h"
#include "dsp/filters/Cx_EQ_Shelf_2_Hi.h"
#include "dsp/stereo/Cx_Imager.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

using namespace test_utils;

namespace
{
using Settings = std::vector<std::pair<const char*, float>>;

struct Fingerprint
{
    std::array<double, 2> sumOfSquares;
    std::array<double, 2> projection; // sum of x[i] * w[i] with seeded weights: sensitive to every sample's sign
    std::array<double, 4> samples; // left at 1000 and 11000, right at 6000 and 12287 (the input's with one channel)
};

struct Case
{
    const char* name;
    int channels;
    Settings settings;
    Fingerprint chain, stages;
};

// Relative; the convolution's float FFT differs by engine (machine), which is not a change of our sound.
constexpr double chainAllowance = 1e-5;

// Every stage on, as the full-chain benchmark runs it.
const Settings allOn {
    { "Preamp Enable", 1.0f }, { "Preamp", 30.0f },      { "Trim", 2.0f },          { "Comp Enable", 1.0f },
    { "Threshold", -10.0f },   { "Ratio", 3.0f },        { "Gain Makeup", 4.0f },   { "Nuance Slam", 1.0f },
    { "EQ Enable", 1.0f },     { "Hi Gain", 4.0f },      { "Mid Gain", -3.0f },     { "Low Gain", 3.0f },
    { "High Pass", 2.0f },     { "Low Pass", 3.0f },     { "Analog Flavor", 3.0f }, { "OverSampling", 1.0f },
    { "Power", 1.0f },         { "Analog Noise", 0.0f },
};

Settings with (Settings base, const Settings& changes)
{
    for (const auto& change : changes)
        base.push_back (change);
    return base;
}

constexpr int blockSize = 512;
constexpr int length = 24 * blockSize;

// A tone with noise on it, its level swelling from -30 to +3 dBFS and back so every detector moves.
juce::AudioBuffer<double> makeInput()
{
    juce::AudioBuffer<double> b (2, length);
    juce::Random random (7);
    for (int i = 0; i < length; ++i)
    {
        const double envelope = std::pow (10.0, (-30.0 + 33.0 * std::sin (M_PI * i / length)) / 20.0);
        for (int c = 0; c < 2; ++c)
            b.setSample (c, i, envelope * (0.8 * std::sin (0.0523 * i + c) + 0.2 * (2.0 * random.nextDouble() - 1.0)));
    }
    return b;
}

Fingerprint fingerprintOf (const juce::AudioBuffer<double>& b)
{
    Fingerprint f {};
    juce::Random random (11);
    for (int c = 0; c < 2; ++c)
    {
        double squares = 0.0, projection = 0.0;
        for (int i = 0; i < b.getNumSamples(); ++i)
        {
            const double x = b.getSample (c, i);
            squares += x * x;
            projection += x * (2.0 * random.nextDouble() - 1.0);
        }
        f.sumOfSquares[static_cast<size_t> (c)] = squares;
        f.projection[static_cast<size_t> (c)] = projection;
    }
    f.samples = { b.getSample (0, 1000), b.getSample (0, 11000), b.getSample (1, 6000), b.getSample (1, 12287) };
    return f;
}

// The sum of the projection's squared weights per channel (the same seeded sequence as above).
std::array<double, 2> weightSquares()
{
    std::array<double, 2> sums {};
    juce::Random random (11);
    for (size_t c = 0; c < 2; ++c)
        for (int i = 0; i < length; ++i)
        {
            const double w = 2.0 * random.nextDouble() - 1.0;
            sums[c] += w * w;
        }
    return sums;
}

// A processor whose drive models take fixed dither seeds (they reach the output through the filters'
// states even while the input is silent).
std::unique_ptr<QM_Plugin_Template> makeSeeded (int channels)
{
    auto p = std::make_unique<QM_Plugin_Template>();
    juce::AudioProcessor::BusesLayout layout;
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    p->setBusesLayout (layout);
    for (auto* drive : { &Processor_Test_Access (*p).preamp->stage1, &Processor_Test_Access (*p).preamp->stage2,
                         &Processor_Test_Access (*p).spice->drive })
        drive->setSeedSource ([] { return 123456u; });
    p->setRateAndBufferSizeDetails (48000.0, blockSize);
    p->prepareToPlay (48000.0, blockSize);
    return p;
}

// A processor with the settings applied, started again from rest so every run begins alike.
std::unique_ptr<QM_Plugin_Template> makeSettled (const Settings& settings, int channels)
{
    auto p = makeSeeded (channels);
    // The recordings were made with every setting switched at the first block.
    Processor_Test_Access (*p).pathSwitchFades = false;
    for (const auto& [id, value] : settings)
        setParameter (*p, id, value);
    settle (*p, 4);
    p->prepareToPlay (48000.0, blockSize);
    return p;
}

juce::AudioBuffer<double> renderChain (const Settings& settings, int channels)
{
    auto p = makeSettled (settings, channels);

    // The first block asks the convolution to reload its response, which the loader builds while we wait,
    // so it is installed at the same block on every run.
    juce::AudioBuffer<double> silence (channels, blockSize);
    silence.clear();
    juce::MidiBuffer midi;
    p->processBlock (silence, midi);
    juce::Thread::sleep (300);

    auto buffer = makeInput();
    for (int start = 0; start < length; start += blockSize)
    {
        juce::AudioBuffer<double> view (buffer.getArrayOfWritePointers(), channels, start, blockSize);
        p->processBlock (view, midi);
    }
    return buffer;
}

// The double-precision stages in the road's order, fed the signal directly in working-size blocks, then the
// flavour compressor.
juce::AudioBuffer<double> renderStages (const Settings& settings, int channels)
{
    auto p = makeSettled (settings, channels);
    const int working = Processor_Test_Access (*p).oversamplingOn ? 2 * blockSize : blockSize;
    auto buffer = makeInput();
    for (int start = 0; start + working <= length; start += working)
    {
        juce::AudioBuffer<double> view (buffer.getArrayOfWritePointers(), channels, start, working);
        Processor_Test_Access (*p).preamp->processAudio (view);
        Processor_Test_Access (*p).spice->processAudio (view);
        if (channels == 2)
            Processor_Test_Access (*p).imager->processPassOne (view);
        Processor_Test_Access (*p).eqFilter->processHighPass (view);
        Processor_Test_Access (*p).eqFilter->processLowPass (view);
        Processor_Test_Access (*p).eqLowShelf->processAudio (view);
        Processor_Test_Access (*p).eqHighShelf->processAudio (view);
        Processor_Test_Access (*p).eqMidPeak->processAudio (view);
        Processor_Test_Access (*p).channelComp->processAudio (view);
        if (channels == 2)
            Processor_Test_Access (*p).imager->processPassTwo (view);
        Processor_Test_Access (*p).flavourComp->processAudio (view);
    }
    return buffer;
}

using Render_Reference::checkWholeRender;
using Render_Reference::maxRelativeRmsDeviation;
using Render_Reference::maxSampleDeviation;

// The fingerprint cannot hold the whole output, so it checks what the bound implies for each value: with an
// error e of at most r ||x|| (r the relative RMS bound), the sum of squares moves by at most (2r + r^2) ||x||^2
// and the projection onto the weights w by at most ||e|| ||w|| (Cauchy-Schwarz); single samples by the sample
// bound. allowance widens the relative bound for what is not ours to hold (the float FFT of the convolution).
void expectMatches (const Fingerprint& actual, const Fingerprint& expected, double allowance, const char* name,
                    const char* what)
{
    const double r = std::max (maxRelativeRmsDeviation, allowance);
    const auto weights = weightSquares();
    for (size_t c = 0; c < 2; ++c)
    {
        const double s = expected.sumOfSquares[c];
        EXPECT_NEAR (actual.sumOfSquares[c], s, (2.0 * r + r * r) * s) << what << " sum of squares " << c;
        EXPECT_NEAR (actual.projection[c], expected.projection[c], r * std::sqrt (s) * std::sqrt (weights[c]))
            << what << " projection " << c;
    }
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR (actual.samples[i], expected.samples[i],
                     std::max (maxSampleDeviation, allowance * std::abs (expected.samples[i])))
            << what << " sample " << i;

    if (::testing::Test::HasFailure())
        std::printf ("%s %s: { { %.17g, %.17g }, { %.17g, %.17g }, { %.17g, %.17g, %.17g, %.17g } }\n", name, what,
                     actual.sumOfSquares[0], actual.sumOfSquares[1], actual.projection[0], actual.projection[1],
                     actual.samples[0], actual.samples[1], actual.samples[2], actual.samples[3]);
}

class RenderFingerprint : public ::testing::TestWithParam<Case>
{
};

TEST_P (RenderFingerprint, WholeChainMatchesTheRecordedSound)
{
    const auto& c = GetParam();
    const auto render = renderChain (c.settings, c.channels);
    checkWholeRender (render, c.name, "chain");
    expectMatches (fingerprintOf (render), c.chain, chainAllowance, c.name, "chain");
}

TEST_P (RenderFingerprint, DoublePrecisionStagesMatchTheRecordedSound)
{
    const auto& c = GetParam();
    const auto render = renderStages (c.settings, c.channels);
    checkWholeRender (render, c.name, "stages");
    expectMatches (fingerprintOf (render), c.stages, 0.0, c.name, "stages");
}

const Case cases[] = {
    { "allOn",
      2,
      allOn,
      { { 70.715003609468368, 67.859832621086483 },
        { 0.39318125899451245, -0.060402030116008601 },
        { 0.068285892699151848, -0.0087121755405917076, 0.11845560021050326, 0.0039936944109006129 } },
      { { 81.014226787700593, 78.877498187273048 },
        { 1.4492224997937149, 0.44276812437441365 },
        { 0.083530226329369489, -0.0091946821881615064, 0.1216062969428785, 0.0046973910431868434 } } },
    { "flavourNone",
      2,
      with (allOn, { { "Analog Flavor", 0.0f } }),
      { { 80.774782249537068, 78.684626996572078 },
        { 0.99692691917846488, 0.18057845634532274 },
        { 0.073354043172126321, -0.010756838114890614, 0.13466091654011023, 0.0032825469571810257 } },
      { { 78.461294374479493, 76.477878818553904 },
        { 1.537961251860285, 0.50334027275490434 },
        { 0.081959406077654465, -0.0089639895667424068, 0.12059634152615131, 0.004571834243621814 } } },
    { "otherModels",
      2,
      with (allOn, { { "Analog Flavor", 0.0f },
                     { "Preamp Select", 1.0f },
                     { "Comp Select", 1.0f },
                     { "EQ Select", 1.0f },
                     { "Recovery", 4.0f },
                     { "Routing", 0.0f },
                     { "Mid HiQ", 0.0f } }),
      { { 271.44130475177758, 288.12231025283751 },
        { 2.0006588663619911, -1.0591602935695641 },
        { 0.10169874692501547, -0.020806593261519308, 0.2682805706621344, 0.0071034991049490574 } },
      { { 270.67505425742968, 285.62937475182571 },
        { 3.352539074596617, -0.28104999857065638 },
        { 0.10740968557023448, -0.019265509684184147, 0.25413089970544223, 0.0073847707174735707 } } },
    { "modModelsHostRate",
      2,
      with (allOn, { { "Analog Flavor", 0.0f },
                     { "Preamp Select", 2.0f },
                     { "EQ Select", 2.0f },
                     { "Nuance Slam", 0.0f },
                     { "Condition", 90.0f },
                     { "OverSampling", 0.0f },
                     { "LINE MIC", 1.0f } }),
      { { 67.286317251443904, 66.165727590403975 },
        { 0.75267696071667811, 0.63489618167227202 },
        { 0.073998453973997819, -0.02605556751319393, 0.083626305682060378, 0.0078317639684030056 } },
      { { 97.950170600024194, 96.11698037801969 },
        { 1.9737368447444454, 0.58615259592786373 },
        { 0.093976517544424931, -0.019809845038260127, 0.12060687020098201, 0.012007806059754518 } } },
    { "mono",
      1,
      with (allOn, { { "Analog Flavor", 0.0f }, { "Preamp Select", 1.0f } }),
      { { 36.644925393288929, 2403.6360289941963 },
        { 0.74343212682256077, -4.1615287043241391 },
        { 0.042292023928726281, -0.0081431875029203214, 0.67808776943409654, 0.013103291704686656 } },
      { { 40.534043259842882, 2403.6360289941963 },
        { 0.9151716529252818, -4.1615287043241391 },
        { 0.048915963596361071, -0.0065424257716244954, 0.67808776943409654, 0.013103291704686656 } } },
};

std::string caseName (const ::testing::TestParamInfo<Case>& param)
{
    return param.param.name;
}

INSTANTIATE_TEST_SUITE_P (Chain, RenderFingerprint, ::testing::ValuesIn (cases), caseName);

// Each case renders the whole chain and its stages once: what a run that must dump or compare them counts against.
[[maybe_unused]] const bool rendersCounted = Render_Reference::expectRenders ("chain", std::size (cases))
                                             && Render_Reference::expectRenders ("stages", std::size (cases));
} // namespace
