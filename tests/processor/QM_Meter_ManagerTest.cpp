/*
 * Tests QM_Meter_Manager and Drive_Level_Meter as the audio, message and display threads use them.
 * A k value becomes the per-sample coefficient 1 − exp(−k / rate), and a block of n equal samples
 * must leave (1 − c)^n of the gap to its input. Until prepare succeeds, a default attack
 * coefficient of 0.01 applies. Ramp step counts are published by RAMP_TIME_Edit and take effect
 * only when the reader calls applyPendingRampTime.
 */
#include <processor/QM_Meter_Manager.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
// k values of the peak meters: rise in 1 ms, fall over 1.2 s, or 0.8 s when silent.
constexpr double peakAttackK = 2200.000047683716;
constexpr double peakReleaseK = 1.8333333730697632;
constexpr double peakSilentK = 2.7500000596046448;

// Attack and release coefficients of 1: the follower lands on its input at once.
constexpr double instantK = 1.0e12;

// For peakAttackK at 48 kHz, k / rate ≈ 0.0458 and the coefficient ≈ 0.0448; instantK's 1e12
// drives exp to 0 and the coefficient to 1.
double coefficient (double k, double rate)
{
    return 1.0 - std::exp (-k / rate);
}

// Counts the steps a ramp takes from its current value to a new target.
int stepsToReach (juce::LinearSmoothedValue<float>& ramp, float target)
{
    ramp.setTargetValue (target);
    int steps = 0;
    // The 100000 cap ends the count if the ramp never settles.
    while (ramp.isSmoothing() && steps < 100000)
    {
        ramp.getNextValue();
        ++steps;
    }
    return steps;
}
} // namespace

TEST (QM_Meter_Manager, FollowerApproachesAndDecaysByTheCoefficientPowers)
{
    const double rate = 48000.0;
    const double a = coefficient (peakAttackK, rate);
    const double r = coefficient (peakReleaseK, rate);
    const double rs = coefficient (peakSilentK, rate);

    // Block lengths from 1 to 512 must all fit the same closed form, so how a run is split into
    // blocks cannot change the result.
    for (int n : { 1, 7, 64, 512 })
    {
        SCOPED_TRACE (n);
        QM_Meter_Manager meter (5);
        ASSERT_TRUE (meter.prepare (rate, peakAttackK, peakReleaseK, peakSilentK));

        // From rest, towards a constant input.
        meter.process_Meter (0.5, 0.25, n);
        // After n samples the follower has covered 1 − (1 − a)^n of the way from 0 to its input.
        const double left = 0.5 * (1.0 - std::pow (1.0 - a, n));
        const double right = 0.25 * (1.0 - std::pow (1.0 - a, n));
        EXPECT_NEAR (meter.getDisplayLevel (0), left, 1e-12);
        EXPECT_NEAR (meter.getDisplayLevel (1), right, 1e-12);

        // From above: one channel still sounding keeps the normal release on both.
        meter.process_Meter (0.0, 2e-5, n);
        // 2e-5 on the right lies above the 1e-5 bound, so the left channel, fed 0, falls by the
        // normal release.
        EXPECT_NEAR (meter.getDisplayLevel (0), left * std::pow (1.0 - r, n), 1e-12);

        // Both at or below 1e-5: the silent release.
        const double before = meter.getDisplayLevel (0);
        // Exactly 1e-5 on the left already counts as silent.
        meter.process_Meter (1e-5, -1e-5, n);
        EXPECT_NEAR (meter.getDisplayLevel (0), before * std::pow (1.0 - rs, n), 1e-12);
    }
}

TEST (QM_Meter_Manager, PeakBallisticsTakeTheirTimes)
{
    // 2.2 time constants: the follower covers 1 - e^-2.2 of the way in the stated time.
    const double covered = 1.0 - std::exp (-2.2);
    for (double rate : { 44100.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        QM_Meter_Manager meter (5);
        ASSERT_TRUE (meter.prepare (rate, peakAttackK, peakReleaseK, peakSilentK));

        // At 44.1 kHz, 1 ms rounds to 44 samples, so the exponent is peakAttackK × 44 / 44100 ≈
        // 2.195 rather than 2.2; the 2e-3 tolerance covers that.
        meter.process_Meter (1.0, 1.0, (int) std::lround (rate * 0.001));
        EXPECT_NEAR (meter.getDisplayLevel (0), covered, 2e-3);
        // A full second at 1.0 leaves the follower at 1 before the release is timed.
        meter.process_Meter (1.0, 1.0, (int) rate);

        // 1e-4 lies above the silence bound, so this times the normal release: peakReleaseK × 1.2
        // s ≈ 2.2.
        meter.process_Meter (1e-4, 1e-4, (int) std::lround (rate * 1.2));
        EXPECT_NEAR (meter.getDisplayLevel (0), 1.0 - covered, 2e-3);

        meter.process_Meter (1.0, 1.0, (int) rate);
        // Zero on both channels selects the silent release, whose k × 0.8 s also comes to about
        // 2.2.
        meter.process_Meter (0.0, 0.0, (int) std::lround (rate * 0.8));
        EXPECT_NEAR (meter.getDisplayLevel (1), 1.0 - covered, 2e-3);
    }
}

TEST (QM_Meter_Manager, EmptyBlockShowsZeroAndKeepsTheFollower)
{
    QM_Meter_Manager meter (20);
    // instantK on all three makes every coefficient 1, so a single sample lands on the input.
    ASSERT_TRUE (meter.prepare (44100.0, instantK, instantK, instantK));
    meter.process_Meter (0.7, 0.3, 1);
    EXPECT_EQ (meter.getDisplayLevel (0), 0.7);

    meter.process_Meter (0.7, 0.3, 0);
    EXPECT_EQ (meter.getDisplayLevel (0), 0.0);
    EXPECT_EQ (meter.getDisplayLevel (1), 0.0);

    // The envelope stayed at the input, so the next block lands on it again at once.
    meter.process_Meter (0.7, 0.3, 1);
    EXPECT_EQ (meter.getDisplayLevel (0), 0.7);
    EXPECT_EQ (meter.getDisplayLevel (1), 0.3);
}

TEST (QM_Meter_Manager, ScaleModeMapsGainsIntoTheUnitRange)
{
    struct Case
    {
        double factor, cap, gain, shown;
    };
    // The cases fit gain × min(1 + (1 − gain) × factor, cap), clamped to 0..1: for example, gain
    // 0.2 with factor 0.5 gives a boost of 1.4, capped to 1.3, which shows 0.26.
    const Case cases[] = {
        { 0.17, 1.3, 1.0, 1.0 },  { 0.17, 1.3, 0.5, 0.5 * (1.0 + 0.5 * 0.17) },
        { 0.17, 1.3, 0.0, 0.0 },  { 0.17, 1.3, 0.2, 0.2 * 1.136 },
        { 0.3, 1.3, 0.5, 0.575 }, { 0.5, 1.3, 0.2, 0.26 }, // boost capped at 1.3
        { 0.17, 1.3, 1.5, 1.0 }, // never above 1
        { 0.17, 1.3, -0.5, 0.0 }, // never below 0
        { 3.0, 2.0, 0.9, 1.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "k " << c.factor << ", gain " << c.gain);
        QM_Meter_Manager meter (5);
        ASSERT_TRUE (meter.prepare (44100.0, instantK, 1.0, 1.0));
        ASSERT_TRUE (meter.setScale (true, c.factor, c.cap));
        meter.process_Meter (c.gain, c.gain, 1);
        EXPECT_NEAR (meter.getDisplayLevel (0), c.shown, 1e-12);
        EXPECT_NEAR (meter.getDisplayLevel (1), c.shown, 1e-12);
        EXPECT_NEAR (meter.getScaledInput (1), c.shown, 1e-12);
    }

    // Without the scale boost the raw magnitudes are followed.
    QM_Meter_Manager raw (5);
    ASSERT_TRUE (raw.prepare (44100.0, instantK, 1.0, 1.0));
    raw.process_Meter (1.5, -0.5, 1);
    // Unscaled, nothing is clamped: 1.5 stays 1.5, and -0.5 shows as its magnitude 0.5.
    EXPECT_EQ (raw.getDisplayLevel (0), 1.5);
    EXPECT_EQ (raw.getDisplayLevel (1), 0.5);
}

TEST (QM_Meter_Manager, GainReductionMeterRestsAtUnity)
{
    QM_Meter_Manager reduction (5, true);
    ASSERT_TRUE (reduction.prepare (44100.0, 4.400000095367432, 220.00000476837158, 2.200000047683716));
    // The preparation's silent sample pulls the unity envelope down by one release step.
    const double afterPrepare = 1.0 - coefficient (2.200000047683716, 44100.0);
    ASSERT_TRUE (reduction.setBallistics (2.200000047683716, 110.00000238418579, 2.200000047683716));
    // The release checked below is the one set here, not the one given to prepare.
    ASSERT_TRUE (reduction.setScale (true, 0.17, 1.3));

    // No reduction: the envelope recovers towards 1 by the attack.
    reduction.process_Meter (1.0, 1.0, 100);
    const double a = coefficient (2.200000047683716, 44100.0);
    // The gap that preparation left, 1 − afterPrepare, shrinks by (1 − a)^100 over the block.
    EXPECT_NEAR (reduction.getDisplayLevel (0), 1.0 - (1.0 - afterPrepare) * std::pow (1.0 - a, 100), 1e-12);

    // Reduction sets in: the fast release acts on the falling gain.
    const double recovered = reduction.getDisplayLevel (0);
    reduction.process_Meter (0.5, 0.5, 64);
    const double r = coefficient (110.00000238418579, 44100.0);
    EXPECT_NEAR (reduction.getDisplayLevel (0), recovered * std::pow (1.0 - r, 64), 1e-12);
    // Whatever the exact figure, 64 samples of that release must bring the display below 0.9.
    EXPECT_LT (reduction.getDisplayLevel (0), 0.9);

    QM_Meter_Manager level (5);
    // Unprepared, the meter uses the default attack coefficient 0.01: 0 + 0.01 × (1 − 0) = 0.01
    // after one sample.
    level.process_Meter (1.0, 1.0, 1);
    EXPECT_NEAR (level.getDisplayLevel (0), 0.01, 1e-15) << "a level meter starts from 0";
}

TEST (QM_Meter_Manager, RampTimeIsPublishedAndAppliedByTheReader)
{
    QM_Meter_Manager rms (20);
    // Construction: ramps 1-3 rest at 0, ramp 4 heads for 1 in 20 steps.
    EXPECT_EQ (rms.displayRamp (0).getCurrentValue(), 0.0f);
    EXPECT_FALSE (rms.displayRamp (2).isSmoothing());
    EXPECT_EQ (rms.displayRamp (3).getTargetValue(), 1.0f);
    EXPECT_FLOAT_EQ (rms.displayRamp (3).getNextValue(), 0.05f);
    // Twenty steps from 0 to 1, matching the 20 given to the constructor.
    EXPECT_EQ (stepsToReach (rms.displayRamp (1), 1.0f), 20);

    for (float a : { 1.5f, 1.6f })
    {
        QM_Meter_Manager reduction (5, true);
        // With 5 steps, the first step from 0 towards 1 is 0.2.
        EXPECT_FLOAT_EQ (reduction.displayRamp (0).getNextValue(), 0.2f);
        ASSERT_TRUE (reduction.RAMP_TIME_Edit (a, 5.5f));
        // 1.5 × 5.5 = 8.25 and 1.6 × 5.5 = 8.8 both publish 8, so the product is truncated, not
        // rounded to nearest.
        EXPECT_EQ (reduction.getPublishedRampSteps(), 8);

        // The reader applies it: every ramp stands at its target and then takes 8 steps.
        reduction.applyPendingRampTime();
        for (int i = 0; i < QM_Meter_Manager::numDisplayRamps; ++i)
        {
            auto& ramp = reduction.displayRamp (i);
            EXPECT_FALSE (ramp.isSmoothing());
            EXPECT_EQ (ramp.getCurrentValue(), 1.0f);
        }
        EXPECT_EQ (stepsToReach (reduction.displayRamp (3), 0.0f), 8);
        // One of eight steps from 1 towards 0 leaves 1 − 1/8 = 0.875.
        EXPECT_FLOAT_EQ (reduction.stepDisplayRamp (2, 0.0f), 0.875f);
    }

    // Bad products are refused and change nothing.
    EXPECT_FALSE (rms.RAMP_TIME_Edit (-1.0f, 5.5f));
    EXPECT_FALSE (rms.RAMP_TIME_Edit (std::nanf (""), 5.5f));
    // 1e30 × 1e30 overflows float to infinity and is refused like the negative and NaN products.
    EXPECT_FALSE (rms.RAMP_TIME_Edit (1.0e30f, 1.0e30f));
    EXPECT_EQ (rms.getPublishedRampSteps(), 20);
    EXPECT_EQ (rms.stepDisplayRamp (4, 1.0f), 0.0f);
}

TEST (QM_Meter_Manager, RefusesBadPreparationAndInputs)
{
    QM_Meter_Manager meter (5);
    // A zero or NaN rate and a zero k are each refused, and the attack coefficient keeps its
    // default of 0.01.
    EXPECT_FALSE (meter.prepare (0.0, peakAttackK, peakReleaseK, peakSilentK));
    EXPECT_FALSE (meter.prepare (NAN, peakAttackK, peakReleaseK, peakSilentK));
    EXPECT_FALSE (meter.prepare (44100.0, 0.0, peakReleaseK, peakSilentK));
    EXPECT_FALSE (meter.isPrepared());
    EXPECT_EQ (meter.attackCoeff.load(), 0.01);

    ASSERT_TRUE (meter.prepare (44100.0, instantK, 1.0, 1.0));
    EXPECT_TRUE (meter.isPrepared());
    EXPECT_FALSE (meter.setBallistics (1.0, -1.0, 1.0));
    EXPECT_FALSE (meter.setScale (true, INFINITY, 1.3));
    EXPECT_FALSE (meter.scaleMode.load());

    meter.process_Meter (0.4, 0.4, 1);
    // A NaN or infinite input leaves the display at its last value, and the next finite block
    // still lands on its input exactly.
    meter.process_Meter (NAN, 0.4, 10);
    meter.process_Meter (0.4, INFINITY, 10);
    EXPECT_EQ (meter.getDisplayLevel (0), 0.4);
    meter.process_Meter (0.4, 0.4, 1);
    EXPECT_EQ (meter.getDisplayLevel (1), 0.4);
}

TEST (Drive_Level_Meter, PreparedLevelAndRamps)
{
    Drive_Level_Meter drive;
    EXPECT_FALSE (drive.isPrepared());
    // Unprepared, setLevel is shown as given, and the ramps take 12 steps.
    drive.setLevel (0.6);
    EXPECT_EQ (drive.getDisplayLevel(), 0.6);
    EXPECT_EQ (stepsToReach (drive.displayRamp (0), 1.0f), 12);

    drive.prepare();
    EXPECT_TRUE (drive.isPrepared());
    EXPECT_EQ (drive.level.load(), 0.0);
    EXPECT_EQ (drive.getDisplayLevel(), 0.0);
    // The reader's ramps jump to their targets and keep 12 steps.
    EXPECT_FALSE (drive.displayRamp (0).isSmoothing());
    EXPECT_EQ (stepsToReach (drive.displayRamp (2), 0.5f), 12);

    // A NaN level is not shown; the display stays at 0.
    drive.setLevel (NAN);
    EXPECT_EQ (drive.getDisplayLevel(), 0.0);
}

TEST (QM_Meter_Manager, WriterAndReaderThreadsShareOnlyPublishedValues)
{
    // The audio thread writes levels, the message thread edits ballistics and ramp time, and this
    // thread reads the levels and steps the ramps.
    QM_Meter_Manager meter (5, true);
    Drive_Level_Meter drive;
    ASSERT_TRUE (meter.prepare (44100.0, 4.4, 220.0, 2.2));
    std::atomic<bool> done { false };

    std::thread audio (
        [&]
        {
            for (int i = 0; i < 20000; ++i)
            {
                // g sweeps from 0 to 0.99 in steps of 0.01 on the left, and 1 − g on the right, so
                // both inputs stay within 0..1.
                const double g = (i % 100) / 100.0;
                meter.process_Meter (g, 1.0 - g, 64);
                drive.setLevel (g);
            }
            done = true;
        });
    std::thread message (
        [&]
        {
            for (int i = 0; i < 2000; ++i)
            {
                meter.setBallistics (2.2, (i % 2) ? 110.0 : 220.0, 2.2);
                meter.RAMP_TIME_Edit ((i % 2) ? 1.5f : 1.6f, 5.5f);
            }
        });

    float shown = 0.0f;
    while (!done)
    {
        for (int ch = 0; ch < 4; ++ch)
            shown = meter.stepDisplayRamp (ch, (float) meter.getDisplayLevel (ch % 2));
        drive.stepDisplayRamp (0, (float) drive.getDisplayLevel());
        ASSERT_TRUE (std::isfinite (shown));
        // The display must stay finite and within 0..1 while the levels and ramp times change
        // underneath it.
        ASSERT_GE (meter.getDisplayLevel (0), 0.0);
        ASSERT_LE (meter.getDisplayLevel (0), 1.0);
    }
    audio.join();
    message.join();
    // The last edit (i = 1999, odd) asked for 1.5 × 5.5; both alternatives publish 8, so applying
    // what is pending gives 8.
    meter.applyPendingRampTime();
    EXPECT_EQ (meter.getPublishedRampSteps(), 8);
}
