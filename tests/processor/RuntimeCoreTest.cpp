// The block road's timing: latency reporting, the Power-Off path, chunking, the oversampling switch, the
// hand-over of parameter changes and the absence of allocation on the audio path.
#include "tests/common/Processor_Test_Access.h"
#include "tests/processor/ProcessorTestUtils.h"

#include "dsp/drive/Cx_Preamp.h"
#include "dsp/dynamics/Cx_2254_Comp.h"
#include "dsp/filters/Cx_EQ_Filter.h"
#include "dsp/flavor/Analog_Flavor.h"
#include "processor/ParameterLayout.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>
#include <vector>

using namespace test_utils;

namespace
{
// Counts heap allocations made by the thread that switched counting on: operator new and the C
// allocation functions alike (a library on the audio path may call malloc directly).
std::atomic<long> allocationCount { 0 };
thread_local bool countAllocations = false;

// Each replaced allocation function calls this first. Relaxed ordering is enough because the count
// is read back on the same thread that counted, after the blocks are done.
void noteAllocation() noexcept
{
    if (countAllocations)
        allocationCount.fetch_add (1, std::memory_order_relaxed);
}
} // namespace

// Replaces the global operator new for the whole test binary. A zero-byte request is rounded up to
// one byte so a successful call never hands back null, and failure throws std::bad_alloc as the
// standard operator does.
void* operator new (std::size_t size)
{
    noteAllocation();
    // Under the glibc build below, std::malloc is the counting replacement too, so one new counts
    // twice. The test only checks that the total is zero, so any allocation still fails it.
    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
namespace
{
// Out of line, so the compiler does not pair this free with the operator new it sees replaced above.
[[gnu::noinline]] void release (void* p) noexcept
{
    // Pairs with the std::malloc in operator new, so every block from the replaced new goes back
    // to the same allocator.
    std::free (p);
}
} // namespace

// The plain delete and the sized delete both route to release. The size argument is ignored
// because free needs none.
void operator delete (void* p) noexcept
{
    release (p);
}
void operator delete (void* p, std::size_t) noexcept
{
    release (p);
}

// The sanitizers bring their own allocators; there the operator new count has to do.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__) && defined(__GLIBC__)
extern "C"
{
    // glibc's internal entry points, so the replacements below can forward to the real allocator
    // without calling themselves.
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);

    // Defining these with C linkage overrides the library's malloc family for the whole program.
    // That way, allocations made inside C code on the audio path are counted as well. free is not
    // replaced, and blocks are still handed out by glibc's allocator.
    void* malloc (size_t size)
    {
        noteAllocation();
        return __libc_malloc (size);
    }
    void* calloc (size_t n, size_t size)
    {
        noteAllocation();
        return __libc_calloc (n, size);
    }
    void* realloc (void* p, size_t size)
    {
        noteAllocation();
        return __libc_realloc (p, size);
    }
    int posix_memalign (void** out, size_t alignment, size_t size)
    {
        noteAllocation();
        // POSIX alignment rule: a power of two and a multiple of sizeof(void*). With 8-byte
        // pointers, 16 passes (16 % 8 == 0, 16 & 15 == 0), but 24 fails (24 & 23 == 16) and
        // returns EINVAL without writing *out.
        if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
            return EINVAL;
        // *out is written only on success; a null from __libc_memalign becomes ENOMEM.
        void* p = __libc_memalign (alignment, size);
        if (p == nullptr)
            return ENOMEM;
        *out = p;
        return 0;
    }
}
#endif

// For every rate, with oversampling off and on, and in mono and stereo, Power off must act as a
// pure delay by the latency the host is told. The impulse leaves the output at the same value,
// only moved.
TEST (RuntimeCore, PowerOffDelaysByTheReportedLatencyBitExact)
{
    for (const double rate : { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 352800.0, 384000.0 })
        for (const bool oversampling : { false, true })
            for (const int channels : { 1, 2 })
            {
                auto p = makePrepared (rate, 256, channels);
                setParameter (*p, "Power", 0.0f);
                setParameter (*p, "OverSampling", oversampling ? 1.0f : 0.0f);
                p->metersActive = 1;
                // Three blocks let the Power and OverSampling changes reach the audio path before
                // the latency is read.
                settle (*p, 3);
                const auto latency = p->getLatencySamples();
                // The two latency accessors must agree, or the host would compensate by a
                // different amount than the off path delays.
                EXPECT_EQ (latency, p->getReportedLatency());

                juce::AudioBuffer<float> input (channels, 2048);
                input.clear();
                for (int c = 0; c < channels; ++c)
                    input.setSample (c, 10, 0.75f);
                const auto output = render (*p, input, 256);
                for (int c = 0; c < channels; ++c)
                {
                    // If the latency is 116 samples, the impulse at 10 must appear first at 126.
                    EXPECT_EQ (impulseDelay (output, c), 10 + latency)
                        << rate << " Hz, oversampling " << oversampling << ", channels " << channels;
                    // Exact float comparison: the off path may not scale or interpolate the
                    // sample.
                    EXPECT_EQ (output.getSample (c, 10 + latency), 0.75f);
                }
                // The meters follow the signal with "Power" off too.
                EXPECT_GT (p->meterManagers[QM_Plugin_Template::meterInputPeak]->getDisplayLevel (0), 0.0);
            }
}

// Oversampling adds exactly the oversampler's own latency, rounded to whole samples, on top of the
// per-rate base. Switching it off returns to the base again.
TEST (RuntimeCore, ReportedLatencyPerRateAndOversampling)
{
    struct Case
    {
        double rate;
        int bypass;
    };
    // Fixed 2 ms plus the flavour response's delay at the rate (above 192 kHz, where the resampled top set's
    // main tap lands).
    const Case cases[]
        = { { 44100.0, 88 + 19 },   { 48000.0, 96 + 20 },   { 88200.0, 176 + 29 },   { 96000.0, 192 + 32 },
            { 176400.0, 352 + 60 }, { 192000.0, 384 + 64 }, { 352800.0, 705 + 118 }, { 384000.0, 768 + 129 } };
    // At 352800 Hz, 2 ms is 705.6 samples, and the table's fixed part there is 705, the whole
    // samples only.
    for (const auto& c : cases)
    {
        auto p = makePrepared (c.rate, 512);
        EXPECT_EQ (p->getLatencySamples(), c.bypass) << c.rate;

        setParameter (*p, "OverSampling", 1.0f);
        settle (*p);
        const auto oversamplingLatency
            = static_cast<int> (std::lround (Processor_Test_Access (*p).oversampler->getLatencyInSamples()));
        EXPECT_GT (oversamplingLatency, 0);
        EXPECT_EQ (p->getLatencySamples(), c.bypass + oversamplingLatency) << c.rate;
        EXPECT_TRUE (Processor_Test_Access (*p).oversamplingOn.load());

        setParameter (*p, "OverSampling", 0.0f);
        settle (*p);
        EXPECT_EQ (p->getLatencySamples(), c.bypass) << c.rate;
    }
}

// The peak of a centred impulse must land at input position plus latency with Power on (within 2
// samples) and exactly there with Power off. Switching Power must also leave the reported latency
// unchanged.
TEST (RuntimeCore, PowerOnAndOffCarryTheSameDelay)
{
    // Every rate with its own flavour responses, oversampling off and on.
    struct Setup
    {
        double rate;
        bool oversampling;
        std::unique_ptr<QM_Plugin_Template> processor;
    };
    std::vector<Setup> setups;
    for (const double rate : { 44100.0, 48000.0, 64000.0, 88200.0, 96000.0, 176400.0, 192000.0 })
        for (const bool oversampling : { false, true })
        {
            auto p = makePrepared (rate, 512);
            setParameter (*p, "OverSampling", oversampling ? 1.0f : 0.0f);
            // Analog Noise is switched off so the peak search sees the impulse alone.
            setParameter (*p, "Analog Noise", 0.0f);
            settle (*p, 4);
            setups.push_back ({ rate, oversampling, std::move (p) });
        }
    // Every setup is created first and only then brought to a loaded response, before any
    // measurement.
    for (auto& setup : setups)
        settleUntilResponseLoaded (*setup.processor);

    // Returns the index of the largest magnitude on channel 0. The strict comparison keeps the
    // earliest index when values tie.
    const auto peakAt = [] (const juce::AudioBuffer<float>& b)
    {
        int at = 0;
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (std::abs (b.getSample (0, i)) > std::abs (b.getSample (0, at)))
                at = i;
        return at;
    };
    // The impulse sits mid-buffer at 4096, leaving more than 4000 samples after it for the latency
    // to push it into.
    juce::AudioBuffer<float> input (2, 8192);
    input.clear();
    for (int c = 0; c < 2; ++c)
        input.setSample (c, 4096, 0.25f);

    for (auto& s : setups)
    {
        auto& p = *s.processor;
        settle (p, 20); // the convolution cross-fades to the new response
        // ASSERT ends the whole test if a rate has no response, so a path without the flavour
        // response is never measured as if it had one.
        ASSERT_TRUE (Processor_Test_Access (p).analogFlavor->hasResponsesForRate()) << s.rate;
        ASSERT_GT (Processor_Test_Access (p).analogFlavor->getCurrentResponseLength(), 0) << s.rate;
        const auto latency = p.getLatencySamples();
        const auto on = peakAt (render (p, input, 512));
        EXPECT_NEAR (on, 4096 + latency, 2) << s.rate << " Hz, oversampling " << s.oversampling;

        setParameter (p, "Power", 0.0f);
        settle (p, 1);
        EXPECT_EQ (p.getLatencySamples(), latency) << s.rate << " Hz, oversampling " << s.oversampling;
        const auto off = peakAt (render (p, input, 512));
        EXPECT_EQ (off, 4096 + latency) << s.rate << " Hz, oversampling " << s.oversampling;
    }
}

TEST (RuntimeCore, BlocksLongerThanPreparedAreProcessedInPieces)
{
    // With a prepared size of 64, one 5000-sample call has to be split internally. Impulses at 1
    // and 4000 arriving at exactly their position plus latency show no piece is lost, repeated or
    // shifted.
    auto p = makePrepared (44100.0, 64);
    setParameter (*p, "Power", 0.0f);
    settle (*p);
    juce::AudioBuffer<float> input (2, 5000);
    input.clear();
    input.setSample (0, 1, 1.0f);
    input.setSample (1, 4000, -1.0f);
    const auto output = render (*p, input, 5000);
    const auto latency = p->getLatencySamples();
    EXPECT_EQ (impulseDelay (output, 0), 1 + latency);
    EXPECT_EQ (impulseDelay (output, 1), 4000 + latency);

    // Double-precision blocks and blocks of every odd size run too.
    auto q = makePrepared (44100.0, 512);
    juce::MidiBuffer midi;
    // Sizes around the prepared 512, plus tiny, larger and empty blocks. The empty block runs no
    // inner loops and only checks that processBlock accepts zero samples.
    for (const int n : { 1, 7, 511, 512, 513, 4096, 0 })
    {
        juce::AudioBuffer<double> block (2, n);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                block.setSample (c, i, 0.3 * std::sin (0.05 * i));
        // The double-precision overload of processBlock, fed a sine of amplitude 0.3.
        q->processBlock (block, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                ASSERT_TRUE (std::isfinite (block.getSample (c, i))) << n;
    }
}

TEST (RuntimeCore, BypassedBlocksAreDelayedLikeThePowerOffPath)
{
    auto p = makePrepared (96000.0, 128);
    p->metersActive = 1;
    juce::AudioBuffer<float> input (2, 1024);
    input.clear();
    input.setSample (0, 3, 0.5f);
    juce::MidiBuffer midi;
    // The first bypassed block fades from the processed path to the dry one.
    juce::AudioBuffer<float> silence (2, 128);
    silence.clear();
    p->processBlockBypassed (silence, midi);
    auto output = input;
    for (int start = 0; start < 1024; start += 128)
    {
        // The view aliases output's channels at offset start, so each bypassed call works in place
        // on its own 128-sample slice.
        juce::AudioBuffer<float> view (output.getArrayOfWritePointers(), 2, start, 128);
        p->processBlockBypassed (view, midi);
    }
    // Bypass must delay by the same reported latency as Power off, so the host's compensation
    // holds either way.
    EXPECT_EQ (impulseDelay (output, 0), 3 + p->getLatencySamples());
    EXPECT_EQ (output.getSample (0, 3 + p->getLatencySamples()), 0.5f);
}

// setParameter only hands a value over; the compressor's field keeps its old value until a block
// runs on the audio thread.
TEST (RuntimeCore, ParameterChangesReachTheModulesAtTheNextBlock)
{
    auto p = makePrepared (48000.0, 256);
    settle (*p);

    setParameter (*p, "Threshold", -20.0f);
    EXPECT_DOUBLE_EQ (Processor_Test_Access (*p).channelComp->thresholdDb,
                      -14.0); // not yet: the audio thread applies it
    settle (*p, 1);
    // The module stores its own figure rather than the control value: -20 on the control gives -47
    // here.
    EXPECT_DOUBLE_EQ (Processor_Test_Access (*p).channelComp->thresholdDb, -47.0);

    struct Case
    {
        const char* id;
        float value;
        std::function<bool (QM_Plugin_Template&)> reached;
    };
    const Case cases[] = {
        { "Trim", -4.0f, [] (auto& q) { return Processor_Test_Access (q).preamp->trimDb == -4.0; } },
        { "LINE MIC", 1.0f, [] (auto& q) { return Processor_Test_Access (q).preamp->lineMic && q.lineMic; } },
        { "Preamp", 30.0f, [] (auto& q) { return Processor_Test_Access (q).preamp->preampDb == 30.0; } },
        { "Routing", 0.0f, [] (auto& q) { return Processor_Test_Access (q).routing == 0; } },
        { "Ratio", 4.0f, [] (auto& q) { return Processor_Test_Access (q).channelComp->ratioIndex == 4.0f; } },
        { "Recovery", 3.0f, [] (auto& q) { return Processor_Test_Access (q).channelComp->recoveryIndex == 3; } },
        { "Gain Makeup", 6.0f,
          [] (auto& q)
          { return std::abs (Processor_Test_Access (q).channelComp->makeupGain - std::pow (10.0, 0.3)) < 1e-6; } },
        { "Comp Mix", 50.0f,
          [] (auto& q)
          { return Processor_Test_Access (q).compMix == 0.5 && Processor_Test_Access (q).channelComp->mix == 0.5; } },
        { "Nuance Slam", 1.0f,
          [] (auto& q) {
              return Processor_Test_Access (q).channelComp->nuance
                     && Processor_Test_Access (q).nuanceSpiceFactor == 1.25;
          } },
        { "Hi Freq", 1.0f, [] (auto& q) { return q.hiFreqIndex == 1; } },
        { "Hi Gain", 8.0f, [] (auto& q) { return std::abs (Processor_Test_Access (q).hiShapedGain - 7.2100) < 1e-3; } },
        { "Mid HiQ", 0.0f, [] (auto& q) { return Processor_Test_Access (q).midHiQ == 0; } },
        { "Mid Freq", 4.0f, [] (auto& q) { return q.midFreqIndex == 4; } },
        { "Mid Gain", -3.0f, [] (auto& q) { return Processor_Test_Access (q).midGainDb == -3.0; } },
        { "Low Freq", 1.0f, [] (auto& q) { return q.lowFreqIndex == 1; } },
        { "Low Gain", 16.0f,
          [] (auto& q) { return std::abs (Processor_Test_Access (q).lowShapedGain - 16.0) < 1e-9; } },
        { "High Pass", 3.0f, [] (auto& q) { return Processor_Test_Access (q).eqFilter->highPassIndex == 3; } },
        { "Low Pass", 2.0f, [] (auto& q) { return Processor_Test_Access (q).eqFilter->lowPassIndex == 2; } },
        { "Preamp Enable", 0.0f,
          [] (auto& q) {
              return !Processor_Test_Access (q).preampEnabled
                     && Processor_Test_Access (q).channelComp->preampOffset == 1.0;
          } },
        { "Comp Enable", 0.0f,
          [] (auto& q)
          { return !Processor_Test_Access (q).compEnabled && !Processor_Test_Access (q).channelComp->enabled; } },
        { "EQ Enable", 0.0f, [] (auto& q) { return !Processor_Test_Access (q).eqEnabled; } },
        { "Condition", 100.0f, [] (auto& q) { return Processor_Test_Access (q).conditionValue == 100.0; } },
        { "MasterGain", -6.0f, [] (auto& q) { return Processor_Test_Access (q).masterGainDb == -6.0; } },
        { "Power", 0.0f, [] (auto& q) { return !q.powerOn; } },
        // The selectors have no listener; the audio thread picks them up itself.
        { "Preamp Select", 2.0f,
          [] (auto& q) { return Processor_Test_Access (q).preamp->model == 2 && q.preampModel == 2; } },
        { "Comp Select", 1.0f,
          [] (auto& q) { return Processor_Test_Access (q).channelComp->family == 1 && q.compFamily == 1; } },
        { "EQ Select", 2.0f, [] (auto& q) { return q.eqModel == 2; } },
        { "Analog Flavor", 5.0f, [] (auto& q) { return Processor_Test_Access (q).analogFlavorIndex == 6; } },
        { "Analog Noise", 0.0f,
          [] (auto& q) { return q.analogNoiseMode == 0 && !Processor_Test_Access (q).channelComp->noiseEnabled; } },
        { "OverSampling", 1.0f, [] (auto& q) { return Processor_Test_Access (q).oversamplingOn.load(); } },
    };
    // Switches of the signal path wait one block more, while their cross-fade takes the signal to its floor.
    const juce::StringArray pathSwitches { "LINE MIC", "Routing", "Preamp Select", "OverSampling" };
    // A fresh instance per case means no earlier change can leak in. Checking the predicate at
    // defaults first stops a case from passing just because the target value was already the
    // default.
    for (const auto& c : cases)
    {
        auto q = makePrepared (48000.0, 256);
        settle (*q);
        EXPECT_FALSE (c.reached (*q)) << c.id << " already set before the change";
        setParameter (*q, c.id, c.value);
        settle (*q, 1);
        // Signal-path switches must still show the old value after one block, and the new one only
        // after the second.
        if (pathSwitches.contains (c.id))
        {
            EXPECT_FALSE (c.reached (*q)) << c.id << " switched before its fade reached the floor";
            settle (*q, 1);
        }
        EXPECT_TRUE (c.reached (*q)) << c.id;
    }
}

// Restoring state only raises applyAllPending; the values reach the processor and its modules
// during the next block, which clears the flag.
TEST (RuntimeCore, StateRestoreIsAppliedByTheNextBlock)
{
    auto source = makePrepared (44100.0, 128);
    setParameter (*source, "EQ Select", 1.0f);
    setParameter (*source, "Analog Flavor", 2.0f);
    juce::MemoryBlock blob;
    source->getStateInformation (blob);

    auto p = makePrepared (44100.0, 128);
    settle (*p);
    p->setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
    EXPECT_TRUE (p->applyAllPending.load());
    settle (*p, 1);
    EXPECT_FALSE (p->applyAllPending.load());
    EXPECT_EQ (p->eqModel.load(), 1);
    // requestedIr is the flavour's requested response index; restoring Analog Flavor 2 must
    // request index 9.
    EXPECT_EQ (Processor_Test_Access (*p).analogFlavor->requestedIr, 9);
}

// For both oversampling states, after the response has loaded, 124 blocks with parameter changes
// between them must allocate nothing on this thread while processBlock runs.
TEST (RuntimeCore, NoAllocationOnTheAudioPathAfterTheFirstBlock)
{
    for (const bool oversampling : { false, true })
    {
        auto p = makePrepared (48000.0, 512);
        setParameter (*p, "OverSampling", oversampling ? 1.0f : 0.0f);
        setParameter (*p, "Analog Noise", 2.0f);
        setParameter (*p, "Analog Flavor", 3.0f);
        p->metersActive = 1;
        settleUntilResponseLoaded (*p);

        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        // Reset after setup, so allocations made while preparing and loading are not counted.
        allocationCount = 0;
        for (int block = 0; block < 124; ++block)
        {
            for (int i = 0; i < 512; ++i)
                buffer.setSample (0, i, 0.5f * std::sin (0.01f * (block * 512 + i)));
            buffer.copyFrom (1, 0, buffer, 0, 0, 512);
            // Parameter changes between blocks take the hand-over without allocating either.
            setParameter (*p, "Threshold", static_cast<float> (-(block % 20)));
            setParameter (*p, "Hi Gain", static_cast<float> (block % 10));
            setParameter (*p, "Condition", static_cast<float> (block));
            // And so does every other control, the model selectors included (the oversampling switch
            // re-prepares on the message thread and is left out).
            auto* other = p->getParameters()[block % ParamID::count];
            if (dynamic_cast<juce::RangedAudioParameter*> (other)->paramID != "OverSampling")
                other->setValueNotifyingHost (static_cast<float> ((block * 37) % 11) / 10.0f);
            // Counting is on only around processBlock, so the setParameter calls above may
            // allocate without being counted.
            countAllocations = true;
            p->processBlock (buffer, midi);
            countAllocations = false;
        }
        EXPECT_EQ (allocationCount.load(), 0) << "oversampling " << oversampling;
    }
}

// The level is checked in the first blocks, before any wait for a loaded response.
TEST (RuntimeCore, FirstBlocksAfterPreparationAlreadySoundThroughTheResponse)
{
    // Without the response the chain is 7.31 dB louder at 44100 Hz (its loudness offset): the first blocks
    // must already have the default settings' near-unity level, not wait for the convolution's loader.
    for (const double rate : { 44100.0, 96000.0 })
    {
        auto p = makePrepared (rate, 512);
        juce::AudioBuffer<float> input (2, 4096);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < input.getNumSamples(); ++i)
                input.setSample (c, i,
                                 0.25f * std::sin (juce::MathConstants<float>::twoPi * 1000.0f * i / (float) rate));
        const auto output = render (*p, input, 512);
        // Peak over samples 1024 to 3071, inside the first eight 512-sample blocks.
        const auto early = output.getMagnitude (0, 1024, 2048);
        // Must sit within 2 dB of the 0.25 input. A 7.31 dB jump would fail it.
        EXPECT_NEAR (juce::Decibels::gainToDecibels (early / 0.25f), 0.0, 2.0) << rate;
    }
}
