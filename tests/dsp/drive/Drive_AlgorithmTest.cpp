#include "dsp/drive/All_Dist_Component.h"
#include "dsp/util/Fast_Math_Sine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

namespace
{
std::vector<double> run (std::vector<double> x, const std::function<void (double*, int)>& process)
{
    process (x.data(), static_cast<int> (x.size()));
    return x;
}

Drive_Seed_Source fixedSeed()
{
    return [] { return 4242u; };
}

// A stereo odd-harmonic generator and two mono ones prepared alike, for holding the stereo block path to the
// mono path: the stereo one runs the two signals in the given block lengths, the mono ones in one go.
struct Generator_Trio
{
    Drive_Algorithm_10 stereo, left, right;
    std::vector<double> l, r, lMono, rMono;

    Generator_Trio (double amount, std::vector<double> leftSignal, std::vector<double> rightSignal)
        : l (std::move (leftSignal))
        , r (std::move (rightSignal))
        , lMono (l)
        , rMono (r)
    {
        for (auto* m : { &stereo, &left, &right })
        {
            m->prepare (96000.0);
            m->setAmount (amount);
        }
    }

    void seed (std::uint32_t leftSeed, std::uint32_t rightSeed)
    {
        stereo.dither[0].state = left.dither[0].state = leftSeed;
        stereo.dither[1].state = right.dither[0].state = rightSeed;
    }

    void run (std::initializer_list<size_t> lengths)
    {
        size_t start = 0;
        for (const size_t length : lengths)
        {
            stereo.processStereo (l.data() + start, r.data() + start, static_cast<int> (length));
            start += length;
        }
        ASSERT_EQ (start, l.size());
        left.processMono (lMono.data(), static_cast<int> (lMono.size()));
        right.processMono (rMono.data(), static_cast<int> (rMono.size()));
    }

    // Weights and terms of each channel as the mono path left them, the last outputs within the tolerance.
    void expectSameState (double outputTolerance = 0.0) const
    {
        for (int k = 0; k < Drive_Algorithm_10::numHarmonics; ++k)
        {
            EXPECT_EQ (stereo.weight[0][k], left.weight[0][k]);
            EXPECT_EQ (stereo.weight[1][k], right.weight[0][k]);
            EXPECT_EQ (stereo.previousTerm[0][k], left.previousTerm[0][k]);
            EXPECT_EQ (stereo.previousTerm[1][k], right.previousTerm[0][k]);
        }
        EXPECT_NEAR (stereo.lastOutput[0], left.lastOutput[0], outputTolerance);
        EXPECT_NEAR (stereo.lastOutput[1], right.lastOutput[0], outputTolerance);
    }
};

// Where every weight sits at 1 the block form sums the terms as one polynomial: the same sum up to rounding.
constexpr double plainSumTolerance = 1e-13;
} // namespace

TEST (Drive_Models, GainRidingClipper)
{
    // Quiet input: the gain climbs to the upper limit of the amount (2.0 for 0, 1.0 for 1).
    for (auto [amount, limit] : { std::pair { 0.0, 2.0 }, std::pair { 1.0, 1.0 } })
    {
        Drive_Algorithm_1 m;
        m.setAmount (amount);
        const auto y = run (std::vector<double> (20000, 0.1), [&m] (double* x, int n) { m.processMono (x, n); });
        EXPECT_DOUBLE_EQ (y.front(), 0.2 * 0.67);
        EXPECT_NEAR (y.back(), 0.1 * limit * 2.0 * 0.67, 1e-12);
    }
    // Loud input settles where 4 |x g| crosses 1.
    Drive_Algorithm_1 m;
    std::vector<double> half (5000, 0.5);
    m.processMono (half.data(), 5000);
    EXPECT_NEAR (std::min (std::max (m.gainState, m.lowerLimit), m.upperLimit), 0.5, 0.01);
    // Never beyond 0.9999 * 0.67.
    std::vector<double> big (64, 50.0);
    m.processMono (big.data(), 64);
    for (double v : big)
        EXPECT_LE (std::abs (v), 0.9999 * 0.67 + 1e-15);
    // Amounts other than 0 and 1 change nothing; preparation resets nothing.
    const double g = m.gainState;
    m.setAmount (1.0);
    m.setAmount (5.0);
    EXPECT_EQ (m.upperLimit, 1.0);
    m.prepare (96000.0);
    EXPECT_EQ (m.gainState, g);
}

TEST (Drive_Models, SlewLimitedSineShaper)
{
    Drive_Algorithm_2 m;
    m.sineVariant = true;
    m.prepare (44100.0);
    m.startBlock();
    std::vector<double> step (200, 1.0);
    step[0] = 0.0;
    m.processMono (step.data(), 200);
    EXPECT_DOUBLE_EQ (step[1], 0.33362176 * 0.54);
    for (size_t j = 1; j < step.size(); ++j)
        EXPECT_LE (std::abs (step[j] - step[j - 1]), 0.33362176 * 0.54 + 1e-12);
    // Preparation only changes the rate ratio; filter and slew states carry on.
    const double lp = m.lowPass[0][0];
    m.prepare (88200.0);
    EXPECT_EQ (m.rateRatio, 0.5);
    EXPECT_EQ (m.lowPass[0][0], lp);
}

TEST (Drive_Models, TappedFeedbackShaper)
{
    Drive_Algorithm_3 m;
    EXPECT_NEAR (m.lowPassCoefficient, 0.02953709, 1e-8);
    EXPECT_NEAR (m.feedforwardCoefficient, 0.5414975, 1e-7);
    EXPECT_NEAR (m.feedbackCoefficient, 0.9877537, 1e-7);
    EXPECT_NEAR (m.outputScale, 2.540191, 1e-6);

    // The tap table: one non-zero value k places ahead of the write position.
    const std::vector<std::pair<int, double>> taps = {
        { 4, 1.0 },    { 5, 1.0 },    { 6, 0.5 },     { 8, 0.5 },      { 10, 0.5 }, { 14, 0.25 }, { 26, 0.25 },
        { 32, 0.125 }, { 82, 0.125 }, { 86, 0.0625 }, { 130, 0.0625 }, { 7, 0.0 },  { 12, 0.0 },  { 131, 0.0 },
    };
    for (auto [k, weight] : taps)
    {
        Drive_Algorithm_3 t;
        t.writePosition = 50;
        t.delayLine[0][50 + k] = 1.0;
        EXPECT_DOUBLE_EQ (t.tapSum (0), weight) << "tap " << k;
    }

    // Impulse response from the definition (short sine, 44100 Hz).
    m.sineVariant = true;
    std::vector<double> impulse (6, 0.0);
    impulse[0] = 1.0;
    m.processMono (impulse.data(), 6);
    const double expected[6] = { 0.30637565885994672, 0.0, 0.1761949863578092, 0.0, 0.087108925944250626, 0.0 };
    for (size_t j = 0; j < 6; ++j)
        EXPECT_NEAR (impulse[j], expected[j], 1e-14) << j;
    EXPECT_EQ (m.writePosition, 126);

    // Preparation recomputes coefficients and keeps the delay line.
    const double held = m.delayLine[0][0];
    m.prepare (88200.0);
    EXPECT_NEAR (m.lowPassCoefficient, 0.02953709 / 2.0, 1e-8);
    EXPECT_EQ (m.delayLine[0][0], held);
}

TEST (Drive_Models, MultiPassShaper)
{
    Drive_Algorithm_4 m;
    m.sineVariant = true;
    m.startBlock();
    std::vector<double> x (3, 0.5);
    m.processMono (x.data(), 3);
    EXPECT_NEAR (x[0], 0.93717613446464032, 1e-14);
    EXPECT_NEAR (x[1], 0.75034203190511395, 1e-14);
    EXPECT_NEAR (x[2], 0.75034203190511395, 1e-14);
    m.passCount = 5.0;
    m.startBlock();
    EXPECT_EQ (m.passCount, 1.4884);
    m.prepare (48000.0);
    EXPECT_EQ (m.previousInput[0], 0.5);
}

TEST (Drive_Models, PowerLawSoftClipper)
{
    Drive_Algorithm_5 m;
    ASSERT_TRUE (m.setAmount (1.0));
    EXPECT_EQ (m.order, 1);
    std::vector<double> x = { 1.0, 0.5, -0.3, 5.0, -5.0 };
    m.processMono (x.data(), 5);
    EXPECT_NEAR (x[0], 0.78045434378886591, 1e-14);
    EXPECT_NEAR (x[1], 0.43309547620203576, 1e-14);
    EXPECT_NEAR (x[2], -0.26638053861866812, 1e-14);
    for (double v : x)
        EXPECT_LE (std::abs (v), 1.5);

    EXPECT_TRUE (m.setAmount (0.5));
    EXPECT_EQ (m.order, 5);
    // An amount above 10/9 would make the order 0 and divide by it: refused.
    EXPECT_FALSE (m.setAmount (1.2));
    EXPECT_FALSE (m.setAmount (std::nan ("")));
    EXPECT_EQ (m.order, 5);

    m.setBalance (0.5);
    EXPECT_DOUBLE_EQ (m.gain1[0], 1.025);
    EXPECT_DOUBLE_EQ (m.gain1[1], 0.975);
    EXPECT_DOUBLE_EQ (m.gain2[0], 1.05);
    EXPECT_DOUBLE_EQ (m.gain3[0], 0.925);
    EXPECT_DOUBLE_EQ (m.gain3[1], 1.075);
    m.prepare (48000.0);
    EXPECT_EQ (m.lastOutput[0], 0.0);
    EXPECT_EQ (m.order, 5);
}

TEST (Drive_Models, BandSplitSineShaper)
{
    Drive_Algorithm_6 m;
    m.prepare (44100.0);
    m.setAmount (1.0);
    EXPECT_NEAR (m.coefficient, 0.5299, 1e-4);
    for (double level : { 0.4, -0.9, 2.5 })
    {
        std::vector<double> x (400, level);
        m.processMono (x.data(), 400);
        const double settled
            = Fast_Math::Coarse::sin (Fast_Math::Coarse::sin (std::min (std::abs (level), 1.57079633)));
        EXPECT_NEAR (x.back(), level > 0 ? settled : -settled, 1e-12);
    }
    m.setBalance (0.5);
    EXPECT_DOUBLE_EQ (m.inputGain[0], 1.15);
    EXPECT_DOUBLE_EQ (m.outputGain[1], 1.12);
    EXPECT_DOUBLE_EQ (m.finalInputGain[1], 0.985);
    m.prepare (48000.0);
    EXPECT_EQ (m.lowPass[0][0], 0.0);
    EXPECT_FALSE (m.alternate);
}

// The stereo form against one sample at a time through the model's own equations: both channels with their
// balance gains, both low-pass states taking turns, chunk edges and odd block lengths that carry the turn over.
TEST (Drive_Models, BandSplitSineShaperStereoFollowsTheSampleEquations)
{
    const auto signedP = [] (double v, double scale)
    {
        const double y = Fast_Math::Coarse::sin (std::min (std::abs (v) * scale, 1.57079633));
        return v > 0.0 ? y : -y;
    };
    Drive_Algorithm_6 m;
    m.prepare (96000.0);
    m.setAmount (0.7);
    m.setBalance (0.4);
    Drive_Algorithm_6 ref = m;

    std::mt19937 random (6);
    std::uniform_real_distribution<double> level (-2.5, 2.5);
    for (int blockLength : { 1, 63, 64, 65, 3, 200, 0, 128, 7 })
    {
        std::vector<double> l ((size_t) blockLength), r ((size_t) blockLength);
        for (int i = 0; i < blockLength; ++i)
        {
            l[(size_t) i] = i % 17 == 0 ? 0.0 : level (random);
            r[(size_t) i] = level (random);
        }
        auto expectedL = l, expectedR = r;
        for (int i = 0; i < blockLength; ++i)
        {
            ref.alternate = !ref.alternate;
            const int state = ref.alternate ? 1 : 0;
            for (int c = 0; c < 2; ++c)
            {
                double& x = c == 0 ? expectedL[(size_t) i] : expectedR[(size_t) i];
                double& lp = ref.lowPass[c][state];
                lp = lp + (x - lp) * ref.coefficient;
                const double h = x - lp;
                const double a = ref.outputGain[c] * signedP (lp, ref.inputGain[c]);
                const double b = ref.outputGain[c] * signedP (h, ref.inputGain[c]);
                x = ref.finalOutputGain[c] * signedP (a + b, ref.finalInputGain[c]);
                ref.lastOutput[c] = x;
            }
        }
        m.processStereo (l.data(), r.data(), blockLength);
        for (int i = 0; i < blockLength; ++i)
        {
            ASSERT_EQ (l[(size_t) i], expectedL[(size_t) i]) << blockLength << " " << i;
            ASSERT_EQ (r[(size_t) i], expectedR[(size_t) i]) << blockLength << " " << i;
        }
        EXPECT_EQ (m.alternate, ref.alternate);
        for (int c = 0; c < 2; ++c)
        {
            EXPECT_EQ (m.lastOutput[c], ref.lastOutput[c]);
            EXPECT_EQ (m.lowPass[c][0], ref.lowPass[c][0]);
            EXPECT_EQ (m.lowPass[c][1], ref.lowPass[c][1]);
        }
    }
}

TEST (Drive_Models, EasedAsymmetricClipper)
{
    Drive_Algorithm_7 m;
    m.prepare (44100.0);
    m.setAmount (0.0);
    std::vector<double> x = { 2.0, -2.0, 0.5, 2.0 };
    m.processMono (x.data(), 4);
    EXPECT_DOUBLE_EQ (x[0], 0.766);
    EXPECT_DOUBLE_EQ (x[1], -0.966);
    EXPECT_DOUBLE_EQ (x[2], 0.4);
    EXPECT_DOUBLE_EQ (x[3], 0.766);

    m.setAmount (1.0); // m = 0.5 at 44100 Hz
    EXPECT_DOUBLE_EQ (m.easing, 0.5);
    std::vector<double> y = { 0.5, 2.0 };
    m.processMono (y.data(), 2);
    EXPECT_DOUBLE_EQ (y[1], 0.5 * 0.4 + 0.5 * 0.766);
    m.prepare (44100.0);
    EXPECT_EQ (m.previousOutput[0], 0.0);
    EXPECT_EQ (m.upperFollower[0], 0.766);
}

TEST (Drive_Models, ThreeCurveSineClipper)
{
    Drive_Algorithm_8 m;
    m.setAmount (0.5);
    EXPECT_EQ (m.curveType, 1);
    std::vector<double> x = { 1.0, 3.0, -1.0 };
    m.processMono (x.data(), 3);
    EXPECT_DOUBLE_EQ (x[0], 0.96);
    EXPECT_DOUBLE_EQ (x[1], 0.96);
    EXPECT_DOUBLE_EQ (x[2], -0.96);
    m.setAmount (1.0);
    EXPECT_EQ (m.curveType, 2);
    std::vector<double> z = { 0.0, 0.3 };
    m.processMono (z.data(), 2);
    EXPECT_EQ (z[0], 0.0);
    EXPECT_DOUBLE_EQ (z[1], Fast_Math::Coarse::sin (0.09) / 0.3);
    m.setAmount (0.0);
    std::vector<double> c0 = { 2.0 };
    m.processMono (c0.data(), 1);
    EXPECT_DOUBLE_EQ (c0[0], Fast_Math::Coarse::sin (1.570796326794897));
    m.setBalance (0.5);
    EXPECT_DOUBLE_EQ (m.gain1[0], 1.15);
    EXPECT_DOUBLE_EQ (m.gain2[1], 1.02);
    EXPECT_DOUBLE_EQ (m.gain3[0], 0.885);
}

TEST (Drive_Models, DynamicHighPassShaper)
{
    Drive_Algorithm_9 m;
    m.prepare (44100.0);
    m.setAmount (1.0);
    EXPECT_EQ (m.wet, 1.0);
    EXPECT_EQ (m.sineBlend, 1.0);
    EXPECT_EQ (m.S, 4.0);
    EXPECT_NEAR (m.smoothing, 0.005832, 1e-15);
    std::vector<double> x (20000, 0.6);
    m.processMono (x.data(), 20000);
    // First sample: h = 0.67 x minus one step of the filter.
    const double xs = 0.402;
    const double d = std::abs (2.0 - (4.0 + xs) * 0.25);
    const double h0 = xs - 0.005832 * xs * d;
    EXPECT_NEAR (x[0], Fast_Math::Coarse::sin (1.57079633 * h0), 1e-14);
    EXPECT_NEAR (x.back(), 0.0, 1e-9); // a constant settles: only changes pass
    m.coefficientSelector = 0.5f;
    m.prepare (48000.0);
    EXPECT_EQ (m.coefficientSelector, 0.0f);
    EXPECT_EQ (m.filterState[0][0], 0.0);

    // A huge input no longer leaves the filter stuck at NaN.
    std::vector<double> spike = { 1.0e6, 0.1, 0.1 };
    m.processMono (spike.data(), 3);
    for (double v : spike)
        EXPECT_TRUE (std::isfinite (v));
}

TEST (Drive_Models, OddHarmonicGenerator)
{
    Drive_Algorithm_10 m;
    m.prepare (44100.0);
    m.setAmount (1.0);
    EXPECT_DOUBLE_EQ (m.changeThreshold, 0.1);
    EXPECT_DOUBLE_EQ (m.weightIncrement, 0.8);

    std::vector<double> zero (4, 0.0);
    m.processMono (zero.data(), 4);
    for (double v : zero)
        EXPECT_EQ (v, 0.0);

    std::vector<double> constant (4, 2.0);
    m.processMono (constant.data(), 4);
    for (double w : m.weight[0])
        EXPECT_EQ (w, 1.0);
    double h[6];
    Drive_Algorithm_10::harmonics (0.27, h);
    double sum = 0.0;
    for (double t : h)
        sum += t;
    EXPECT_DOUBLE_EQ (constant.back(), sum);
    EXPECT_NEAR (h[0], (4.0 * 0.27 * 0.27 * 0.27 - 3.0 * 0.27) * -0.36, 1e-15);

    // A large jump lowers the weights of the terms that moved by more than the threshold.
    std::vector<double> jump = { -13.0 };
    m.processMono (jump.data(), 1);
    int lowered = 0;
    for (double w : m.weight[0])
        lowered += w < 1.0 ? 1 : 0;
    EXPECT_GT (lowered, 0);
    // Preparation clears nothing.
    const double w0 = m.weight[0][0];
    m.prepare (96000.0);
    EXPECT_EQ (m.weight[0][0], w0);
}

// The slope bound lets the block form skip the terms' own change test: wherever it says a chunk is slow, no
// term may change by the threshold between two inputs it covers. Probed at the worst place for each largest
// input (steps ending at +-m, where the terms are steepest) and at random pairs; it must also refuse inputs
// that reach the clamp region and steps that are not numbers.
TEST (Drive_Models, OddHarmonicGeneratorSlopeBoundHolds)
{
    std::mt19937_64 random (7);
    std::uniform_real_distribution<double> unit (0.0, 1.0);
    for (const double m : { 0.01, 0.06, 0.3, 0.7, 0.9, 0.99 })
        for (const double threshold : { 0.05, 0.1, 0.15 })
        {
            // The widest step the bound still accepts, found by halving.
            double lo = 0.0, hi = 2.0;
            for (int i = 0; i < 60; ++i)
            {
                const double mid = 0.5 * (lo + hi);
                (Drive_Algorithm_10::termsStaySlow (m, mid, threshold) ? lo : hi) = mid;
            }
            ASSERT_GT (lo, 0.0);
            double widest = 0.0;
            auto probe = [&] (double a, double b)
            {
                double ha[6], hb[6];
                Drive_Algorithm_10::harmonics (a, ha);
                Drive_Algorithm_10::harmonics (b, hb);
                for (int k = 0; k < 6; ++k)
                    widest = std::max (widest, std::abs (ha[k] - hb[k]));
            };
            for (const double end : { m, -m })
                probe (end, end - std::copysign (lo, end));
            for (int i = 0; i < 20000; ++i)
            {
                const double a = (2.0 * unit (random) - 1.0) * m;
                const double b = std::clamp (a + (2.0 * unit (random) - 1.0) * lo, -m, m);
                probe (a, b);
            }
            EXPECT_LT (widest, threshold) << "largest input " << m << ", threshold " << threshold;
        }
    EXPECT_FALSE (Drive_Algorithm_10::termsStaySlow (0.995, 1e-9, 0.1));
    EXPECT_FALSE (Drive_Algorithm_10::termsStaySlow (0.5, std::nan (""), 0.1));
    EXPECT_FALSE (Drive_Algorithm_10::termsStaySlow (std::nan (""), 0.0, 0.1));
    EXPECT_FALSE (Drive_Algorithm_10::termsStaySlow (0.5, 0.0, 0.0)); // a zero threshold: every change is fast
}

// The plain sum of the six terms as one polynomial, against the terms summed in long double across the inputs the
// block form gives it (+-0.99): recorded worst errors 4e-16 relative up to +-0.134 and 5e-13 absolute beyond,
// where the high powers' coefficients cancel (the terms summed one by one in double lose as much there).
TEST (Drive_Models, OddHarmonicGeneratorTermSumMatchesTheTerms)
{
    auto reference = [] (long double x)
    {
        const long double x2 = x * x, x3 = x2 * x, x5 = x3 * x2, x7 = x5 * x2, x9 = x7 * x2, x11 = x9 * x2,
                          x13 = x11 * x2;
        const long double h[6]
            = { (x3 * 4.0L - x * 3.0L) * static_cast<long double> (-0.36),
                x3 * static_cast<long double> (-4.050000000000001) + x * static_cast<long double> (1.0125000000000002)
                    + x5 * static_cast<long double> (3.24),
                x7 * static_cast<long double> (-9.2416) - x3 * static_cast<long double> (8.0864)
                    + x * static_cast<long double> (1.0108) + x5 * static_cast<long double> (16.1728),
                x7 * static_cast<long double> (-70.56) - x3 * static_cast<long double> (14.7)
                    + x * static_cast<long double> (1.1025) + x5 * static_cast<long double> (52.92)
                    + x9 * static_cast<long double> (31.36),
                x * static_cast<long double> (1.1264) - x11 * static_cast<long double> (104.8576)
                    - x3 * static_cast<long double> (22.528000000000002) + x5 * static_cast<long double> (126.1568)
                    - (x7 - x9) * static_cast<long double> (288.3584),
                (x13 * 4096.0L - x11 * 13312.0L + x9 * 16640.0L - x7 * 9984.0L + x5 * 2912.0L - x3 * 364.0L + x * 13.0L)
                    * static_cast<long double> (0.09) };
        return ((((h[0] + h[1]) + h[2]) + h[3]) + h[4]) + h[5];
    };
    double worstRelative = 0.0, worstAbsolute = 0.0;
    for (int i = -200000; i <= 200000; ++i)
    {
        const double x = 0.99 * i / 200000.0;
        const long double exact = reference (x);
        const double error
            = static_cast<double> (std::abs (static_cast<long double> (Drive_Algorithm_10::termSum (x)) - exact));
        if (std::abs (x) <= 0.134)
            worstRelative
                = std::max (worstRelative, exact == 0.0L ? error : error / static_cast<double> (std::abs (exact)));
        worstAbsolute = std::max (worstAbsolute, error);
    }
    std::printf ("odd-harmonic term sum: worst relative error %.3g (to 0.134), absolute %.3g (to 0.99)\n",
                 worstRelative, worstAbsolute);
    EXPECT_LT (worstRelative, 4e-16);
    EXPECT_LT (worstAbsolute, 5e-13);
    // Tiny inputs come back scaled by the linear coefficient, signs kept.
    EXPECT_EQ (Drive_Algorithm_10::termSum (0.0), 0.0);
    EXPECT_TRUE (std::signbit (Drive_Algorithm_10::termSum (-0.0)));
    EXPECT_DOUBLE_EQ (Drive_Algorithm_10::termSum (-1e-30), -6.5022e-30);
}

// Stereo runs left and right side by side in one register: each channel must come out as the mono path
// gives it with the same dither and weights, also when the two channels' weights move different ways.
TEST (Drive_Models, OddHarmonicGeneratorStereoIsTwoMonoChannels)
{
    std::vector<double> l (4096), r (4096);
    for (size_t i = 0; i < l.size(); ++i)
    {
        l[i] = 3.0 * std::sin (0.01 * static_cast<double> (i)) + (i % 97 == 0 ? 8.0 : 0.0);
        r[i] = i < 2000 ? 0.0 : 5.0 * std::sin (0.2 * static_cast<double> (i)); // silent, then fast
    }
    Generator_Trio g (0.7, l, r);
    g.seed (123456u, 654321u);
    g.run ({ 1000u, 3096u });
    for (size_t i = 0; i < l.size(); ++i)
    {
        ASSERT_NEAR (g.l[i], g.lMono[i], 1e-13) << "left at " << i;
        ASSERT_NEAR (g.r[i], g.rMono[i], 1e-13) << "right at " << i;
    }
    for (int k = 0; k < Drive_Algorithm_10::numHarmonics; ++k)
    {
        EXPECT_EQ (g.stereo.weight[0][k], g.left.weight[0][k]);
        EXPECT_EQ (g.stereo.weight[1][k], g.right.weight[0][k]);
    }
    EXPECT_EQ (g.stereo.dither[1].state, g.right.dither[0].state);
}

TEST (Drive_Models, LevelDependentSlewShaper)
{
    Drive_Algorithm_11 m;
    m.prepare (44100.0, fixedSeed());
    EXPECT_EQ (m.windowLength, 549);
    m.levelSum[0] = 0.5;
    std::vector<double> silence (600000, 0.0);
    m.processMono (silence.data(), 600000);
    EXPECT_EQ (m.levelSum[0], 0.0);
    EXPECT_LT (std::abs (silence.back()), 1e-6);

    m.setBalance (0.25);
    EXPECT_EQ (m.balanceGain[0], 1.25);
    EXPECT_EQ (m.balanceGain[1], 0.75);
    m.prepare (384000.0, fixedSeed());
    EXPECT_EQ (m.windowLength, Drive_Algorithm_11::maxWindow);
    EXPECT_EQ (m.writePosition, 0);
    EXPECT_EQ (m.ring[0][100], 0.0);
}

TEST (Drive_Models, ParabolicAndSineClippers)
{
    Drive_Algorithm_12 p;
    p.prepare (48000.0, fixedSeed());
    std::vector<double> x = { 1.0, -1.0, 3.0, -3.0 };
    p.processMono (x.data(), 4);
    EXPECT_DOUBLE_EQ (x[0], 1.0 - 0.48 * 0.48);
    EXPECT_DOUBLE_EQ (x[1], -(1.0 - 0.48 * 0.48));
    EXPECT_EQ (x[2], 1.0);
    EXPECT_EQ (x[3], -1.0);

    Drive_Algorithm_13 twice;
    Drive_Algorithm_14 once;
    std::vector<double> silent (2, 3.0);
    once.processMono (silent.data(), 2);
    EXPECT_EQ (silent[0], 0.0); // no amount yet: k = 0
    twice.sineVariant = once.sineVariant = true;
    twice.setAmount (1.0);
    once.setAmount (1.0);
    EXPECT_DOUBLE_EQ (once.limit, 2.16);
    std::vector<double> a = { 3.0, 1.57 }, b = { 3.0 };
    once.processMono (a.data(), 2);
    twice.processMono (b.data(), 1);
    // A block without a tiny sample takes the close sine, within 4e-13 of sin, however short.
    EXPECT_NEAR (a[0], std::sin (2.16), 4e-13 * std::sin (2.16));
    EXPECT_NEAR (a[1], 1.0, 1e-6);
    EXPECT_NEAR (b[0], 0.7389, 1e-4);
    EXPECT_DOUBLE_EQ (b[0], std::sin (std::sin (2.16)));
    once.sineVariant = false;
    std::vector<double> c = { 0.5 };
    once.processMono (c.data(), 1);
    EXPECT_DOUBLE_EQ (c[0], Fast_Math::Coarse::sin (0.5));
    EXPECT_FALSE (once.setAmount (-10.0));
    EXPECT_DOUBLE_EQ (once.limit, 2.16);
}

TEST (Drive_Models, StereoBalanceGainsThroughTheEngine)
{
    All_Dist_Component e;
    const double amount = 0.5, w = 0.1;
    struct Check
    {
        int model;
        std::function<std::pair<double, double> (All_Dist_Component&)> gains;
        double left, right;
    };
    const std::vector<Check> checks = {
        { -5,
          [] (auto& x) {
              return std::pair { x.algorithm5->gain2[0], x.algorithm5->gain2[1] };
          },
          1 + 0.1 * w, 1 - 0.1 * w },
        { -6,
          [] (auto& x) {
              return std::pair { x.algorithm6->outputGain[0], x.algorithm6->outputGain[1] };
          },
          1 - 0.24 * w, 1 + 0.24 * w },
        { -8,
          [] (auto& x) {
              return std::pair { x.algorithm8->gain3[0], x.algorithm8->gain3[1] };
          },
          1 - 0.23 * w, 1 + 0.23 * w },
        { -11,
          [] (auto& x) {
              return std::pair { x.algorithm11->balanceGain[0], x.algorithm11->balanceGain[1] };
          },
          1 + w, 1 - w },
        { -12,
          [] (auto& x) {
              return std::pair { x.algorithm12->balanceGain[0], x.algorithm12->balanceGain[1] };
          },
          1 + w, 1 - w },
        { -13,
          [] (auto& x) {
              return std::pair { x.algorithm13->balanceGain[0], x.algorithm13->balanceGain[1] };
          },
          1 + w, 1 - w },
        { -14,
          [] (auto& x) {
              return std::pair { x.algorithm14->balanceGain[0], x.algorithm14->balanceGain[1] };
          },
          1 + w, 1 - w },
    };
    for (const auto& c : checks)
    {
        e.set_Param (c.model, 1.0, 1.0, 1.0, 1.0, false);
        e.set_StereoBalance (amount, 0.0);
        const auto [l, r] = c.gains (e);
        EXPECT_DOUBLE_EQ (l, c.left) << "model " << c.model;
        EXPECT_DOUBLE_EQ (r, c.right) << "model " << c.model;
    }
}

TEST (Drive_Models, EveryModelStaysFiniteAndBoundedAtEveryRate)
{
    const int n = 4096;
    std::mt19937 random (7);
    std::uniform_real_distribution<double> uniform (-1.0, 1.0);
    std::vector<std::vector<double>> signals (4, std::vector<double> (n));
    for (size_t j = 0; j < static_cast<size_t> (n); ++j)
    {
        signals[0][j] = std::sin (2.0 * 3.141592653589793 * 997.0 * static_cast<double> (j) / 44100.0);
        signals[1][j] = uniform (random);
        signals[2][j] = 0.0;
        signals[3][j] = (j / 37) % 2 == 0 ? 1.0 : -1.0;
    }

    std::vector<int> models;
    for (int m = -14; m <= 0; ++m)
        models.push_back (m);
    for (int curve : { 1, 6, 16, 26, 31 })
        models.push_back (curve);

    for (double rate : { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 384000.0 })
        for (int channels : { 1, 2 })
            for (int model : models)
                for (double gain : { 1.0, 3.0 })
                {
                    All_Dist_Component e;
                    e.setSeedSource (fixedSeed());
                    e.setSineVariant (true);
                    e.prepareToPlay (rate, channels, 512);
                    e.set_Param (model, 1.0, gain, 0.7, 1.0, false);
                    e.set_StereoBalance (0.5, 0.05);
                    for (const auto& s : signals)
                    {
                        juce::AudioBuffer<double> b (channels, n);
                        for (int ch = 0; ch < channels; ++ch)
                            b.copyFrom (ch, 0, s.data(), n);
                        e.processAudio (b, false);
                        for (int ch = 0; ch < channels; ++ch)
                            for (int j = 0; j < n; ++j)
                            {
                                const double y = b.getSample (ch, j);
                                ASSERT_TRUE (std::isfinite (y) && std::abs (y) < 12.0)
                                    << "model " << model << " rate " << rate << " gain " << gain << " value " << y;
                            }
                    }
                }
}

// The dither's block jump leaves the state that advancing step by step leaves, for the prepared length, and
// steps one by one for any other count (an unprepared jump included).
TEST (Drive_Models, DitherBlockJumpEqualsSteppingOneByOne)
{
    for (const int length : { 1, 2, 31, 1024, 4097 })
    {
        Drive_Dither_Jump jump;
        jump.prepare (length);
        for (const std::uint32_t seed : { 1u, 16386u, 0x9e3779b9u, 0xffffffffu, 123456789u })
            for (const int count : { length, length - 1, 0, 3 })
            {
                Drive_Dither stepped, jumped;
                stepped.state = jumped.state = seed;
                for (int j = 0; j < count; ++j)
                    stepped.advance();
                jump.advance (jumped, count);
                EXPECT_EQ (jumped.state, stepped.state)
                    << "length " << length << ", seed " << seed << ", count " << count;
            }
    }
    Drive_Dither_Jump unprepared;
    Drive_Dither d;
    d.state = 77u;
    unprepared.advance (d, 0);
    EXPECT_EQ (d.state, 77u);
}

// Slow loud passages in both channels, broken by single spikes: between the spikes every weight sits at 1 and no
// term changes fast, where the block form takes the terms' plain sum; a spike drops weights and they climb
// back. Each channel must still give the mono path's samples (up to the plain sums' rounding) and exactly its
// weights and terms, across block boundaries.
TEST (Drive_Models, OddHarmonicGeneratorSteadyStretchesMatchTheMonoPath)
{
    for (const double amount : { 0.7, 0.0, 2.0 })
    {
        std::vector<double> l (6000), r (6000);
        for (size_t i = 0; i < l.size(); ++i)
        {
            const auto t = static_cast<double> (i);
            l[i] = 2.0 * std::sin (0.002 * t) + 0.5 + (i % 701 == 300 ? 9.0 : 0.0);
            r[i] = -1.5 * std::cos (0.003 * t) - 0.5 + (i % 433 == 100 ? -7.0 : 0.0);
        }
        Generator_Trio g (amount, l, r);
        g.run ({ 512u, 17u, 1024u, 2u, 447u, 1998u, 2000u });
        for (size_t i = 0; i < l.size(); ++i)
        {
            ASSERT_NEAR (g.l[i], g.lMono[i], plainSumTolerance) << "left at " << i << ", amount " << amount;
            ASSERT_NEAR (g.r[i], g.rMono[i], plainSumTolerance) << "right at " << i << ", amount " << amount;
        }
        g.expectSameState (plainSumTolerance);
    }
}

// Quiet slow blocks, whole blocks whose steps are too small for any term to change fast (the block form then
// only sums the terms), between blocks that are not: a jump across a block boundary, a loud burst inside one.
// Each channel must still give the mono path's samples (up to the plain sums' rounding) and exactly its weights
// and terms.
TEST (Drive_Models, OddHarmonicGeneratorSettledBlocksMatchTheMonoPath)
{
    std::vector<double> l (8192), r (8192);
    for (size_t i = 0; i < l.size(); ++i)
    {
        const auto t = static_cast<double> (i);
        l[i] = 0.3 * std::sin (0.01 * t) + (i >= 3000 ? 4.7 : 0.0); // a jump at a block boundary
        r[i] = -0.2 * std::cos (0.013 * t) + (i >= 5000 && i < 5100 ? 6.0 * std::sin (0.9 * t) : 0.0);
    }
    Generator_Trio g (0.7, l, r);
    g.seed (2468u, 1357u);
    g.run ({ 64u, 998u, 512u, 3u, 1423u, 1024u, 2000u, 2168u });
    for (size_t i = 0; i < l.size(); ++i)
    {
        ASSERT_NEAR (g.l[i], g.lMono[i], plainSumTolerance) << "left at " << i;
        ASSERT_NEAR (g.r[i], g.rMono[i], plainSumTolerance) << "right at " << i;
    }
    g.expectSameState (plainSumTolerance);
}

// Loud blocks with no silence in either channel take the generator's block form: each channel must still give
// exactly the mono path's samples, weights and dither, for blocks of odd and even lengths and a single sample.
TEST (Drive_Models, OddHarmonicGeneratorLoudStereoBlocksAreTwoMonoChannels)
{
    std::vector<double> l (4096), r (4096);
    for (size_t i = 0; i < l.size(); ++i)
    {
        const auto t = static_cast<double> (i);
        l[i] = 3.0 * std::sin (0.01 * t) + 0.01 + (i % 97 == 0 ? 8.0 : 0.0);
        r[i] = 5.0 * std::sin (0.2 * t) + 0.02 * std::cos (3.0 * t) + 0.01;
    }
    Generator_Trio g (0.7, l, r);
    g.seed (98765u, 56789u);
    g.run ({ 1u, 333u, 1000u, 32u, 31u, 2699u });
    for (size_t i = 0; i < l.size(); ++i)
    {
        ASSERT_EQ (g.l[i], g.lMono[i]) << "left at " << i;
        ASSERT_EQ (g.r[i], g.rMono[i]) << "right at " << i;
    }
    g.expectSameState();
    EXPECT_EQ (g.stereo.dither[0].state, g.left.dither[0].state);
    EXPECT_EQ (g.stereo.dither[1].state, g.right.dither[0].state);
}

// The sine clippers run left and right in one register: with no balance, each channel must give exactly the
// samples of the mono path with the same dither, for limits below, at and beyond a quarter wave, through silence (the
// dither's substitute) and loud peaks. For model -14 one path takes a loud block while the other goes sample by
// sample (the other channel's silence sends the stereo block there), and both must take the same curve.
TEST (Drive_Models, SineClipperStereoIsTwoMonoChannels)
{
    const auto run = [] (auto stereo, auto left, auto right, double amount)
    {
        for (auto* m : { &stereo, &left, &right })
        {
            m->sineVariant = true;
            m->setAmount (amount);
            m->setBalance (0.0);
        }
        stereo.dither[0].state = left.dither[0].state = 123456u;
        stereo.dither[1].state = right.dither[0].state = 654321u;

        std::vector<double> l (3001), r (3001);
        for (size_t i = 0; i < l.size(); ++i)
        {
            l[i] = 4.0 * std::sin (0.013 * static_cast<double> (i)) + (i % 89 == 0 ? 30.0 : 0.0);
            r[i] = i < 700 ? 0.0 : -2.5 * std::sin (0.31 * static_cast<double> (i)); // silent, then fast
        }
        auto lMono = l, rMono = r;
        stereo.processStereo (l.data(), r.data(), 1000);
        stereo.processStereo (l.data() + 1000, r.data() + 1000, 2001);
        left.processMono (lMono.data(), 3001);
        right.processMono (rMono.data(), 3001);
        for (size_t i = 0; i < l.size(); ++i)
        {
            ASSERT_EQ (l[i], lMono[i]) << "left at " << i << ", amount " << amount;
            ASSERT_EQ (r[i], rMono[i]) << "right at " << i << ", amount " << amount;
        }
        EXPECT_EQ (stereo.lastOutput[0], left.lastOutput[0]);
        EXPECT_EQ (stereo.lastOutput[1], right.lastOutput[0]);
        EXPECT_EQ (stereo.dither[1].state, right.dither[0].state);
    };
    for (const double amount : { -2.0, 0.0, 1.0, 5.0 })
    {
        run (Drive_Algorithm_13 {}, Drive_Algorithm_13 {}, Drive_Algorithm_13 {}, amount);
        run (Drive_Algorithm_14 {}, Drive_Algorithm_14 {}, Drive_Algorithm_14 {}, amount);
    }
}
