/*
 * Drive stage that sends a buffer through one of fourteen numbered algorithms (models -1 to -14),
 * through two mirrored waveshapers (positive models), or, for model 16 in stereo, through a fused
 * atan curve. processAudio splits long buffers into prepared-size chunks for processBlock, which
 * adds any bias, keeps a dry copy, applies the gliding input gain, measures levels, shapes, and
 * calls processAudio_Post for the wet/dry mix. previousInputGain, previousWetGain and
 * previousDryGain carry each block's gains into the next, so gains glide rather than jump. The
 * InOnePass methods fuse steps and report refusal, letting callers fall back.
 */
#include "dsp/drive/All_Dist_Component.h"
#include "dsp/drive/Drive_Gain.h"
#include "dsp/util/Block_Ramp.h"
#include "dsp/util/Fast_Math_Atan.h"
#include "dsp/util/Fast_Math_Sine.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

// The four-lane helpers are always inlined, so no vector ever crosses a call between the baseline and the AVX
// encodings; the compiler's note that such a call would pass it differently does not apply here either.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

// Lambdas inside the AVX clones must be inlined into them: one compiled on its own gets the baseline encoding.
#if defined(__GNUC__)
#define DRIVE_LAMBDA_INLINE __attribute__ ((always_inline))
#else
#define DRIVE_LAMBDA_INLINE
#endif

namespace
{
// Ramps every channel of the buffer from the previous gain to the current one over numSamples.
DRIVE_GAIN_INLINE void applyGain (juce::AudioBuffer<double>& buffer, int numSamples, double previous, double current)
{
    Drive_Gain::apply (buffer, buffer.getNumChannels(), numSamples, previous, current);
}

// False for NaN and both infinities; the parameter setters below reject their arguments through
// checks like this before storing anything.
bool isFiniteValue (double v)
{
    return std::isfinite (v);
}
} // namespace

// All fourteen algorithms are created here, so choosing a model later only switches between
// existing objects.
All_Dist_Component::All_Dist_Component()
    : algorithm1 (std::make_unique<Drive_Algorithm_1>())
    , algorithm2 (std::make_unique<Drive_Algorithm_2>())
    , algorithm3 (std::make_unique<Drive_Algorithm_3>())
    , algorithm4 (std::make_unique<Drive_Algorithm_4>())
    , algorithm5 (std::make_unique<Drive_Algorithm_5>())
    , algorithm6 (std::make_unique<Drive_Algorithm_6>())
    , algorithm7 (std::make_unique<Drive_Algorithm_7>())
    , algorithm8 (std::make_unique<Drive_Algorithm_8>())
    , algorithm9 (std::make_unique<Drive_Algorithm_9>())
    , algorithm10 (std::make_unique<Drive_Algorithm_10>())
    , algorithm11 (std::make_unique<Drive_Algorithm_11>())
    , algorithm12 (std::make_unique<Drive_Algorithm_12>())
    , algorithm13 (std::make_unique<Drive_Algorithm_13>())
    , algorithm14 (std::make_unique<Drive_Algorithm_14>())
{
}

All_Dist_Component::~All_Dist_Component() = default;

// Only algorithms 2, 3, 4, 13 and 14 carry the flag; the others are left as they are.
void All_Dist_Component::setSineVariant (bool useVariant)
{
    algorithm2->sineVariant = useVariant;
    algorithm3->sineVariant = useVariant;
    algorithm4->sineVariant = useVariant;
    algorithm13->sineVariant = useVariant;
    algorithm14->sineVariant = useVariant;
}

// The stored source reaches algorithms 11 to 14 only through prepareToPlay.
void All_Dist_Component::setSeedSource (Drive_Seed_Source source)
{
    seedSource = std::move (source);
}

bool All_Dist_Component::prepareToPlay (double sampleRate, int channels, int maxBlockSize)
{
    // A rejected call returns before any member changes. A maxBlockSize of 0 is accepted, but then
    // processAudio leaves any non-empty buffer unprocessed unless the caller mixes.
    if (!isFiniteValue (sampleRate) || sampleRate <= 0.0 || (channels != 1 && channels != 2) || maxBlockSize < 0)
        return false;

    numChannels = channels;
    maxBlock = maxBlockSize;
    // The dry copy holds at most maxBlockSize samples per channel, which is why processAudio
    // chunks longer buffers when this component does its own mix.
    dryCopy.setSize (channels, maxBlockSize);
    dryCopy.clear();

    algorithm1->prepare (sampleRate);
    algorithm2->prepare (sampleRate);
    algorithm3->prepare (sampleRate);
    algorithm4->prepare (sampleRate);
    algorithm5->prepare (sampleRate);
    algorithm6->prepare (sampleRate);
    algorithm7->prepare (sampleRate);
    algorithm8->prepare (sampleRate);
    algorithm9->prepare (sampleRate);
    algorithm10->prepare (sampleRate);
    algorithm11->prepare (sampleRate, seedSource);
    algorithm12->prepare (sampleRate, seedSource);
    algorithm13->prepare (sampleRate, seedSource);
    algorithm14->prepare (sampleRate, seedSource);
    // Algorithms 10 and 14 also get the block size, after their prepare call.
    algorithm10->prepareBlock (maxBlockSize);
    algorithm14->prepareBlock (maxBlockSize);
    return true;
}

bool All_Dist_Component::set_Param (const int& newModel, const double& amount, const double& newInputGain,
                                    const double& newMix, const double& newPostGain, const bool& newPostGainOn)
{
    // The mix is checked after narrowing to float: a finite double such as 1e39 becomes infinite
    // as a float, and the whole call is refused with nothing stored.
    const float narrowedMix = static_cast<float> (newMix);
    if (!isFiniteValue (amount) || !isFiniteValue (newInputGain) || !isFiniteValue (newMix)
        || !std::isfinite (narrowedMix) || !isFiniteValue (newPostGain))
        return false;

    // The model is stored without a range check; processBlock gives 0 and numbers below -14 only
    // the input gain and the mix.
    model = newModel;
    inputGain = newInputGain;
    mix = narrowedMix;
    postGainOn = newPostGainOn;
    postGain = newPostGainOn ? newPostGain : 1.0;

    // The amount reaches only the algorithm of the new model, and only for -1, -5 to -10, -13 and
    // -14; other models ignore it.
    switch (newModel)
    {
    case -1:
        algorithm1->setAmount (amount);
        break;
    case -5:
        algorithm5->setAmount (amount);
        break;
    case -6:
        algorithm6->setAmount (amount);
        break;
    case -7:
        algorithm7->setAmount (amount);
        break;
    case -8:
        algorithm8->setAmount (amount);
        break;
    case -9:
        algorithm9->setAmount (amount);
        break;
    case -10:
        algorithm10->setAmount (amount);
        break;
    case -13:
        algorithm13->setAmount (amount);
        break;
    case -14:
        algorithm14->setAmount (amount);
        break;
    default:
        break;
    }
    return true;
}

bool All_Dist_Component::set_StereoBalance (const double& amount, const double& skew)
{
    if (!isFiniteValue (amount) || !isFiniteValue (skew))
        return false;

    // With amount 0.5, the width is 0.1 and the left shaper gets input 0.74 and output 1.26. The
    // right shaper is the mirror image (1.26 in, 0.74 out).
    balanceWidth = 0.2 * amount;
    waveshaperLeft.inputBalance = 1.0 - 0.52 * amount;
    waveshaperLeft.outputBalance = 1.0 + 0.52 * amount;
    waveshaperRight.inputBalance = 1.0 + 0.52 * amount;
    waveshaperRight.outputBalance = 1.0 - 0.52 * amount;

    const double w = balanceWidth;
    // The width goes only to the algorithm of the model already stored. After a model change,
    // set_Param must run before this call for the new algorithm to receive the width.
    switch (model)
    {
    case -5:
        algorithm5->setBalance (w);
        break;
    case -6:
        algorithm6->setBalance (w);
        break;
    case -8:
        algorithm8->setBalance (w);
        break;
    case -11:
        algorithm11->setBalance (w);
        break;
    case -12:
        algorithm12->setBalance (w);
        break;
    case -13:
        algorithm13->setBalance (w);
        break;
    case -14:
        algorithm14->setBalance (w);
        break;
    default:
        break;
    }

    balanceSkew = skew;
    return true;
}

void All_Dist_Component::processAudio (juce::AudioBuffer<double>& buffer, const bool& callerMixes)
{
    const int total = buffer.getNumSamples();
    // An empty buffer leaves all state, including the gain glides, untouched.
    if (total <= 0)
        return;

    // A caller that mixes itself never needs dryCopy, so a buffer of any length goes through as
    // one block.
    if (callerMixes || total <= maxBlock)
    {
        processBlock (buffer, callerMixes);
        return;
    }

    // Longer than prepared: the dry copy only holds maxBlock samples, so work in chunks.
    if (maxBlock <= 0)
        return;
    // Each chunk does its own dry copy and mix: 1000 samples with maxBlock 256 run as 256, 256,
    // 256 and 232. Each chunk advances the previous gains, so any glide completes within the first
    // chunk.
    for (int start = 0; start < total; start += maxBlock)
    {
        const int length = std::min (maxBlock, total - start);
        // This JUCE constructor wraps the existing channel pointers from offset start without
        // copying, so results land in the caller's buffer.
        juce::AudioBuffer<double> chunk (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
        processBlock (chunk, false);
    }
}

// Runs one block, which holds at most maxBlock samples unless callerMixes: bias, dry copy, input
// gain, level meters, shaping, skew, then the mix when this component mixes itself. Channels
// beyond the prepared count still get the input gain but are not shaped.
LANES_CLONES void All_Dist_Component::processBlock (juce::AudioBuffer<double>& buffer, bool callerMixes)
{
    const int n = buffer.getNumSamples();
    const int bufferChannels = buffer.getNumChannels();
    const int channels = std::min (bufferChannels, numChannels);
    // Captured first because getWritePointer resets JUCE's cleared flag, and the bias step below
    // calls it.
    const bool silent = buffer.hasBeenCleared();

    // The bias goes in before the dry copy, so the dry signal carries it too.
    if (addsBias())
        for (int ch = 0; ch < channels; ++ch)
            juce::FloatVectorOperations::add (buffer.getWritePointer (ch), dcBias, n);

    const int dryChannels = std::min (bufferChannels, dryCopy.getNumChannels());
    // The copy is taken only when this component mixes; a caller that mixes keeps its own dry
    // signal and dryCopy is left as it was.
    if (!callerMixes)
        for (int ch = 0; ch < dryChannels; ++ch)
            juce::FloatVectorOperations::copy (dryCopy.getWritePointer (ch), buffer.getReadPointer (ch), n);

    const double q = balanceSkew;
    const double w = balanceWidth;
    // Model 16 with two prepared and two buffer channels takes the fused curve. That path also
    // applies the input gain, measures the levels and applies the skew, so the steps below are
    // skipped.
    if (model == 16 && channels == 2 && bufferChannels == 2 && !silent && !buffer.hasBeenCleared())
    {
        runAtanCurveStereo (buffer.getWritePointer (0), buffer.getWritePointer (1), n, q, w);
        previousInputGain = inputGain;
        // For positive models the post gain scales the wet signal before the mix, whereas negative
        // models get it after the mix in processAudio_Post.
        if (postGainOn)
            for (int ch = 0; ch < bufferChannels; ++ch)
                Drive_Gain::apply (buffer.getWritePointer (ch), n, postGain, postGain);
        if (!callerMixes)
        {
            juce::AudioBuffer<double> dry (dryCopy.getArrayOfWritePointers(), dryChannels, n);
            processAudio_Post (buffer, dry);
        }
        return;
    }

    // A cleared buffer skips the multiply, yet previousInputGain still advances, so the next block
    // starts from the new gain rather than gliding.
    if (!buffer.hasBeenCleared())
        applyGain (buffer, n, previousInputGain, inputGain);
    previousInputGain = inputGain;

    if (peakOn)
    {
        double peak = 0.0;
        if (!silent && bufferChannels > 0)
        {
            // At most two channels are measured, and only the first when prepared for mono; a
            // silent buffer reads as 0.
            const int measured = numChannels != 1 ? std::min (bufferChannels, 2) : 1;
            for (int ch = 0; ch < measured; ++ch)
                peak = std::max (peak, buffer.getMagnitude (ch, 0, n));
        }
        peakLevel = peak;
    }

    if (rmsOn && bufferChannels > 0)
    {
        auto rms = [&buffer, n] (int ch)
        {
            const double* x = buffer.getReadPointer (ch);
            double sum = 0.0;
            for (int j = 0; j < n; ++j)
                sum += x[j] * x[j];
            // n is positive here because processAudio returns on empty buffers before calling
            // processBlock.
            return std::sqrt (sum / n);
        };
        double level = rms (0);
        if (numChannels != 1 && bufferChannels > 1)
            level = std::max (level, rms (1));
        rmsLevel = level;
    }

    // Model 0 and numbers below -14 reach neither branch and get only the input gain and the mix.
    if (model > 0 && channels > 0)
    {
        // Both shapers take the model number as their curve on every block, so a model change
        // reaches them without another setter.
        waveshaperLeft.curve = model;
        waveshaperRight.curve = model;
        if (channels == 1)
        {
            double* x = buffer.getWritePointer (0);
            for (int j = 0; j < n; ++j)
                x[j] = waveshaperLeft.processSample (x[j]);
        }
        else
        {
            double* l = buffer.getWritePointer (0);
            double* r = buffer.getWritePointer (1);
            for (int j = 0; j < n; ++j)
            {
                // Stereo output is scaled by skew and width on top of the shaper: q 0.1 and w 0.5
                // give left 0.9 x 0.9 = 0.81 and right 1.1 x 1.1 = 1.21.
                l[j] = waveshaperLeft.processSample (l[j]) * (1.0 - q) * (1.0 - 0.2 * w);
                r[j] = waveshaperRight.processSample (r[j]) * (1.0 + q) * (1.0 + 0.2 * w);
            }
        }
        if (postGainOn)
            for (int ch = 0; ch < bufferChannels; ++ch)
                Drive_Gain::apply (buffer.getWritePointer (ch), n, postGain, postGain);
    }
    else if (model < 0 && model >= -14)
    {
        // Numbered algorithms apply the width themselves through setBalance. Only the skew is
        // added here, as a constant gain, and only when both the prepared and the processed
        // channel counts are two.
        runModel (buffer, channels, n);
        if (numChannels == 2 && channels == 2 && q != 0.0)
        {
            Drive_Gain::apply (buffer.getWritePointer (0), n, 1.0 - q, 1.0 - q);
            Drive_Gain::apply (buffer.getWritePointer (1), n, 1.0 + q, 1.0 + q);
        }
    }

    if (!callerMixes)
    {
        juce::AudioBuffer<double> dry (dryCopy.getArrayOfWritePointers(), dryChannels, n);
        processAudio_Post (buffer, dry);
    }
}

// Fills wet with a processed copy of source in one pass. The input-gain products are written
// straight into wet instead of copying first, then the numbered model and the skew run as in
// processBlock. No bias is added and no levels are measured. When its conditions fail it returns
// false, touching nothing, and processCopyOf takes the separate steps.
LANES_CLONES bool All_Dist_Component::copyInOnePass (const juce::AudioBuffer<double>& source,
                                                     juce::AudioBuffer<double>& wet)
{
    const int n = wet.getNumSamples();
    const int channels = wet.getNumChannels();
    if (Fast_Math::referenceMath || model >= 0 || model < -14 || n <= 0 || source.getNumSamples() != n
        || channels != source.getNumChannels() || channels < 1 || channels > 2 || source.hasBeenCleared()
        || needsPlainSteps())
        return false;

    // The input gain's products written straight into the copy (a unity gain that stays: the samples themselves).
    const double from = previousInputGain, to = inputGain;
    for (int ch = 0; ch < channels; ++ch)
    {
        const double* in = source.getReadPointer (ch);
        double* out = wet.getWritePointer (ch);
        Drive_Gain::applyInto (in, out, n, from, to);
    }
    // Advanced exactly as processBlock does, so the next block's glide starts from this gain.
    previousInputGain = inputGain;

    // The rest as processBlock takes a numbered model.
    const int modelChannels = std::min (channels, numChannels);
    runModel (wet, modelChannels, n);
    const double q = balanceSkew;
    if (numChannels == 2 && modelChannels == 2 && q != 0.0)
    {
        Drive_Gain::apply (wet.getWritePointer (0), n, 1.0 - q, 1.0 - q);
        Drive_Gain::apply (wet.getWritePointer (1), n, 1.0 + q, 1.0 + q);
    }
    return true;
}

// Model-16 stereo form of processTrimmed's steps: the caller's trim ramp, the curve and the post
// gain in one call. The trimmed input goes to dryLeft and dryRight for the caller's mix. When its
// conditions fail it returns false without touching anything.
bool All_Dist_Component::trimmedInOnePass (juce::AudioBuffer<double>& buffer, double* dryLeft, double* dryRight,
                                           double trimFrom, double trimStep)
{
    const int n = buffer.getNumSamples();
    if (Fast_Math::referenceMath || model != 16 || numChannels != 2 || buffer.getNumChannels() != 2
        || buffer.hasBeenCleared() || n <= 0 || needsPlainSteps() || dryLeft == nullptr || dryRight == nullptr)
        return false;
    runAtanCurveStereo (buffer.getWritePointer (0), buffer.getWritePointer (1), n, balanceSkew, balanceWidth, dryLeft,
                        dryRight, trimFrom, trimStep);
    previousInputGain = inputGain;
    if (postGainOn)
        for (int ch = 0; ch < 2; ++ch)
            Drive_Gain::apply (buffer.getWritePointer (ch), n, postGain, postGain);
    return true;
}

#if defined(__GNUC__) && !defined(__clang__)
// Vectors passed between inlined helpers only: the calling-convention note does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

// The input gain (gliding from the previous block's), the level measurements, the atan curve and the left/right
// skew in one pass per channel, four samples at a time: per sample the same operations as the separate passes
// (the squares summed in sample order).
LANES_CLONES void All_Dist_Component::runAtanCurveStereo (double* left, double* right, int n, double q, double w,
                                                          double* dryLeft, double* dryRight, double trimFrom,
                                                          double trimStep)
{
    double* dry[2] = { dryLeft, dryRight };
    const double from = previousInputGain;
    // A zero step marks an input gain that stays put; sample j of the block is scaled by from + j
    // * step.
    const double step = from == inputGain ? 0.0 : Block_Ramp::step (from, inputGain, n);
    // The drive is read from the left shaper only and used for both channels.
    const double drive = waveshaperLeft.curveDrive;
    double peak[2] = {}, sum[2] = {};
    Distortion* shapers[2] = { &waveshaperLeft, &waveshaperRight };
    double* channels[2] = { left, right };
    // These are the same skew and width factors as processBlock's stereo waveshaper loop, so both
    // paths give equal levels.
    const double skews[2] = { 1.0 - q, 1.0 + q };
    const double widths[2] = { 1.0 - 0.2 * w, 1.0 + 0.2 * w };

    for (int c = 0; c < 2; ++c)
    {
        double* samples = channels[c];
        const double inputBalance = shapers[c]->inputBalance;
        // Output balance and curve scale are combined once per channel.
        const double outputScale = shapers[c]->outputBalance * shapers[c]->curveScale;
        const double skew = skews[c], width = widths[c];
        double channelPeak = 0.0, channelSum = 0.0, x = 0.0, y = 0.0;
        int j = 0;
        using namespace Lanes;
        const Doubles<4> gainFrom = Doubles<4>::expand (from), gainStep = Doubles<4>::expand (step),
                         four = Doubles<4>::expand (4.0);
        const Doubles<4> driveQuad = Doubles<4>::expand (drive), balanceQuad = Doubles<4>::expand (inputBalance),
                         scaleQuad = Doubles<4>::expand (outputScale), skewQuad = Doubles<4>::expand (skew),
                         widthQuad = Doubles<4>::expand (width);
        Doubles<4> position = make (0.0, 1.0, 2.0, 3.0); // j .. j + 3, exact
        Doubles<4> quadPeak = Doubles<4>::expand (0.0);
        const bool measured = peakOn || rmsOn;
        // Steady means no gain glide and, where a dry copy is written, no trim glide. That lets
        // the unmeasured loop fold the constant input gain into a single factor.
        const bool steady = step == 0.0 && (dry[c] == nullptr || trimStep == 0.0);
        if (measured)
            for (; j + 4 <= n; j += 4)
            {
                // from + j * 0 is from itself, which equals the gain when it does not glide.
                const Doubles<4> in = loadAt<4> (samples + j) * (gainFrom + position * gainStep);
                position = position + four;
                // Each lane keeps the larger of its running peak and this sample's magnitude; the
                // four lanes are reduced after the loop.
                quadPeak = select (quadPeak < Lanes::abs (in), Lanes::abs (in), quadPeak);
                const Doubles<4> squares = in * in;
                // The squares are added one lane at a time in sample order, the same order as the
                // scalar tail, rather than summed per lane.
                channelSum = (((channelSum + squares[0]) + squares[1]) + squares[2]) + squares[3];
                const Doubles<4> out = Fast_Math::Close::atan (in * driveQuad * balanceQuad) * scaleQuad;
                storeAt (out * skewQuad * widthQuad, samples + j);
                // x and y keep the last input and output, which are stored on the shaper after the
                // loop.
                x = in[3];
                y = out[3];
            }
        else
        {
            // Nobody reads the levels: the samples only, the drive and balance taken as one factor, the curve's
            // scale, skew and width as another (within a rounding of the separate products); with gains that stay
            // put, the input gain joins the first factor too. A caller's trim ramp comes first, its products also
            // written to the dry copy.
            const Doubles<4> inFactor = Doubles<4>::expand (drive * inputBalance),
                             outFactor = Doubles<4>::expand (outputScale * skew * width);
            // Valid only while the gain is steady, because from is folded into the input factor.
            const Doubles<4> throughFactor = Doubles<4>::expand (from * drive * inputBalance);
            Doubles<4> in = {};
            // The two flags are compile-time types, so each of the four calls below instantiates a
            // loop with its branches resolved; the choice is made once per channel.
            auto shape = [&] (auto trimmed, auto steadyGains) DRIVE_LAMBDA_INLINE
            {
                const Doubles<4> trimFromQuad = Doubles<4>::expand (trimFrom),
                                 trimStepQuad = Doubles<4>::expand (trimStep);
                Doubles<4> v = {};
                for (; j + 4 <= n; j += 4)
                {
                    v = loadAt<4> (samples + j);
                    // A steady trim multiplies by trimFrom alone; the trimmed values replace v and
                    // also go to the dry copy.
                    if constexpr (decltype (trimmed)::value && decltype (steadyGains)::value)
                        storeAt (v = v * trimFromQuad, dry[c] + j);
                    else if constexpr (decltype (trimmed)::value)
                        storeAt (v = v * (trimFromQuad + position * trimStepQuad), dry[c] + j);
                    if constexpr (decltype (steadyGains)::value)
                        storeAt (Fast_Math::Close::atan (v * throughFactor) * outFactor, samples + j);
                    else
                    {
                        in = v * (gainFrom + position * gainStep);
                        position = position + four;
                        storeAt (Fast_Math::Close::atan (in * inFactor) * outFactor, samples + j);
                    }
                }
                if constexpr (decltype (steadyGains)::value)
                    in = v * gainFrom; // from + j * 0 is from itself
            };
            if (dry[c] != nullptr && steady)
                shape (std::true_type {}, std::true_type {});
            else if (dry[c] != nullptr)
                shape (std::true_type {}, std::false_type {});
            else if (steady)
                shape (std::false_type {}, std::true_type {});
            else
                shape (std::false_type {}, std::false_type {});
            // This runs only when at least one quad ran; otherwise the tail loop sets x and y.
            if (j > 0)
            {
                // The waveshaper's last values as the per-sample form leaves them.
                x = in[3];
                y = (Fast_Math::Close::atan (in * driveQuad * balanceQuad) * scaleQuad)[3];
            }
        }
        // In the unmeasured branch the lane peaks stay 0, but then neither level is read.
        channelPeak = std::max (std::max (quadPeak[0], quadPeak[1]), std::max (quadPeak[2], quadPeak[3]));
        // Handles the tail of up to three samples, or the whole block when n is below 4. The trim
        // is applied first, so x comes from the trimmed sample: with n 10, samples 8 and 9 run
        // here, sample 9 scaled by trimFrom + 9 * trimStep.
        for (; j < n; ++j)
        {
            if (dry[c] != nullptr)
                dry[c][j] = samples[j] = samples[j] * (trimFrom + j * trimStep);
            x = samples[j] * (from + j * step);
            channelPeak = std::max (channelPeak, std::abs (x));
            channelSum += x * x;
            if (measured)
            {
                y = Fast_Math::Close::atan (x * drive * inputBalance) * outputScale;
                samples[j] = y * skew * width;
                continue;
            }
            // The body's factors, so the block's length does not change a sample; the waveshaper's last value as
            // the per-sample form leaves it.
            samples[j] = Fast_Math::Close::atan (steady ? samples[j] * (from * drive * inputBalance)
                                                        : x * (drive * inputBalance))
                         * (outputScale * skew * width);
            // In the unmeasured form y is needed only for the last sample, so the separate-factor
            // product is computed once.
            if (j == n - 1)
                y = Fast_Math::Close::atan (x * drive * inputBalance) * outputScale;
        }
        // An empty block leaves the shaper's last values as they were.
        if (n > 0)
        {
            shapers[c]->lastInput = x;
            shapers[c]->lastOutput = y;
        }
        shapers[c]->curve = model;
        peak[c] = channelPeak;
        sum[c] = channelSum;
    }

    if (peakOn)
        peakLevel = std::max (peak[0], peak[1]);
    // n is positive on both call paths: trimmedInOnePass refuses n <= 0, and processBlock only
    // runs on non-empty blocks.
    if (rmsOn)
        rmsLevel = std::max (std::sqrt (sum[0] / n), std::sqrt (sum[1] / n));
}

// Runs the algorithm of the stored model on one or two channels, with a null right pointer
// selecting mono processing. Algorithms 2 and 4 are told a block starts before each run. Any other
// model, or a channel count other than 1 or 2, leaves the samples as they are.
void All_Dist_Component::runModel (juce::AudioBuffer<double>& buffer, int channels, int n)
{
    if (channels != 1 && channels != 2)
        return;

    double* l = buffer.getWritePointer (0);
    double* r = channels == 2 ? buffer.getWritePointer (1) : nullptr;

    auto run = [l, r, n] (auto& algorithm)
    {
        if (r == nullptr)
            algorithm.processMono (l, n);
        else
            algorithm.processStereo (l, r, n);
    };

    switch (model)
    {
    case -1:
        run (*algorithm1);
        break;
    case -2:
        algorithm2->startBlock();
        run (*algorithm2);
        break;
    case -3:
        run (*algorithm3);
        break;
    case -4:
        algorithm4->startBlock();
        run (*algorithm4);
        break;
    case -5:
        run (*algorithm5);
        break;
    case -6:
        run (*algorithm6);
        break;
    case -7:
        run (*algorithm7);
        break;
    case -8:
        run (*algorithm8);
        break;
    case -9:
        run (*algorithm9);
        break;
    case -10:
        run (*algorithm10);
        break;
    case -11:
        run (*algorithm11);
        break;
    case -12:
        run (*algorithm12);
        break;
    case -13:
        run (*algorithm13);
        break;
    case -14:
        run (*algorithm14);
        break;
    default:
        break;
    }
}

namespace
{
// The wet and dry factors of the mix at the block's start and their steps per sample: the wet factor glides from
// the last block's to g, the dry one from the complement of the last block's dry gain towards that of d.
struct Mix_Ramps
{
    // Each factor at sample j is its From plus j times its Step.
    double wetFrom, wetStep, dryFrom, dryStep;
};

Mix_Ramps mixRamps (double previousWet, double previousDry, double g, double d, int n)
{
    // A zero step when the value has not changed lets callers take their steady loops. The dry
    // step runs from d towards previousDry, the reverse of the wet call, so the dry factor starts
    // at 1 - previousDry and moves as the complement of d does.
    return { previousWet, previousWet == g ? 0.0 : Block_Ramp::step (previousWet, g, n), 1.0 - previousDry,
             d == previousDry ? 0.0 : Block_Ramp::step (d, previousDry, n) };
}
} // namespace

// Mixes wet with dry as processAudio_Post does, then blends in one pass: dry becomes dry * keep +
// mix * blend, and wet is only read. When its conditions fail it returns false with no state
// changed, and processAudio_PostBlend runs the two steps separately.
LANES_CLONES bool All_Dist_Component::postBlendInOnePass (juce::AudioBuffer<double>& wet,
                                                          juce::AudioBuffer<double>& dry, double keep, double blend)
{
    const int n = std::min (wet.getNumSamples(), dry.getNumSamples());
    const int channels = wet.getNumChannels();
    if (Fast_Math::referenceMath || n <= 0 || wet.hasBeenCleared() || dry.hasBeenCleared()
        || channels != dry.getNumChannels() || channels > numChannels)
        return false;

    // Per sample the products and sums of processAudio_Post's one-pass form, then those of the blend.
    const double g = wetLevel * mix;
    const double d = dryLevel * mix;
    const auto [wetFrom, wetStep, dryFrom, dryStep] = mixRamps (previousWetGain, previousDryGain, g, d, n);
    // Negative models take the post gain after the mix, as in processAudio_Post.
    const bool after = model < 0 && postGainOn;
    const double afterGain = postGain;
    for (int ch = 0; ch < channels; ++ch)
    {
        const double* in = wet.getReadPointer (ch);
        double* out = dry.getWritePointer (ch);
        // With keep 0.5, blend 0.5, wetFrom 0.6 and dryFrom 0.4, a wet sample of 1 and a dry
        // sample of 0 give 0.3.
        if (wetStep == 0.0 && dryStep == 0.0 && !after)
            for (int j = 0; j < n; ++j)
                out[j] = out[j] * keep + (in[j] * wetFrom + out[j] * dryFrom) * blend;
        else if (after)
            for (int j = 0; j < n; ++j)
            {
                const double position = j;
                out[j]
                    = out[j] * keep
                      + ((in[j] * (wetFrom + position * wetStep) + out[j] * (dryFrom + position * dryStep)) * afterGain)
                            * blend;
            }
        else
            for (int j = 0; j < n; ++j)
            {
                const double position = j;
                out[j] = out[j] * keep
                         + (in[j] * (wetFrom + position * wetStep) + out[j] * (dryFrom + position * dryStep)) * blend;
            }
    }
    // Advanced only on success, so a refused call leaves the fallback to glide from the old gains.
    previousWetGain = g;
    previousDryGain = d;
    return true;
}

// Runs first's wet/dry mix, this component's model -14 clipper on that mix (the mix also serving
// as its dry signal), this component's mix and the caller's gain ramp in one pass. Returns 0 when
// refused with nothing changed, 1 when only first's mix was done and left in buffer, and 2 when
// everything was done.
LANES_CLONES int All_Dist_Component::afterMixInOnePass (All_Dist_Component& first, juce::AudioBuffer<double>& buffer,
                                                        juce::AudioBuffer<double>& firstDry, double gainFrom,
                                                        double gainTo)
{
    const int n = std::min (buffer.getNumSamples(), firstDry.getNumSamples());
    auto& clipper = *algorithm14;
    // Besides stereo everywhere, the block must fit dryCopy, which receives first's mix. Any post
    // gain that would sit between the steps, or any skew, rules the fused form out.
    if (Fast_Math::referenceMath || model != -14 || numChannels != 2 || first.numChannels != 2
        || buffer.getNumChannels() != 2 || firstDry.getNumChannels() != 2 || buffer.hasBeenCleared()
        || firstDry.hasBeenCleared() || n <= 0 || n != buffer.getNumSamples() || n > maxBlock
        || dryCopy.getNumChannels() != 2 || (first.model < 0 && first.postGainOn) || postGainOn || needsPlainSteps()
        || balanceSkew != 0.0 || !clipper.takesFusedStep())
        return 0;

    // Per sample the products and sums of the separate steps: first's mix m, the input gain x = m g, the clipper's
    // fused step y, the mix y w + m d against m as the dry share, the gain after it.
    const double g1 = first.wetLevel * first.mix, d1 = first.dryLevel * first.mix;
    const Mix_Ramps firstRamps = mixRamps (first.previousWetGain, first.previousDryGain, g1, d1, n);
    const double g2 = wetLevel * mix, d2 = dryLevel * mix;
    const Mix_Ramps ramps = mixRamps (previousWetGain, previousDryGain, g2, d2, n);
    const double inFrom = previousInputGain;
    // The input gain at sample j is inFrom + j * inStep, as in processBlock's glide.
    const double inStep = inFrom == inputGain ? 0.0 : Block_Ramp::step (inFrom, inputGain, n);
    const double outStep = gainFrom == gainTo ? 0.0 : Block_Ramp::step (gainFrom, gainTo, n);
    bool anyTiny = false;
    double lastClipped[2] = {};
    for (int c = 0; c < 2; ++c)
    {
        double* out = buffer.getWritePointer (c);
        const double* firstIn = firstDry.getReadPointer (c);
        double* mixed = dryCopy.getWritePointer (c);
        const auto clip = clipper.fusedStep (c);
        int j = 0;
        using namespace Lanes;
        const Doubles<4> four = Doubles<4>::expand (4.0);
        const Doubles<4> wet1From = Doubles<4>::expand (firstRamps.wetFrom),
                         wet1Step = Doubles<4>::expand (firstRamps.wetStep),
                         dry1From = Doubles<4>::expand (firstRamps.dryFrom),
                         dry1Step = Doubles<4>::expand (firstRamps.dryStep);
        const Doubles<4> wet2From = Doubles<4>::expand (ramps.wetFrom), wet2Step = Doubles<4>::expand (ramps.wetStep),
                         dry2From = Doubles<4>::expand (ramps.dryFrom), dry2Step = Doubles<4>::expand (ramps.dryStep);
        const Doubles<4> inFromQuad = Doubles<4>::expand (inFrom), inStepQuad = Doubles<4>::expand (inStep),
                         outFromQuad = Doubles<4>::expand (gainFrom), outStepQuad = Doubles<4>::expand (outStep);
        // Collects, per lane, whether the clipper's substitutes check fired for any sample.
        Bits<4> below = {};
        Doubles<4> y = {};
        // Factors that stay put (from + j * 0 is from itself) are used as they are: the first mix's, and those
        // after it (input gain, second mix, gain after), each group with or without a glide.
        auto run = [&] (auto firstGlides, auto restGlides) DRIVE_LAMBDA_INLINE
        {
            constexpr bool firstRamp = decltype (firstGlides)::value, restRamp = decltype (restGlides)::value;
            Doubles<4> position = make (0.0, 1.0, 2.0, 3.0);
            for (; j + 4 <= n; j += 4)
            {
                // m is first's mix, the same sum processAudio_Post forms for first; it is also
                // saved in dryCopy as this component's dry signal.
                const Doubles<4> m = firstRamp ? loadAt<4> (out + j) * (wet1From + position * wet1Step)
                                                     + loadAt<4> (firstIn + j) * (dry1From + position * dry1Step)
                                               : loadAt<4> (out + j) * wet1From + loadAt<4> (firstIn + j) * dry1From;
                storeAt (m, mixed + j);
                const Doubles<4> x = restRamp ? m * (inFromQuad + position * inStepQuad) : m * inFromQuad;
                below |= clip.substitutes (x);
                y = clip (x);
                if constexpr (restRamp)
                    storeAt ((y * (wet2From + position * wet2Step) + m * (dry2From + position * dry2Step))
                                 * (outFromQuad + position * outStepQuad),
                             out + j);
                else
                    storeAt ((y * wet2From + m * dry2From) * outFromQuad, out + j);
                position = position + four;
            }
        };
        // One of four loop variants is chosen once per channel, by which groups of factors glide.
        const bool firstSteady = firstRamps.wetStep == 0.0 && firstRamps.dryStep == 0.0;
        const bool restSteady = inStep == 0.0 && ramps.wetStep == 0.0 && ramps.dryStep == 0.0 && outStep == 0.0;
        if (firstSteady && restSteady)
            run (std::false_type {}, std::false_type {});
        else if (restSteady)
            run (std::true_type {}, std::false_type {});
        else if (firstSteady)
            run (std::false_type {}, std::true_type {});
        else
            run (std::true_type {}, std::true_type {});
        // A hit in any lane on either channel marks the whole block.
        anyTiny |= (below[0] | below[1] | below[2] | below[3]) != 0;
        // lastClipped holds each channel's final clipped output for fusedBlockDone.
        if (j > 0)
            lastClipped[c] = y[3];
        for (; j < n; ++j)
        {
            const double m = out[j] * (firstRamps.wetFrom + j * firstRamps.wetStep)
                             + firstIn[j] * (firstRamps.dryFrom + j * firstRamps.dryStep);
            mixed[j] = m;
            const double x = m * (inFrom + j * inStep);
            anyTiny |= clip.substitutes (x);
            const double clipped = clip (x);
            out[j] = (clipped * (ramps.wetFrom + j * ramps.wetStep) + m * (ramps.dryFrom + j * ramps.dryStep))
                     * (gainFrom + j * outStep);
            lastClipped[c] = clipped;
        }
    }
    // First's mix is in effect whatever happens below, so its gains advance now.
    first.previousWetGain = g1;
    first.previousDryGain = d1;
    // On a hit, this component's gains and clipper state stay as they were, so the
    // sample-by-sample run in processAfterMix starts from the same glides.
    if (anyTiny)
    {
        // Back to first's mix; the clipper's dither takes the block sample by sample.
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::copy (buffer.getWritePointer (c), dryCopy.getReadPointer (c), n);
        return 1;
    }
    previousInputGain = inputGain;
    // The clipper's block state advances only on the fully fused path, with the block length and
    // each channel's last output.
    clipper.fusedBlockDone (n, lastClipped[0], lastClipped[1]);
    previousWetGain = g2;
    previousDryGain = d2;
    return 2;
}

// Mixes into wet: the wet factor glides from previousWetGain to wetLevel * mix, and the dry factor
// from 1 - previousDryGain towards the complement of dryLevel * mix. Negative models with post
// gain on get postGain after the sum. Non-silent buffers with matching channels take one pass;
// otherwise the shares are scaled separately and then summed.
LANES_CLONES void All_Dist_Component::processAudio_Post (juce::AudioBuffer<double>& wet, juce::AudioBuffer<double>& dry)
{
    const int n = std::min (wet.getNumSamples(), dry.getNumSamples());
    if (n <= 0)
        return;

    const bool wetSilent = wet.hasBeenCleared();
    const bool drySilent = dry.hasBeenCleared();

    const double g = wetLevel * mix;
    const double d = dryLevel * mix;
    const int wetChannels = wet.getNumChannels();
    // The dry buffer is only read in this branch; the separate steps below scale it in place.
    if (!wetSilent && !drySilent && wetChannels == dry.getNumChannels() && wetChannels <= numChannels)
    {
        // Both factors, the sum and the gain after it in one pass per channel (the dry buffer is read only):
        // per sample the same products and sum as the separate passes.
        const auto [wetFrom, wetStep, dryFrom, dryStep] = mixRamps (previousWetGain, previousDryGain, g, d, n);
        const bool after = model < 0 && postGainOn;
        const double afterGain = postGain;
        for (int ch = 0; ch < wetChannels; ++ch)
        {
            double* out = wet.getWritePointer (ch);
            const double* in = dry.getReadPointer (ch);
            // Gains that stay put: from + j * 0 is from itself.
            const bool steady = wetStep == 0.0 && dryStep == 0.0;
            // With steady factors 0.7 and 0.3, wet 1 and dry 0.5 give 0.85.
            if (after && steady)
                for (int j = 0; j < n; ++j)
                    out[j] = (out[j] * wetFrom + in[j] * dryFrom) * afterGain;
            else if (steady)
                for (int j = 0; j < n; ++j)
                    out[j] = out[j] * wetFrom + in[j] * dryFrom;
            else
            {
                // A gliding mix runs four lanes at a time, and the scalar loops finish the last n
                // mod 4 samples.
                int j = 0;
                // Four samples at a time, their positions j .. j + 3 counted in a vector (exact integers).
                using namespace Lanes;
                const Doubles<4> wetFromQuad = Doubles<4>::expand (wetFrom), wetStepQuad = Doubles<4>::expand (wetStep),
                                 dryFromQuad = Doubles<4>::expand (dryFrom), dryStepQuad = Doubles<4>::expand (dryStep),
                                 afterQuad = Doubles<4>::expand (after ? afterGain : 1.0),
                                 four = Doubles<4>::expand (4.0);
                Doubles<4> position = make (0.0, 1.0, 2.0, 3.0);
                if (after)
                    for (; j + 4 <= n; j += 4)
                    {
                        storeAt ((loadAt<4> (out + j) * (wetFromQuad + position * wetStepQuad)
                                  + loadAt<4> (in + j) * (dryFromQuad + position * dryStepQuad))
                                     * afterQuad,
                                 out + j);
                        position = position + four;
                    }
                else
                    for (; j + 4 <= n; j += 4)
                    {
                        storeAt (loadAt<4> (out + j) * (wetFromQuad + position * wetStepQuad)
                                     + loadAt<4> (in + j) * (dryFromQuad + position * dryStepQuad),
                                 out + j);
                        position = position + four;
                    }
                if (after)
                    for (; j < n; ++j)
                        out[j] = (out[j] * (wetFrom + j * wetStep) + in[j] * (dryFrom + j * dryStep)) * afterGain;
                else
                    for (; j < n; ++j)
                        out[j] = out[j] * (wetFrom + j * wetStep) + in[j] * (dryFrom + j * dryStep);
            }
        }
        previousWetGain = g;
        previousDryGain = d;
        return;
    }

    // A silent wet skips the multiply, but previousWetGain still advances.
    if (!wetSilent)
        applyGain (wet, n, previousWetGain, g);
    previousWetGain = g;

    if (!drySilent)
    {
        for (int ch = 0; ch < dry.getNumChannels(); ++ch)
        {
            double* samples = dry.getWritePointer (ch);
            // With d steady at 0.3, the dry signal is scaled by 0.7.
            if (d == previousDryGain)
                Drive_Gain::apply (samples, n, 1.0 - d, 1.0 - d);
            else
            {
                // The dry share 1 - d, stepped by the change of d itself.
                const double step = Block_Ramp::step (d, previousDryGain, n);
                const double start = 1.0 - previousDryGain;
                for (int j = 0; j < n; ++j)
                    samples[j] *= start + j * step;
            }
        }
    }
    previousDryGain = d;

    // Only channels present in all three counts are summed; a silent wet takes the dry share as it
    // is.
    const int channels = std::min ({ numChannels, wet.getNumChannels(), dry.getNumChannels() });
    for (int ch = 0; ch < channels; ++ch)
    {
        if (wetSilent)
            wet.copyFrom (ch, 0, dry, ch, 0, n);
        else
            wet.addFrom (ch, 0, dry, ch, 0, n);
    }

    // Post gain comes after the sum, for negative models only, as in the one-pass branch.
    if (model < 0 && postGainOn)
        for (int ch = 0; ch < wet.getNumChannels(); ++ch)
            Drive_Gain::apply (wet.getWritePointer (ch), n, postGain, postGain);
}

// Scales buffer by a trim gliding from trimFrom to trimTo, writes the trimmed signal into dry for
// the caller's mix, then processes buffer with callerMixes set. Only the channels shared with dry
// get a dry copy; further channels are trimmed only.
void All_Dist_Component::processTrimmed (juce::AudioBuffer<double>& buffer, juce::AudioBuffer<double>& dry,
                                         double trimFrom, double trimTo)
{
    const int n = buffer.getNumSamples();
    const int dryChannels = std::min (buffer.getNumChannels(), dry.getNumChannels());
    const double step = trimFrom == trimTo ? 0.0 : Block_Ramp::step (trimFrom, trimTo, n);
    // A cleared buffer is not trimmed; its silence is copied to dry and processing still runs.
    if (buffer.hasBeenCleared())
    {
        for (int ch = 0; ch < dryChannels; ++ch)
            juce::FloatVectorOperations::copy (dry.getWritePointer (ch), buffer.getReadPointer (ch), n);
    }
    else if (dryChannels == 2 && dry.getNumSamples() >= n
             && trimmedInOnePass (buffer, dry.getWritePointer (0), dry.getWritePointer (1), trimFrom, step))
        return;
    else
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        {
            double* samples = buffer.getWritePointer (ch);
            if (ch < dryChannels && step == 0.0)
            {
                // A trim that stays put: from + j * 0 is from itself.
                double* copy = dry.getWritePointer (ch);
                for (int j = 0; j < n; ++j)
                    copy[j] = samples[j] = samples[j] * trimFrom;
            }
            else if (ch < dryChannels)
                Drive_Gain::ramp<true> (samples, dry.getWritePointer (ch), n, trimFrom, step);
            else
                Drive_Gain::ramp<false> (samples, nullptr, n, trimFrom, step);
        }
    // The fused model-16 path returned above because it has already shaped the buffer.
    processAudio (buffer, true);
}

// Puts a processed copy of source into wet for a caller that mixes. The one-pass form runs when it
// accepts; otherwise the shared channels and samples are copied and processAudio runs on wet.
void All_Dist_Component::processCopyOf (const juce::AudioBuffer<double>& source, juce::AudioBuffer<double>& wet)
{
    if (copyInOnePass (source, wet))
        return;
    const int n = std::min (source.getNumSamples(), wet.getNumSamples());
    for (int ch = 0; ch < std::min (source.getNumChannels(), wet.getNumChannels()); ++ch)
        wet.copyFrom (ch, 0, source, ch, 0, n);
    processAudio (wet, true);
}

// Blends this component's mix into dry, which ends as dry * keep + mix * blend. The fallback
// writes the mix into wet first, then blends it. When either buffer is flagged silent after the
// mix, dry is left as it is.
void All_Dist_Component::processAudio_PostBlend (juce::AudioBuffer<double>& wet, juce::AudioBuffer<double>& dry,
                                                 double keep, double blend)
{
    if (postBlendInOnePass (wet, dry, keep, blend))
        return;
    processAudio_Post (wet, dry);
    if (wet.hasBeenCleared() || dry.hasBeenCleared())
        return;
    const int n = std::min (wet.getNumSamples(), dry.getNumSamples());
    for (int ch = 0; ch < std::min (wet.getNumChannels(), dry.getNumChannels()); ++ch)
    {
        double* out = dry.getWritePointer (ch);
        const double* in = wet.getReadPointer (ch);
        for (int j = 0; j < n; ++j)
            out[j] = out[j] * keep + in[j] * blend;
    }
}

// Chains first's mix into this component: first mixes buffer with firstDry, this component
// processes the result with its own mix, and then the caller's gain glides from gainFrom to
// gainTo. A result of 1 means first's mix is already in buffer, and 2 means all steps are done.
void All_Dist_Component::processAfterMix (All_Dist_Component& first, juce::AudioBuffer<double>& buffer,
                                          juce::AudioBuffer<double>& firstDry, double gainFrom, double gainTo)
{
    const int done = afterMixInOnePass (first, buffer, firstDry, gainFrom, gainTo);
    if (done == 0)
        first.processAudio_Post (buffer, firstDry);
    if (done == 2)
        return;
    processAudio (buffer, false);
    // A silent result skips the gain ramp.
    if (!buffer.hasBeenCleared())
        Drive_Gain::apply (buffer, buffer.getNumChannels(), buffer.getNumSamples(), gainFrom, gainTo);
}
