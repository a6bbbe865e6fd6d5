/*
 * Maps the framework's wrapper type to the plug-in's format codes and classifies the processor. It
 * first asks whether the process runs translated, then falls back to matching the brand text.
 */
#include "processor/Host_Detection.h"

#include "platform/System_Query.h"

int wrapperKindFor (juce::AudioProcessor::WrapperType type)
{
    // Every enumerator is listed without a default branch, so a compiler can warn when a wrapper
    // type is added. The formats with no code of their own map to unknown.
    switch (type)
    {
    case juce::AudioProcessor::wrapperType_AudioUnit:
        return Wrapper_Kind::audioUnit;
    case juce::AudioProcessor::wrapperType_VST3:
        return Wrapper_Kind::vst3;
    case juce::AudioProcessor::wrapperType_Standalone:
        return Wrapper_Kind::standalone;
    case juce::AudioProcessor::wrapperType_LV2:
        return Wrapper_Kind::lv2;
    case juce::AudioProcessor::wrapperType_Undefined:
    case juce::AudioProcessor::wrapperType_VST:
    case juce::AudioProcessor::wrapperType_AudioUnitv3:
    case juce::AudioProcessor::wrapperType_AAX:
    case juce::AudioProcessor::wrapperType_Unity:
        return Wrapper_Kind::unknown;
    }
    // Reached only for a value outside the listed enumerators.
    return Wrapper_Kind::unknown;
}

int cpuKindFromBrand (const juce::String& brand)
{
    // The substring match ignores case, so "Apple M2" and "APPLE" both give 2, while an Intel
    // brand or empty text gives 0.
    return brand.containsIgnoreCase ("Apple") ? 2 : 0;
}

int Intel_or_AppleSilicon_Rosetta_or_Native_Check()
{
    int32_t translated = 0;
    // Only a successful read of exactly 1 means translated. Off Apple systems readInt always
    // fails, so this step never returns 1 there.
    if (System_Query::readInt ("sysctl.proc_translated", translated) && translated == 1)
        return 1;

    // The buffer is one byte longer than the 64 passed, so a full read still leaves a zero after
    // it.
    char brand[65] = {};
    juce::String text;
    if (System_Query::readText ("machdep.cpu.brand_string", brand, 64) && brand[0] != 0)
    {
        // One character per byte, as Latin-1.
        for (int i = 0; i < 64 && brand[i] != 0; ++i)
            text += juce::String::charToString (static_cast<juce::juce_wchar> (static_cast<unsigned char> (brand[i])));
    }
    return cpuKindFromBrand (text);
}
