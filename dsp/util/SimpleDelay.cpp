/*
 * Delays double audio by whole samples through one ring per channel. setDelay checks its input,
 * derives delayLength, grows the ring only when needed, clears it and resets writePosition to 0.
 * process and write both advance writePosition through that ring. process also reads back the
 * samples delayLength behind. Both return at once when bypassed or when the ring is no longer than
 * the delay.
 */
#include "dsp/util/SimpleDelay.h"

#include <algorithm>
#include <cmath>

SimpleDelay::SimpleDelay() = default;

bool SimpleDelay::setDelay (double delay, double fixedSeconds, int sampleRate, int blockSize, int numChannels)
{
    if (!std::isfinite (delay) || !std::isfinite (fixedSeconds) || delay < 0.0 || fixedSeconds < 0.0 || sampleRate < 1
        || blockSize < 1 || numChannels < 0)
        return false;

    // Only both parts at zero bypass. A delay of 0.5 with no seconds is not bypassed and truncates
    // to a delayLength of 0, which passes samples through.
    const bool bypass = !(delay > 0.0) && !(fixedSeconds > 0.0);
    const double wholeDelay = bypass ? 0.0 : std::trunc (delay);
    const double seconds = bypass ? 0.0 : fixedSeconds;
    // At 48000 Hz, fixedSeconds 0.001 and delay 10.7 this gives trunc(48) + 10 = 58 samples.
    const double lengthInSamples = std::trunc ((double) sampleRate * seconds) + wholeDelay;

    // The ring must hold the delay plus one block, so 58 + 512 must stay within 4194304.
    if (lengthInSamples + (double) blockSize > (double) maxRingLength)
        return false;

    bypassed = bypass;
    delaySamples = (int) wholeDelay;
    maxDelaySeconds = seconds;
    delayLength = (int) lengthInSamples;
    numActiveChannels = numChannels;

    // A bypassed delay never touches the ring, so it keeps whatever it holds.
    const int needed = bypass ? 0 : delayLength + blockSize;
    if (needed > delayBuffer.getNumSamples() || numChannels > delayBuffer.getNumChannels())
    {
        // The ring never shrinks in length or channel count, and adds ringHeadroom to the need,
        // capped at maxRingLength.
        const int length
            = std::max (delayBuffer.getNumSamples(), std::min (needed + ringHeadroom, (int) maxRingLength));
        delayBuffer.setSize (std::max (numChannels, delayBuffer.getNumChannels()), length, false, true, false);
    }

    bufferLength = delayBuffer.getNumSamples();
    delayBuffer.clear();
    writePosition = 0;
    return true;
}

void SimpleDelay::process (juce::AudioBuffer<double>& buffer) noexcept
{
    if (bypassed || bufferLength <= delayLength)
        return;

    const int numSamples = buffer.getNumSamples();
    const int numChannels = std::min (buffer.getNumChannels(), numActiveChannels);
    const int ringLength = bufferLength;

    // Within one chunk the samples still to be read are never overwritten by the
    // samples written, as long as the chunk is no longer than ringLength - delayLength.
    const int maxChunk = ringLength - delayLength;

    int w = writePosition % ringLength;
    for (int done = 0; done < numSamples;)
    {
        const int chunk = std::min (maxChunk, numSamples - done);
        // Reading starts delayLength behind writing, wrapped: ringLength 1594, delayLength 58 and
        // w 10 give r 1546.
        int r = w - delayLength;
        if (r < 0)
            r += ringLength;

        // Each copy splits at the ring's end: the first part runs up to the end, the rest
        // continues from index 0.
        const int writeFirst = std::min (chunk, ringLength - w);
        const int readFirst = std::min (chunk, ringLength - r);

        for (int ch = 0; ch < numChannels; ++ch)
        {
            double* io = buffer.getWritePointer (ch, done);
            double* ring = delayBuffer.getWritePointer (ch);

            // Writing before reading matters once chunk exceeds delayLength, because the later
            // reads then fetch samples written from this same chunk.
            juce::FloatVectorOperations::copy (ring + w, io, writeFirst);
            juce::FloatVectorOperations::copy (ring, io + writeFirst, chunk - writeFirst);

            juce::FloatVectorOperations::copy (io, ring + r, readFirst);
            juce::FloatVectorOperations::copy (io + readFirst, ring, chunk - readFirst);
        }

        w = (w + chunk) % ringLength;
        done += chunk;
    }

    writePosition = w;
}

void SimpleDelay::write (const juce::AudioBuffer<double>& buffer) noexcept
{
    if (bypassed || bufferLength <= delayLength)
        return;

    const int numSamples = buffer.getNumSamples();
    const int numChannels = std::min (buffer.getNumChannels(), numActiveChannels);
    const int ringLength = bufferLength;
    // Only the last ringLength samples can still be read; a longer block keeps just those.
    const int skip = std::max (0, numSamples - ringLength);
    int w = (writePosition + skip) % ringLength;
    const int chunk = numSamples - skip;
    const int writeFirst = std::min (chunk, ringLength - w);
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const double* in = buffer.getReadPointer (ch, skip);
        double* ring = delayBuffer.getWritePointer (ch);
        juce::FloatVectorOperations::copy (ring + w, in, writeFirst);
        juce::FloatVectorOperations::copy (ring, in + writeFirst, chunk - writeFirst);
    }
    writePosition = (w + chunk) % ringLength;
}
