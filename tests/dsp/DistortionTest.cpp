/*
 * Checks that an unknown curve returns each sample unchanged.
 */
#include "dsp/Distortion.h"

#include <gtest/gtest.h>

TEST (Distortion, PassThroughForUnknownCurve)
{
    Distortion d;
    EXPECT_EQ (d.processSample (0.3), 0.3);
}
