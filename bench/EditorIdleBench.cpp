// The open editor: CPU of the message thread while it shows for 10 s, silent or with a tone driving the meters, at
// 1.0x and at 2.0x, and the memory the open editor adds (resident size after its first paints, minus before). Run
// under xvfb-run for a real window (a screen of at least 2912 x 1664 for the 2.0x case, or the window is held to the
// display's limits); without a display the editor is rendered once into an image instead and the figure covers no
// window painting. Under Xvfb the framework's software renderer does all the painting.
//
// The message loop blocks until the next event, as a host's or an application's loop does (the framework's timed
// loop instead wakes every millisecond to poll, which would add its own cost to the figure). The measurement starts
// once the opening paints are over: the first paint of a window decodes and scales every picture it shows, and at
// 2.0x that takes longer than a fixed warm-up, so the expose repaints queued behind it used to land in the measured
// window.
#include "editor/PluginEditor.h"
#include "platform/Support_Paths.h"
#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <fstream>

namespace juce
{
// The framework's own blocking dispatch (what its application loop calls); not in its public headers.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
double residentMegabytes()
{
    std::ifstream statm ("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return (double) resident * (double) juce::SystemStats::getPageSize() / (1024.0 * 1024.0);
}

// Runs the message loop for the given time, sleeping between events.
void runMessageLoop (double milliseconds)
{
    const double end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    while (juce::Time::getMillisecondCounterHiRes() < end)
        juce::dispatchNextMessageOnSystemQueue (false); // the meters' 16 ms timer wakes it at least that often
}

// Runs the loop until it has gone `quiet` milliseconds without a slice of 50 ms overrunning by more than 100 ms
// (a long paint), within `limit` milliseconds.
void settle (double quiet, double limit)
{
    const double start = juce::Time::getMillisecondCounterHiRes();
    double calmSince = start;
    for (;;)
    {
        const double t0 = juce::Time::getMillisecondCounterHiRes();
        if (t0 - calmSince >= quiet || t0 - start >= limit)
            return;
        runMessageLoop (50.0);
        if (juce::Time::getMillisecondCounterHiRes() - t0 > 150.0)
            calmSince = juce::Time::getMillisecondCounterHiRes();
    }
}

double threadCpuSeconds()
{
    timespec ts {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ts);
    return (double) ts.tv_sec + (double) ts.tv_nsec * 1e-9;
}

// Plays a tone whose level swings slowly, in real time, so the meters move while the editor is measured.
class Tone_Player : public juce::Thread
{
public:
    explicit Tone_Player (QM_Plugin_Template& p)
        : juce::Thread ("bench audio")
        , processor (p)
    {
    }

    void run() override
    {
        constexpr int block = 512;
        constexpr double rate = 48000.0;
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        double phase = 0.0, t = 0.0;
        while (!threadShouldExit())
        {
            const float gain = (float) (0.5 + 0.45 * std::sin (t));
            t += 0.02;
            for (int i = 0; i < block; ++i)
            {
                const float x = gain * (float) std::sin (phase);
                phase += juce::MathConstants<double>::twoPi * 220.0 / rate;
                buffer.setSample (0, i, x);
                buffer.setSample (1, i, x);
            }
            processor.processBlock (buffer, midi);
            wait ((int) (1000.0 * block / rate));
        }
    }

private:
    QM_Plugin_Template& processor;
};

// Arguments: 0 for silent meters or 1 for a tone playing through the processor; the scale in percent.
void BM_EditorIdle (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI framework;
    const auto folder = juce::File::createTempFile ("corvex_bench");
    folder.createDirectory();
    SupportPaths::setOverride ({ folder.getChildFile ("Documents"), folder.getChildFile ("config") });
    const bool windowed = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;

    for (auto _ : state)
    {
        QM_Plugin_Template processor;
        processor.optionsLoaded = true;
        processor.uiScaleSaved = (float) state.range (1) * 0.01f;
        const bool withAudio = state.range (0) != 0;
        Tone_Player player (processor);
        if (withAudio)
        {
            processor.prepareToPlay (48000.0, 512);
            player.startThread();
        }
        const double before = residentMegabytes();
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        if (windowed)
        {
            editor->addToDesktop (0);
            editor->setVisible (true);
        }
        else
            editor->createComponentSnapshot (editor->getLocalBounds());
        settle (1500.0, 20000.0); // start timer, first paints, decoding
        state.counters["editor_MB"] = residentMegabytes() - before;

        const double cpu0 = threadCpuSeconds();
        const auto wall0 = juce::Time::getMillisecondCounterHiRes();
        runMessageLoop (10000.0);
        const double cpu = threadCpuSeconds() - cpu0;
        const double wall = (juce::Time::getMillisecondCounterHiRes() - wall0) * 0.001;
        state.counters["idle_cpu_percent"] = 100.0 * cpu / wall;
        state.counters["windowed"] = windowed ? 1 : 0;
        state.counters["editor_width"] = editor->getWidth();
        editor.reset();
        if (withAudio)
        {
            player.stopThread (2000);
            processor.releaseResources();
        }
    }
    SupportPaths::setOverride ({});
    folder.deleteRecursively();
}
} // namespace

BENCHMARK (BM_EditorIdle)
    ->Args ({ 0, 100 })
    ->Args ({ 1, 100 })
    ->Args ({ 0, 200 })
    ->Args ({ 1, 200 })
    ->Iterations (1)
    ->Unit (benchmark::kSecond);
BENCHMARK_MAIN();
