// The open editor at rest: CPU of the message thread while it shows for 10 s at 1.0x, and the memory the open editor
// adds (resident size after its first paints, minus before). Run under xvfb-run for a real window; without a
// display the editor is rendered once into an image instead and the idle figure covers no window painting.
#include "editor/PluginEditor.h"
#include "platform/Support_Paths.h"
#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <fstream>

namespace
{
double residentMegabytes()
{
    std::ifstream statm ("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return (double) resident * (double) juce::SystemStats::getPageSize() / (1024.0 * 1024.0);
}

double threadCpuSeconds()
{
    timespec ts {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ts);
    return (double) ts.tv_sec + (double) ts.tv_nsec * 1e-9;
}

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
        processor.uiScaleSaved = 1.0f;
        const double before = residentMegabytes();
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        if (windowed)
        {
            editor->addToDesktop (0);
            editor->setVisible (true);
        }
        else
            editor->createComponentSnapshot (editor->getLocalBounds());
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1500); // start timer, first paints, decoding
        state.counters["editor_MB"] = residentMegabytes() - before;

        const double cpu0 = threadCpuSeconds();
        const auto wall0 = juce::Time::getMillisecondCounterHiRes();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10000);
        const double cpu = threadCpuSeconds() - cpu0;
        const double wall = (juce::Time::getMillisecondCounterHiRes() - wall0) * 0.001;
        state.counters["idle_cpu_percent"] = 100.0 * cpu / wall;
        state.counters["windowed"] = windowed ? 1 : 0;
        editor.reset();
    }
    SupportPaths::setOverride ({});
    folder.deleteRecursively();
}
} // namespace

BENCHMARK (BM_EditorIdle)->Iterations (1)->Unit (benchmark::kSecond);
BENCHMARK_MAIN();
