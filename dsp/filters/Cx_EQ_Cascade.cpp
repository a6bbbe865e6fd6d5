/*
 * Gathers the bands each section runs this block into one array, in strip order, and processes the
 * block through them as a single cascade.
 */
#include "dsp/filters/Cx_EQ_Cascade.h"

void Cx_EQ_Cascade::process (Cx_EQ_Filter& filter, Cx_EQ_Shelf_1_Low& lowShelf, Cx_EQ_Shelf_2_Hi& highShelf,
                             Cx_EQ_Mid_PEQ& midPeak, juce::AudioBuffer<double>& buffer) noexcept
{
    // Sized for every section's maximum; the filter counts twice because it contributes both its
    // high-pass and its low-pass pair.
    constexpr int maxBands = 2 * Cx_EQ_Filter::maxBands + Cx_EQ_Shelf_1_Low::maxBands + Cx_EQ_Shelf_2_Hi::maxBands
                             + Cx_EQ_Mid_PEQ::maxBands;
    All_EQ_Component* bands[maxBands];
    // Each call appends after the bands already gathered and returns how many it added, which may
    // be 0.
    int count = filter.highPassBands (bands);
    count += filter.lowPassBands (bands + count);
    count += lowShelf.activeBands (bands + count);
    count += highShelf.activeBands (bands + count);
    count += midPeak.activeBands (bands + count);
    All_EQ_Component::processCascade (bands, count, buffer);
}
