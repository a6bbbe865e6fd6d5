/*
 * Reads the tab-separated picture table into a vector of 400 entries indexed by picture number.
 * The first line is skipped as a header and blank lines are ignored; every other row needs at
 * least seven cells, with the number first and the description seventh. A second cell of "unknown"
 * keeps the entry's unused 1x1 defaults. Any bad row, or any number from 0 to 399 left unseen,
 * empties the result and sets error.
 */
#include "resources/generator/art/Picture_Table.h"

namespace corvex::art
{
std::vector<Picture_Entry> readPictureTable (const juce::File& table, juce::String& error)
{
    juce::StringArray lines;
    table.readLines (lines);
    std::vector<Picture_Entry> entries (400);
    std::vector<bool> seen (entries.size(), false);

    for (int i = 1; i < lines.size(); ++i)
    {
        if (lines[i].trim().isEmpty())
            continue;
        auto cells = juce::StringArray::fromTokens (lines[i], "\t", "");
        if (cells.size() < 7)
        {
            error = "row " + juce::String (i + 1) + " has too few columns";
            return {};
        }
        const int number = cells[0].getIntValue();
        if (number < 0 || number >= (int) entries.size() || seen[(size_t) number])
        {
            error = "row " + juce::String (i + 1) + " has a bad or repeated number";
            return {};
        }
        seen[(size_t) number] = true;
        Picture_Entry e;
        e.number = number;
        e.depicts = cells[6];
        if (cells[1] != "unknown")
        {
            e.used = true;
            e.width = cells[1].getIntValue();
            e.height = cells[2].getIntValue();
            e.frames = cells[3].getIntValue();
            e.frameWidth = cells[4].getDoubleValue();
            e.frameHeight = cells[5].getDoubleValue();
            // Only used rows are checked: width 1 to 4096, height 1 to 65536 and at least one
            // frame, while frameWidth and frameHeight are taken as given.
            if (e.width <= 0 || e.height <= 0 || e.frames <= 0 || e.width > 4096 || e.height > 65536)
            {
                error = "row " + juce::String (i + 1) + " has a bad size";
                return {};
            }
        }
        entries[(size_t) number] = e;
    }
    for (size_t n = 0; n < seen.size(); ++n)
        if (!seen[n])
        {
            error = "picture " + juce::String ((int) n) + " is missing from the table";
            return {};
        }
    return entries;
}
} // namespace corvex::art
