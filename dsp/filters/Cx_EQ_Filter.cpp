/*
 * Drives an equaliser's filter strip: a high-pass made of a peak band and a high-pass band, and a
 * low-pass made of a high shelf and a peak band. updateParam_HP and updateParam_LP look up
 * frequency, Q and gain in constant tables by model and index, and the low-pass also by working
 * sample rate, then store them in the settings. applyHighPass and applyLowPass push the stored
 * settings into the bands. The low-pass row depends on sampleRate, so updateParam_LP must run
 * after prepareToPlay for a new rate to select its row. highPassBands and lowPassBands hand out a
 * part's two bands only while it is active.
 */
#include "dsp/filters/Cx_EQ_Filter.h"

namespace
{
// f1, q1 and g1 feed the peak band; f2 and q2 feed the high-pass band, whose gain is always 0.
struct HP_Row
{
    int f1;
    double q1, g1;
    int f2;
    double q2;
};

// [index][model]
constexpr HP_Row hpRows[5][3] = {
    { { 27, 0.85, 0.0, 10, 0.93 }, { 35, 0.5, 0.0, 10, 0.85 }, { 30, 0.35, 0.0, 13, 0.9 } },
    { { 56, 0.47, -0.3, 43, 0.92 }, { 104, 0.54, -0.1, 41, 0.86 }, { 40, 0.74, 3.3, 36, 0.59 } },
    { { 69, 0.67, -2.9, 73, 1.25 }, { 64, 1.18, 1.5, 70, 0.79 }, { 65, 0.76, 4.6, 74, 0.62 } },
    { { 182, 0.63, -0.7, 148, 1.02 }, { 158, 0.6, 3.6, 152, 0.57 }, { 134, 0.7, 4.7, 156, 0.62 } },
    { { 342, 0.43, -1.6, 337, 1.21 }, { 309, 0.96, 1.8, 343, 0.8 }, { 313, 0.72, 3.7, 333, 0.66 } },
};

// The A values feed the high shelf and the B values feed the peak band, before the model offsets
// in updateParam_LP.
struct LP_Row
{
    int fA;
    double qA, gA;
    int fB;
    double qB, gB;
};

// Rate groups: 0 = 44100, 1 = 48000, 2 = 64000 and 88200, 3 = 96000, 4 = 176400,
// 5 = 192000, 6 = 384000.
constexpr LP_Row lpRows[7][5] = {
    { { 14800, 0.63, -29.5, 4685, 0.5, 5.68 },
      { 15200, 0.57, -20.4, 6540, 0.4, 4.09 },
      { 15150, 0.65, -20.4, 8285, 0.45, 5.75 },
      { 16700, 0.67, -12.5, 10337, 0.45, 2.16 },
      { 18680, 0.71, -7.58, 12782, 0.54, 1.3 } },
    { { 16085, 0.61, -31.7, 4722, 0.5, 6.33 },
      { 16300, 0.57, -21.7, 6609, 0.42, 4.61 },
      { 16747, 0.66, -23.2, 8511, 0.45, 6.21 },
      { 18900, 0.7, -14.8, 10367, 0.49, 1.95 },
      { 19755, 0.74, -9.53, 13273, 0.52, 1.8 } },
    { { 32451, 0.77, -45.3, 4917, 0.56, 4.01 },
      { 32085, 0.64, -36.4, 7004, 0.42, 4.23 },
      { 32100, 0.67, -38.8, 8689, 0.48, 7.69 },
      { 33698, 0.6, -31.3, 11526, 0.41, 4.8 },
      { 34211, 0.69, -25.0, 14393, 0.6, 4.2 } },
    { { 37300, 0.77, -50.5, 4917, 0.56, 3.64 },
      { 39094, 0.68, -43.3, 6830, 0.48, 3.46 },
      { 35283, 0.66, -41.3, 8572, 0.48, 8.06 },
      { 36614, 0.72, -33.0, 14675, 0.43, 4.88 },
      { 36885, 0.69, -26.5, 14738, 0.6, 4.6 } },
    { { 71600, 0.77, -64.3, 5150, 0.54, 4.36 },
      { 53500, 1.01, -41.2, 3550, 0.58, 0.7 },
      { 71955, 0.92, -59.1, 9240, 0.64, 5.67 },
      { 80800, 0.88, -63.4, 12531, 0.52, 2.33 },
      { 72401, 0.75, -48.5, 16170, 0.57, 7.04 } },
    { { 72302, 0.76, -61.9, 5085, 0.53, 4.26 },
      { 60103, 1.12, -43.4, 8397, 0.73, -0.12 },
      { 70695, 0.9, -54.1, 9240, 0.64, 6.37 },
      { 80300, 0.74, -51.4, 12531, 0.52, 3.83 },
      { 72401, 0.73, -44.0, 16170, 0.57, 7.04 } },
    { { 72802, 0.82, -50.9, 5085, 0.53, 2.86 },
      { 60103, 1.16, -37.7, 8397, 0.73, -0.62 },
      { 71195, 0.94, -44.3, 9240, 0.68, 5.67 },
      { 87398, 0.89, -40.4, 16931, 0.52, 3.83 },
      { 72401, 0.75, -34.0, 16170, 0.57, 6.54 } },
};

// The shelf entries are indexed by eqModel; the peak's frequency and Q are shared by all models,
// with gain 0.
struct LP_Off_Row
{
    int fA[3];
    double qA[3], gA[3];
    int fB;
    double qB;
};

// "OFF" rows per rate group: 44100, 48000, 64000/88200, 96000, 176400 and up.
constexpr LP_Off_Row lpOffRows[5] = {
    { { 15070, 15100, 15100 }, { 0.72, 0.67, 0.63 }, { -1.5, -2.2, -0.92 }, 11782, 0.54 },
    { { 16300, 16300, 15100 }, { 0.7, 0.69, 0.62 }, { -1.7, -2.3, -0.96 }, 12273, 0.52 },
    { { 19470, 23700, 15100 }, { 0.82, 0.74, 0.58 }, { -2.3, -4.1, -1.4 }, 13393, 0.6 },
    { { 19950, 24200, 15100 }, { 0.84, 0.76, 0.67 }, { -2.34, -4.24, -1.33 }, 13738, 0.6 },
    { { 20900, 27531, 16900 }, { 0.89, 0.81, 0.62 }, { -2.5, -4.78, -1.6 }, 15170, 0.57 },
};

// Index into lpRows for a working rate, -1 when the rate has no row.
int rateGroup (double rate)
{
    // Matches exact rates only, so a rate such as 32000 gets -1.
    if (rate == 44100.0)
        return 0;
    if (rate == 48000.0)
        return 1;
    if (rate == 64000.0 || rate == 88200.0)
        return 2;
    if (rate == 96000.0)
        return 3;
    if (rate == 176400.0)
        return 4;
    if (rate == 192000.0)
        return 5;
    if (rate == 384000.0)
        return 6;
    return -1;
}
} // namespace

Cx_EQ_Filter::Cx_EQ_Filter()
{
    // Starts the bands from the settings' initial values, before any table lookup.
    hpPeak.configure (Band_Type::orfanidisPeak, 0, hpPeakSetting);
    hpFilter.configure (Band_Type::highPass, 0, hpFilterSetting);
    lpShelf.configure (Band_Type::highShelf, 1, lpShelfSetting);
    lpPeak.configure (Band_Type::orfanidisPeak, 0, lpPeakSetting);
}

void Cx_EQ_Filter::prepareToPlay (double newSampleRate, int blockSize, int numChannels)
{
    // The negated comparison also rejects a NaN rate; a rejected call changes nothing.
    if (!(newSampleRate > 0.0) || numChannels < 0)
        return;
    sampleRate = newSampleRate;
    lpShelf.prepareToPlay (sampleRate, blockSize, numChannels);
    lpPeak.prepareToPlay (sampleRate, blockSize, numChannels);
    hpPeak.prepareToPlay (sampleRate, blockSize, numChannels);
    hpFilter.prepareToPlay (sampleRate, blockSize, numChannels);
    // Re-applies the stored settings at the new rate without repeating the table lookups.
    applyHighPass();
    applyLowPass();
}

void Cx_EQ_Filter::applyHighPass()
{
    hpPeak.configure (Band_Type::orfanidisPeak, 0, hpPeakSetting);
    hpFilter.configure (Band_Type::highPass, 0, hpFilterSetting);
}

void Cx_EQ_Filter::applyLowPass()
{
    lpShelf.configure (Band_Type::highShelf, 1, lpShelfSetting);
    lpPeak.configure (Band_Type::orfanidisPeak, 0, lpPeakSetting);
}

bool Cx_EQ_Filter::updateParam_HP (const int& eqModel, const int& hpIndex)
{
    // An out-of-range model or index re-applies the stored settings, keeps highPassIndex and
    // returns false.
    if (eqModel < 0 || eqModel > 2 || hpIndex < 0 || hpIndex > 4)
    {
        applyHighPass();
        return false;
    }

    highPassIndex = hpIndex;
    const auto& r = hpRows[hpIndex][eqModel];
    // The table's doubles are narrowed to float for EQ_Band_Setting.
    hpPeakSetting = { r.f1, (float) r.q1, (float) r.g1 };
    hpFilterSetting = { r.f2, (float) r.q2, 0.0f };
    applyHighPass();
    return true;
}

bool Cx_EQ_Filter::updateParam_LP (const int& eqModel, const int& lpIndex)
{
    if (eqModel < 0 || eqModel > 2 || lpIndex < 0 || lpIndex > 5)
    {
        applyLowPass();
        return false;
    }

    lowPassIndex = lpIndex;
    // For a rate without a group, lowPassIndex still changes and true is returned, but the
    // settings keep their earlier values.
    const int group = rateGroup (sampleRate);
    if (group >= 0)
    {
        if (lpIndex == lowPassOff)
        {
            // The OFF table has five rows, so groups 4 to 6 share the last one. For example,
            // 384000 gives group 6 and offGroup 4.
            const int offGroup = group <= 3 ? group : 4;
            const auto& r = lpOffRows[offGroup];
            lpShelfSetting = { r.fA[eqModel], (float) r.qA[eqModel], (float) r.gA[eqModel] };
            lpPeakSetting = { r.fB, (float) r.qB, 0.0f };
        }
        else
        {
            const auto& r = lpRows[group][lpIndex];
            double qB = r.qB, gB = r.gB;
            // Each model offsets only the peak band. Example: 48000 (group 1), lpIndex 0 and model
            // 1 give a peak at 4722 Hz with Q 0.5 and gain 6.33 − 3.0 = 3.33.
            switch (eqModel)
            {
            case 0:
                qB -= 0.02;
                gB -= 0.5;
                break;
            case 1:
                gB -= 3.0;
                break;
            default:
                qB -= 0.04;
                gB -= 1.1;
                break;
            }
            lpShelfSetting = { r.fA, (float) r.qA, (float) r.gA };
            lpPeakSetting = { r.fB, (float) qB, (float) gB };
        }
    }
    applyLowPass();
    return true;
}

int Cx_EQ_Filter::highPassBands (All_EQ_Component** out) noexcept
{
    // An inactive part writes nothing and adds no bands; otherwise out must have room for two
    // pointers.
    if (!isHighPassActive())
        return 0;
    out[0] = &hpPeak;
    out[1] = &hpFilter;
    return 2;
}

int Cx_EQ_Filter::lowPassBands (All_EQ_Component** out) noexcept
{
    if (!isLowPassActive())
        return 0;
    out[0] = &lpShelf;
    out[1] = &lpPeak;
    return 2;
}

void Cx_EQ_Filter::processHighPass (juce::AudioBuffer<double>& buffer) noexcept
{
    All_EQ_Component* bands[maxBands];
    // The array is sized to maxBands so highPassBands has room to write its bands.
    All_EQ_Component::processCascade (bands, highPassBands (bands), buffer);
}

void Cx_EQ_Filter::processLowPass (juce::AudioBuffer<double>& buffer) noexcept
{
    All_EQ_Component* bands[maxBands];
    All_EQ_Component::processCascade (bands, lowPassBands (bands), buffer);
}
