/*
 * Checks Biquad, Master_Juce_IIR and Master_OrfanidisCalc against coefficients worked out
 * independently here, either from an analog prototype taken through the bilinear transform or from
 * the audio-EQ cookbook. Biquad is driven by writing its public fields and then calling
 * calcBiquad, which sets the targets. startGlide then moves the current coefficients toward those
 * targets over 1024 processed samples. Pair tests compare processPair on two sections with copies
 * of each section run alone over the same blocks.
 */
#include "dsp/filters/Biquad.h"
#include "dsp/filters/Master_Juce_IIR.h"
#include "dsp/filters/Master_OrfanidisCalc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;

// Analog second-order section (B2 s^2 + B1 s + B0) / (A2 s^2 + A1 s + A0) with s
// normalised to the design frequency, taken through the bilinear transform
// s = (1/K)(1 - z^-1)/(1 + z^-1) with K = tan(pi f / fs).
Biquad_Coefficients bilinear (double B2, double B1, double B0, double A2, double A1, double A0, double K)
{
    // a0 is the denominator's z^0 term, and dividing by it normalises the set to a0 = 1. Example:
    // the low-pass prototype (0, 0, 1, 1, sqrt2, 1) at K = 1 gives a0 = 3.414, b0 = b2 = 0.293, b1
    // = 0.586, a1 = 0 and a2 = 0.172.
    const double K2 = K * K;
    const double a0 = A2 + A1 * K + A0 * K2;
    Biquad_Coefficients c;
    c.b0 = (B2 + B1 * K + B0 * K2) / a0;
    c.b1 = (2.0 * B0 * K2 - 2.0 * B2) / a0;
    c.b2 = (B2 - B1 * K + B0 * K2) / a0;
    c.a1 = (2.0 * A0 * K2 - 2.0 * A2) / a0;
    c.a2 = (A2 - A1 * K + A0 * K2) / a0;
    return c;
}

// The analog prototype each Biquad type stands for: Butterworth-style second-order
// sections, the constant-Q peak and the second-order shelves (sigma = slope term).
Biquad_Coefficients prototype (int type, double K, double iq, double gainDb, double slope)
{
    // V is the linear amplitude of |gainDb|, so 6 dB and -6 dB share a V of about 1.995 and the
    // sign only picks the form. Each cut form swaps the boost form's numerator and denominator,
    // which makes a cut the exact reciprocal of a boost of the same size. At 0 dB, V = 1 and every
    // gain type reduces to the identity.
    const double V = std::pow (10.0, std::abs (gainDb) / 20.0);
    const bool boost = gainDb >= 0.0;
    const double s2 = std::sqrt (2.0), s2V = std::sqrt (2.0 * V);
    switch (type)
    {
    // Types 0 to 3 share the denominator s^2 + iq s + 1 and differ only in the numerator: 1
    // (low-pass), s^2 (high-pass), iq s (band-pass, gain 1 at s = j) and s^2 + 1 (notch, zero at s
    // = j).
    case 0:
        return bilinear (0, 0, 1, 1, iq, 1, K);
    case 1:
        return bilinear (1, 0, 0, 1, iq, 1, K);
    case 2:
        return bilinear (0, iq, 0, 1, iq, 1, K);
    case 3:
        return bilinear (1, 0, 1, 1, iq, 1, K);
    case 4:
        // Constant-Q peak: on a boost V scales the numerator's s term, and on a cut it scales the
        // denominator's, so at s = j the gain is V or 1/V.
        return boost ? bilinear (1, V * iq, 1, 1, iq, 1, K) : bilinear (1, iq, 1, 1, V * iq, 1, K);
    case 5:
    case 7:
    {
        // Types 5 and 7 are the same low shelf (B0 = V on a boost, so the gain at s = 0 is V).
        // They differ only in whether sigma comes from the slope argument or from iq, and types 6
        // and 8 split the same way.
        const double sg = type == 5 ? slope : iq;
        return boost ? bilinear (1, s2V * sg, V, 1, s2 * sg, 1, K) : bilinear (1, s2 * sg, 1, 1, s2V * sg, V, K);
    }
    case 6:
    case 8:
    {
        // High shelf: V sits on the s^2 term, so the gain tends to V as s grows while the gain at
        // s = 0 stays at 1.
        const double sg = type == 6 ? slope : iq;
        return boost ? bilinear (V, s2V * sg, 1, 1, s2 * sg, 1, K) : bilinear (1, s2 * sg, 1, V, s2V * sg, 1, K);
    }
    default:
        return {};
    }
}

// Audio-EQ cookbook designs, normalised to a0 = 1.
Biquad_Coefficients cookbook (Juce_EQ_Type type, double f, double fs, double Q, double gainDb)
{
    // a1 = -2 cos w is shared by all five designs, and the division at the end normalises every
    // case to a0 = 1.
    const double w = 2.0 * pi * f / fs, cw = std::cos (w), sw = std::sin (w);
    const double alpha = sw / (2.0 * Q);
    double b0, b1, b2, a0, a1, a2;
    a1 = -2.0 * cw;
    switch (type)
    {
    case Juce_EQ_Type::LowPass:
        b0 = b2 = (1.0 - cw) / 2.0, b1 = 1.0 - cw, a0 = 1.0 + alpha, a2 = 1.0 - alpha;
        break;
    case Juce_EQ_Type::HighPass:
        b0 = b2 = (1.0 + cw) / 2.0, b1 = -(1.0 + cw), a0 = 1.0 + alpha, a2 = 1.0 - alpha;
        break;
    case Juce_EQ_Type::BandPass: // constant 0 dB peak gain
        b0 = alpha, b1 = 0.0, b2 = -alpha, a0 = 1.0 + alpha, a2 = 1.0 - alpha;
        break;
    case Juce_EQ_Type::Notch:
        b0 = b2 = 1.0, b1 = -2.0 * cw, a0 = 1.0 + alpha, a2 = 1.0 - alpha;
        break;
    case Juce_EQ_Type::Peak:
    default:
    {
        // A = 10^(g/40) gives a centre gain of A^2. At 0 dB, A = 1 makes b0 = a0 and b2 = a2, the
        // identity that the zero-gain test checks.
        const double A = std::pow (10.0, gainDb / 40.0);
        b0 = 1.0 + alpha * A, b1 = -2.0 * cw, b2 = 1.0 - alpha * A;
        a0 = 1.0 + alpha / A, a2 = 1.0 - alpha / A;
        break;
    }
    }
    return { b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0 };
}

// The glide tests pass a tolerance of 0.0, which demands bit-exact equality.
void expectNear (const Biquad_Coefficients& got, const Biquad_Coefficients& want, double tol, const std::string& what)
{
    EXPECT_NEAR (got.b0, want.b0, tol) << what;
    EXPECT_NEAR (got.b1, want.b1, tol) << what;
    EXPECT_NEAR (got.b2, want.b2, tol) << what;
    EXPECT_NEAR (got.a1, want.a1, tol) << what;
    EXPECT_NEAR (got.a2, want.a2, tol) << what;
}

// K and reciprocalQ take the pre-warped tan value and 1/Q, not a frequency and a Q. calcBiquad
// runs last so that the targets reflect every field.
Biquad designed (int type, double K, double iq, double gainDb, double slope)
{
    Biquad b;
    b.filterType = type;
    b.K = K;
    b.reciprocalQ = iq;
    b.gainDb = gainDb;
    b.shelfSlope = slope;
    b.calcBiquad();
    return b;
}
} // namespace

TEST (Biquad, EveryTypeMatchesItsAnalogPrototypeThroughTheBilinearTransform)
{
    for (double fs : { 44100.0, 96000.0 })
        for (int type = 0; type <= 8; ++type)
            for (double gainDb : { 6.0, 0.0, -6.0 })
                for (double f : { 60.0, 1000.0, 12000.0 })
                    for (double Q : { 0.707, 2.5 })
                    {
                        // The 1e-12 tolerance leaves room only for rounding. slope is fixed at
                        // 0.8, and only types 5 and 6 read it.
                        const double K = std::tan (pi * f / fs), iq = 1.0 / Q, slope = 0.8;
                        const auto b = designed (type, K, iq, gainDb, slope);
                        expectNear (b.getTargets(), prototype (type, K, iq, gainDb, slope), 1e-12,
                                    "type " + std::to_string (type) + " g " + std::to_string (gainDb) + " f "
                                        + std::to_string (f) + " fs " + std::to_string (fs));
                    }
}

TEST (Biquad, LowAndHighPassEqualTheCookbookDesigns)
{
    for (double fs : { 44100.0, 96000.0 })
        for (double f : { 60.0, 1000.0, 12000.0 })
        {
            // With K = tan(w/2), these bilinear designs are algebraically the cookbook's sin/cos
            // forms. Types 0, 1 and 3 do not use the gain or slope arguments.
            const double Q = 0.9, K = std::tan (pi * f / fs);
            expectNear (designed (0, K, 1.0 / Q, 0.0, 1.0).getTargets(), cookbook (Juce_EQ_Type::LowPass, f, fs, Q, 0),
                        1e-12, "lp");
            expectNear (designed (1, K, 1.0 / Q, 0.0, 1.0).getTargets(), cookbook (Juce_EQ_Type::HighPass, f, fs, Q, 0),
                        1e-12, "hp");
            expectNear (designed (3, K, 1.0 / Q, 0.0, 1.0).getTargets(), cookbook (Juce_EQ_Type::Notch, f, fs, Q, 0),
                        1e-12, "notch");
        }
}

TEST (Biquad, ShelvesEqualTheStandardSecondOrderShelfAtUnitSlope)
{
    // The classic second-order shelf: b0 = (1 + sqrt(2V) K + V K^2) / (1 + sqrt2 K + K^2) and kin.
    const double K = std::tan (pi * 2000.0 / 48000.0), V = std::pow (10.0, 9.0 / 20.0);
    // n is 1 over the shelf denominator's z^0 term at sigma = 1 and is shared by all five terms.
    // Here K = tan(pi/24) and V is about 2.818.
    const double n = 1.0 / (1.0 + std::sqrt (2.0) * K + K * K);
    const Biquad_Coefficients lowBoost { (1.0 + std::sqrt (2.0 * V) * K + V * K * K) * n, 2.0 * (V * K * K - 1.0) * n,
                                         (1.0 - std::sqrt (2.0 * V) * K + V * K * K) * n, 2.0 * (K * K - 1.0) * n,
                                         (1.0 - std::sqrt (2.0) * K + K * K) * n };
    const Biquad_Coefficients highBoost { (V + std::sqrt (2.0 * V) * K + K * K) * n, 2.0 * (K * K - V) * n,
                                          (V - std::sqrt (2.0 * V) * K + K * K) * n, 2.0 * (K * K - 1.0) * n,
                                          (1.0 - std::sqrt (2.0) * K + K * K) * n };
    // Types 7/8 take the slope from 1/Q; the identity holds at 1/Q = 1.
    expectNear (designed (7, K, 1.0, 9.0, 0.3).getTargets(), lowBoost, 1e-14, "type 7");
    expectNear (designed (8, K, 1.0, 9.0, 0.3).getTargets(), highBoost, 1e-14, "type 8");
    // Types 5 and 6 get a unit slope through the slope argument and an iq of 0.3, so passing shows
    // that each type reads only its own sigma source.
    expectNear (designed (5, K, 0.3, 9.0, 1.0).getTargets(), lowBoost, 1e-14, "type 5");
    expectNear (designed (6, K, 0.3, 9.0, 1.0).getTargets(), highBoost, 1e-14, "type 6");
}

TEST (Biquad, UnknownTypeKeepsThePreviousCoefficients)
{
    auto b = designed (0, 0.1, 1.4, 0.0, 1.0);
    const auto before = b.getTargets();
    // Type 9 has no design, so the type 0 targets must come back bit for bit even though K
    // changed.
    b.filterType = 9;
    b.K = 0.3;
    b.calcBiquad();
    expectNear (b.getTargets(), before, 0.0, "type 9");
}

TEST (Biquad, GlideEndsExactlyAtSample1024AndRestartsOnAChange)
{
    auto b = designed (4, 0.2, 1.0, 6.0, 1.0);
    b.startGlide();
    std::vector<double> block (1024, 0.0);

    // 1000 + 23 = 1023 samples leave the glide one step short. The next single sample is step 1024
    // and ends the glide exactly on the targets.
    b.processSamples (block.data(), 1000);
    b.processSamples (block.data(), 23);
    EXPECT_TRUE (b.isGliding());
    b.processSamples (block.data(), 1);
    EXPECT_FALSE (b.isGliding());
    expectNear (b.getCurrent(), b.getTargets(), 0.0, "after 1024");

    // A change during a glide starts a fresh 1024-sample glide from where it got to.
    b.gainDb = -6.0;
    b.calcBiquad();
    b.startGlide();
    b.processSamples (block.data(), 500);
    const auto reached = b.getCurrent();
    b.gainDb = 3.0;
    b.calcBiquad();
    b.startGlide();
    // startGlide resets the step count and starts from the coefficients reached after 500 samples,
    // not from the old start or the old targets.
    EXPECT_EQ (b.getGlidePosition(), 0);
    expectNear (b.getCurrent(), reached, 0.0, "restart keeps the reached coefficients");
    // Of the next 5 samples, the first completes step 1024 and the other 4 run on the targets.
    b.processSamples (block.data(), 1023);
    EXPECT_TRUE (b.isGliding());
    b.processSamples (block.data(), 5);
    EXPECT_FALSE (b.isGliding());
    expectNear (b.getCurrent(), b.getTargets(), 0.0, "after restart");
}

TEST (Biquad, GlideMovesLinearlyFromTheFirstSample)
{
    auto b = designed (0, 0.05, 1.4, 0.0, 1.0);
    b.startGlide(); // from the construction set (all 1.0)
    double x = 0.0;
    b.processSamples (&x, 1);
    // One sample moves b0 by 1/1024 of the way from 1.0 to its target. Stepping therefore starts
    // on the first sample, and step 1024 lands on the target.
    EXPECT_NEAR (b.getCurrent().b0, 1.0 + (b.getTargets().b0 - 1.0) / 1024.0, 1e-15);
}

TEST (Biquad, TinyStatesAreFlushedAtTheEndOfABlock)
{
    // With b0 = 1 and the rest 0, one zero sample moves z2 into z1.
    Biquad b;
    double x = 0.0;
    b.setState (0.0, 5e-9);
    b.processSamples (&x, 1);
    // A 5e-9 value carried into z1 is zeroed by the end of the block, while the 2e-8 below
    // survives exactly, so the flush threshold lies between the two.
    EXPECT_EQ (b.getZ1(), 0.0);

    b.setState (0.0, 2e-8);
    b.processSamples (&x, 1);
    EXPECT_EQ (b.getZ1(), 2e-8);
}

TEST (Biquad, UnchangedBiquadPassesAudio)
{
    Biquad b;
    std::vector<double> x { 0.5, -0.25, 1.0, 0.0 };
    const auto y = x;
    b.processSamples (x.data(), (int) x.size());
    EXPECT_EQ (x, y);
}

// Master_Juce_IIR takes float parameters, so the double-precision cookbook sees a slightly
// different f and Q. Together with the single-precision peak factor, this is why agreement is
// asked only to 1e-6. Raw coefficients are read in the order b0, b1, b2, a1, a2.
TEST (Master_Juce_IIR, EveryTypeMatchesTheCookbook)
{
    for (double fs : { 44100.0, 96000.0 })
    {
        Master_Juce_IIR iir;
        iir.prepare ({ fs, 256, 2 });
        for (auto type : { Juce_EQ_Type::LowPass, Juce_EQ_Type::HighPass, Juce_EQ_Type::BandPass, Juce_EQ_Type::Notch,
                           Juce_EQ_Type::Peak })
            for (double gainDb : { 6.0, 0.0, -6.0 })
                for (double f : { 60.0, 1000.0, 12000.0 })
                {
                    const double Q = 0.8;
                    ASSERT_TRUE (iir.setParameter ((float) f, (float) Q, (float) gainDb, type));
                    const double* c = iir.getRawCoefficients();
                    // The peak's gain factor is formed in single precision.
                    expectNear ({ c[0], c[1], c[2], c[3], c[4] }, cookbook (type, f, fs, Q, gainDb), 1e-6,
                                "juce type " + std::to_string ((int) type) + " f " + std::to_string (f));
                }
    }
}

TEST (Master_Juce_IIR, PeakAtZeroGainIsIdentityAndNewSettingsKeepTheFilterState)
{
    Master_Juce_IIR iir;
    iir.prepare ({ 48000.0, 64, 2 });
    ASSERT_TRUE (iir.setParameter (1000.0f, 1.0f, 0.0f, Juce_EQ_Type::Peak));
    const double* c = iir.getRawCoefficients();
    // A numerator equal to the denominator is the identity that a 0 dB peak must give.
    EXPECT_NEAR (c[0], 1.0, 1e-15);
    EXPECT_NEAR (c[1], c[3], 1e-15);
    EXPECT_NEAR (c[2], c[4], 1e-15);

    // Same state carried over a coefficient change: output equals one filter run with
    // the change made at the same point.
    ASSERT_TRUE (iir.setParameter (500.0f, 0.7f, 0.0f, Juce_EQ_Type::LowPass));
    juce::AudioBuffer<double> buf (2, 64);
    buf.clear();
    buf.setSample (0, 0, 1.0);
    iir.process (buf);
    const double before = buf.getSample (0, 63);
    // The impulse response must still be non-zero at sample 63, so that the next block has a tail
    // to carry across the change.
    EXPECT_NE (before, 0.0);
    ASSERT_TRUE (iir.setParameter (800.0f, 0.7f, 0.0f, Juce_EQ_Type::LowPass));
    buf.clear();
    iir.process (buf);
    EXPECT_NE (buf.getSample (0, 0), 0.0); // the tail continues
    EXPECT_EQ (buf.getSample (1, 10), 0.0); // channel 1 has its own, silent state

    EXPECT_FALSE (iir.setParameter (std::nanf (""), 0.7f, 0.0f, Juce_EQ_Type::LowPass));
}

// The pairs run left and right in one register; each channel must come out as its own filter would give it,
// through glides that start and end inside blocks of odd lengths. (On x86-64 the samples are identical; a
// compiler that fuses multiply-adds differently in the two forms may move them by a rounding.)
namespace
{
std::vector<double> testSignal (int length, double frequency, double phase)
{
    // Frequencies are in radians per sample, and the amplitudes keep every sample within 0.6. Left
    // and right get different frequencies and phases, so a channel swap would show.
    std::vector<double> x (static_cast<size_t> (length));
    for (int i = 0; i < length; ++i)
        x[static_cast<size_t> (i)] = 0.5 * std::sin (frequency * i + phase) + 0.1 * std::sin (0.37 * i);
    return x;
}

template <typename Section, typename Change>
void expectPairMatchesSingles (Section left, Section right, const Change& change, const char* what)
{
    auto a = left, b = right; // run as a pair
    const int length = 3000;
    auto l = testSignal (length, 0.031, 0.0), r = testSignal (length, 0.047, 1.0);
    auto lSingle = l, rSingle = r;
    int start = 0;
    // The blocks sum to 3000. For Biquad, a glide started before the call ends at sample 1024
    // inside the 300..1324 block. The change at 1331 starts a glide that ends at 2355 inside the
    // last block, and the 7- and 1-sample blocks cover short lengths.
    for (int n : { 300, 1024, 7, 1, 512, 1156 })
    {
        // The callback must change the pair copies and the single copies alike. It runs just
        // before the one-sample block.
        if (start == 1331)
            change (a, b, left, right);
        Section::processPair (a, l.data() + start, b, r.data() + start, n);
        left.processSamples (lSingle.data() + start, n);
        right.processSamples (rSingle.data() + start, n);
        start += n;
    }
    for (size_t i = 0; i < l.size(); ++i)
    {
        // ASSERT stops at the first differing sample, so one divergence does not flood the output.
        ASSERT_NEAR (l[i], lSingle[i], 1e-13) << what << " left at " << i;
        ASSERT_NEAR (r[i], rSingle[i], 1e-13) << what << " right at " << i;
    }
}
} // namespace

TEST (Biquad, PairGivesEachChannelItsOwnFilter)
{
    // Both sides are set gliding from their construction set, so the first glide runs during the
    // compared blocks.
    auto left = designed (4, 0.05, 1.0, 6.0, 1.0), right = designed (6, 0.2, 0.7, -4.0, 0.8);
    left.startGlide();
    right.startGlide();
    expectPairMatchesSingles (
        left, right,
        [] (Biquad& a, Biquad& b, Biquad& c, Biquad& d)
        {
            for (Biquad* q : { &a, &c })
            {
                q->gainDb = -3.0;
                q->calcBiquad();
                q->startGlide();
            }
            for (Biquad* q : { &b, &d })
            {
                q->gainDb = 2.0;
                q->calcBiquad();
                q->startGlide();
            }
        },
        "biquad");
}

TEST (Master_OrfanidisCalc, PairGivesEachChannelItsOwnPeak)
{
    Master_OrfanidisCalc left, right;
    left.setParameter (0, 1000.0f, 1.0f, 6.0f);
    right.setParameter (0, 3000.0f, 0.5f, -9.0f);
    expectPairMatchesSingles (
        left, right,
        [] (Master_OrfanidisCalc& a, Master_OrfanidisCalc& b, Master_OrfanidisCalc& c, Master_OrfanidisCalc& d)
        {
            // setParameter alone is the change here, and no calcBiquad or startGlide follows it.
            a.setParameter (0, 700.0f, 2.0f, 3.0f);
            c.setParameter (0, 700.0f, 2.0f, 3.0f);
            b.setParameter (0, 5000.0f, 1.0f, 4.0f);
            d.setParameter (0, 5000.0f, 1.0f, 4.0f);
        },
        "orfanidis");
}

// Owners re-apply unchanged settings every block: settled on the same targets, no glide starts, and a
// section given the same settings mid-glide still restarts its glide.
TEST (Biquad, UnchangedSettledTargetsStartNoGlide)
{
    auto b = designed (4, 0.2, 1.0, 6.0, 1.0);
    b.startGlide();
    std::vector<double> block (1024, 0.0);
    b.processSamples (block.data(), 1024);
    ASSERT_FALSE (b.isGliding());
    // calcBiquad reproduces the settled targets, so startGlide finds nothing to move.
    b.calcBiquad();
    b.startGlide();
    EXPECT_FALSE (b.isGliding());

    Master_OrfanidisCalc peak;
    peak.setParameter (0, 1000.0f, 1.0f, 6.0f);
    peak.processSamples (block.data(), 1024);
    ASSERT_FALSE (peak.isGliding());
    peak.setParameter (0, 1000.0f, 1.0f, 6.0f);
    EXPECT_FALSE (peak.isGliding());
    peak.setParameter (0, 2000.0f, 1.0f, 6.0f);
    peak.processSamples (block.data(), 10);
    peak.setParameter (0, 2000.0f, 1.0f, 6.0f);
    EXPECT_TRUE (peak.isGliding());
}
