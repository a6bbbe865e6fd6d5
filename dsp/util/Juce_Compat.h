#pragma once

#include <juce_core/juce_core.h>

// What JUCE 8 offers and the JUCE 7 this builds on does not, in the form the code uses.
namespace Juce_Compat
{
// One random generator per thread (JUCE 8: juce::Random::getSystemRandom per thread). The block road and
// the channel compressor draw from the same generator of the audio thread.
inline juce::Random& threadRandom()
{
    thread_local juce::Random generator;
    return generator;
}
} // namespace Juce_Compat
