// Every embedded picture against the table: exact size, film-strip frame count, unused numbers transparent.
#include "resources/Resource.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <cmath>

namespace
{
// One row of the tab-separated picture table; unused rows keep their frame geometry but get a 1 by
// 1 size and one frame.
struct Row
{
    int number, width, height, frames;
    double frameWidth, frameHeight;
    bool used;
};

// Reads the file named by CORVEX_PICTURE_TABLE, skips its first line as a header, and drops any
// line with fewer than six cells.
std::vector<Row> readTable()
{
    const juce::File file (CORVEX_PICTURE_TABLE);
    juce::StringArray lines;
    file.readLines (lines);
    std::vector<Row> rows;
    for (int i = 1; i < lines.size(); ++i)
    {
        auto cells = juce::StringArray::fromTokens (lines[i], "\t", "");
        if (cells.size() < 6)
            continue;
        // A width cell of "unknown" marks a number with no real picture, so its width, height and
        // frame count become 1 while frame width and height are still read.
        const bool used = cells[1] != "unknown";
        rows.push_back ({ cells[0].getIntValue(), used ? cells[1].getIntValue() : 1, used ? cells[2].getIntValue() : 1,
                          used ? cells[3].getIntValue() : 1, cells[4].getDoubleValue(), cells[5].getDoubleValue(),
                          used });
    }
    return rows;
}
} // namespace

TEST (Embedded_Pictures, EveryPictureHasTheSizeAndFramesOfTheTable)
{
    const auto rows = readTable();
    // A wrong row count stops the test before any picture is compared.
    ASSERT_EQ (rows.size(), 400u);
    juce::PNGImageFormat png;
    for (const auto& row : rows)
    {
        SCOPED_TRACE ("picture " + std::to_string (row.number));
        const auto item = corvex::resource (row.number);
        ASSERT_TRUE (item.isValid());
        // With false, the stream reads the embedded bytes in place instead of copying them.
        juce::MemoryInputStream in (item.data, item.size, false);
        const auto image = png.decodeImage (in);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), row.width);
        EXPECT_EQ (image.getHeight(), row.height);
        if (!row.used)
        {
            // An unused picture is checked only for a transparent top-left pixel.
            EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
            continue;
        }
        // A strip is its frames stacked top to bottom.
        EXPECT_EQ (image.getWidth(), (int) row.frameWidth);
        // Frame height may be fractional; 81 frames of 7.4 give 599.4, which is within half a
        // pixel of a 599-row image.
        EXPECT_NEAR (row.frames * row.frameHeight, image.getHeight(), 0.5);
        EXPECT_TRUE (image.hasAlphaChannel());
    }
}

TEST (Embedded_Pictures, AudioResourcesStillResolveBesideThePictures)
{
    EXPECT_TRUE (corvex::resource (corvex::ResourceNumber::fontMono).isValid());
    EXPECT_TRUE (corvex::resource (corvex::ResourceNumber::impulseResponseBase).isValid());
    EXPECT_TRUE (corvex::resource (corvex::ResourceNumber::noiseBase).isValid());
    // A negative number yields an invalid item rather than a fault.
    EXPECT_FALSE (corvex::resource (-1).isValid());
    EXPECT_FALSE (corvex::resource (450).isValid());
}
