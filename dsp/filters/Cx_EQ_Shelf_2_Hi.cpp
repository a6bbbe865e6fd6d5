/*
 * Turns a high control drive into two bands: a high shelf whose slope comes from Q (band 1) and a
 * peak (band 2). updateParam_H_Shelf offsets the drive per index and model and normalises it to n.
 * At index 0 it loads fixed rows per model. Otherwise a formula chosen by index, model and sign of
 * n places both bands from A = |n| and E = 1 - A. applyBands configures both components after
 * every update, accepted or refused, and after prepareToPlay. Both components run in every state.
 */
#include "dsp/filters/Cx_EQ_Shelf_2_Hi.h"

#include <algorithm>
#include <cmath>

namespace
{
// Frequency offset by [index][model].
constexpr float frequencyOffsets[4][3]
    = { { 0.0f, 0.0f, 0.0f }, { 0.6f, 0.2f, 0.3f }, { 0.6f, 0.0f, 0.3f }, { 0.55f, -0.2f, 0.3f } };

// Truncates the frequency toward zero and narrows Q and gain to float.
EQ_Band_Setting setting (double f, double q, double g)
{
    return { (int) f, (float) q, (float) g };
}
} // namespace

Cx_EQ_Shelf_2_Hi::Cx_EQ_Shelf_2_Hi()
{
    applyBands();
}

void Cx_EQ_Shelf_2_Hi::prepareToPlay (double newSampleRate, int blockSize, int numChannels)
{
    // A rate not above zero (NaN included) or a negative channel count changes nothing.
    if (!(newSampleRate > 0.0) || numChannels < 0)
        return;
    sampleRate = newSampleRate;
    band1.prepareToPlay (sampleRate, blockSize, numChannels);
    band2.prepareToPlay (sampleRate, blockSize, numChannels);
    applyBands();
}

void Cx_EQ_Shelf_2_Hi::applyBands()
{
    band1.configure (Band_Type::highShelf, 0, band1Setting);
    band2.configure (Band_Type::orfanidisPeak, 0, band2Setting);
}

bool Cx_EQ_Shelf_2_Hi::updateParam_H_Shelf (const int& eqModel, const int& freqIndex, const float& driveDb)
{
    // Rejects each out-of-table model or index and an infinite or NaN drive. Stored values are
    // kept and only re-applied.
    if (eqModel < 0 || eqModel > 2 || freqIndex < 0 || freqIndex > 3 || !std::isfinite (driveDb))
    {
        applyBands();
        return false;
    }

    const int m = eqModel, i = freqIndex;
    frequencyIndex = i;
    frequencyOffset = frequencyOffsets[i][m];

    // Example, model 1, index 2, drive 8 dB: y = 0.0 + 0.95 * 8 = 7.6.
    double y = (double) frequencyOffset + 0.95 * (double) driveDb;
    if (!measurementOn && m == 2 && y > 0.0 && i >= 1)
    {
        static constexpr double w[4] = { 0.0, 3.0, 2.5, 2.0 };
        // For model 2 at drive 4, index 1: y = 4.1, and 0.0625 * 4.1 * 3 = 0.769 < 1.5, so y =
        // 4.869. The lift reaches its cap of w/2 from y = 8 upward.
        y = y + std::min (w[i] / 2.0, 0.0625 * y * w[i]);
    }

    // Model 2 adds 0.3 before normalising. The example gives n = 0.475, so A = 0.475 and E =
    // 0.525.
    const double n = m == 2 ? (y + 0.3) / 16.0 : y / 16.0;
    const double A = std::abs (n), E = 1.0 - A;
    // Zero counts as a boost.
    const bool boost = n >= 0.0;

    if (i == 0)
    {
        // Model 1's index 0 rows carry 0 dB on both bands.
        if (m == 0)
        {
            band1Setting = setting (5300, 2.2, 0.9);
            band2Setting = setting (450, 0.46, -0.1);
        }
        else if (m == 1)
        {
            band1Setting = setting (4300, 4.2, 0.0);
            band2Setting = setting (410, 0.25, 0.0);
        }
        else
        {
            band1Setting = setting (1700, 5.2, 0.7);
            band2Setting = setting (510, 0.41, -0.2);
        }
    }
    else
    {
        // clang-format off
        switch (i * 100 + m * 10 + (boost ? 1 : 0))
        {
            // The key is index * 100 + model * 10 + 1 for a boost, and every valid combination has
            // a case.
            case 101: band1Setting = setting (-1390 * E + 2207, 2.4 * E + 3.5, 16 * A);
                      // Band 2 counters the shelf boost with a cut floored by max, here at -4.7
                      // dB.
                      band2Setting = setting (-35 * E + 600, 0.12 * E + 0.39, std::max (-5.2 * A, -4.7)); break;
            case 100: band1Setting = setting (-2100 * E + 2960, -0.4 * E + 6.44, -16 * A);
                      band2Setting = setting (140 * E + 600, 0.1 * E + 0.34, std::min (5 * A, 1.9)); break;
            case 111: band1Setting = setting (-850 * E + 1846, 4.34 * E + 2.8, 15.3 * A);
                      band2Setting = setting (-200 * E + 487, 0.03 * E + 0.39, std::max (-4.7 * A, -4.0)); break;
            case 110: band1Setting = setting (-2350 * E + 3100, 2.17 * E + 4.51, -18 * A);
                      band2Setting = setting (-100 * E + 580, -0.04 * E + 0.36, std::min (3.5 * A, 2.8)); break;
            case 121: band1Setting = setting (-800 * E + 1900, 2.3 * E + 4.62, 15 * A);
                      band2Setting = setting (-358 * E + 630, 0.25, -4 * A); break;
            case 120: band1Setting = setting (-2950 * E + 4010, 3.25 * E + 5.29, -18.7 * A);
                      band2Setting = setting (-80 * E + 460, 0.36, std::min (2.4 * A, 2.1)); break;

            case 201: band1Setting = setting (-1900 * E + 2850, 0.4 * E + 4.12, 15.7 * A);
                      band2Setting = setting (-100 * E + 730, 0.1 * E + 0.28, std::max (-3.7 * A, -3.7)); break;
            // Here Q falls with A itself: 7.22 at n = 0.
            case 200: band1Setting = setting (-3550 * E + 5035, 7.22 - A, -16.3 * A);
                      band2Setting = setting (50 * E + 700, 0.22 * E + 0.35, std::min (3 * A, 2.1)); break;
            // In the example the shelf sits at -525 + 2270 = 1745 Hz with Q 4.4975 and 16.1 *
            // 0.475 = 7.65 dB.
            case 211: band1Setting = setting (-1000 * E + 2270, 2.7 * E + 3.08, 16.1 * A);
                      // The example gives a peak at 515 Hz, Q 0.3525, max(-2.42, -5.0) = -2.42 dB.
                      band2Setting = setting (-200 * E + 620, 0.1 * E + 0.3, std::max (-5.1 * A, -5.0)); break;
            case 210: band1Setting = setting (-2430 * E + 3524, 1.4 * E + 5.4, -16.2 * A);
                      band2Setting = setting (-66 * E + 632, 0.4, std::min (2.6 * A, 2.5)); break;
            case 221: band1Setting = setting (-1500 * E + 2775, 2.3 * E + 4.26, 15.4 * A);
                      band2Setting = setting (-254 * E + 949, 0.24, -3.6 * A); break;
            case 220: band1Setting = setting (-3500 * E + 4958, 1.85 * E + 5.49, -17.1 * A);
                      band2Setting = setting (-32 * E + 640, 0.31, std::min (2.8 * A, 1.8)); break;

            case 301: band1Setting = setting (-4310 * E + 5790, 0.3 * E + 5.55, 14.4 * A);
                      band2Setting = setting (-90 * E + 608, 0.28, std::max (-2.5 * A, -1.6)); break;
            // This shelf keeps a fixed Q of 6.27 whatever the drive.
            case 300: band1Setting = setting (-6300 * E + 8380, 6.27, -15 * A);
                      band2Setting = setting (50 * E + 1120, 0.1 * E + 0.44, std::min (3.8 * A, 2.3)); break;
            case 311: band1Setting = setting (-4236 * E + 6400, 2 * E + 4.51, 16.1 * A);
                      band2Setting = setting (-450 * E + 1110, 0.22, std::max (-2.3 * A, -1.9)); break;
            case 310: band1Setting = setting (-4713 * E + 6800, 1.5 * E + 5.75, -14 * A);
                      band2Setting = setting (-314 * E + 820, 0.37, std::min (1.6 * A, 1.2)); break;
            case 321: band1Setting = setting (-3500 * E + 5936, 1.18 * E + 5.56, 15.7 * A);
                      band2Setting = setting (-668 * E + 2190, 0.16, -1.9 * A); break;
            case 320: band1Setting = setting (-4002 * E + 7850, 5.9 - A, -16.6 * A);
                      band2Setting = setting (-420 * E + 1683, 0.06 * E + 0.2, std::min (2.8 * A, 1.6)); break;
            // Validated input never lands here.
            default: break;
        }
        // clang-format on
    }

    applyBands();
    // The positive part of the shelf gain, read after the settings are final.
    highBoost = std::max (0.0f, band1Setting.gain);
    return true;
}

int Cx_EQ_Shelf_2_Hi::activeBands (All_EQ_Component** out) noexcept
{
    // Shelf first, then peak. out needs room for maxBands (2).
    out[0] = &band1;
    out[1] = &band2;
    return 2;
}

void Cx_EQ_Shelf_2_Hi::processAudio (juce::AudioBuffer<double>& buffer) noexcept
{
    // activeBands always fills both entries.
    All_EQ_Component* bands[maxBands];
    All_EQ_Component::processCascade (bands, activeBands (bands), buffer);
}
