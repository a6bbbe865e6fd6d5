/*
 * Exercises the EQ section classes. Each updateParam_* call turns a model, an index and a gain or
 * switch into per-band settings, which are checked against expected rows, and into bands whose
 * target coefficients must be finite and stable. Refused inputs must return false and keep the
 * previous settings, and OFF settings must leave their bands out of the audio. A rendered low-pass
 * response is also measured. Sections are constructed, prepared with a rate and then updated.
 */
#include "dsp/filters/Cx_EQ_Analog_Flavor.h"
#include "dsp/filters/Cx_EQ_Filter.h"
#include "dsp/filters/Cx_EQ_Mid_PEQ.h"
#include "dsp/filters/Cx_EQ_Shelf_1_Low.h"
#include "dsp/filters/Cx_EQ_Shelf_2_Hi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
// Frequency is an int and is compared exactly, while q and gain are checked to 1e-5.
void expectSetting (const EQ_Band_Setting& got, int f, double q, double g, const std::string& what)
{
    EXPECT_EQ (got.frequency, f) << what;
    EXPECT_NEAR (got.q, q, 1e-5) << what;
    EXPECT_NEAR (got.gain, g, 1e-5) << what;
}

// juce::Random is seeded, so the same seed always gives the same buffer, with samples in [-1, 1).
juce::AudioBuffer<double> noise (int channels, int length, int seed)
{
    juce::Random rng (seed);
    juce::AudioBuffer<double> buf (channels, length);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < length; ++i)
            buf.setSample (ch, i, rng.nextDouble() * 2.0 - 1.0);
    return buf;
}

// Compares exactly, sample for sample, over a's channel and sample counts; callers compare copies
// of one input.
bool sameAudio (const juce::AudioBuffer<double>& a, const juce::AudioBuffer<double>& b)
{
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample (ch, i) != b.getSample (ch, i))
                return false;
    return true;
}

// Poles strictly inside the unit circle and finite coefficients, both channels.
void expectStable (const All_EQ_Component& band, const std::string& what)
{
    for (int ch = 0; ch < 2; ++ch)
    {
        Biquad_Coefficients c;
        // getTargetCoefficients must succeed for both channel 0 and channel 1, and an ASSERT
        // failure returns from this helper only.
        ASSERT_TRUE (band.getTargetCoefficients (ch, c)) << what;
        ASSERT_TRUE (std::isfinite (c.b0) && std::isfinite (c.b1) && std::isfinite (c.b2) && std::isfinite (c.a1)
                     && std::isfinite (c.a2))
            << what;
        // These are the stability conditions for z^2 + a1 z + a2. For example, a double pole at
        // 0.9 gives a1 = -1.8 and a2 = 0.81, which passes because 0.81 < 1 and 1.8 < 1.81.
        EXPECT_LT (std::abs (c.a2), 1.0) << what;
        EXPECT_LT (std::abs (c.a1), 1.0 + c.a2) << what;
    }
}
} // namespace

TEST (Cx_EQ_Shelf_1_Low, ReadBacksFollowTheModelFormulas)
{
    struct Case
    {
        int model, index;
        float gain;
        bool measurement;
        int f1;
        double q1, g1;
        int f2;
        double q2, g2;
        int f3;
        double q3, g3;
    };
    const Case cases[] = {
        // Model 0, index 1, 0 dB: x = 0.2, n = 0.04375, a boost.
        { 0, 1, 0.0f, false, 220, 0.26, 0.79, 146, 0.91125, 0.77, 152, 0.293875, -0.175 },
        // "OFF" keeps the fixed rows whatever the gain.
        { 0, 0, 10.0f, false, 100, 0.5, 0.0, 280, 0.5, 0.4, 165, 0.18, 0.5 },
        { 1, 0, -10.0f, false, 100, 0.5, 0.0, 296, 0.86, 0.4, 200, 0.38, -0.1 },
        { 2, 0, 3.0f, false, 100, 0.5, 0.0, 355, 0.55, 0.5, 310, 0.19, 0.43 },
        // Model 2 lifts positive values unless measuring.
        { 2, 2, 4.0f, false, 270, 0.18, 0.48, 259, 0.868125, 5.011875, 351, 0.33, -0.8353125 },
        { 2, 2, 4.0f, true, 270, 0.18, 0.48, 264, 0.875, 4.455, 346, 0.33, -0.7425 },
        // Model 1 cut.
        { 1, 3, -6.0f, false, 94, 0.18, 0.3, 190, 0.862825, -7.23975, 721, 0.41, 1.21275 },
        // Model 0 boost at index 4 uses its own scaling.
        { 0, 4, 8.0f, false, 380, 0.25, 0.5, 500, 0.690195, 7.8244875, 789, 0.39508125, -1.9935 },
    };
    // Each case gets a fresh section, so no row from an earlier case is kept. measurementOn is set
    // before prepareToPlay and before the update.
    for (const auto& c : cases)
    {
        Cx_EQ_Shelf_1_Low low;
        low.measurementOn = c.measurement;
        low.prepareToPlay (48000.0, 256, 2);
        ASSERT_TRUE (low.updateParam_L_Shelf (c.model, c.index, c.gain));
        const std::string what = "m" + std::to_string (c.model) + " i" + std::to_string (c.index);
        expectSetting (low.band1Setting, c.f1, c.q1, c.g1, what + " band 1");
        expectSetting (low.band2Setting, c.f2, c.q2, c.g2, what + " band 2");
        expectSetting (low.band3Setting, c.f3, c.q3, c.g3, what + " band 3");
        // getLowBoost is band 2's gain clamped at zero, so the model 1 cut case reads -7.23975 and
        // expects 0.
        EXPECT_NEAR (low.getLowBoost(), std::max (0.0, c.g2), 1e-5) << what;
        // The bands carry what the section read back.
        EXPECT_EQ (low.band2.frequency, (float) c.f2);
        EXPECT_EQ (low.band2.bandType, 3);
        EXPECT_EQ (low.band2.variant, 1);
    }

    // The measurement offset moves band 1 of model 0.
    Cx_EQ_Shelf_1_Low low;
    // With no prepareToPlay and the return value unchecked, an offset of -0.14 moves model 0,
    // index 1, band 1 from the 0.79 of the first case to 0.65.
    low.measurementSetting = -0.14;
    low.updateParam_L_Shelf (0, 1, 0.0f);
    EXPECT_NEAR (low.band1Setting.gain, 0.65, 1e-6);
}

TEST (Cx_EQ_Shelf_2_Hi, ReadBacksFollowTheModelFormulas)
{
    struct Case
    {
        int model, index;
        float drive;
        int f1;
        double q1, g1;
        int f2;
        double q2, g2;
    };
    const Case cases[] = {
        { 0, 1, 0.0f, 869, 5.81, 0.6, 566, 0.5055, -0.195 },
        { 0, 0, 12.0f, 5300, 2.2, 0.9, 450, 0.46, -0.1 },
        { 1, 0, 12.0f, 4300, 4.2, 0.0, 410, 0.25, 0.0 },
        { 2, 0, -5.0f, 1700, 5.2, 0.7, 510, 0.41, -0.2 },
        { 2, 2, 5.0f, 1850, 5.677509765625, 5.90884765625, 792, 0.24, -1.38128906 },
        { 1, 3, -10.0f, 4944, 6.340625, -8.4875, 696, 0.37, 0.97 },
    };
    for (const auto& c : cases)
    {
        Cx_EQ_Shelf_2_Hi hi;
        hi.prepareToPlay (48000.0, 256, 2);
        ASSERT_TRUE (hi.updateParam_H_Shelf (c.model, c.index, c.drive));
        const std::string what = "m" + std::to_string (c.model) + " i" + std::to_string (c.index);
        expectSetting (hi.band1Setting, c.f1, c.q1, c.g1, what + " band 1");
        expectSetting (hi.band2Setting, c.f2, c.q2, c.g2, what + " band 2");
        // getHighBoost is band 1's gain clamped at zero, so the model 1, index 3 cut of -8.4875
        // gives 0.
        EXPECT_NEAR (hi.getHighBoost(), std::max (0.0, c.g1), 1e-5) << what;
    }
}

TEST (Cx_EQ_Mid_PEQ, ReadBacksAndCompensationFollowTheModelFormulas)
{
    struct Case
    {
        int model, index, hiQ;
        double gain;
        int f;
        double q, g, normalised, compensation;
    };
    // Model 1, index 2, 0 dB: x = 0.47 + min(1, 0.05555 x 0.47 x 2) = 0.522217, then x' = 1.022217.
    const double n12 = 0.05555 * 1.022217;
    // E12 is about 0.943216, so the expected frequency is (int)(735 - 28.30) = 706 for hiQ 0 and
    // (int)(735 - 51.88) = 683 for hiQ 1. The int cast truncates.
    const double E12 = 1.0 - n12;
    const Case cases[] = {
        { 1, 2, 0, 0.0, (int) (-30 * E12 + 735), -0.05 * E12 + 0.23, 0.738815 * 1.022217, n12, -0.1 * n12 },
        { 1, 2, 1, 0.0, (int) (-55 * E12 + 735), -0.14 * E12 + 0.31, 0.95546 * 1.022217, n12, -0.1 * n12 },
        { 0, 3, 0, -8.0, 1546, 0.2387749, -5.138375, -0.41107, 0.082214 },
        { 2, 6, 1, 6.0, 7220, 0.37093235, 5.7010965, 0.345521, 0.0691042 },
        { 1, 0, 0, 5.0, 500, 0.15, 0.6, 0.05555 * 5.5, 0.0 },
    };
    for (const auto& c : cases)
    {
        Cx_EQ_Mid_PEQ mid;
        mid.prepareToPlay (48000.0, 256, 2);
        ASSERT_TRUE (mid.updateParam_Mid (c.model, c.index, c.hiQ, c.gain));
        const std::string what = "m" + std::to_string (c.model) + " i" + std::to_string (c.index);
        expectSetting (mid.bandSetting, c.f, c.q, c.g, what);
        EXPECT_NEAR (mid.getNormalisedGain(), c.normalised, 1e-6) << what;
        EXPECT_NEAR (mid.getMidCompensation(), c.compensation, 1e-6) << what;
        // getMidBoost is the band gain clamped at zero.
        EXPECT_NEAR (mid.getMidBoost(), std::max (0.0, c.g), 1e-5) << what;
    }
}

TEST (Cx_EQ_Filter, ReadBacksFollowTheRowsOfModelAndRate)
{
    Cx_EQ_Filter filter;
    filter.prepareToPlay (48000.0, 256, 2);

    // HP model 2, index 3 fills both the peak row and the filter row, and the filter band takes
    // band type 6.
    ASSERT_TRUE (filter.updateParam_HP (2, 3));
    expectSetting (filter.hpPeakSetting, 134, 0.7, 4.7, "hp peak");
    expectSetting (filter.hpFilterSetting, 156, 0.62, 0.0, "hp filter");
    EXPECT_EQ (filter.hpFilter.bandType, 6);

    ASSERT_TRUE (filter.updateParam_LP (1, 2));
    expectSetting (filter.lpShelfSetting, 16747, 0.66, -23.2, "lp shelf 48k");
    expectSetting (filter.lpPeakSetting, 8511, 0.45, 3.21, "lp peak 48k");

    ASSERT_TRUE (filter.updateParam_LP (0, 5));
    expectSetting (filter.lpShelfSetting, 16300, 0.7, -1.7, "lp off shelf");
    expectSetting (filter.lpPeakSetting, 12273, 0.52, 0.0, "lp off peak");

    // A rate without a row keeps the previous one.
    ASSERT_TRUE (filter.updateParam_LP (1, 2));
    // prepareToPlay at a new rate keeps the settings. With no 32 kHz row, the 48 kHz row stays,
    // and its 16747 Hz shelf lies above the 16 kHz Nyquist, so expectStable checks that its
    // coefficients are still finite and stable.
    filter.prepareToPlay (32000.0, 256, 2);
    ASSERT_TRUE (filter.updateParam_LP (0, 4));
    expectSetting (filter.lpShelfSetting, 16747, 0.66, -23.2, "lp shelf at 32k");
    expectSetting (filter.lpPeakSetting, 8511, 0.45, 3.21, "lp peak at 32k");
    expectStable (filter.lpShelf, "previous row above Nyquist");

    filter.prepareToPlay (44100.0, 256, 2);
    // 44.1 kHz and 192 kHz each have their own low-pass peak rows.
    ASSERT_TRUE (filter.updateParam_LP (0, 0));
    expectSetting (filter.lpPeakSetting, 4685, 0.48, 5.18, "lp peak 44.1k");
    filter.prepareToPlay (192000.0, 256, 2);
    ASSERT_TRUE (filter.updateParam_LP (2, 1));
    expectSetting (filter.lpPeakSetting, 8397, 0.69, -1.22, "lp peak 192k");
}

TEST (Cx_EQ_Filter, ModelAdjustmentOfTheLowPassPeakHoldsAtEveryRate)
{
    for (double rate : { 44100.0, 48000.0, 64000.0, 88200.0, 96000.0, 176400.0, 192000.0, 384000.0 })
        for (int index = 0; index < 5; ++index)
        {
            double gains[3];
            double qs[3];
            for (int model = 0; model < 3; ++model)
            {
                // A fresh filter is built per model, so only the model changes between the three
                // read-backs.
                Cx_EQ_Filter filter;
                filter.prepareToPlay (rate, 256, 2);
                filter.updateParam_LP (model, index);
                gains[model] = filter.lpPeakSetting.gain;
                qs[model] = filter.lpPeakSetting.q;
            }
            // Model 1 lowers band B 3 dB from the row, model 0 by 0.5 dB, model 2 by 1.1 dB.
            EXPECT_NEAR (gains[0] - gains[1], 2.5, 1e-5) << rate << " " << index;
            // The differences follow the offsets above: 3 - 0.5 = 2.5 dB and 3 - 1.1 = 1.9 dB.
            // Model 1's q is 0.02 above model 0's and 0.04 above model 2's.
            EXPECT_NEAR (gains[2] - gains[1], 1.9, 1e-5) << rate << " " << index;
            EXPECT_NEAR (qs[1] - qs[0], 0.02, 1e-6) << rate << " " << index;
            EXPECT_NEAR (qs[1] - qs[2], 0.04, 1e-6) << rate << " " << index;
        }
}

TEST (Cx_EQ_Analog_Flavor, RowFollowsFlavourModelAndEqSwitch)
{
    Cx_EQ_Analog_Flavor shelf;
    shelf.prepareToPlay (48000.0, 256, 2);
    // updateParam_AF_Shelf takes flavour, model and the EQ switch. Turning the switch off selects
    // a different row for the same flavour and model.
    ASSERT_TRUE (shelf.updateParam_AF_Shelf (3, 1, true));
    expectSetting (shelf.bandSetting, 18, 0.82, 9.4, "flavour 3 model 1");
    ASSERT_TRUE (shelf.updateParam_AF_Shelf (3, 1, false));
    expectSetting (shelf.bandSetting, 22, 0.91, 7.0, "flavour 3, eq off");
    // Flavour 0 is refused, and the eq-off row stays in place.
    EXPECT_FALSE (shelf.updateParam_AF_Shelf (0, 2, true));
    expectSetting (shelf.bandSetting, 22, 0.91, 7.0, "flavour 0 keeps the row");
    EXPECT_EQ (shelf.band.bandType, 3);
    EXPECT_EQ (shelf.band.variant, 1);
}

TEST (EQ_Sections, OffSettingsGateTheirBands)
{
    const auto input = noise (2, 4096, 3);

    Cx_EQ_Filter filter;
    filter.prepareToPlay (48000.0, 4096, 2);
    // Model 1 with HP index 0 and LP index 5 turns both filters off, so processing must leave the
    // buffer bit-identical.
    filter.updateParam_HP (1, 0);
    filter.updateParam_LP (1, 5);
    EXPECT_FALSE (filter.isHighPassActive());
    EXPECT_FALSE (filter.isLowPassActive());
    auto buf = input;
    filter.processHighPass (buf);
    filter.processLowPass (buf);
    EXPECT_TRUE (sameAudio (buf, input));

    // HP index 2 and LP index 0 make both filters active, and the high-pass changes the audio.
    filter.updateParam_HP (1, 2);
    filter.updateParam_LP (1, 0);
    EXPECT_TRUE (filter.isHighPassActive());
    EXPECT_TRUE (filter.isLowPassActive());
    buf = input;
    filter.processHighPass (buf);
    EXPECT_FALSE (sameAudio (buf, input));

    // "Low Freq" OFF skips band 1 only: the output is bands 2 and 3 alone.
    Cx_EQ_Shelf_1_Low low;
    low.prepareToPlay (48000.0, 4096, 2);
    low.updateParam_L_Shelf (0, 0, 0.0f);
    EXPECT_FALSE (low.isBand1Active());
    // The reference gets the same settings in a separate object, so its band states start fresh.
    // Running its band 2 and then band 3 must give exactly what low produces, and that result must
    // still differ from the input.
    Cx_EQ_Shelf_1_Low reference;
    reference.prepareToPlay (48000.0, 4096, 2);
    reference.updateParam_L_Shelf (0, 0, 0.0f);
    buf = input;
    low.processAudio (buf);
    auto ref = input;
    reference.band2.processAudio (ref);
    reference.band3.processAudio (ref);
    EXPECT_TRUE (sameAudio (buf, ref));
    EXPECT_FALSE (sameAudio (buf, input));

    // "Hi Freq" OFF still shapes the sound.
    Cx_EQ_Shelf_2_Hi hi;
    hi.prepareToPlay (48000.0, 4096, 2);
    // Index 0 of the high shelf still gives bands that change the audio.
    hi.updateParam_H_Shelf (0, 0, 0.0f);
    buf = input;
    hi.processAudio (buf);
    EXPECT_FALSE (sameAudio (buf, input));
}

TEST (EQ_Sections, InputsOutsideTheTablesAreRefused)
{
    Cx_EQ_Filter filter;
    // Neither object is prepared. The refused HP index 7 and model 3 leave highPassIndex at 2 and
    // keep the peak row of the earlier update. The refused LP index 6 leaves lowPassIndex at 5,
    // although no LP update was made before it.
    filter.updateParam_HP (0, 2);
    EXPECT_FALSE (filter.updateParam_HP (0, 7));
    EXPECT_FALSE (filter.updateParam_HP (3, 1));
    EXPECT_EQ (filter.highPassIndex, 2);
    expectSetting (filter.hpPeakSetting, 69, 0.67, -2.9, "kept");
    EXPECT_FALSE (filter.updateParam_LP (0, 6));
    EXPECT_EQ (filter.lowPassIndex, 5);

    Cx_EQ_Shelf_1_Low low;
    low.updateParam_L_Shelf (1, 2, 3.0f);
    const auto kept = low.band2Setting;
    // Index 5 and a NaN gain are both refused, and band 2's frequency and frequencyIndex stay as
    // the accepted call set them.
    EXPECT_FALSE (low.updateParam_L_Shelf (1, 5, 3.0f));
    EXPECT_FALSE (low.updateParam_L_Shelf (1, 2, std::nanf ("")));
    EXPECT_EQ (low.band2Setting.frequency, kept.frequency);
    EXPECT_EQ (low.frequencyIndex, 2);

    Cx_EQ_Mid_PEQ mid;
    mid.updateParam_Mid (0, 3, 0, 4.0);
    const auto midKept = mid.bandSetting;
    // hiQ 2, index 7 and model 3 are each refused, and the band frequency is kept.
    EXPECT_FALSE (mid.updateParam_Mid (0, 3, 2, 4.0));
    EXPECT_FALSE (mid.updateParam_Mid (0, 7, 0, 4.0));
    EXPECT_FALSE (mid.updateParam_Mid (3, 3, 0, 4.0));
    EXPECT_EQ (mid.bandSetting.frequency, midKept.frequency);

    Cx_EQ_Shelf_2_Hi hi;
    // Index 4 is refused for the high shelf.
    EXPECT_FALSE (hi.updateParam_H_Shelf (0, 4, 1.0f));
}

TEST (EQ_Sections, EverySettingIsStableAtEveryRate)
{
    // One object per section walks every rate, so rows kept from an earlier rate
    // are checked at the new one too.
    const double rates[]
        = { 44100.0, 22050.0, 48000.0, 32000.0, 64000.0, 88200.0, 96000.0, 176400.0, 192000.0, 384000.0 };
    // The loops below walk HP 0 to 4, LP 0 to 5, low shelf 0 to 4, high shelf 0 to 3 and mid 0 to
    // 6 with hiQ 0 or 1, at three gains. 22050 and 32000 follow rates with rows, so rows kept from
    // those earlier rates are checked too.
    const float gains[] = { -16.0f, 0.0f, 16.0f };
    Cx_EQ_Filter filter;
    Cx_EQ_Shelf_1_Low low;
    Cx_EQ_Shelf_2_Hi hi;
    Cx_EQ_Mid_PEQ mid;
    Cx_EQ_Analog_Flavor flavour;
    int seed = 1;

    auto render = [&] (const std::function<void (juce::AudioBuffer<double>&)>& process, const std::string& what)
    {
        // Each render takes a new seed, so every setting is fed different noise, and any NaN or
        // infinity in the output fails. An ASSERT inside the lambda returns from the lambda only.
        auto buf = noise (2, 1536, seed++);
        process (buf);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buf.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (buf.getSample (ch, i))) << what;
    };

    for (double rate : rates)
    {
        const std::string at = " at " + std::to_string ((int) rate);
        filter.prepareToPlay (rate, 512, 2);
        low.prepareToPlay (rate, 512, 2);
        hi.prepareToPlay (rate, 512, 2);
        mid.prepareToPlay (rate, 512, 2);
        flavour.prepareToPlay (rate, 512, 2);

        for (int model = 0; model < 3; ++model)
        {
            const std::string m = "m" + std::to_string (model);
            for (int index = 0; index <= 4; ++index)
            {
                filter.updateParam_HP (model, index);
                expectStable (filter.hpPeak, "hp peak " + m + at);
                expectStable (filter.hpFilter, "hp filter " + m + at);
                render ([&] (auto& b) { filter.processHighPass (b); }, "hp" + at);
            }
            for (int index = 0; index <= 5; ++index)
            {
                filter.updateParam_LP (model, index);
                expectStable (filter.lpShelf, "lp shelf " + m + " i" + std::to_string (index) + at);
                expectStable (filter.lpPeak, "lp peak " + m + at);
                render ([&] (auto& b) { filter.processLowPass (b); }, "lp" + at);
            }
            for (float g : gains)
            {
                const std::string mg = m + " g" + std::to_string ((int) g);
                for (int index = 0; index <= 4; ++index)
                {
                    low.updateParam_L_Shelf (model, index, g);
                    expectStable (low.band1, "low band 1 " + mg + at);
                    expectStable (low.band2, "low band 2 " + mg + at);
                    expectStable (low.band3, "low band 3 " + mg + at);
                    render ([&] (auto& b) { low.processAudio (b); }, "low" + mg + at);
                }
                for (int index = 0; index <= 3; ++index)
                {
                    hi.updateParam_H_Shelf (model, index, g);
                    expectStable (hi.band1, "hi band 1 " + mg + at);
                    expectStable (hi.band2, "hi band 2 " + mg + at);
                    render ([&] (auto& b) { hi.processAudio (b); }, "hi" + mg + at);
                }
                for (int index = 0; index <= 6; ++index)
                    for (int hiQ = 0; hiQ <= 1; ++hiQ)
                    {
                        mid.updateParam_Mid (model, index, hiQ, g);
                        expectStable (mid.band, "mid " + mg + " i" + std::to_string (index) + at);
                        render ([&] (auto& b) { mid.processAudio (b); }, "mid" + mg + at);
                    }
            }
            // Flavours 1 to 6 are walked, with the model as the second argument and the EQ switch
            // on.
            for (int flavor = 1; flavor <= 6; ++flavor)
            {
                flavour.updateParam_AF_Shelf (flavor, model, true);
                expectStable (flavour.band, "flavour " + m + at);
                render ([&] (auto& b) { flavour.processAudio (b); }, "flavour" + at);
            }
        }
    }
}

TEST (EQ_Sections, RenderedLowPassCutsAboveItsCorner)
{
    // "14kHz" at 48 kHz: well down at 20 kHz, near flat at 1 kHz.
    auto level = [] (double f)
    {
        // A fresh one-channel filter per probe means no state carries between frequencies. Model
        // 0, index 3 is the setting named above.
        Cx_EQ_Filter probe;
        probe.prepareToPlay (48000.0, 256, 1);
        probe.updateParam_LP (0, 3);
        juce::AudioBuffer<double> buf (1, 48000);
        for (int i = 0; i < buf.getNumSamples(); ++i)
            buf.setSample (0, i, std::sin (2.0 * 3.14159265358979323846 * f * i / 48000.0));
        probe.processLowPass (buf);
        double peak = 0.0;
        // The first half second is skipped to leave out the start-up transient. With a
        // unit-amplitude input, the peak of the rest in dB is the steady gain at f.
        for (int i = 24000; i < buf.getNumSamples(); ++i)
            peak = std::max (peak, std::abs (buf.getSample (0, i)));
        return 20.0 * std::log10 (peak);
    };
    EXPECT_LT (level (20000.0), -10.0);
    EXPECT_NEAR (level (1000.0), 0.0, 1.0);
}
