/*
 * Runs one Q-controlled low shelf whose frequency, Q and gain come from a table indexed by flavor
 * (1..6) and equaliser model (0..2). While the equaliser is off, the model-0 column is used. Every
 * update, valid or not, re-applies bandSetting to the band, and prepareToPlay re-applies it after
 * preparing the band.
 */
#include "dsp/filters/Cx_EQ_Analog_Flavor.h"

namespace
{
// [flavor - 1][model]
constexpr EQ_Band_Setting rows[6][3] = {
    { { 40, 0.56f, 0.7f }, { 40, 0.46f, 2.3f }, { 40, 0.56f, 1.2f } },
    { { 18, 0.55f, 2.9f }, { 21, 0.59f, 7.2f }, { 18, 0.55f, 3.6f } },
    { { 22, 0.91f, 7.0f }, { 18, 0.82f, 9.4f }, { 22, 0.88f, 6.0f } },
    { { 28, 0.33f, 2.2f }, { 14, 0.19f, 4.1f }, { 22, 0.2f, 1.9f } },
    { { 49, 0.94f, 1.0f }, { 49, 0.51f, 1.4f }, { 49, 0.93f, 1.1f } },
    { { 38, 0.93f, 2.5f }, { 20, 0.59f, 4.0f }, { 38, 0.93f, 2.4f } },
};
} // namespace

Cx_EQ_Analog_Flavor::Cx_EQ_Analog_Flavor()
{
    band.configure (Band_Type::lowShelf, 1, bandSetting);
}

void Cx_EQ_Analog_Flavor::prepareToPlay (double newSampleRate, int blockSize, int numChannels)
{
    // The negated comparison also rejects a NaN rate. A rejected call keeps the rate and the band
    // as they were.
    if (!(newSampleRate > 0.0) || numChannels < 0)
        return;
    sampleRate = newSampleRate;
    band.prepareToPlay (sampleRate, blockSize, numChannels);
    band.configure (Band_Type::lowShelf, 1, bandSetting);
}

bool Cx_EQ_Analog_Flavor::updateParam_AF_Shelf (const int& flavor, const int& eqModel, const bool& eqOn)
{
    // With the equaliser off, eqModel is ignored in favour of column 0.
    const int model = eqOn ? eqModel : 0;
    const bool known = flavor >= 1 && flavor <= 6 && model >= 0 && model <= 2;
    if (known)
        bandSetting = rows[flavor - 1][model];
    band.configure (Band_Type::lowShelf, 1, bandSetting);
    return known;
}

void Cx_EQ_Analog_Flavor::processAudio (juce::AudioBuffer<double>& buffer) noexcept
{
    band.processAudio (buffer);
}
