/*
 * Tests reading a plot settings text file into pagespec and the defaults it keeps. The items are a
 * label, a character height, the plot height and width, the origin's x and y, and a font. Only the
 * first word of the label and font lines is kept, and a number followed by text still reads.
 */
#include "project/plot_layout.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

namespace {

struct Layout {
    int32_t charHeight;
    int32_t plotHeight;
    int32_t plotWidth;
    int32_t originX;
    int32_t originY;
    std::string font;
    std::string label;
};

Layout layoutOf(const pagespec& settings) {
    return {settings.getCharHeight(),   settings.getPlotHeight(),    settings.getPlotWidth(),
            settings.getOrigin().first, settings.getOrigin().second, settings.getFont(),
            settings.getLabel()};
}

// These are the defaults when nothing is read: a font padded with spaces to a fixed width and a
// label of 80 spaces.
const std::string defaultFont = "5.Courier          ";
const std::string defaultLabel(80, ' ');

} // namespace

TEST(PlotSettings, ReadingSettingsFiles) {
    struct Case {
        const char* name;
        const char* content;
        Layout expected;
    };
    // The cases show that each item takes the next word, skipping blank lines, and then the rest
    // of its line is skipped. So a blank first line moves every item up by one. A value that
    // cannot be read as a number leaves that item and every item after it at their defaults. A
    // trailing CR is not kept in the font.
    const Case cases[] = {
        {"complete with comments",
         "Screen plots\n7 char height\n300 height\n400 width\n20 30 origin\n8.MS Sans Serif\n",
         {7, 300, 400, 20, 30, "8.MS", "Screen"}},
        {"empty first line shifts every item",
         "\n7\n300\n400\n20 30\n6.Courier\n",
         {300, 400, 20, 6, 110, defaultFont, "7"}},
        {"non-numeric second line changes only the label",
         "Printer\nbig\n300\n400\n20 30\n6.Courier\n",
         {5, 250, 350, 60, 110, defaultFont, "Printer"}},
        {"file ends early", "Plotfile\r\n9\r\n", {9, 250, 350, 60, 110, defaultFont, "Plotfile"}},
        {"CR LF line ends",
         "Win\r\n4\r\n200\r\n300\r\n1 2\r\n5.Courier\r\n",
         {4, 200, 300, 1, 2, "5.Courier", "Win"}},
    };
    TestFolder dir;
    for (const Case& c : cases) {
        std::string file = dir.file("settings.txt");
        std::string content = c.content;
        writeFile(file, content);
        pagespec settings;
        EXPECT_TRUE(settings.readFromFile(file)) << c.name;
        Layout got = layoutOf(settings);
        EXPECT_EQ(got.charHeight, c.expected.charHeight) << c.name;
        EXPECT_EQ(got.plotHeight, c.expected.plotHeight) << c.name;
        EXPECT_EQ(got.plotWidth, c.expected.plotWidth) << c.name;
        EXPECT_EQ(got.originX, c.expected.originX) << c.name;
        EXPECT_EQ(got.originY, c.expected.originY) << c.name;
        EXPECT_EQ(got.font, c.expected.font) << c.name;
        EXPECT_EQ(got.label, c.expected.label) << c.name;
    }
}

TEST(PlotSettings, MissingFileKeepsTheDefaults) {
    pagespec settings;
    // A file that cannot be opened makes readFromFile return false and leaves every item at its
    // default.
    EXPECT_FALSE(settings.readFromFile("/nonexistent-folder/QVdisplay.txt"));
    Layout got = layoutOf(settings);
    EXPECT_EQ(got.charHeight, 5);
    EXPECT_EQ(got.plotWidth, 350);
    EXPECT_EQ(got.plotHeight, 250);
    EXPECT_EQ(got.originX, 60);
    EXPECT_EQ(got.originY, 110);
    EXPECT_EQ(got.font, defaultFont);
    EXPECT_EQ(got.label, defaultLabel);
}
