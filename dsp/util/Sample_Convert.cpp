/*
 * Converts sample blocks between float and double one sample at a time by plain cast, both public
 * overloads sharing one template loop; a non-positive length converts nothing.
 */
#include "dsp/util/Sample_Convert.h"

#include "dsp/util/Lanes.h"

namespace
{
template <typename From, typename To> void convertSamples (const From* in, To* out, int length) noexcept
{
    for (int i = 0; i < length; ++i)
        out[i] = static_cast<To> (in[i]);
}
} // namespace

namespace Sample_Convert
{
LANES_CLONES void convert (const float* in, double* out, int length) noexcept
{
    convertSamples (in, out, length);
}

LANES_CLONES void convert (const double* in, float* out, int length) noexcept
{
    convertSamples (in, out, length);
}
} // namespace Sample_Convert
