#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Multichannel ring-buffer delay of a whole number of samples, used to keep the
// signal aligned with the latency the host was told.
//
// Memory: setDelay allocates only when the ring it needs (delay + block size samples,
// per channel) outgrows the one it holds, and then keeps ringHeadroom extra samples,
// so the later setDelay calls that add the oversampling and impulse-response latency
// reuse the ring. setDelay must not run while process runs (the caller holds the
// host's callback lock or calls it from the preparation); process never allocates
// and handles any block length by working through the ring in chunks.
class SimpleDelay
{
public:
    SimpleDelay();

    // delay: whole samples (truncated toward zero); fixedSeconds: fixed part in seconds;
    // delayLength = (int) (sampleRate * fixedSeconds) + (int) delay. Both at 0 bypasses
    // the delay. Clears the ring and restarts it. Returns false and changes nothing for
    // negative, non-finite or oversized delays, a sample rate or block size below 1, or
    // a negative channel count.
    bool setDelay (double delay, double fixedSeconds, int sampleRate, int blockSize, int numChannels);

    // Delays the buffer in place: output sample t is input sample t - getDelayLength().
    // Only the first getNumChannels() channels are delayed; others are left as they are.
    void process (juce::AudioBuffer<double>& buffer) noexcept;
    // Takes the buffer into the delay's history as process would, leaving the buffer as it is: for a
    // delay whose output this block does not need, so that it continues from its own history later.
    void write (const juce::AudioBuffer<double>& buffer) noexcept;

    int getDelayLength() const noexcept { return delayLength; }
    bool isBypassed() const noexcept { return bypassed; }
    int getNumChannels() const noexcept { return numActiveChannels; }
    int getRingLength() const noexcept { return bufferLength; }

    static constexpr int ringHeadroom = 1024;
    static constexpr int maxRingLength = 1 << 22;

private:
    juce::AudioBuffer<double> delayBuffer;
    int bufferLength = 0;
    int delayLength = 0;
    double maxDelaySeconds = 0.0;
    int writePosition = 0;
    bool bypassed = true;
    int delaySamples = 0;
    int numActiveChannels = 0;
};
