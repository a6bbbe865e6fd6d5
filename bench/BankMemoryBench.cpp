// Memory the image banks add to an open editor, in three steps of one process (decoded pictures are shared through the
// image cache and stay decoded, so the steps build on one another):
//   1. the banks as an open editor holds them (nine QM_Knob_Image and seven QM_BrowserImage owners): handles
//      only, nothing decoded;
//   2. the pictures of the main screen with the default models drawn (preamp "84", compressor "25", equaliser "84",
//      flavour "None", stereo LINE): every bank member plus the default models' pictures the panels decode themselves;
//   3. every picture decoded: every model visited, the flavour panel, the preset browser and the options menu opened.
// Counters: decoded pixels (exact, width x height x 4), the heap in use (malloc) and the resident set, each as the
// growth over the state before step 1, in MB; and the time each step takes to decode.
#include "resources/Resource.h"
#include "widgets/Picture_Cache.h"
#include "widgets/QM_BrowserImage.h"
#include "widgets/QM_Knob_Image.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <malloc.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <set>
#include <vector>

namespace
{
// Pictures the panels, the meters and the editor's layers decode themselves (outside the banks) for the default
// models, from resources/images.tsv: panel faces (new and aged), backdrop, top frame, the line/mic strip, panel plates,
// badges, the gain-reduction face and needle, the drive lamp, the push-button faces, the knob strips and scales.
const int defaultModelPictures[] = {
    98,  99,  110, 111, 112, 113, 114, 115, 128, 129, 130, 131, 132, 133, 236, 269, 272, 273, 274,
    275, 280, 282, 285, 286, 287, 288, 309, 310, 311, 312, 313, 314, 321, 322, 323, 324, 325, 326,
    327, 328, 351, 358, 361, 364, 365, 366, 367, 368, 374, 375, 376, 377, 378, 379, 380, 381,
};

size_t heapBytes()
{
    const auto m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

size_t residentBytes()
{
    std::ifstream statm ("/proc/self/statm");
    size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (size_t) sysconf (_SC_PAGESIZE);
}

double megabytes (double bytes)
{
    return bytes / (1024.0 * 1024.0);
}

struct Decoder
{
    std::set<int> decoded;
    size_t pixelBytes = 0;

    // Touches a picture's pixels, which decodes it once.
    void decode (int number)
    {
        const auto image = Picture_Cache::get (number);
        if (!image.isValid() || !decoded.insert (number).second)
            return;
        const juce::Image::BitmapData pixels (image, 0, 0, 1, 1);
        benchmark::DoNotOptimize (pixels.data);
        pixelBytes += (size_t) image.getWidth() * (size_t) image.getHeight() * 4;
    }
};

void BM_Bank_Memory (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI framework;
    for (auto _ : state)
    {
        state.PauseTiming();
        const double heap0 = (double) heapBytes(), resident0 = (double) residentBytes();
        std::vector<std::unique_ptr<QM_Knob_Image>> knobBanks;
        std::vector<std::unique_ptr<QM_BrowserImage>> browserBanks;
        for (int i = 0; i < 9; ++i)
            knobBanks.push_back (std::make_unique<QM_Knob_Image>());
        for (int i = 0; i < 7; ++i)
            browserBanks.push_back (std::make_unique<QM_BrowserImage>());
        state.counters["1_banks_heap_MB"] = megabytes ((double) heapBytes() - heap0);
        state.counters["1_banks_rss_MB"] = megabytes ((double) residentBytes() - resident0);
        Decoder decoder;
        state.ResumeTiming();

        auto started = juce::Time::getMillisecondCounterHiRes();
        for (const int n : QM_Knob_Image::resources)
            decoder.decode (n);
        for (const int n : defaultModelPictures)
            decoder.decode (n);
        state.PauseTiming();
        state.counters["2_default_decode_ms"] = juce::Time::getMillisecondCounterHiRes() - started;
        state.counters["2_default_pictures"] = (double) decoder.decoded.size();
        state.counters["2_default_pixels_MB"] = megabytes ((double) decoder.pixelBytes);
        state.counters["2_default_heap_MB"] = megabytes ((double) heapBytes() - heap0);
        state.counters["2_default_rss_MB"] = megabytes ((double) residentBytes() - resident0);
        state.ResumeTiming();

        started = juce::Time::getMillisecondCounterHiRes();
        for (int n = corvex::ResourceNumber::firstPicture; n < corvex::ResourceNumber::numPictures; ++n)
            decoder.decode (n);
        state.PauseTiming();
        state.counters["3_rest_decode_ms"] = juce::Time::getMillisecondCounterHiRes() - started;
        state.counters["3_all_pictures"] = (double) decoder.decoded.size();
        state.counters["3_all_pixels_MB"] = megabytes ((double) decoder.pixelBytes);
        state.counters["3_all_heap_MB"] = megabytes ((double) heapBytes() - heap0);
        state.counters["3_all_rss_MB"] = megabytes ((double) residentBytes() - resident0);
        state.ResumeTiming();
    }
}
} // namespace

// Once: the decoded pictures stay in the image cache for the life of the process.
BENCHMARK (BM_Bank_Memory)->Iterations (1)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
