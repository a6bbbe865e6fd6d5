/*
 * Runs a two-stage sine shaper per channel over a short tapped delay. prepare() turns sampleRate
 * and width into the coefficients that shape() reads, so a change to width takes effect only after
 * prepare() runs again. Each sample is high-passed and sined, then written at writePosition. A
 * leaky sum of it is then mixed against a leaky sum of the delay taps and sined again. Both
 * channels share one writePosition and one alternate state per frame.
 */
#include "dsp/drive/Drive_Algorithm_3.h"
#include "dsp/util/Fast_Math_Sine.h"
#include "dsp/util/Math_Constants.h"

#include <algorithm>
#include <cmath>

Drive_Algorithm_3::Drive_Algorithm_3()
{
    prepare (44100.0);
}

void Drive_Algorithm_3::prepare (double fs)
{
    sampleRate = fs;
    // r is fs over 44100: 1 at 44100 and 2 at 88200. It scales every coefficient below.
    const double r = fs * 2.2675736961451248e-05;
    rateRatio = r;
    const double w2 = width * width;
    const double u = w2 * w2 * 163.35000000000002 + 1.6500000000000001;
    // With the default width 0.51, u = 0.51^4 × 163.35 + 1.65 ≈ 12.70. A u outside 1..200 falls
    // back to 33.
    const double W = (u > 200.0 || u < 1.0) ? 33.0 : u;

    double b, c0, c1;
    // A zero r uses the same formulas with r taken as 1, so nothing divides by zero.
    if (r != 0.0)
    {
        lowPassCoefficient = 0.00232558 * W / r;
        b = (5.0 / W) * r;
        c0 = 0.06666667 * W / r;
        c1 = 2.0 / (W * W * r);
    }
    else
    {
        lowPassCoefficient = 0.00232558 * W;
        b = 5.0 / W;
        c0 = 0.06666667 * W;
        c1 = 2.0 / (W * W);
    }
    // At 44100 with W ≈ 12.70: feedforward ≈ 0.542, feedback ≈ 0.988, outputScale ≈ 2.54 and the
    // low-pass coefficient ≈ 0.0295.
    feedforwardCoefficient = 1.0 / (c0 + 1.0);
    feedbackCoefficient = 1.0 / (c1 + 1.0);
    outputScale = 1.0 / b;
}

double Drive_Algorithm_3::sine (double u) const
{
    return sineVariant ? Fast_Math::Coarse::sin (u) : Fast_Math::Coarse::sinToEleventh (u);
}

double Drive_Algorithm_3::tapSum (int channel) const
{
    const double* d = delayLine[channel] + writePosition;
    const double t5 = d[86] + d[92] + d[100] + d[104] + d[106] + d[110] + d[112] + d[116] + d[130];
    const double t4
        = d[32] + d[34] + d[40] + d[44] + d[46] + d[50] + d[56] + d[62] + d[64] + d[70] + d[74] + d[76] + d[82];
    const double t3 = d[14] + d[16] + d[20] + d[22] + d[26];
    const double t2 = d[6] + d[8] + d[10];
    const double t1 = d[4] + d[5];
    // The weights halve from group to group: t1 counts fully and t5 at 1/16.
    return t1 + 0.5 * (t2 + 0.5 * (t3 + 0.5 * (t4 + 0.5 * t5)));
}

double Drive_Algorithm_3::shape (int channel, int state, double x)
{
    double& lp = lowPass[channel][state];
    lp = lp + (x - lp) * lowPassCoefficient;
    const double h = (x - lp) * inputDrive;
    double s = sine (std::min (std::abs (h), Math_Constants::driveHalfPi));
    if (!(h > 0.0))
        s = -s;

    // The second write lets tapSum read up to 130 places ahead without a wrap check. The highest
    // index reached is 131 + 130 = 261 of 263.
    delayLine[channel][writePosition] = s;
    delayLine[channel][writePosition + positionLimit] = s;

    double& a = feedforward[channel][state];
    a = a * feedforwardCoefficient + s;
    const double t = tapSum (channel) * 0.0078125;
    double& b = feedback[channel][state];
    b = b * feedbackCoefficient + t;

    const double z = (a - b * feedbackCoefficient) * feedforwardCoefficient * outputScale;
    double y = sine (std::min (std::abs (z), Math_Constants::driveHalfPi));
    if (!(z > 0.0))
        y = -y;
    y *= outputLevel;
    lastOutput[channel] = y;
    return y;
}

void Drive_Algorithm_3::processMono (double* samples, int numSamples)
{
    for (int j = 0; j < numSamples; ++j)
    {
        // writePosition is public, so it is clamped before use to keep both writes and all tap
        // reads inside the array.
        writePosition = std::clamp (writePosition, 0, positionLimit);
        samples[j] = shape (0, alternate ? 0 : 1, samples[j]);
        alternate = !alternate;
        if (--writePosition < 0)
            writePosition = positionLimit;
    }
}

void Drive_Algorithm_3::processStereo (double* left, double* right, int numSamples)
{
    for (int j = 0; j < numSamples; ++j)
    {
        writePosition = std::clamp (writePosition, 0, positionLimit);
        const int state = alternate ? 0 : 1;
        left[j] = shape (0, state, left[j]);
        right[j] = shape (1, state, right[j]);
        alternate = !alternate;
        if (--writePosition < 0)
            writePosition = positionLimit;
    }
}
