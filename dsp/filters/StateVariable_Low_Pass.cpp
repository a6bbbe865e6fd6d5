/*
 * Filters a block in place through a two-integrator state-variable low-pass whose frequency term f
 * and damping q come from cutoff, Q and the stored rate.
 */
#include "dsp/filters/StateVariable_Low_Pass.h"
#include "dsp/util/Math_Constants.h"

#include <algorithm>
#include <cmath>

void StateVariable_Low_Pass::setCoefficients (double newCutoff, double newQ)
{
    cutoff = newCutoff;
    Q = newQ;
    // At 1000 Hz and 48000 Hz, f = 2 sin(0.0654), about 0.1308.
    f = (double) (2.0f * std::sin ((float) cutoff * Math_Constants::piFloat / (float) sampleRate));
    q = 1.0 / Q;
}

void StateVariable_Low_Pass::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    low = band = high = lastInput = 0.0;
    setCoefficients (cutoff, Q);
}

void StateVariable_Low_Pass::process (double* samples, int count) noexcept
{
    if (samples == nullptr)
        return;
    for (int i = 0; i < count; ++i)
    {
        const double x = std::min (samples[i], 1.0);
        lastInput = x;
        // low advances from the previous band before high and band are updated, and that order is
        // part of the response.
        low = band * f + low;
        high = x - (q * band + low);
        band = high * f + band;
        samples[i] = low;
    }
}
