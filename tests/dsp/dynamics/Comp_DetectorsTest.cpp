#include "dsp/dynamics/Detection.h"
#include "dsp/dynamics/Master_A_Comp.h"
#include "dsp/dynamics/Master_MasterComp.h"
#include "dsp/dynamics/Master_NewComp1.h"
#include "dsp/dynamics/Master_NewComp2.h"
#include "dsp/dynamics/Master_SComp.h"
#include "dsp/dynamics/Master_Tube_comp.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;

enum class Algo
{
    Modern,
    FET,
    VCA,
    Master,
    OPTO,
    Tube
};

const char* nameOf (Algo a)
{
    switch (a)
    {
    case Algo::Modern:
        return "Modern";
    case Algo::FET:
        return "FET";
    case Algo::VCA:
        return "VCA";
    case Algo::Master:
        return "Master";
    case Algo::OPTO:
        return "OPTO";
    case Algo::Tube:
        return "Tube";
    }
    return "?";
}

double toDb (double gain)
{
    return 20.0 * std::log10 (gain);
}
double fromDb (double db)
{
    return std::pow (10.0, db / 20.0);
}

// One wrapper of the chosen algorithm, prepared the way the engine prepares it (table lookups on
// for FET, Master and OPTO, as in the channel strip).
struct Detector_Fixture
{
    Detector_Fixture (Algo a)
        : algo (a)
    {
        modern.prepareToPlay (sampleRate);
        fet.prepareToPlay (sampleRate);
        vca.prepareToPlay (sampleRate);
        master.prepareToPlay (sampleRate);
        opto.prepareToPlay (sampleRate);
        tube.prepareToPlay (sampleRate);
        fet.setUseDbTable (true);
        master.setUseDbTable (true);
        opto.setUseDbTable (true);
    }

    bool set (double threshold, double ratio, double attack, double release, double knee, double rmsTime)
    {
        const auto f = [] (double v) { return static_cast<float> (v); };
        switch (algo)
        {
        case Algo::Modern:
            return modern.Parameter (threshold, ratio, attack, release, knee, rmsTime);
        case Algo::FET:
            return fet.Parameter (f (threshold), f (ratio), f (attack), f (release), f (knee), f (rmsTime));
        case Algo::VCA:
            return vca.Parameter (f (threshold), f (ratio), f (attack), f (release), f (knee), f (rmsTime));
        case Algo::Master:
            return master.Parameter (threshold, ratio, attack, release, knee, rmsTime);
        case Algo::OPTO:
            return opto.Parameter (f (threshold), f (ratio), f (attack), f (release), f (knee), f (rmsTime));
        case Algo::Tube:
            return tube.Parameter (f (threshold), f (ratio), f (attack), f (release), f (knee), f (rmsTime));
        }
        return false;
    }

    double mono (double x)
    {
        switch (algo)
        {
        case Algo::Modern:
            return modern.left->Process_Mono (x);
        case Algo::FET:
            return fet.left->processNoLRLink (x);
        case Algo::VCA:
            return vca.left->processMono (x);
        case Algo::Master:
            return master.left->ProcessMono (x);
        case Algo::OPTO:
            return opto.left->process_M (x);
        case Algo::Tube:
            return tube.left->processMono (x);
        }
        return 1.0;
    }

    double stereo (double l, double r)
    {
        switch (algo)
        {
        case Algo::Modern:
            return modern.left->Process_Stereo (l, r);
        case Algo::FET:
            return fet.left->processLRLink (l, r);
        case Algo::VCA:
            return vca.left->processStereo (l, r);
        case Algo::Master:
            return master.left->ProcessStereo (l, r);
        case Algo::OPTO:
            return opto.left->process_LR (l, r);
        case Algo::Tube:
            return tube.left->processStereo (l, r);
        }
        return 1.0;
    }

    // Gain after holding a constant level for the given time.
    double settle (double level, double seconds, bool useStereo)
    {
        double gain = 1.0;
        for (int i = 0; i < static_cast<int> (seconds * sampleRate); ++i)
            gain = useStereo ? stereo (level, level) : mono (level);
        return gain;
    }

    Algo algo;
    Master_SComp modern;
    Master_NewComp2 fet;
    Master_A_Comp vca;
    Master_MasterComp master;
    Master_NewComp1 opto;
    Master_Tube_comp tube;
};

const Algo allAlgos[] = { Algo::Modern, Algo::FET, Algo::VCA, Algo::Master, Algo::OPTO, Algo::Tube };
} // namespace

// Each algorithm's static law: wrapper threshold offsets Modern 0, FET +4, VCA 0, Master +1, OPTO -3,
// Tube +3; Master returns g (2 - g) of its detector gain g.
TEST (Comp_Detectors, StaticCurvesFollowEachAlgorithmsLaw)
{
    struct Row
    {
        Algo algo;
        double threshold, ratio, knee, rmsTime, inputDb, gainDb;
        const char* what;
    };
    const Row rows[] = {
        { Algo::Modern, -20, 4, 0, 0, 0, -15, "hard knee 4:1, 20 dB over" },
        { Algo::Modern, -20, 4, 0, 0, -30, 0, "below threshold" },
        { Algo::Modern, -20, 4, 20, 0, -20, -1.125, "knee 12 dB wide, at threshold" },
        { Algo::Modern, -20, 4, 20, 0, -14, -4.5, "upper knee edge" },
        { Algo::Modern, -20, 1, 0, 0, 0, 0, "ratio 1" },
        { Algo::FET, -20, 4, 0, 0, 0, -12, "detector threshold -16" },
        { Algo::FET, -20, 4, 0, 0, 6, -12, "envelope holds at full scale" },
        { Algo::FET, -20, 4, 50, 0, -16, -1.125, "knee -19..-13, at threshold" },
        { Algo::FET, -20, 4, 50, 0, 0, -14.25, "above the knee, counted from its lower edge" },
        { Algo::FET, -20, 1, 0, 0, 0, 0, "ratio 1" },
        { Algo::VCA, -20, 4, 0, 0, 0, -15, "hard knee 4:1" },
        { Algo::VCA, -20, 4, 25, 0, -20, -1.5, "knee 16 dB wide, at threshold" },
        { Algo::VCA, -20, 4, 0, 0, -30, 0, "below threshold" },
        { Algo::VCA, -130, 4, 0, 0, -400, -7.5, "input floored at -120 dB" },
        { Algo::VCA, -20, 1, 0, 0, 0, 0, "ratio 1" },
        { Algo::Master, -21, 4, 0, 0, 0, -9.788212341502645, "15 dB reduction returns g (2 - g)" },
        { Algo::Master, -9, 4, 0, 0, 0, -2.485052327822907, "6 dB reduction returns 0.751" },
        { Algo::Master, -21, 4, 25, 0, -20, -0.09140245873992026, "knee 10 dB wide, at threshold" },
        { Algo::Master, -21, 4, 0, 0, -30, 0, "below threshold" },
        { Algo::Master, -21, 1, 0, 0, 0, 0, "ratio 1" },
        { Algo::OPTO, -17, 4, 0, -25, 0, -15, "detector threshold -20, RMS off" },
        { Algo::OPTO, -17, 4, 0, -25, -20, -1.125, "knee 0 still 12 dB wide" },
        { Algo::OPTO, -17, 4, 0, -25, -27, 0, "below the knee" },
        { Algo::OPTO, -17, 4, 0, 0, 0, -12.676470600213852, "RMS stage reads a constant 3.1 dB lower" },
        { Algo::OPTO, -97, 100, 0, -25, 40, -128, "138.6 dB reduction stops at the table's end" },
        { Algo::OPTO, -17, 1, 0, -25, 0, 0, "ratio 1" },
        { Algo::Tube, -23, 4, 0, 0, 0, -15, "detector threshold -20" },
        { Algo::Tube, -23, 4, 50, 0, -20, -1.40625, "knee -27.5..-12.5 holds while the level sits in it" },
        { Algo::Tube, -23, 4, 50, 0, -12.5, -5.625, "upper knee edge" },
        { Algo::Tube, -23, 4, 50, 0, -30, 0, "below the knee" },
        { Algo::Tube, -3, 4, 50, 0, 6.020599913279624, -4.51545, "threshold 0 dB: no knee" },
        { Algo::Tube, -23, 1, 0, 0, 0, 0, "ratio 1" },
    };

    for (const auto& row : rows)
    {
        for (const bool useStereo : { false, true })
        {
            Detector_Fixture d (row.algo);
            ASSERT_TRUE (d.set (row.threshold, row.ratio, 1.0, 50.0, row.knee, row.rmsTime));
            const double gain = d.settle (fromDb (row.inputDb), 2.0, useStereo);
            EXPECT_NEAR (toDb (gain), row.gainDb, 0.02)
                << nameOf (row.algo) << ": " << row.what << (useStereo ? " (stereo)" : " (mono)");
            if (row.gainDb == 0.0)
            {
                EXPECT_EQ (gain, 1.0) << nameOf (row.algo) << ": " << row.what;
            }
        }
    }
}

// A slow rise through threshold and knee gives a gain curve without jumps that never turns upward.
TEST (Comp_Detectors, StaticCurvesAreContinuousThroughTheKnee)
{
    for (const auto algo : allAlgos)
    {
        Detector_Fixture d (algo);
        ASSERT_TRUE (d.set (-30.0, 4.0, 1.0, 50.0, 30.0, algo == Algo::OPTO ? -25.0 : 0.0));
        double previous = toDb (d.settle (fromDb (-60.0), 1.0, false));
        double largestStep = 0.0;
        for (double inputDb = -59.95; inputDb <= -5.0; inputDb += 0.05)
        {
            const double gainDb = toDb (d.settle (fromDb (inputDb), 0.02, false));
            EXPECT_LE (gainDb, previous + 1e-6) << nameOf (algo) << " at " << inputDb << " dB";
            largestStep = std::max (largestStep, previous - gainDb);
            previous = gainDb;
        }
        // A 0.05 dB rise adds at most 0.05 x (1 - 1/4) dB of reduction; the FET knee leans twice as steeply
        // at its top, where it meets a line drawn from the knee's lower edge.
        const double steepest = (algo == Algo::FET ? 2.0 : 1.0) * 0.75;
        EXPECT_LT (largestStep, 0.05 * steepest + 0.003) << nameOf (algo);
        EXPECT_LT (previous, -5.0) << nameOf (algo) << " compresses at all";
    }
}

// Time for the smoothed quantity to cover 90 % of a level step, against each algorithm's time law
// (attack argument 10 ms, release 100 ms, 48 kHz).
TEST (Comp_Detectors, AttackAndReleaseTimesOnSteps)
{
    struct Row
    {
        Algo algo;
        double threshold;
        double attackSamples, releaseSamples;
        const char* law;
    };
    const double ln10 = 2.302585092994046;
    const Row rows[] = {
        // dB reduction falls to a tenth in (0.952 a + 0.476) ms; release in whole ms of r + 3.
        { Algo::Modern, -60, 9.996 * 48.0, 103.0 * 48.0, "Modern" },
        // Linear envelope exp(-435.33 / (fs t)), t = 0.004 a and 2 r + 48.
        { Algo::FET, -80, ln10 * sampleRate * 0.04 / 435.3339357479107, ln10 * sampleRate * 248.0 / 435.3339357479107,
          "FET" },
        // Reduction in nepers, one-pole of a and r milliseconds.
        { Algo::VCA, -60, ln10 * 480.0, ln10 * 4800.0, "VCA" },
        // Reduction in dB, one-pole of a and r milliseconds (the follower is left out, see below).
        { Algo::Master, -61, ln10 * 480.0, ln10 * 4800.0, "Master" },
        // dB reduction, one-pole of 0.5 a + 8 and 1.3 r + 65 milliseconds.
        { Algo::OPTO, -57, ln10 * 48.0 * 13.0, ln10 * 48.0 * 195.0, "OPTO" },
        // Linear envelope falling to 1 % in 2 a and 6 r milliseconds.
        { Algo::Tube, -83, 480.0, 14400.0, "Tube" },
    };

    for (const auto& row : rows)
    {
        Detector_Fixture d (row.algo);
        ASSERT_TRUE (d.set (row.threshold, 4.0, 10.0, 100.0, 0.0, row.algo == Algo::OPTO ? -25.0 : 0.0));
        d.modern.left->optoMix = 0.0; // the optical lag is tested on its own
        d.fet.setUseDbTable (false); // exact gains, so the recovered envelope is exact
        d.opto.setUseDbTable (false);
        const double slope = 0.75;
        const double detectorThreshold = row.threshold + (row.algo == Algo::FET ? 4.0 : 3.0);

        // The smoothed quantity, recovered from the returned gain.
        std::function<double (double)> run;
        switch (row.algo)
        {
        case Algo::Modern:
        case Algo::OPTO:
            run = [&] (double x) { return -toDb (d.mono (x)); };
            break;
        case Algo::VCA:
            run = [&] (double x) { return -std::log (d.mono (x)); };
            break;
        case Algo::FET:
        case Algo::Tube:
            run = [&] (double x) { return fromDb (detectorThreshold - toDb (d.mono (x)) / slope); };
            break;
        case Algo::Master:
            // The instant level follower would blur the release, so the ballistics step runs on dB targets.
            run = [&] (double x) { return d.master.left->tick (x > 0.5 ? -30.0 : -10.0); };
            break;
        }

        const auto samplesTo90 = [&] (double level)
        {
            const double start = run (level == 1.0 ? 0.01 : 1.0);
            std::vector<double> path (static_cast<std::size_t> (12.0 * sampleRate));
            for (auto& s : path)
                s = run (level);
            const double end = path.back();
            for (std::size_t n = 0; n < path.size(); ++n)
                if (std::abs (path[n] - start) >= 0.9 * std::abs (end - start))
                    return static_cast<double> (n + 1);
            return -1.0;
        };

        for (int i = 0; i < static_cast<int> (5.0 * sampleRate); ++i)
            run (0.01);
        const double attack = samplesTo90 (1.0);
        const double release = samplesTo90 (0.01);
        EXPECT_NEAR (attack, row.attackSamples, 1.0 + 1e-3 * row.attackSamples) << row.law << " attack";
        EXPECT_NEAR (release, row.releaseSamples, 1.0 + 1e-3 * row.releaseSamples) << row.law << " release";
    }
}

TEST (Comp_Detectors, BadSettingsAreRefusedAndChangeNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Bad
    {
        double threshold, ratio, attack, release, knee, rmsTime;
    };
    const Bad bads[]
        = { { nan, 4, 1, 50, 0, 0 },   { -20, inf, 1, 50, 0, 0 }, { -20, 4, nan, 50, 0, 0 }, { -20, 4, 1, -inf, 0, 0 },
            { -20, 4, 1, 50, nan, 0 }, { -20, 4, 1, 50, 0, inf }, { -20, 0, 1, 50, 0, 0 },   { -20, 4, 1, 50, -1, 0 } };

    for (const auto algo : allAlgos)
    {
        Detector_Fixture reference (algo), tested (algo);
        ASSERT_TRUE (reference.set (-20, 4, 1, 50, 0, 0));
        ASSERT_TRUE (tested.set (-20, 4, 1, 50, 0, 0));
        for (const auto& b : bads)
            EXPECT_FALSE (tested.set (b.threshold, b.ratio, b.attack, b.release, b.knee, b.rmsTime)) << nameOf (algo);
        for (int i = 0; i < 4800; ++i)
        {
            const double x = 0.9 * std::sin (0.05 * i);
            ASSERT_EQ (tested.stereo (x, -0.5 * x), reference.stereo (x, -0.5 * x)) << nameOf (algo);
        }
    }
}

TEST (Comp_Detectors, SilenceNeverCompresses)
{
    for (const auto algo : allAlgos)
    {
        Detector_Fixture d (algo);
        // Detector thresholds just above the level silence reads as: Modern -100, FET -96, VCA -120,
        // Master -100, OPTO -120 (lower knee edge), Tube -400.
        const double thresholds[] = { -99.9, -100.0, -119.9, -100.9, -111.0, -300.0 };
        ASSERT_TRUE (d.set (thresholds[static_cast<int> (algo)], 10.0, 1.0, 10.0, 0.0, algo == Algo::OPTO ? -25 : 0));
        EXPECT_EQ (d.settle (0.0, 1.0, true), 1.0) << nameOf (algo);
    }
}

TEST (Comp_Detectors, ModulatedTimesAndRatio)
{
    // A modulation amount of +30 ms at m = 1 stretches the OPTO attack from 13 to 43 ms.
    {
        Detector_Fixture d (Algo::OPTO);
        ASSERT_TRUE (d.set (-57, 4, 10, 100, 0, -25));
        d.opto.Add_Variable_Attack (30.0);
        d.opto.setModulation (1.0);
        d.settle (0.01, 2.0, false);
        const double start = -toDb (d.mono (0.01));
        double end = 0.0;
        int n90 = 0;
        std::vector<double> path (96000);
        for (auto& p : path)
            p = -toDb (d.mono (1.0));
        end = path.back();
        while (std::abs (path[static_cast<std::size_t> (n90)] - start) < 0.9 * std::abs (end - start))
            ++n90;
        EXPECT_NEAR (n90 + 1, 2.302585 * 48.0 * 43.0, 2.0);
    }
    // Ratio modulation: 4:1 plus 4 x m at m = 1 compresses 20 dB over by 20 x (1 - 1/8).
    for (const auto algo : allAlgos)
    {
        Detector_Fixture d (algo);
        const double offset[] = { 0, -4, 0, -1, 3, -3 };
        ASSERT_TRUE (d.set (-20 + offset[static_cast<int> (algo)], 4, 1, 50, 0, -25));
        switch (algo)
        {
        case Algo::Modern:
            d.modern.setModulation (1.0), d.modern.setRatioModAmount (4.0);
            break;
        case Algo::FET:
            d.fet.setModulation (1.0), d.fet.setRatioModAmount (4.0);
            break;
        case Algo::VCA:
            d.vca.setModulation (1.0), d.vca.setRatioModAmount (4.0);
            break;
        case Algo::Master:
            d.master.setModulation (1.0), d.master.setRatioModAmount (4.0);
            break;
        case Algo::OPTO:
            d.opto.setModulation (1.0), d.opto.setRatioModAmount (4.0);
            break;
        case Algo::Tube:
            d.tube.setModulation (1.0), d.tube.setRatioModAmount (4.0);
            d.tube.Add_Threshold_For_FeedBack (0.0); // the tube slope follows the modulation when refreshed
            break;
        }
        double gainDb = toDb (d.settle (1.0, 2.0, false));
        if (algo == Algo::Master)
        {
            const double g = d.master.left->lastMonoGain;
            gainDb = toDb (g);
        }
        EXPECT_NEAR (gainDb, -17.5, 0.02) << nameOf (algo);
    }
}

TEST (Comp_Detectors, BlendFormMovesCoefficientsTowardTheModulatedTime)
{
    // Modern release: 100 ms argument gives 103 ms; a blend amount of +200 ms at m = 1 gives the
    // coefficient of 303 ms, so the reduction falls to a tenth in 303 ms.
    Master_SComp modern;
    modern.prepareToPlay (sampleRate);
    ASSERT_TRUE (modern.Parameter (-60, 4, 10, 100, 0, 0));
    modern.variableBlend = true;
    modern.Add_Variable_Release (200.0);
    modern.setModulation (1.0);
    const double expected = std::exp (-2.3025850929940455 / (303.0 * 48.0));
    EXPECT_NEAR (modern.left->releaseCoefficient - modern.left->releaseBlend, expected, 1e-12);

    // Master attack: 10 ms blended toward 10 - 5 ms.
    Master_MasterComp master;
    master.prepareToPlay (sampleRate);
    ASSERT_TRUE (master.Parameter (-60, 4, 10, 100, 0, 0));
    master.variableBlend = true;
    master.Add_Variable_Attack (-5.0);
    master.setModulation (1.0);
    for (int i = 0; i < 48000; ++i)
        master.left->tick (0.0);
    double e = 0.0;
    int n = 0;
    do
    {
        e = master.left->tick (-20.0);
        ++n;
    } while (e > -18.0);
    EXPECT_NEAR (n, 2.302585 * 48.0 * 5.0, 1.5);
}

TEST (Comp_Detectors, ModernOpticalLagIsBounded)
{
    struct Case
    {
        double lag, floorDepth, expectedLag;
    };
    const Case cases[] = { { 60, 60, 30 }, { 30, 60, 20 }, { 1e9, 60, 60 }, { 0, 60, 0 }, { 60, 62, 31 } };
    for (const auto& c : cases)
    {
        Opto_Detection opto;
        opto.floorDepth = c.floorDepth;
        const double limit = 70.0;
        const double value = opto.processGainReduction (limit - c.lag, limit);
        EXPECT_NEAR (limit - value, c.expectedLag, 1e-5 * c.expectedLag + 1e-9) << "lag " << c.lag;
        EXPECT_LE (limit - value, c.floorDepth);
    }

    // Inside the Modern detector: 40 dB reduction reached through a very slow attack. The first sample
    // lags the static 40 dB by almost all of it; with optoMix 0.5 only half the correction applies.
    for (const double mix : { 1.0, 0.5 })
    {
        Master_SComp modern;
        modern.prepareToPlay (sampleRate);
        ASSERT_TRUE (modern.Parameter (-40, 1000, 5000, 100, 0, 0));
        modern.left->optoMix = mix;
        const double reduction = -toDb (modern.left->Process_Mono (1.0));
        const double e = modern.left->envelope;
        const double lag = 39.96 - e;
        const double lagged = 39.96 - 60.0 + 60.0 / (lag * 0.01666667 + 1.0);
        EXPECT_NEAR (reduction, e + mix * (lagged - e), 1e-6) << "optoMix " << mix;
    }

    // 100 dB of reduction or more gives silence.
    Master_SComp modern;
    modern.prepareToPlay (sampleRate);
    ASSERT_TRUE (modern.Parameter (-100, 1000, 0, 100, 0, 0));
    for (int i = 0; i < 4800; ++i)
        modern.left->Process_Mono (10.0);
    EXPECT_EQ (modern.left->Process_Mono (10.0), 0.0);
}

TEST (Comp_Detectors, OptoTablesIndexSafelyForAnyTarget)
{
    Opto_Detection opto;
    opto.tableSize = 4;
    opto.attackTable = { 0.1, 0.2, 0.3, 0.5 };
    opto.releaseTable = { 0.4, 0.4, 0.4, 0.25 };
    opto.reset (0.0);
    // Beyond the end the last entry applies (attack 0.5), below 0 the first (release 0.4).
    EXPECT_DOUBLE_EQ (opto.processGainReduction (1e6, 1e9), 1e9 - 60.0 + 60.0 / ((1e9 - 5e5) * 0.01666667 + 1.0));
    EXPECT_DOUBLE_EQ (opto.detectorState, 5e5);
    opto.reset (0.0);
    opto.processGainReduction (-1e6, -1e9);
    EXPECT_DOUBLE_EQ (opto.detectorState, -6e5);
    opto.reset (10.0);
    opto.processGainReduction (std::numeric_limits<double>::quiet_NaN(), 0.0); // must not crash
    opto.reset (4.0);
    EXPECT_DOUBLE_EQ (opto.processGainReduction (2.0, 0.0), 0.75 * 2.0 + 0.25 * 4.0); // index 4 -> last entry

    // With no tables, as built everywhere, the state follows the target.
    Opto_Detection plain;
    plain.processGainReduction (12.0, 0.0);
    EXPECT_EQ (plain.detectorState, 12.0);
}

TEST (Comp_Detectors, MasterFollowerAndStereoOrder)
{
    Master_MasterComp master;
    master.prepareToPlay (sampleRate);
    ASSERT_TRUE (master.Parameter (-60, 4, 1, 50, 0, 0));
    auto& d = *master.left;

    // One full-scale sample sets the level at once, which then decays with a 0.1 s time constant.
    d.ProcessMono (1.0);
    EXPECT_EQ (d.level, 1.0);
    for (int i = 0; i < 4800; ++i)
        d.ProcessMono (0.0);
    EXPECT_NEAR (d.level, std::exp (-1.0), 1e-4);

    // Left then right through one follower; the detector level is the mean of the two values.
    Master_MasterComp stereo;
    stereo.prepareToPlay (sampleRate);
    ASSERT_TRUE (stereo.Parameter (-60, 4, 1, 50, 0, 0));
    stereo.left->ProcessStereo (1.0, 0.0);
    const double c = 1.0 - std::exp (-1.0 / (0.1 * sampleRate));
    EXPECT_DOUBLE_EQ (stereo.left->lastLeftLevel, 1.0);
    EXPECT_DOUBLE_EQ (stereo.left->lastRightLevel, 1.0 - c);
    EXPECT_DOUBLE_EQ (stereo.left->lastMeanLevel, (2.0 - c) / 2.0);
}

TEST (Comp_Detectors, OptoStereoOppositePolarity)
{
    for (const double rmsTime : { -25.0, 0.0 })
    {
        Master_NewComp1 opto;
        opto.prepareToPlay (sampleRate);
        ASSERT_TRUE (opto.Parameter (-20, 4, 1, 50, 0, static_cast<float> (rmsTime)));
        double gain = 1.0;
        for (int i = 0; i < 48000; ++i)
            gain = opto.left->process_LR (0.5, -0.5);
        if (rmsTime < -24.0)
            EXPECT_EQ (gain, 1.0) << "cancelled pair reads as silence";
        else
            EXPECT_LT (gain, 0.5) << "the RMS stage rectifies before the mean";
    }
}

TEST (Comp_Detectors, PreparationStartingPoints)
{
    // The VCA starts from one neper of reduction.
    Master_A_Comp vca;
    vca.prepareToPlay (sampleRate);
    ASSERT_TRUE (vca.Parameter (0, 4, 1, 50, 0, 0));
    EXPECT_NEAR (toDb (vca.left->processMono (0.0)), -8.68, 0.01);

    // Tube coefficients keep their floor for very short or negative times and never exceed 1.
    Master_Tube_comp tube;
    tube.prepareToPlay (sampleRate);
    for (const float t : { 0.0f, 1e-6f, -5.0f })
    {
        ASSERT_TRUE (tube.Parameter (-20, 4, t, t, 0, 0));
        EXPECT_GE (tube.left->attackCoefficient, 1e-4);
        EXPECT_LT (tube.left->attackCoefficient, 1.0);
        EXPECT_GE (tube.left->releaseCoefficient, 1e-4);
        EXPECT_LT (tube.left->releaseCoefficient, 1.0);
        EXPECT_TRUE (std::isfinite (tube.left->processStereo (0.9, 0.9)));
    }

    // Feedback offsets move every detector threshold and keep the setting.
    Master_Tube_comp fb;
    fb.prepareToPlay (sampleRate);
    ASSERT_TRUE (fb.Parameter (-23, 4, 1, 50, 0, 0));
    fb.Add_Threshold_For_FeedBack (20.0);
    EXPECT_EQ (fb.left->threshold, 0.0);
    EXPECT_EQ (fb.right->threshold, 0.0);
    ASSERT_TRUE (fb.Parameter (-23, 4, 1, 50, 0, 0));
    EXPECT_EQ (fb.left->threshold, 0.0) << "the offset survives a new setting";
}

// The Master detector's block form against its per-sample step: the same gains within roundings, for either
// gain law, attack faster or slower than release, hard and wide knees, odd block lengths, silence (below the
// logarithm's range) next to signal, and the settings that send a block back through the per-sample step
// (an RMS stage, modulation). The state a block leaves must carry the next block on alike.
TEST (Comp_Detectors, MasterBlockFormMatchesItsPerSampleStep)
{
    struct Setting
    {
        const char* name;
        double threshold, ratio, attack, release, knee, rmsTime, ratioMod, attackMod;
        bool table;
    };
    const Setting settings[] = {
        { "fast attack, table", -30, 4, 1, 80, 0, 0, 0, 0, true },
        { "fast attack, exponential", -30, 4, 1, 80, 10, 0, 0, 0, false },
        { "slow attack, wide knee", -24, 2.5, 300, 5, 20, 0, 0, 0, true },
        { "RMS stage", -30, 4, 5, 50, 6, 10, 0, 0, true },
        { "modulated", -30, 4, 5, 50, 6, 0, 0.5, 20, true },
    };
    const int blockLengths[] = { 1, 2, 7, 64, 333, 512 };

    for (const auto& s : settings)
    {
        Master_MasterComp perSample, block;
        for (auto* m : { &perSample, &block })
        {
            m->prepareToPlay (sampleRate);
            m->setUseDbTable (s.table);
            ASSERT_TRUE (m->Parameter (s.threshold, s.ratio, s.attack, s.release, s.knee, s.rmsTime)) << s.name;
            m->setRatioModAmount (s.ratioMod);
            m->Add_Variable_Attack (s.attackMod);
            m->setModulation (0.3);
        }

        // A swelling tone with stretches of silence, so the follower both rises and falls into the log's floor.
        std::vector<double> left, right;
        for (int i = 0; i < 12000; ++i)
        {
            const double swell
                = (i / 1500) % 3 == 2 ? 0.0 : std::pow (10.0, (-50.0 + 50.0 * (i % 1500) / 1500.0) / 20.0);
            left.push_back (swell * std::sin (0.031 * i));
            right.push_back (swell * 0.7 * std::sin (0.047 * i + 1.0));
        }

        std::vector<double> gains (left.size());
        double worst = 0.0;
        size_t start = 0;
        for (size_t b = 0; start < left.size(); ++b)
        {
            const auto n
                = std::min (left.size() - start, static_cast<size_t> (blockLengths[b % std::size (blockLengths)]));
            block.left->processStereoBlock (left.data() + start, right.data() + start, gains.data() + start,
                                            static_cast<int> (n));
            for (size_t i = start; i < start + n; ++i)
            {
                const double difference = std::abs (gains[i] - perSample.left->ProcessStereo (left[i], right[i]));
                if (!(difference <= worst)) // a NaN is kept too
                    worst = difference;
            }
            start += n;
        }
        EXPECT_LT (worst, 1e-12) << s.name;

        const auto& a = *perSample.left;
        const auto& b = *block.left;
        for (const auto& [what, x, y] :
             { std::tuple { "level", a.level, b.level }, std::tuple { "left level", a.lastLeftLevel, b.lastLeftLevel },
               std::tuple { "right level", a.lastRightLevel, b.lastRightLevel },
               std::tuple { "mean level", a.lastMeanLevel, b.lastMeanLevel },
               std::tuple { "envelope", a.envelope, b.envelope },
               std::tuple { "gain", a.lastStereoGain, b.lastStereoGain } })
            EXPECT_NEAR (x, y, 1e-12) << s.name << ": " << what;
    }
}
