// Writes the factory preset archive from the factory table: preset_bank <table.tsv> <archive.zip>.
// Each row is one preset in the units the editor shows; the parameters' own ranges and value texts turn them into the
// normalised values a preset file holds, and the archive holds the folder FactoryPreset_v1_0/ with one file per row.
#include "browser/Preset_File.h"
#include "processor/Constants.h"
#include "processor/ParameterLayout.h"
#include "resources/Resource.h"

#include <cstdio>

// The generator embeds nothing: the fonts the constants could load are never asked for here.
corvex::Resource corvex::resource (int) noexcept
{
    return {};
}

namespace
{
class Layout_Holder : public juce::AudioProcessor
{
public:
    Layout_Holder()
        : state (*this, nullptr, "Corvex_Param", getParameterLayout())
    {
    }
    const juce::String getName() const override { return "layout"; }
    void prepareToPlay (double, int) override { }
    void releaseResources() override { }
    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override { }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override { }
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override { }
    void getStateInformation (juce::MemoryBlock&) override { }
    void setStateInformation (const void*, int) override { }

    juce::AudioProcessorValueTreeState state;
};

// The normalised value of a cell: a number in the parameter's unit, or one of its value texts.
bool normalise (juce::RangedAudioParameter& parameter, const juce::String& cell, float& out)
{
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&parameter))
    {
        const int index = choice->choices.indexOf (cell);
        if (index < 0)
            return false;
        out = choice->convertTo0to1 ((float) index);
        return true;
    }
    if (auto* toggle = dynamic_cast<juce::AudioParameterBool*> (&parameter))
    {
        out = static_cast<juce::AudioProcessorParameter*> (toggle)->getValueForText (cell);
        return true;
    }
    if (!cell.containsOnly ("-+.0123456789") || cell.isEmpty())
        return false;
    const float value = cell.getFloatValue();
    const auto& range = parameter.getNormalisableRange();
    if (value < range.start || value > range.end)
        return false;
    out = parameter.convertTo0to1 (value);
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: %s <table.tsv> <archive.zip>\n", argv[0]);
        return 2;
    }
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto table = cwd.getChildFile (argv[1]);
    const auto output = cwd.getChildFile (argv[2]);

    juce::StringArray lines;
    table.readLines (lines);
    Layout_Holder holder;
    juce::StringArray header;
    juce::ZipFile::Builder zip;
    const juce::Time stamp (2024, 0, 1, 12, 0); // fixed, so the archive is the same on every build
    zip.addEntry (new juce::MemoryInputStream (nullptr, 0, false), 0, FactoryPreset_FolderName + "/", stamp);
    int count = 0;
    for (const auto& line : lines)
    {
        if (line.trim().isEmpty() || line.startsWithChar ('#'))
            continue;
        auto cells = juce::StringArray::fromTokens (line, "\t", "");
        if (header.isEmpty())
        {
            header = cells;
            for (int c = 1; c < header.size(); ++c)
                if (holder.state.getParameter (header[c]) == nullptr)
                {
                    std::fprintf (stderr, "unknown parameter %s\n", header[c].toRawUTF8());
                    return 1;
                }
            continue;
        }
        if (cells.size() != header.size())
        {
            std::fprintf (stderr, "row %s has %d cells, not %d\n", cells[0].toRawUTF8(), cells.size(), header.size());
            return 1;
        }
        const auto name = cells[0];
        // The default preset is the parameters' defaults, whatever its row says.
        const bool isDefault = name == "-Default-";
        Preset_File::Settings settings;
        for (auto* p : holder.getParameters())
        {
            auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p);
            const int column = header.indexOf (parameter->paramID);
            if (column < 0)
                continue;
            float value = parameter->getDefaultValue();
            if (!isDefault && !normalise (*parameter, cells[column].trim(), value))
            {
                std::fprintf (stderr, "%s: bad %s \"%s\"\n", name.toRawUTF8(), parameter->paramID.toRawUTF8(),
                              cells[column].toRawUTF8());
                return 1;
            }
            settings.emplace_back (parameter->paramID, value);
        }
        const auto text = Preset_File::toText (name, settings, "1.0.0");
        juce::MemoryOutputStream bytes;
        bytes.writeText (text, false, false, nullptr);
        zip.addEntry (new juce::MemoryInputStream (bytes.getMemoryBlock(), true), 9,
                      FactoryPreset_FolderName + "/" + name + "." + PATCH_EXTENSION, stamp);
        ++count;
    }
    output.getParentDirectory().createDirectory();
    output.deleteFile();
    juce::FileOutputStream out (output);
    if (!out.openedOk() || !zip.writeToStream (out, nullptr))
    {
        std::fprintf (stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf ("%d factory presets\n", count);
    return 0;
}
