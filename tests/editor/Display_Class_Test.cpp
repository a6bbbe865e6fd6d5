/*
 * Checks Display_Class::classify, which turns a work area's width and height into a named class, a
 * default scale and minimum and maximum window sizes. The window size is the base 1456 × 832 times
 * the scale, cast to int.
 */
#include "editor/Display_Class.h"

#include <gtest/gtest.h>

// Most expected scales are a factor times the height over 1456. Note Small uses 720/820 and
// Vertical uses its width. The pairs 2100x1100 and 2101x1101, and 1600x1000 and 1600x1001, pin
// class boundaries one pixel apart.
TEST (Display_Class, TableOfWorkAreas)
{
    const struct
    {
        int w, h;
        const char* name;
        double scale;
        int windowW, windowH, minW, minH, maxW, maxH;
    } cases[] = {
        { 1920, 1055, "Full HD", 1.022 * 1055 / 1456, 1078, 616, 518, 284, 1728, 915 },
        { 2560, 1415, "WQHD Over", 0.979 * 1415 / 1456, 1385, 791, 691, 382, 2304, 1203 },
        { 3440, 1415, "Wide", 0.95 * 1415 / 1456, 1344, 768, 619, 495, 1892, 1203 },
        { 1440, 875, "Note x820", 1.03 * 875 / 1456, 901, 515, 763, 262, 1353, 735 },
        { 1366, 720, "Note Small", 0.58 * 720 / 820, 741, 423, 723, 216, 1284, 580 },
        { 1080, 1895, "Vertical", 0.93 * 1080 / 1456, 1004, 573, 756, 341, 1047, 1611 },
        { 2100, 1100, "Full HD", 1.022 * 1100 / 1456, 1124, 642, 567, 297, 1890, 960 },
        { 2101, 1101, "WQHD Over", 0.979 * 1101 / 1456, 1077, 615, 567, 297, 1890, 936 },
        { 1850, 925, "Wide", 0.95 * 925 / 1456, 878, 502, 333, 323, 1017, 785 },
        { 1600, 1000, "Note x820", 1.03 * 1000 / 1456, 1030, 588, 847, 300, 1504, 860 },
        { 1600, 1001, "Note x1000", 1.02 * 1001 / 1456, 1021, 583, 847, 300, 1504, 861 },
        { 1456, 832, "Note x820", 1.03 * 832 / 1456, 856, 489, 771, 249, 1368, 692 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + "x" + juce::String (c.h));
        const auto d = Display_Class::classify (c.w, c.h);
        EXPECT_EQ (d.name, c.name);
        // defaultScale is a float, so the double expectation is met within 1e-6.
        EXPECT_NEAR (d.defaultScale, c.scale, 1e-6);
        // Truncation example: Full HD at 1055 has a scale of 1.022 × 1055 / 1456 ≈ 0.7405, giving
        // 1078 × 616.
        EXPECT_EQ ((int) (1456.0f * d.defaultScale), c.windowW);
        EXPECT_EQ ((int) (832.0f * d.defaultScale), c.windowH);
        EXPECT_EQ ((int) d.minWidth, c.minW);
        EXPECT_EQ ((int) d.minHeight, c.minH);
        EXPECT_EQ ((int) d.maxWidth, c.maxW);
        EXPECT_EQ ((int) d.maxHeight, c.maxH);
    }
}

TEST (Display_Class, DegenerateAreasStaySane)
{
    // Zero or negative sizes give the scale 1 and the name Unknown instead of a division by zero.
    for (auto [w, h] : { std::pair { 0, 0 }, { -5, 900 }, { 1920, 0 } })
    {
        const auto d = Display_Class::classify (w, h);
        EXPECT_EQ (d.defaultScale, 1.0f);
        EXPECT_EQ (d.name, "Unknown");
    }
    // Tiny and huge areas: the scale is clamped and no minimum exceeds its maximum.
    for (auto [w, h] : { std::pair { 100, 60 }, { 40, 400 }, { 30000, 20000 }, { 1, 1 } })
    {
        SCOPED_TRACE (juce::String (w) + "x" + juce::String (h));
        const auto d = Display_Class::classify (w, h);
        // Tiny and huge areas are clamped to a scale in [0.3, 5], and every size range stays
        // ordered.
        EXPECT_GE (d.defaultScale, 0.3f);
        EXPECT_LE (d.defaultScale, 5.0f);
        EXPECT_LE (d.minWidth, d.maxWidth);
        EXPECT_LE (d.minHeight, d.maxHeight);
        EXPECT_GE (d.maxHeight, 1.0f);
    }
}
