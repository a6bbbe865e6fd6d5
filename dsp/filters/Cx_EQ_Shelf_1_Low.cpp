/*
 * Turns a low control setting into three bands: a peak (band 1), a low shelf with Q (band 2) and a
 * second peak (band 3). updateParam_L_Shelf offsets the dB gain per index and model and normalises
 * it to n. At index 0 it loads fixed rows per model. Otherwise band 1 comes from a table, and
 * bands 2 and 3 come from a formula chosen by index, model and sign of n. applyBands hands all
 * three settings to their components after every update, accepted or refused, and after
 * prepareToPlay.
 */
#include "dsp/filters/Cx_EQ_Shelf_1_Low.h"

#include <algorithm>
#include <cmath>

namespace
{
// Gain offset by [index][model].
constexpr float gainOffsets[5][3] = {
    { 0.0f, 0.0f, 0.0f }, { 0.55f, 0.5f, 0.7f }, { 0.63f, 0.49f, 0.75f }, { 0.67f, 0.47f, 0.7f }, { 0.71f, 0.45f, 0.7f }
};

// A fixed band 1 row: frequency in Hz, Q and gain. Model 0 adds measurementSetting to the gain.
struct Row
{
    int f;
    double q, g;
};

// Band 1 for indices 1..4 by [index - 1][model].
constexpr Row band1Rows[4][3] = {
    { { 220, 0.26, 0.79 }, { 70, 0.18, 0.3 }, { 230, 0.18, 0.55 } },
    { { 270, 0.3, 0.73 }, { 84, 0.18, 0.3 }, { 270, 0.18, 0.48 } },
    { { 350, 0.26, 0.64 }, { 94, 0.18, 0.3 }, { 260, 0.17, 0.55 } },
    { { 380, 0.25, 0.5 }, { 120, 0.18, 0.3 }, { 300, 0.16, 0.55 } },
};

// Truncates the frequency toward zero and narrows Q and gain to float.
EQ_Band_Setting setting (double f, double q, double g)
{
    return { (int) f, (float) q, (float) g };
}
} // namespace

Cx_EQ_Shelf_1_Low::Cx_EQ_Shelf_1_Low()
{
    applyBands();
}

void Cx_EQ_Shelf_1_Low::prepareToPlay (double newSampleRate, int blockSize, int numChannels)
{
    // A rate not above zero (NaN included) or a negative channel count changes nothing.
    if (!(newSampleRate > 0.0) || numChannels < 0)
        return;
    sampleRate = newSampleRate;
    band1.prepareToPlay (sampleRate, blockSize, numChannels);
    band2.prepareToPlay (sampleRate, blockSize, numChannels);
    band3.prepareToPlay (sampleRate, blockSize, numChannels);
    applyBands();
}

void Cx_EQ_Shelf_1_Low::applyBands()
{
    band1.configure (Band_Type::orfanidisPeak, 0, band1Setting);
    band2.configure (Band_Type::lowShelf, 1, band2Setting);
    band3.configure (Band_Type::orfanidisPeak, 0, band3Setting);
}

bool Cx_EQ_Shelf_1_Low::updateParam_L_Shelf (const int& eqModel, const int& freqIndex, const float& gainDb)
{
    // Rejects each out-of-table model or index and an infinite or NaN gain before any table is
    // indexed. A refusal keeps every stored value and only re-applies it.
    if (eqModel < 0 || eqModel > 2 || freqIndex < 0 || freqIndex > 4 || !std::isfinite (gainDb))
    {
        applyBands();
        return false;
    }

    const int m = eqModel, i = freqIndex;
    frequencyIndex = i;
    gainOffset = gainOffsets[i][m];

    // Example, model 0, index 1, 6 dB: x = 6 + 0.55 - 0.35 = 6.2.
    double x = ((double) gainDb + (double) gainOffset) - 0.35;
    // Model 2 positive gains rise by 0.125 x, capped at 1 dB from x = 8 upward. This is skipped at
    // index 0 and while measurementOn is set.
    if (!measurementOn && m == 2 && x > 0.0 && i >= 1)
        x = x + std::min (1.0, 0.125 * x);

    // The example gives n = 6.7 / 16 = 0.41875, so A = 0.41875 and E = 0.58125.
    const double n = m == 0 ? (x + 0.5) / 16.0 : x / 16.0;
    const double A = std::abs (n), E = 1.0 - A;
    // Zero counts as a boost here, unlike the mid band.
    const bool boost = n >= 0.0;

    if (i == 0)
    {
        // Band 1 gets 0 dB at index 0, and isBand1Active also keeps it out of processing there.
        band1Setting = setting (100, 0.5, 0.0);
        if (m == 0)
        {
            band2Setting = setting (280, 0.5, 0.4);
            band3Setting = setting (165, 0.18, 0.5);
        }
        else if (m == 1)
        {
            band2Setting = setting (296, 0.86, 0.4);
            band3Setting = setting (200, 0.38, -0.1);
        }
        else
        {
            band2Setting = setting (355, 0.55, 0.5);
            band3Setting = setting (310, 0.19, 0.43);
        }
    }
    else
    {
        const auto& r1 = band1Rows[i - 1][m];
        // In the example band 1 sits at 220 Hz with Q 0.26 and gain measurementSetting + 0.79.
        band1Setting = setting (r1.f, r1.q, m == 0 ? measurementSetting + r1.g : r1.g);

        // Model 0 boosts at indices 2..4 take their own scaling of x.
        static constexpr double m0BoostScale[5] = { 0.0, 0.0, 0.060625, 0.05875, 0.05625 };
        // Only cases 201, 301 and 401 read these. At index 2 with 6 dB, x = 6.28 and A2 = 6.78 *
        // 0.060625 = 0.411, against n = 0.424.
        const double A2 = std::abs ((x + 0.5) * m0BoostScale[i]), E2 = 1.0 - A2;

        // clang-format off
        switch (i * 100 + m * 10 + (boost ? 1 : 0))
        {
            // The key is index * 100 + model * 10 + 1 for a boost, so 101 means index 1, model 0,
            // boost. In the example band 2 sits at 80 * 0.58125 + 70 = 116.5, stored as 116 Hz,
            // with Q 0.836 and 17.6 * 0.41875 = 7.37 dB.
            case 101: band2Setting = setting (80 * E + 70, 0.2 * E + 0.72, 17.6 * A);
                      // Band 3 counters a boost with a cut limited to -2 dB. The example gives
                      // max(-1.675, -2) = -1.675 dB at 170 Hz, Q 0.241.
                      band3Setting = setting (-50 * E + 200, 0.14 * E + 0.16, std::max (-4 * A, -2.0)); break;
            case 100: band2Setting = setting (95 * E + 51, 0.12 * E + 0.73, -18 * A);
                      // Cut cases pair the shelf cut with a band 3 boost capped by min, here at
                      // 1.8 dB.
                      band3Setting = setting (-40 * E + 470, 0.06 * E + 0.39, std::min (3.5 * A, 1.8)); break;
            case 111: band2Setting = setting (48 * E + 91, 0.17 * E + 0.71, 16 * A);
                      band3Setting = setting (-43 * E + 444, 0.35, -3.1 * A); break;
            case 110: band2Setting = setting (70 * E + 43, 0.11 * E + 0.61, -20.4 * A);
                      band3Setting = setting (363, 0.34, std::min (3.5 * A, 1.6)); break;
            case 121: band2Setting = setting (60 * E + 93, 0.25 * E + 0.59, 16.6 * A);
                      band3Setting = setting (388, -0.05 * E + 0.44, -2.3 * A); break;
            case 120: band2Setting = setting (47 * E + 36, 0.08 * E + 0.57, -20 * A);
                      band3Setting = setting (-320 * E + 600, 0.05 * E + 0.24, std::min (4.5 * A, 2.2)); break;

            // Model 0 boosts from index 2 upward use A2 and E2 in place of A and E.
            case 201: band2Setting = setting (125 * E2 + 127, 0.18 * E2 + 0.72, 16.3 * A2);
                      band3Setting = setting (-320 * E2 + 510, 0.34, std::max (-4 * A2, -2.4)); break;
            case 200: band2Setting = setting (140 * E + 76, 0.13 * E + 0.76, -18 * A);
                      band3Setting = setting (-150 * E + 640, 0.16 * E + 0.4, std::min (3.8 * A, 2.0)); break;
            case 211: band2Setting = setting (86 * E + 126, 0.25 * E + 0.69, 16.2 * A);
                      band3Setting = setting (-200 * E + 571, 0.02 * E + 0.42, -3.5 * A); break;
            case 210: band2Setting = setting (100 * E + 61, 0.24 * E + 0.67, -20.5 * A);
                      band3Setting = setting (522, 0.2 * E + 0.36, std::min (3 * A, 1.8)); break;
            case 221: band2Setting = setting (130 * E + 170, 0.2 * E + 0.73, 16.2 * A);
                      band3Setting = setting (-150 * E + 455, 0.33, -2.7 * A); break;
            case 220: band2Setting = setting (120 * E + 77, 0.1 * E + 0.71, -22 * A);
                      band3Setting = setting (-200 * E + 560, 0.15 * E + 0.29, std::min (5 * A, 2.6)); break;

            case 301: band2Setting = setting (140 * E2 + 220, 0.05 * E2 + 0.72, 15.8 * A2);
                      band3Setting = setting (-130 * E2 + 640, 0.15 * E2 + 0.3, std::max (-3.6 * A2, -2.8)); break;
            case 300: band2Setting = setting (220 * E + 125, 0.79, -17.6 * A);
                      band3Setting = setting (-650 * E + 1084, 0.44, std::min (4 * A, 1.6)); break;
            case 311: band2Setting = setting (110 * E + 178, 0.15 * E + 0.65, 17.1 * A);
                      band3Setting = setting (-100 * E + 656, 0.36, -4 * A); break;
            case 310: band2Setting = setting (145 * E + 99, 0.21 * E + 0.73, -19.7 * A);
                      band3Setting = setting (-130 * E + 804, 0.41, std::min (3.3 * A, 1.7)); break;
            case 321: band2Setting = setting (80 * E + 212, 0.1 * E + 0.78, 16.3 * A);
                      band3Setting = setting (-440 * E + 840, 0.3, -1.8 * A); break;
            case 320: band2Setting = setting (135 * E + 103, 0.1 * E + 0.72, -23.3 * A);
                      band3Setting = setting (-250 * E + 800, 0.1 * E + 0.32, std::min (4.3 * A, 2.5)); break;

            case 401: band2Setting = setting (280 * E2 + 360, 0.12 * E2 + 0.63, 15.7 * A2);
                      band3Setting = setting (-380 * E2 + 980, 0.05 * E2 + 0.37, std::max (-4 * A2, -2.4)); break;
            case 400: band2Setting = setting (210 * E + 230, 0.12 * E + 0.73, -16.7 * A);
                      band3Setting = setting (-600 * E + 1500, 0.34, std::min (2 * A, 1.1)); break;
            case 411: band2Setting = setting (118 * E + 241, 0.07 * E + 0.75, 16.1 * A);
                      band3Setting = setting (-530 * E + 1655, 0.06 * E + 0.33, -1.7 * A); break;
            case 410: band2Setting = setting (190 * E + 166, 0.24 * E + 0.66, -18.3 * A);
                      band3Setting = setting (222 * E + 831, 0.14 * E + 0.23, std::min (2.1 * A, 1.6)); break;
            case 421: band2Setting = setting (105 * E + 422, 0.2 * E + 0.6, 16.1 * A);
                      band3Setting = setting (-420 * E + 1100, 0.2 * E + 0.32, -3.8 * A); break;
            case 420: band2Setting = setting (230 * E + 140, 0.25 * E + 0.62, -23 * A);
                      band3Setting = setting (330 * E + 930, 0.15 * E + 0.27, std::min (3.8 * A, 2.5)); break;
            // Every index 1..4, model and sign has a case, so validated input never lands here.
            default: break;
        }
        // clang-format on
    }

    applyBands();
    // The positive part of the shelf gain, taken after the settings are final.
    lowBoost = std::max (0.0f, band2Setting.gain);
    return true;
}

int Cx_EQ_Shelf_1_Low::activeBands (All_EQ_Component** out) noexcept
{
    // Band 2, band 3, then band 1 when active. out needs room for maxBands (3).
    out[0] = &band2;
    out[1] = &band3;
    if (!isBand1Active())
        return 2;
    out[2] = &band1;
    return 3;
}

void Cx_EQ_Shelf_1_Low::processAudio (juce::AudioBuffer<double>& buffer) noexcept
{
    // activeBands fills two or three entries and returns that count for the cascade.
    All_EQ_Component* bands[maxBands];
    All_EQ_Component::processCascade (bands, activeBands (bands), buffer);
}
