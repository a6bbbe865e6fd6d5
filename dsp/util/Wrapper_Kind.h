#pragma once

// The plug-in format code the processor and the compressors branch on. Audio Unit is 4; the code that makes
// the processor write its gain reduction to the host is 1, which no format of this build produces.
namespace Wrapper_Kind
{
enum : int
{
    unknown = 0,
    gainReductionHost = 1,
    vst3 = 2,
    audioUnit = 4,
    standalone = 5,
    lv2 = 6
};
} // namespace Wrapper_Kind
