#pragma once

#include "dsp/util/Wrapper_Kind.h"
#include <juce_audio_processors/juce_audio_processors.h>

// The plug-in format code (Wrapper_Kind) the processor and the editor branch on: Audio Unit, or unknown; the Linux
// formats get codes of their own that none of the Audio-Unit-specific branches (1 and 3) react to.
int wrapperKindFor (juce::AudioProcessor::WrapperType type);

// 1: running translated on an Apple processor, 2: natively on an Apple processor, 0: anything else.
int Intel_or_AppleSilicon_Rosetta_or_Native_Check();

// Same rule over the brand text alone (exposed for tests).
int cpuKindFromBrand (const juce::String& brand);
