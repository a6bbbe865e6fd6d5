/*
 * Checks All_EQ_Component bands, whose type and variant select the design: peaks, shelves, low-
 * and high-pass, and first-order. Each band is rendered to an impulse response with
 * impulseResponse, and its magnitude is measured at one frequency with a single-bin DFT. Also
 * covered are the Master_OrfanidisCalc peak, the StateVariable_Low_Pass input limit, and
 * processCascade, which must match the bands run one after another bit for bit. configure returns
 * false on bad settings and then leaves the band as it was.
 */
#include "dsp/filters/All_EQ_Component.h"
#include "dsp/filters/Master_OrfanidisCalc.h"
#include "dsp/filters/StateVariable_Low_Pass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <iterator>
#include <vector>

namespace
{
// Double-precision pi for the analysis helpers, kept separate from the code under test.
constexpr double pi = 3.14159265358979323846;

// Runs silence through the band until any glide has finished, then returns its
// impulse response on channel 0.
std::vector<double> impulseResponse (All_EQ_Component& band, int length = 32768)
{
    juce::AudioBuffer<double> buf (band.getNumChannels() > 0 ? band.getNumChannels() : 1, 2048);
    buf.clear();
    band.processAudio (buf);
    juce::AudioBuffer<double> ir (buf.getNumChannels(), length);
    ir.clear();
    ir.setSample (0, 0, 1.0);
    band.processAudio (ir);
    return std::vector<double> (ir.getReadPointer (0), ir.getReadPointer (0) + length);
}

// Evaluates the DFT of h at a single frequency: f = 0 gives the plain sum (DC gain), and f = fs /
// 2 gives the alternating sum (Nyquist gain).
double magnitudeDb (const std::vector<double>& h, double f, double fs)
{
    std::complex<double> sum = 0.0;
    const double w = 2.0 * pi * f / fs;
    for (size_t n = 0; n < h.size(); ++n)
        sum += h[n] * std::polar (1.0, -w * (double) n);
    return 20.0 * std::log10 (std::abs (sum));
}

// Evaluates the biquad transfer function directly at z^-1 = e^(-j w), with a0 taken as 1.
double responseDb (const Biquad_Coefficients& c, double f, double fs)
{
    const auto z1 = std::polar (1.0, -2.0 * pi * f / fs);
    const auto num = c.b0 + c.b1 * z1 + c.b2 * z1 * z1;
    const auto den = 1.0 + c.a1 * z1 + c.a2 * z1 * z1;
    return 20.0 * std::log10 (std::abs (num / den));
}

// The band is returned by value after prepareToPlay and configure, and configure must succeed.
All_EQ_Component makeBand (double fs, int type, int variant, float f, float q, float g, int channels = 1)
{
    All_EQ_Component band;
    band.prepareToPlay (fs, 512, channels);
    EXPECT_TRUE (band.configure (type, variant, f, q, g));
    return band;
}
} // namespace

TEST (All_EQ_Component, RenderedShelvesAndPeaksReachTheirGain)
{
    struct Case
    {
        int type, variant;
        float f, q, g;
        double probe; // where the full gain must show: 0 = DC, -1 = Nyquist, else a frequency
    };
    // Types 3 and 4 are probed at DC and Nyquist, types 0, 1 and 2 at their 1 kHz centre. Each
    // must show its full gain at both 44.1 and 96 kHz.
    const Case cases[] = {
        { 3, 0, 200.0f, 1.0f, 9.0f, 0.0 },     { 3, 1, 200.0f, 0.7f, -9.0f, 0.0 },
        { 4, 0, 5000.0f, 1.0f, 7.0f, -1.0 },   { 4, 1, 5000.0f, 0.7f, -7.0f, -1.0 },
        { 1, 0, 1000.0f, 1.0f, 8.0f, 1000.0 }, { 1, 1, 1000.0f, 1.0f, -8.0f, 1000.0 },
        { 0, 0, 1000.0f, 1.0f, 6.0f, 1000.0 }, { 2, 0, 1000.0f, 1.0f, -6.0f, 1000.0 },
    };
    for (double fs : { 44100.0, 96000.0 })
        for (const auto& c : cases)
        {
            auto band = makeBand (fs, c.type, c.variant, c.f, c.q, c.g);
            const auto h = impulseResponse (band);
            // Maps the probe code: 0 stays at DC, a negative value becomes fs / 2, and anything
            // else is used as a frequency.
            const double probe = c.probe == 0.0 ? 0.0 : (c.probe < 0.0 ? fs / 2.0 : c.probe);
            // Parametric designs in single precision.
            EXPECT_NEAR (magnitudeDb (h, probe, fs), c.g, c.type == 0 ? 1e-3 : 1e-6)
                << "type " << c.type << "/" << c.variant << " fs " << fs;
        }
}

TEST (All_EQ_Component, RenderedFiltersPassAndStopWhereTheyShould)
{
    for (double fs : { 44100.0, 96000.0 })
    {
        auto lp = makeBand (fs, 5, 0, 2000.0f, 0.7071f, 0.0f);
        auto h = impulseResponse (lp);
        EXPECT_NEAR (magnitudeDb (h, 0.0, fs), 0.0, 1e-6);
        // -3.0103 dB is 10 log10(0.5), the half-power point a Q 0.7071 second-order low-pass shows
        // at its 2 kHz cutoff.
        EXPECT_NEAR (magnitudeDb (h, 2000.0, fs), -3.0103, 1e-3);

        auto hp = makeBand (fs, 6, 1, 100.0f, 0.7071f, 0.0f);
        h = impulseResponse (hp);
        // The type 6 variant 1 high-pass must pass Nyquist at unity and be at half power at 100
        // Hz.
        EXPECT_NEAR (magnitudeDb (h, fs / 2.0, fs), 0.0, 1e-6);
        EXPECT_NEAR (magnitudeDb (h, 100.0, fs), -3.0103, 1e-3);
    }
}

TEST (All_EQ_Component, BoostAndCutOfTheSameSizeCancelExactly)
{
    // Boost then cut, same settings: the product of the two responses is exactly 1.
    const int biquadBands[][2] = { { 1, 1 }, { 3, 0 }, { 3, 1 }, { 4, 0 }, { 4, 1 } };
    // Each pair is a type and variant. Boost and cut bands process the same noise in turn, and the
    // result must match the noise to 1e-9, so each cut inverts its boost. The 2048 silent samples
    // settle both glides first.
    for (const auto& tv : biquadBands)
    {
        auto boost = makeBand (48000.0, tv[0], tv[1], 900.0f, 1.3f, 6.0f);
        auto cut = makeBand (48000.0, tv[0], tv[1], 900.0f, 1.3f, -6.0f);
        juce::AudioBuffer<double> warm (1, 2048);
        warm.clear();
        boost.processAudio (warm);
        cut.processAudio (warm);

        juce::Random rng (7);
        juce::AudioBuffer<double> buf (1, 4096);
        for (int i = 0; i < buf.getNumSamples(); ++i)
            buf.setSample (0, i, rng.nextDouble() * 2.0 - 1.0);
        juce::AudioBuffer<double> original (buf);
        boost.processAudio (buf);
        cut.processAudio (buf);
        for (int i = 0; i < buf.getNumSamples(); ++i)
            ASSERT_NEAR (buf.getSample (0, i), original.getSample (0, i), 1e-9) << tv[0] << "/" << tv[1];
    }
}

TEST (All_EQ_Component, ShelfSlopeComesFromQ)
{
    // Q 1 -> slope 3.7341772151898733, Q 9.64 -> 1.0 (types 3/4 variant 0).
    for (auto [q, slope] : { std::pair<float, double> { 1.0f, 3.7341772151898733 }, { 9.64f, 1.0 } })
    {
        // For types 3 and 4 variant 0, Q sets the shelf slope: Q 1 gives about 3.734, and Q 9.64
        // gives 1.0.
        auto band = makeBand (48000.0, 3, 0, 500.0f, q, 4.0f);
        EXPECT_NEAR (band.getBiquad (0).biquad.shelfSlope, slope, 1e-6);
    }
    // Variant 1 uses 1/Q instead, so the same Q gives another response.
    auto v0 = makeBand (48000.0, 3, 0, 500.0f, 1.0f, 4.0f);
    // Same Q on variant 1 must give a different b0, since that variant works from 1/Q.
    auto v1 = makeBand (48000.0, 3, 1, 500.0f, 1.0f, 4.0f);
    EXPECT_NE (v0.getBiquad (0).biquad.getTargets().b0, v1.getBiquad (0).biquad.getTargets().b0);
}

TEST (All_EQ_Component, FirstOrderCutoffIsWholeHertz)
{
    // A 20.9 Hz setting is designed at 20 Hz, and -a1 - a2 recovers the pole exp(-2 pi 20 /
    // 48000), about 0.99738, computed in float.
    auto band = makeBand (48000.0, 7, 0, 20.9f, 1.0f, 0.0f);
    Biquad_Coefficients c;
    ASSERT_TRUE (band.getTargetCoefficients (0, c));
    EXPECT_NEAR (-c.a2 - c.a1, (double) std::exp (-2.0f * (float) pi * 20.0f / 48000.0f), 1e-12);
}

TEST (All_EQ_Component, GainUpdateTouchesOnlyGainDependentRecipes)
{
    // A low-pass's coefficients do not depend on gain, so update_Gain leaves b0 unchanged. The
    // shelf and peak below take their new gain: 6 dB at Nyquist and -5 dB at 3 kHz.
    auto lp = makeBand (48000.0, 5, 0, 3000.0f, 0.7f, 0.0f);
    const auto before = lp.getBiquad (0).biquad.getTargets();
    lp.gain = 12.0f;
    lp.update_Gain();
    EXPECT_EQ (lp.getBiquad (0).biquad.getTargets().b0, before.b0);

    auto shelf = makeBand (48000.0, 4, 1, 3000.0f, 0.7f, 0.0f);
    shelf.gain = 6.0f;
    shelf.update_Gain();
    auto h = impulseResponse (shelf);
    EXPECT_NEAR (magnitudeDb (h, 24000.0, 48000.0), 6.0, 1e-6);

    auto peak = makeBand (48000.0, 1, 0, 3000.0f, 0.7f, 0.0f);
    peak.gain = -5.0f;
    peak.update_Gain();
    h = impulseResponse (peak);
    EXPECT_NEAR (magnitudeDb (h, 3000.0, 48000.0), -5.0, 1e-6);
}

TEST (All_EQ_Component, UnknownVariantPassesAudioUnchanged)
{
    auto band = makeBand (48000.0, 3, 1, 300.0f, 1.0f, 6.0f);
    // Variant 2 is unknown for type 3, so after updateParameter the audio must pass bit for bit.
    band.variant = 2;
    band.updateParameter();
    juce::AudioBuffer<double> buf (1, 256);
    for (int i = 0; i < 256; ++i)
        buf.setSample (0, i, std::sin (0.1 * i));
    juce::AudioBuffer<double> original (buf);
    band.processAudio (buf);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ (buf.getSample (0, i), original.getSample (0, i));
}

TEST (All_EQ_Component, ChannelsFollowTheirOwnMultipliersAndMonoNeverTouchesChannelOne)
{
    auto band = makeBand (48000.0, 1, 0, 1000.0f, 1.0f, 6.0f, 2);
    // A third right multiplier of 0.5 halves the right channel's gain, so at 1 kHz the left shows
    // 6 dB and the right 3 dB.
    band.setRightMultipliers (1.0f, 1.0f, 0.5f);
    band.updateParameter();
    juce::AudioBuffer<double> buf (2, 2048);
    buf.clear();
    band.processAudio (buf);
    juce::AudioBuffer<double> ir (2, 16384);
    ir.clear();
    ir.setSample (0, 0, 1.0);
    ir.setSample (1, 0, 1.0);
    band.processAudio (ir);
    std::vector<double> left (ir.getReadPointer (0), ir.getReadPointer (0) + 16384);
    std::vector<double> right (ir.getReadPointer (1), ir.getReadPointer (1) + 16384);
    EXPECT_NEAR (magnitudeDb (left, 1000.0, 48000.0), 6.0, 1e-6);
    EXPECT_NEAR (magnitudeDb (right, 1000.0, 48000.0), 3.0, 1e-6);

    // A band prepared for stereo that receives a mono buffer filters channel 0 only
    // (and a mono-prepared band given stereo leaves channel 1 alone).
    for (int type : { 1, 5, 2 })
    {
        // Type 5 is tested with variant 1, the others with variant 0. A mono-prepared band given
        // stereo must leave the channel 1 impulse as it was.
        auto mono = makeBand (48000.0, type, type == 5 ? 1 : 0, 1000.0f, 1.0f, 6.0f, 1);
        juce::AudioBuffer<double> stereo (2, 64);
        stereo.clear();
        stereo.setSample (1, 0, 1.0);
        mono.processAudio (stereo);
        EXPECT_EQ (stereo.getSample (1, 0), 1.0);
        EXPECT_EQ (stereo.getSample (1, 1), 0.0);

        auto wide = makeBand (48000.0, type, type == 5 ? 1 : 0, 1000.0f, 1.0f, 6.0f, 2);
        juce::AudioBuffer<double> one (1, 64);
        one.clear();
        one.setSample (0, 0, 1.0);
        wide.processAudio (one); // must not read or write a second channel
        // A finite last sample shows the stereo-prepared band ran on a one-channel buffer without
        // producing NaN or infinity.
        EXPECT_TRUE (std::isfinite (one.getSample (0, 63)));
    }
}

TEST (All_EQ_Component, DesignFrequenciesStayBelowNyquist)
{
    // A setting above Nyquist designs at 0.49 fs and stays stable.
    for (int tv : { 10, 31, 40, 41, 50, 51, 60 })
    {
        // tv is type * 10 + variant, so 31 is type 3 variant 1. 34211 Hz exceeds the 32 kHz
        // Nyquist frequency at 64 kHz, so the design uses 0.49 fs = 31360 Hz.
        auto band = makeBand (64000.0, tv / 10, tv % 10, 34211.0f, 0.69f, -25.0f);
        Biquad_Coefficients c;
        ASSERT_TRUE (band.getTargetCoefficients (0, c));
        // These two checks form the stability triangle of a second-order denominator: |a2| < 1 and
        // |a1| < 1 + a2.
        EXPECT_LT (std::abs (c.a2), 1.0) << tv;
        EXPECT_LT (std::abs (c.a1), 1.0 + c.a2) << tv;
        EXPECT_EQ (band.frequency, 34211.0f); // the setting itself is kept
    }
}

TEST (All_EQ_Component, BadSettingsAreRefused)
{
    auto band = makeBand (48000.0, 4, 1, 3000.0f, 0.7f, 3.0f);
    const auto before = band.getBiquad (0).biquad.getTargets();
    // A NaN frequency, zero Q and infinite gain are each refused.
    EXPECT_FALSE (band.configure (4, 1, std::nanf (""), 0.7f, 3.0f));
    EXPECT_FALSE (band.configure (4, 1, 3000.0f, 0.0f, 3.0f));
    EXPECT_FALSE (band.configure (4, 1, 3000.0f, 0.7f, INFINITY));
    EXPECT_EQ (band.frequency, 3000.0f);
    EXPECT_EQ (band.getBiquad (0).biquad.getTargets().b0, before.b0);
}

TEST (Master_OrfanidisCalc, PeakHitsItsGainAtTheCentreAndUnityAtDc)
{
    for (double fs : { 44100.0, 96000.0 })
        for (float g : { 6.0f, -6.0f, 15.0f })
            for (float f : { 100.0f, 3000.0f, 15000.0f })
            {
                Master_OrfanidisCalc peak;
                // The sample rate is written straight into design before setParameter designs the
                // peak.
                peak.design.sampleRate = fs;
                peak.setParameter (0, f, 0.8f, g);
                EXPECT_NEAR (responseDb (peak.getTargets(), f, fs), g, 1e-6) << f << " " << g;
                EXPECT_NEAR (responseDb (peak.getTargets(), 0.0, fs), 0.0, 1e-6) << f << " " << g;
            }

    Master_OrfanidisCalc flat;
    flat.setParameter (0, 1000.0f, 1.0f, 0.0f);
    // Zero gain gives an identity filter with b0 = 1 and a1 = 0, even though this instance never
    // set a sample rate.
    EXPECT_EQ (flat.getTargets().b0, 1.0);
    EXPECT_EQ (flat.getTargets().a1, 0.0);
}

TEST (Master_OrfanidisCalc, NeverSetOutputsSilenceAndGlidesFromTheConstructionSet)
{
    Master_OrfanidisCalc peak;
    std::vector<double> x (16, 1.0);
    // Before any setParameter, a constant input of 1 comes out as silence.
    peak.processSamples (x.data(), 16);
    EXPECT_EQ (x[15], 0.0);

    // After setParameter the coefficients glide for 1024 samples: still gliding after 1023, done
    // after 1024, and landing on the flat target b0 = 1.
    peak.setParameter (0, 1000.0f, 1.0f, 0.0f);
    std::vector<double> zeros (1024, 0.0);
    peak.processSamples (zeros.data(), 1023);
    EXPECT_TRUE (peak.isGliding());
    peak.processSamples (zeros.data(), 1);
    EXPECT_FALSE (peak.isGliding());
    EXPECT_EQ (peak.getCurrent().b0, 1.0);
}

TEST (All_EQ_Component, ProportionalQScalesWithGain)
{
    // Q 0.7 at -4 dB designs with Q' = 0.84.
    auto band = makeBand (48000.0, 0, 1, 1000.0f, 0.7f, -4.0f);
    // At -4 dB, Q 0.7 becomes 0.7 * 1.2 = 0.84; at 0 dB it stays at 0.7.
    EXPECT_NEAR (band.getParametric (0).Q, 0.84f, 1e-6f);
    auto flat = makeBand (48000.0, 0, 1, 1000.0f, 0.7f, 0.0f);
    EXPECT_NEAR (flat.getParametric (0).Q, 0.7f, 1e-7f);
}

TEST (StateVariable_Low_Pass, InputIsLimitedFromAboveOnly)
{
    // Returns the last of 64 samples of a constant input through a 1 kHz low-pass. Inputs 3 and 1
    // must give the same output, so the cap is at or below 1. Input -3 gives three times the
    // output of -1, so there is no cap below in this range.
    auto run = [] (double in)
    {
        StateVariable_Low_Pass svf;
        svf.prepare (48000.0);
        svf.setCoefficients (1000.0, 0.7);
        std::vector<double> x (64, in);
        svf.process (x.data(), 64);
        return x.back();
    };
    EXPECT_EQ (run (3.0), run (1.0));
    EXPECT_NEAR (run (-3.0), 3.0 * run (-1.0), 1e-12);
}

// A cascade gives, sample for sample and bit for bit, what the bands' own section loops give one band after
// the other, each channel on its own (a mono band per channel, the right one with the right multipliers): settled
// neighbours sharing a pass, neighbours of one form sharing a register (one gliding, the other settled),
// gliding sections and other primitives between them, blocks of one and two samples, tiny tails that the
// block end flushes, a mono block and a block whose two channels are one.
TEST (All_EQ_Component, CascadeGivesTheSamplesOfOneBandAfterTheOther)
{
    struct Band_Case
    {
        int type, variant;
        float frequency, q, gain;
    };
    // Sixteen bands in cascade order. At block 6, indices 3, 4, 11, 12 and 14 get a gain move.
    const Band_Case cases[] = {
        { Band_Type::orfanidisPeak, 0, 120.0f, 0.4f, 3.0f },   { Band_Type::highPass, 0, 30.0f, 0.7f, 0.0f },
        { Band_Type::highShelf, 1, 9000.0f, 0.8f, -2.0f },     { Band_Type::orfanidisPeak, 0, 2500.0f, 1.3f, -4.5f },
        { Band_Type::lowShelf, 1, 180.0f, 0.9f, 5.0f },        { Band_Type::frameworkPeak, 0, 700.0f, 0.5f, 2.0f },
        { Band_Type::orfanidisPeak, 0, 5000.0f, 0.3f, 1.0f },  { Band_Type::lowPass, 0, 18000.0f, 0.7f, 0.0f },
        { Band_Type::parametricPeak, 0, 300.0f, 0.6f, -1.0f }, { Band_Type::orfanidisPeak, 1, 900.0f, 0.5f, 2.5f },
        { Band_Type::orfanidisPeak, 0, 80.0f, 0.5f, 2.0f },    { Band_Type::orfanidisPeak, 0, 3000.0f, 0.7f, -2.0f },
        { Band_Type::lowShelf, 0, 200.0f, 0.7f, 3.0f },        { Band_Type::highShelf, 0, 6000.0f, 0.7f, -3.0f },
        { Band_Type::orfanidisPeak, 0, 1500.0f, 0.9f, 1.5f },  { Band_Type::orfanidisPeak, 0, 7000.0f, 0.6f, -1.0f },
    };
    constexpr int count = (int) std::size (cases);
    // memcmp compares bit patterns, so even -0.0 against 0.0 counts as a mismatch.
    const auto bitsEqual = [] (double a, double b) { return std::memcmp (&a, &b, sizeof a) == 0; };

    // Runs stereo, mono, and stereo with both channel pointers aliased onto one channel; the
    // aliased case is skipped for mono.
    for (const int channels : { 2, 1 })
        for (const bool sameChannel : { false, true })
        {
            if (sameChannel && channels == 1)
                continue;
            // singleR gets as left multipliers what cascaded gets as right ones, so its channel 0
            // is set up like the cascade's channel 1.
            All_EQ_Component cascaded[count], singleL[count], singleR[count];
            All_EQ_Component* list[count];
            for (int k = 0; k < count; ++k)
            {
                cascaded[k].prepareToPlay (96000.0, 1024, channels);
                cascaded[k].setRightMultipliers (1.01f, 0.98f, 1.02f);
                singleL[k].prepareToPlay (96000.0, 1024, 1);
                singleR[k].prepareToPlay (96000.0, 1024, 1);
                singleR[k].setLeftMultipliers (1.01f, 0.98f, 1.02f);
                for (auto* band : { &cascaded[k], &singleL[k], &singleR[k] })
                    band->configure (cases[k].type, cases[k].variant, cases[k].frequency, cases[k].q, cases[k].gain);
                list[k] = &cascaded[k];
            }

            juce::Random random (7);
            for (int block = 0; block < 12; ++block)
            {
                // A gain move halfway: those sections glide again while their neighbours stay settled.
                if (block == 6)
                    for (const int k : { 3, 4, 11, 12, 14 })
                        for (auto* band : { &cascaded[k], &singleL[k], &singleR[k] })
                        {
                            band->gain += 1.5f;
                            band->update_Gain();
                        }
                // Block 8 has one sample, block 9 has two, and the rest have 700 + 37 * block
                // samples, from 700 up to 1107.
                const int n = block == 8 ? 1 : block == 9 ? 2 : 700 + 37 * block;
                juce::AudioBuffer<double> a (2, n);
                const double level = block == 10 ? 1e-12 : 0.5; // a tail the block end flushes
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < n; ++i)
                        a.setSample (c, i, level * (2.0 * random.nextDouble() - 1.0));
                juce::AudioBuffer<double> b;
                b.makeCopyOf (a);

                // With sameChannel, both pointers address channel 0, so the cascade sees two
                // channels that are one buffer, and the single bands run left then right over the
                // same samples.
                double* pointersA[2] = { a.getWritePointer (0), a.getWritePointer (sameChannel ? 0 : 1) };
                double* pointersB[2] = { b.getWritePointer (0), b.getWritePointer (sameChannel ? 0 : 1) };
                juce::AudioBuffer<double> viewA (pointersA, sameChannel ? 2 : channels, n);
                juce::AudioBuffer<double> leftB (pointersB, 1, n), rightB (pointersB + 1, 1, n);
                // The reference runs band by band, left then right for each band.
                All_EQ_Component::processCascade (list, count, viewA);
                for (int k = 0; k < count; ++k)
                {
                    singleL[k].processAudio (leftB);
                    if (channels == 2)
                        singleR[k].processAudio (rightB);
                }

                // Both channels are compared, including channel 1 in mono runs, where neither path
                // may have touched it.
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < n; ++i)
                        ASSERT_TRUE (bitsEqual (a.getSample (c, i), b.getSample (c, i)))
                            << channels << " channel(s), same channel " << sameChannel << ", block " << block
                            << ", channel " << c << ", sample " << i;
            }
        }
}
