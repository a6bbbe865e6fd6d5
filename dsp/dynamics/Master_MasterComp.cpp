#include "dsp/dynamics/Master_MasterComp.h"
#include "dsp/util/Fast_Math_Exp.h"
#include "dsp/util/Fast_Math_Log.h"

#include "dsp/dynamics/Detector_Rules.h"
#include "dsp/dynamics/F_Math.h"
#include "dsp/util/Lanes.h"

#include <algorithm>
#include <cmath>

double GainDynamics::coefficientFor (const double& timeSeconds) const
{
    return 1.0 - std::exp (-1.0 / (sampleRate * timeSeconds));
}

void GainDynamics::prepareToPlay (const double& newSampleRate)
{
    sampleRate = newSampleRate;
    envelope = 0.0;
    attackCoefficient = coefficientFor (attackTime);
    releaseCoefficient = coefficientFor (releaseTime);
    level = 0.0;
    levelAttack = 1.0;
    levelRelease = coefficientFor (0.1);
    rmsState = rmsCoefficient = rmsTime = 0.0;
}

namespace
{
// One step of a one-pole follower whose coefficient is `rising` where x is above the old value y and `falling`
// elsewhere: the two candidate blends y + (x - y) c differ by (x - y) (rising - falling), so the step taken is
// the larger of them where rising >= falling and the smaller otherwise. No comparison waits for the old value
// before its products, and the input's shares are formed off the chain.
template <bool RisingFaster>
inline double followStep (double y, double x, double rising, double keepRising, double falling, double keepFalling)
{
    const double up = x * rising + y * keepRising, down = x * falling + y * keepFalling;
    if constexpr (RisingFaster)
        return std::max (up, down);
    else
        return std::min (up, down);
}

// The follower over the block: gains[i] = the sum of its left and right levels (one follower, left first).
template <bool RisingFaster>
double followBlock (const double* left, const double* right, double* sums, int n, double follower, double up,
                    double down, double& leftLevel)
{
    const double keepUp = 1.0 - up, keepDown = 1.0 - down;
    double l = leftLevel;
    for (int i = 0; i < n; ++i)
    {
        l = followStep<RisingFaster> (follower, std::abs (left[i]), up, keepUp, down, keepDown);
        follower = followStep<RisingFaster> (l, std::abs (right[i]), up, keepUp, down, keepDown);
        sums[i] = l + follower;
    }
    leftLevel = l;
    return follower;
}

// The ballistics over the block, from targets[i] to the gain each sets: the attack's coefficient where the
// envelope lies above the target (the reduction deepens), the release's elsewhere. The recursion runs alone and
// leaves each envelope in io; the gains follow in a second pass, two at a time from the table.
template <bool RisingFaster>
double smoothBlock (double* io, int n, double env, double a, double r, bool table, double& g)
{
    const double keepA = 1.0 - a, keepR = 1.0 - r;
    for (int i = 0; i < n; ++i)
    {
        // Rising toward the target is the release here.
        env = followStep<RisingFaster> (env, io[i], r, keepR, a, keepA);
        io[i] = env;
    }

    int i = 0;
    double last = g;
    if (table)
    {
        using Lanes::Doubles;
        for (; i + 1 < n; i += 2)
        {
            const Doubles<2> gains = F_Math::dbtovol (Lanes::loadAt<2> (io + i));
            Lanes::storeAt (gains * (Doubles<2>::expand (2.0) - gains), io + i);
            last = Lanes::secondLane (gains);
        }
        for (; i < n; ++i)
        {
            last = F_Math::dbtovol (io[i]);
            io[i] = last * (2.0 - last);
        }
    }
    else
    {
        for (; i < n; ++i)
        {
            last = Fast_Math::Fine::exp10 (0.05 * io[i]);
            io[i] = last * (2.0 - last);
        }
    }
    g = last;
    return env;
}
} // namespace

LANES_CLONES void GainDynamics::processStereoBlock (const double* left, const double* right, double* gains, int n)
{
    if (n <= 0)
        return;

    // Without an RMS stage or modulation the settings hold for the block: the follower, gain computer and
    // ballistics run on locals, and only the last sample's values are written back.
    const bool plain = !Fast_Math::referenceMath && !(rmsTime > 0.0) && ratioModAmount == 0.0 && !attackBlendOn
                       && !releaseBlendOn && !Detector_Rules::timeModulated (attackModAmount)
                       && !Detector_Rules::timeModulated (releaseModAmount);
    if (!plain)
    {
        for (int i = 0; i < n; ++i)
            gains[i] = ProcessStereo (left[i], right[i]);
        return;
    }

    // Three passes over the block, gains[] carrying each pass's result to the next: the follower's recursion
    // alone, the gain computer, which waits on nothing of its own, and the ballistics' recursion with the gain
    // it sets. The two recursions then run without the gain computer's and the gain's work queued between their
    // steps.
    const double up = levelAttack, down = levelRelease;
    level = up >= down ? followBlock<true> (left, right, gains, n, level, up, down, lastLeftLevel)
                       : followBlock<false> (left, right, gains, n, level, up, down, lastLeftLevel);
    lastRightLevel = level;
    lastMeanLevel = gains[n - 1] * 0.5;

    using Lanes::whereGreaterOrEqual;
    const double t0 = threshold, width = kneeWidth, scale = kneeScale, inverse = invRatio, lean = invRatio - 1.0;
    const auto computeOne = [&] (int i)
    {
        const double sum = gains[i];
        // The mean's halving and the scaling to dB folded into the logarithm.
        const double levelDb = sum * 0.5 > 1e-5 ? Fast_Math::Short::decibelsOfHalf (sum) : -100.0;

        const double over = levelDb - t0;
        const double k = width * 0.5 + over;
        const double inKnee
            = whereGreaterOrEqual (width, 2.0 * std::abs (over), levelDb + k * k * lean * scale, levelDb);
        const double out = whereGreaterOrEqual (2.0 * over, width, t0 + over * inverse, inKnee);
        gains[i] = out - levelDb;
    };
    int i = 0;
    // Two samples at a time where both levels lie in the logarithm's fast range: each lane through the
    // operations of computeOne, so the same values.
    using Lanes::Doubles;
    const Doubles<2> t0s = Doubles<2>::expand (t0), widths = Doubles<2>::expand (width),
                     halfWidths = Doubles<2>::expand (width * 0.5), leans = Doubles<2>::expand (lean),
                     scales = Doubles<2>::expand (scale), inverses = Doubles<2>::expand (inverse),
                     twos = Doubles<2>::expand (2.0);
    for (; i + 1 < n; i += 2)
    {
        const Doubles<2> sum = Lanes::loadAt<2> (gains + i);
        const auto inRange
            = (sum * 0.5 > Doubles<2>::expand (1e-5)) & (sum <= Doubles<2>::expand (Math_Constants::topOfRange));
        if (!Lanes::allSet (inRange))
        {
            computeOne (i);
            computeOne (i + 1);
            continue;
        }
        const Doubles<2> levelDb = Fast_Math::Short::decibelsOfHalf (sum);
        const Doubles<2> over = levelDb - t0s;
        const Doubles<2> k = halfWidths + over;
        const Doubles<2> inKnee
            = Lanes::select ((widths >= twos * Lanes::abs (over)), levelDb + ((k * k) * leans) * scales, levelDb);
        const Doubles<2> out = Lanes::select ((twos * over >= widths), t0s + over * inverses, inKnee);
        Lanes::storeAt (out - levelDb, gains + i);
    }
    for (; i < n; ++i)
        computeOne (i);
    target = gains[n - 1];

    const double a = attackCoefficient, r = releaseCoefficient;
    envelope = r >= a ? smoothBlock<true> (gains, n, envelope, a, r, useDbTable, lastStereoGain)
                      : smoothBlock<false> (gains, n, envelope, a, r, useDbTable, lastStereoGain);
}

bool Master_MasterComp::Parameter (const double& threshold, const double& ratio, const double& attack,
                                   const double& release, const double& knee, const double& rmsTime)
{
    if (!Detector_Rules::allFinite (threshold, ratio, attack, release, knee, rmsTime) || !(ratio > 0.0) || knee < 0.0)
        return false;

    thresholdSetting = threshold + 1.0;
    attackSetting = std::max (1e-4, attack);
    releaseSetting = std::max (1e-4, release);

    double width = 0.4 * knee;
    if (width == 0.0)
        width = 1e-6;

    for (auto* d : { left.get(), right.get() })
    {
        d->threshold = thresholdSetting + thresholdOffset;
        d->ratio = ratio;
        d->invRatio = 1.0 / ratio;
        d->attackTime = attackSetting * 0.001;
        d->attackCoefficient = d->coefficientFor (d->attackTime);
        d->releaseTime = releaseSetting * 0.001;
        d->releaseCoefficient = d->coefficientFor (d->releaseTime);
        d->knee = knee;
        d->kneeWidth = width;
        d->kneeScale = 0.5 / width;
        d->rmsTime = rmsTime > 0.0 ? rmsTime : 0.0;
        d->rmsCoefficient = Detector_Rules::rmsCoefficient (d->sampleRate, d->rmsTime);
    }
    return true;
}

void Master_MasterComp::Add_Variable_Attack (const double& amount)
{
    for (auto* d : { left.get(), right.get() })
    {
        if (variableBlend)
        {
            const double t = std::max (1.0, amount + attackSetting) * 0.001;
            d->attackBlend = d->attackCoefficient - d->coefficientFor (t);
            d->attackBlendOn = true;
        }
        else
        {
            d->attackModAmount = 0.001 * amount;
        }
    }
}

void Master_MasterComp::Add_Variable_Release (const double& amount)
{
    for (auto* d : { left.get(), right.get() })
    {
        if (variableBlend)
        {
            const double t = std::max (1.0, amount + releaseSetting) * 0.001;
            d->releaseBlend = d->releaseCoefficient - d->coefficientFor (t);
            d->releaseBlendOn = true;
        }
        else
        {
            d->releaseModAmount = 0.001 * amount;
        }
    }
}
