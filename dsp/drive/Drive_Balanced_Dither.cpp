/*
 * Sets mirrored balance gains per channel (w = 0.2 gives 1.2 and 0.8) and reseeds both dithers.
 */
#include "dsp/drive/Drive_Balanced_Dither.h"

void Drive_Balanced_Dither::setBalance (double w)
{
    balanceGain[0] = 1.0 + w;
    balanceGain[1] = 1.0 - w;
}

void Drive_Balanced_Dither::prepare (double fs, const Drive_Seed_Source& seedSource)
{
    sampleRate = fs;
    for (auto& d : dither)
        d.seed (seedSource);
}
