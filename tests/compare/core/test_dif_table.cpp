/*
 * Checks the text that writeDifTable prints for a list of items and their DifStatistics. Each test
 * prints through table() under two fixed titles. It then compares the whole text, or single lines
 * from lines(), against the layout: the reference block first, then one block per focal group.
 */
#include "compare/core/dif_table.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// correct is a zero-based option index: correct 1 stars the second option, and correct 3 of four
// stars the fourth.
QVItems item(char type, int32_t numOptions, int32_t correct) {
    QVItems record;
    record.itemType = type;
    record.numItemOptions = numOptions;
    record.correctOption = correct;
    return record;
}

std::string table(const std::vector<QVItems>& items, const DifStatistics& statistics) {
    std::ostringstream out;
    writeDifTable(out, "Grade 10 mathematics", "Spring form", items, statistics);
    return out.str();
}

// The titles, the table's heading and the reference block's heading.
const std::string referenceHeading = "Grade 10 mathematics\n"
                                     "Spring form\n"
                                     "DIF Statistics (* indicates right answer)\n"
                                     "\n"
                                     "           Reference Group (Composite DIF)\n"
                                     "Item  Option  Composite DIF\n"
                                     "\n";

// getline drops each newline, so a text ending in one gives no empty last entry and the
// hundred-item line count stays exact.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        result.push_back(line);
    }
    return result;
}

TEST(DifTable, ReferenceAndFocalBlocks) {
    // A multiple-choice item keyed on its second option, a two-option item,
    // a scale item and a two-option item whose key is none of its options.
    const std::vector<QVItems> items{item('M', 3, 1), item('M', 2, 1), item('S', 2, 0),
                                     item('M', 2, 5)};
    // difValues is laid out group by group, one value per option of every item: 3 + 2 + 2 + 2 = 9
    // for the reference, then 9 for the focal group from offset 9.
    DifStatistics statistics(2, items);
    const std::vector<float> composite{0.012f, 0.25f, 0.0f, 0.1f, 0.2f, 0.05f, 0.06f, 0.3f, 0.4f};
    const std::vector<float> focal{-0.052f, 0.125f, 0.0f, 0.01f, -0.02f, 0.5f, -1.5f, 0.3f, 0.4f};
    for (std::size_t s = 0; s < composite.size(); ++s) {
        statistics.difValues[s] = composite[s];
        statistics.difValues[composite.size() + s] = focal[s];
    }
    // There is one error per group and item; the first four are the reference's and are never
    // printed. Focal items 1 to 4 take 0.0455, 0.011, 0.5 and 0, and 0.0455 prints as 0.045 on
    // each option line of item 1.
    statistics.difStandardErrors = {0.0f, 0.0f, 0.0f, 0.0f, 0.0455f, 0.011f, 0.5f, 0.0f};

    // Item 2 holds 0.1 and 0.2, and its single line prints 0.200, its keyed second option. Item 4
    // holds 0.3 and 0.4, but its key 5 matches no option and it shows 0.000. The scale item 3
    // lists each option with no star.
    EXPECT_EQ(table(items, statistics), referenceHeading + " 1\n"
                                                           "        1      0.012\n"
                                                           "        2*     0.250\n"
                                                           "        3      0.000\n"
                                                           "  2             0.200\n"
                                                           " 3\n"
                                                           "        1      0.050\n"
                                                           "        2      0.060\n"
                                                           "  4             0.000\n"
                                                           "\n"
                                                           "           Focal Group 1\n"
                                                           "Item  Option  DIF    Std. Error\n"
                                                           "\n"
                                                           " 1\n"
                                                           "        1     -0.052  0.045\n"
                                                           "        2*     0.125  0.045\n"
                                                           "        3      0.000  0.045\n"
                                                           "  2            -0.020  0.011\n"
                                                           " 3\n"
                                                           "        1      0.500  0.500\n"
                                                           "        2     -1.500  0.500\n"
                                                           "  4             0.000  0.000\n");
}

TEST(DifTable, ItemNumbersFromTenTakeOneBlankOfPad) {
    // Two-option items throughout, but for the scale items 9 and 10.
    std::vector<QVItems> items(100, item('M', 2, 0));
    // Items 9 and 10 take two lines each, number then option, and the other 98 take one each; with
    // seven heading lines that makes 109.
    items[8] = item('S', 1, 0);
    items[9] = item('S', 1, 0);
    const DifStatistics statistics(1, items);
    const std::vector<std::string> text = lines(table(items, statistics));
    ASSERT_EQ(text.size(), 7u + 98u + 4u);
    // Heading lines are text[0] to text[6]; up to item 9, item n is text[6 + n].
    EXPECT_EQ(text[14], "  8             0.000");
    EXPECT_EQ(text[15], " 9");
    EXPECT_EQ(text[16], "        1      0.000");
    EXPECT_EQ(text[17], " 10");
    // Under a two-digit item the option line starts one blank earlier, after seven blanks instead
    // of eight.
    EXPECT_EQ(text[18], "       1      0.000");
    // Two-digit numbers take one leading blank instead of two, so the value keeps its column.
    EXPECT_EQ(text[19], " 11             0.000");
    // Item 100 still takes one leading blank, so its value starts one column further right.
    EXPECT_EQ(text[108], " 100             0.000");
}

TEST(DifTable, ReferenceAloneHasOneBlock) {
    const std::vector<QVItems> items{item('M', 4, 3)};
    // One group prints only the reference block; values left as constructed print 0.000.
    EXPECT_EQ(table(items, DifStatistics(1, items)), referenceHeading + " 1\n"
                                                                        "        1      0.000\n"
                                                                        "        2      0.000\n"
                                                                        "        3      0.000\n"
                                                                        "        4*     0.000\n");
}

} // namespace
