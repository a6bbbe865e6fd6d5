/*
 * Turns a mid control setting into one Orfanidis peak and a level compensation figure.
 * updateParam_Mid offsets the dB gain per index and model and normalises it to n. It then picks
 * one of four formula rows by HiQ and by the sign of n, and evaluates frequency, Q and gain from A
 * = |n| and E = 1 - A. The constructor, prepareToPlay and every update end in applyBand, so the
 * band always carries the last accepted setting.
 */
#include "dsp/filters/Cx_EQ_Mid_PEQ.h"

#include <algorithm>
#include <cmath>

namespace
{
// Gain offset by [index][model].
constexpr double gainOffsets[7][3] = {
    { 0.0, 0.0, 0.0 },   { 0.46, 0.47, 0.45 }, { 0.46, 0.47, 0.53 }, { 0.6, 0.67, 0.45 },
    { 0.7, 0.77, 0.37 }, { 0.75, 0.97, 0.3 },  { 0.8, 1.17, 0.22 },
};

// Model 1 lifts positive gains by a per-index amount.
constexpr double model1Lift[7] = { 0.0, 1.5, 2.0, 1.0, 0.0, -1.0, -2.0 };

// Compensation factors (boost, cut) by index.
constexpr double compensation[7][2] = {
    { 0.0, 0.0 }, { -0.1, 0.2 }, { -0.1, 0.1 }, { -0.1, 0.2 }, { -0.1, 0.2 }, { -0.2, 0.2 }, { -0.2, 0.3 },
};

// frequency = int(fE E + f0), Q = qE E + q0; gain = g A for cuts, g x for boosts
// (x + 0.5 for model 1).
struct Cell
{
    double fE, f0, qE, q0, g;
};

// One row per HiQ setting and sign: the boost member is taken when n is above zero, the cut member
// otherwise.
struct Voicing
{
    Cell hiQCut, hiQBoost, normalCut, normalBoost;
};

// clang-format off
// [index - 1][model]
const Voicing voicings[6][3] = {
    { { { -10, 387, -0.3, 0.49, -17.5 }, { 10, 360, -0.23, 0.38, 0.94435 }, { -20, 390, -0.08, 0.29, -13 }, { -80, 386, -0.11, 0.26, 0.694375 } },
      { { 20, 351, -0.2, 0.47, -16 }, { 48, 346, -0.17, 0.32, 0.9054650000000001 }, { 5, 369, -0.06, 0.32, -11.6 }, { -10, 337, -0.06, 0.21, 0.694375 } },
      { { 30, 372, -0.25, 0.55, -16.5 }, { -40, 355, -0.29, 0.44, 0.9999 }, { 30, 380, -0.09, 0.28, -12.3 }, { 90, 357, -0.09, 0.28, 0.6721550000000001 } } },
    { { { -50, 693, -0.26, 0.46, -17.2 }, { -40, 730, -0.21, 0.37, 0.96657 }, { -50, 670, -0.14, 0.3, -12.5 }, { 80, 665, -0.13, 0.26, 0.73326 } },
      { { -70, 735, -0.3, 0.49, -15.8 }, { -55, 735, -0.14, 0.31, 0.95546 }, { -50, 715, -0.05, 0.3, -11.4 }, { -30, 735, -0.05, 0.23, 0.738815 } },
      { { -60, 747, -0.31, 0.56, -16.5 }, { 100, 747, -0.26, 0.44, 0.94435 }, { -60, 747, -0.09, 0.25, -11.5 }, { 100, 747, -0.09, 0.25, 0.727705 } } },
    { { { -150, 1650, -0.2, 0.39, -16.7 }, { -130, 1622, -0.19, 0.34, 0.9054650000000001 }, { -150, 1635, -0.07, 0.28, -12.5 }, { 300, 1732, -0.1, 0.25, 0.67771 } },
      { { -120, 1547, -0.09, 0.4, -15.7 }, { -200, 1592, -0.16, 0.33, 0.9054650000000001 }, { -100, 1527, 0.05, 0.28, -11 }, { -100, 1592, -0.07, 0.24, 0.72215 } },
      { { -400, 1505, -0.24, 0.41, -16 }, { 400, 1618, -0.24, 0.41, 0.8888 }, { -400, 1518, -0.08, 0.23, -11.5 }, { 400, 1618, -0.08, 0.23, 0.6666000000000001 } } },
    { { { -400, 3600, -0.17, 0.34, -17 }, { 1000, 3176, -0.23, 0.33, 0.8888 }, { -400, 3474, -0.1, 0.26, -12.5 }, { 700, 3226, -0.04, 0.2, 0.6666000000000001 } },
      { { -50, 3329, -0.08, 0.32, -15.5 }, { -350, 3449, -0.11, 0.31, 0.8888 }, { 20, 3329, 0.07, 0.24, -11.1 }, { -600, 3629, 0.02, 0.2, 0.6666000000000001 } },
      { { -400, 3262, -0.21, 0.37, -16.7 }, { 100, 2862, -0.18, 0.34, 0.916575 }, { -400, 3262, -0.1, 0.25, -12 }, { 100, 3362, -0.04, 0.2, 0.61105 } } },
    { { { -400, 5250, -0.32, 0.57, -17 }, { 350, 5230, -0.37, 0.48, 0.8888 }, { -400, 5180, -0.18, 0.38, -13 }, { 1500, 4765, -0.14, 0.36, 0.6666000000000001 } },
      { { -250, 5085, -0.32, 0.6, -15.5 }, { -300, 5285, -0.23, 0.46, 0.8888 }, { -550, 5225, -0.13, 0.37, -11.7 }, { -200, 5485, -0.07, 0.31, 0.6666000000000001 } },
      { { -100, 5261, -0.41, 0.57, -15.5 }, { 100, 5261, -0.31, 0.52, 0.916575 }, { -100, 5261, -0.25, 0.41, -12 }, { 100, 5261, -0.17, 0.32, 0.61105 } } },
    { { { -800, 7530, -0.42, 0.73, -16.7 }, { 900, 7230, -0.48, 0.62, 0.8888 }, { -1000, 7500, -0.23, 0.53, -12.5 }, { 1500, 6540, -0.08, 0.45, 0.6666000000000001 } },
      { { 600, 7125, -0.23, 0.67, -15.44 }, { 450, 6755, -0.26, 0.53, 0.861025 }, { 1300, 7025, -0.1, 0.48, -11.6 }, { -900, 7425, -0.04, 0.36, 0.6666000000000001 } },
      // Index 6, model 2 boosts: Q follows x instead of E (handled below).
      { { 300, 7220, -0.45, 0.8, -16 }, { 0, 7220, 0.019442499999999998, 0.25, 0.916575 }, { 300, 7220, -0.15, 0.54, -12.3 }, { 0, 7220, 0.0072215000000000005, 0.21999999999999997, 0.61105 } } },
};
// clang-format on
} // namespace

// Configures the band before any update or prepareToPlay has run.
Cx_EQ_Mid_PEQ::Cx_EQ_Mid_PEQ()
{
    applyBand();
}

void Cx_EQ_Mid_PEQ::prepareToPlay (double newSampleRate, int blockSize, int numChannels)
{
    // A rate not above zero (NaN included) or a negative channel count leaves rate, band and
    // setting untouched.
    if (!(newSampleRate > 0.0) || numChannels < 0)
        return;
    sampleRate = newSampleRate;
    band.prepareToPlay (sampleRate, blockSize, numChannels);
    applyBand();
}

void Cx_EQ_Mid_PEQ::applyBand()
{
    band.configure (Band_Type::orfanidisPeak, 0, bandSetting);
}

bool Cx_EQ_Mid_PEQ::updateParam_Mid (const int& eqModel, const int& freqIndex, const int& hiQ, const double& gainDb)
{
    // Rejects each out-of-table model, index or HiQ, and an infinite or NaN gain, before any table
    // is indexed.
    if (eqModel < 0 || eqModel > 2 || freqIndex < 0 || freqIndex > 6 || (hiQ != 0 && hiQ != 1)
        || !std::isfinite (gainDb))
    {
        // On refusal nothing stored changes; the band is only configured again with its previous
        // setting.
        applyBand();
        return false;
    }

    const int m = eqModel, i = freqIndex;
    frequencyIndex = i;

    // Example, model 0, index 1, 6 dB: x = 6 + 0.46 = 6.46.
    double x = gainDb + gainOffsets[i][m];
    if (!measurementOn && m == 1 && x > 0.0)
    {
        // Positive weights raise x by at most w/2: at index 1, x = 6.47 gives 0.05555 * 6.47 * 1.5
        // = 0.539 < 0.75, so x = 7.009. At indices 5 and 6 the weight is negative, min takes the
        // more negative term, and x falls by at least |w|/2.
        const double w = model1Lift[i];
        x = x + std::min (w / 2.0, 0.05555 * x * w);
    }

    const double xp = x + 0.5;
    // In the example, n = 0.05555 * 6.46 = 0.3589, so A = 0.3589 and E = 0.6411.
    const double n = m == 1 ? 0.05555 * xp : 0.05555 * x;
    normalisedGain = n;
    const double A = std::abs (n), E = 1.0 - A;
    // Strictly above zero: an n of exactly 0 takes the cut row, whose gain g * A is then 0.
    const bool boost = n > 0.0;

    if (i == 0)
    {
        // Index 0 ignores gain and HiQ: there is one fixed row per model and no compensation.
        static constexpr EQ_Band_Setting offRows[3]
            = { { 356, 0.21f, 0.5f }, { 500, 0.15f, 0.6f }, { 400, 0.16f, 0.5f } };
        bandSetting = offRows[m];
        boostCompensationFactor = cutCompensationFactor = 0.0;
        midCompensation = 0.0;
    }
    else
    {
        const auto& v = voicings[i - 1][m];
        // Example, HiQ 0 boost: row { -80, 386, -0.11, 0.26, 0.694375 } gives f = 334.7, stored as
        // 334. Q = 0.1895 and gain = 0.694375 * 6.46 = 4.49 dB.
        const Cell& c = hiQ == 1 ? (boost ? v.hiQBoost : v.hiQCut) : (boost ? v.normalBoost : v.normalCut);
        const double f = c.fE * E + c.f0;
        // Only boosts at index 6 with model 2 scale Q by x instead of E.
        const double q = (i == 6 && m == 2 && boost) ? c.qE * x + c.q0 : c.qE * E + c.q0;
        const double g = boost ? c.g * (m == 1 ? xp : x) : c.g * A;
        bandSetting = { (int) f, (float) q, (float) g };

        // Model 2 adds 0.4 to the boost factor. In the example, compensation = 0.3589 * -0.1 =
        // -0.0359.
        boostCompensationFactor = compensation[i][0] + (m == 2 ? 0.4 : 0.0);
        cutCompensationFactor = compensation[i][1];
        midCompensation = boost ? n * boostCompensationFactor : A * cutCompensationFactor;
    }

    applyBand();
    // Taken from the float gain and clamped at 0, so cuts report no boost.
    midBoost = std::max (0.0, (double) bandSetting.gain);
    return true;
}

int Cx_EQ_Mid_PEQ::activeBands (All_EQ_Component** out) noexcept
{
    // Index 0 included, the one peak is always listed.
    out[0] = &band;
    return 1;
}

void Cx_EQ_Mid_PEQ::processAudio (juce::AudioBuffer<double>& buffer) noexcept
{
    band.processAudio (buffer);
}
