#pragma once

#include "dsp/filters/Cx_EQ_Filter.h"
#include "dsp/filters/Cx_EQ_Mid_PEQ.h"
#include "dsp/filters/Cx_EQ_Shelf_1_Low.h"
#include "dsp/filters/Cx_EQ_Shelf_2_Hi.h"

#include <juce_audio_basics/juce_audio_basics.h>

// The equaliser's sections as one stage: every band they run this block, in the strip's order (high-pass pair,
// low-pass pair, low shelf, high shelf, mid peak), over the block in one cascade, so settled neighbours share
// passes over it. The samples are those of each section's own processing in that order.
namespace Cx_EQ_Cascade
{
void process (Cx_EQ_Filter& filter, Cx_EQ_Shelf_1_Low& lowShelf, Cx_EQ_Shelf_2_Hi& highShelf, Cx_EQ_Mid_PEQ& midPeak,
              juce::AudioBuffer<double>& buffer) noexcept;
} // namespace Cx_EQ_Cascade
