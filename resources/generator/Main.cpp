// Writes the impulse responses and noise loops that the build embeds: generator <output folder>.
#include "resources/generator/NoiseLoops.h"
#include "resources/Resource.h"
#include "resources/generator/Responses.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdio>

namespace
{
// Writes samples as a one-channel WAV at the given bit depth, storing a non-empty description in
// the BWAV description field. Returns false when the file cannot be opened, when no writer is
// made, or when the write fails.
bool writeWav (const juce::File& file, const std::vector<float>& samples, int sampleRate, int bits,
               const juce::String& description)
{
    // Deleted first because a JUCE FileOutputStream on an existing file appends to it.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    if (!stream->openedOk())
        return false;

    juce::StringPairArray metadata;
    if (description.isNotEmpty())
        metadata.set (juce::WavAudioFormat::bwavDescription, description);

    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream.get(), sampleRate, 1, bits, metadata, 0));
    if (writer == nullptr)
        return false;
    // Released only once a writer exists; on the earlier return the unique_ptr still deletes the
    // stream.
    stream.release(); // the writer owns it now

    const float* channels[] = { samples.data() };
    return writer->writeFromFloatArrays (channels, 1, static_cast<int> (samples.size()));
}
} // namespace

int main (int argc, char** argv)
{
    using namespace corvex;
    // Exit code 2 means wrong usage and 1 means a file could not be created or written.
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }

    // createDirectory also succeeds when the folder already exists.
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    if (!folder.createDirectory())
    {
        std::fprintf (stderr, "cannot create %s\n", argv[1]);
        return 1;
    }

    for (int rateIndex = 0; rateIndex < ResourceNumber::numImpulseResponseRates; ++rateIndex)
    {
        const int rate = ResourceNumber::impulseResponseRates[rateIndex];
        for (int number = 1; number <= ResourceNumber::impulseResponsesPerRate; ++number)
        {
            // Splits number 1..18 into group and flavour, six flavours per group. Number 8 gives
            // group 1, flavour 1 and position 13, so at 44100 Hz the file is ir_44100_13.wav,
            // matching resource 500 + 13.
            const int group = (number - 1) / generator::numFlavours;
            const int flavour = (number - 1) % generator::numFlavours;
            const int position = ResourceNumber::impulseResponsePosition (number);
            const auto response = generator::designResponse (group, flavour, rateIndex);
            const auto name = juce::String::formatted ("ir_%d_%02d.wav", rate, position);

            if (!writeWav (folder.getChildFile (name), response.samples, rate, 32, response.description))
            {
                std::fprintf (stderr, "cannot write %s\n", name.toRawUTF8());
                return 1;
            }
        }
    }

    // The noise loops are written at 24 bits with no description.
    for (int i = 0; i < ResourceNumber::numNoiseRates; ++i)
    {
        const int rate = ResourceNumber::noiseRates[i];
        const auto name = juce::String::formatted ("noise_%d.wav", rate);
        if (!writeWav (folder.getChildFile (name), generator::makeNoiseLoop (rate), rate, 24, {}))
        {
            std::fprintf (stderr, "cannot write %s\n", name.toRawUTF8());
            return 1;
        }
    }
    return 0;
}
