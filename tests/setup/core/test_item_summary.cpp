/*
 * Checks the plain-text item report written beside a project: a starred header with the two
 * titles, the omit characters and the counts, then one block per item with its type, correct
 * option, option table of code, label, weight and frequency, and its omit frequency.
 * writeItemSummary writes the text that formatItemSummary builds, and returns false when the file
 * cannot be created.
 */
#include "setup/core/item_summary.h"

#include "support/test_files.h"

#include <gtest/gtest.h>

namespace {

// Only code, weight and frequency are set; every other field keeps its default.
QVOptions optionOf(char code, float weight, int32_t frequency) {
    QVOptions option;
    option.optionCode = code;
    option.weight = weight;
    option.frequency = frequency;
    return option;
}

// The expected text shows the rules the report keeps: option numbers restart at 1 for each item,
// the five options are shown two then three as the item counts say, a multiple-choice key of 0
// prints as 1 while a scale item prints None whatever its correctOption, and "Number of options"
// is the size of the whole option list.
TEST(WriteItemSummary, WritesTheCountsAndOneBlockPerItem) {
    QVScale scale;
    scale.title1 = "exam1 data";
    scale.title2 = "Second line";
    scale.omitChars = " 9";
    scale.numSubjects = 123;
    // Item labels are left default, and print as a blank field before "Item Label".
    std::vector<QVItems> items(2);
    items[0].itemType = 'M';
    items[0].numItemOptions = 2;
    items[0].correctOption = 0;
    items[0].omittedCount = 4;
    items[1].itemType = 'S';
    items[1].numItemOptions = 3;
    items[1].correctOption = 2;
    items[1].omittedCount = 0;
    // The weight 1234567 shows the printed form of a large weight: 1.23457e+06 fills its column
    // and runs against the label column.
    const std::vector<QVOptions> options = {optionOf('a', 1, 100), optionOf('b', 0, 19),
                                            optionOf('1', 2.5f, 1), optionOf('2', 0.5f, 22),
                                            optionOf('3', 1234567, 100)};
    const TestFolder folder;
    const std::string file = folder.file("exam1.itm");
    // ASSERT stops the test here, so the file is never compared after a failed write.
    ASSERT_TRUE(writeItemSummary(file, scale, items, options));
    const std::string stars(78, '*');
    // Each block line is padded to a fixed width and closed with a bar, so trailing blanks are
    // part of the expected text.
    EXPECT_EQ(readFile(file), stars +
                                  "\n"
                                  "exam1 data\n"
                                  "Second line\n"
                                  " 9                   Omit characters                         \n"
                                  "   123              Number of examinees or respondents      \n"
                                  "     2              Number of test or scale items           \n"
                                  "     5              Number of options                       \n" +
                                  stars +
                                  "\n"
                                  "********  Item    1  **********\n"
                                  "                     Item Label        |\n"
                                  "Multiple choice       Item Type        |\n"
                                  "1                Correct Option        |\n"
                                  " 2            Number of Options        |\n"
                                  "                                       |\n"
                                  "Option Data Label Weight  Freq.        |\n"
                                  " 1        a     a      1    100        |\n"
                                  " 2        b     b      0     19        |\n"
                                  "Item omit frequency           4        |\n"
                                  "********  Item    2  **********\n"
                                  "                     Item Label        |\n"
                                  "Scale                 Item Type        |\n"
                                  "None             Correct Option        |\n"
                                  " 3            Number of Options        |\n"
                                  "                                       |\n"
                                  "Option Data Label Weight  Freq.        |\n"
                                  " 1        1     1    2.5      1        |\n"
                                  " 2        2     2    0.5     22        |\n"
                                  " 3        3     31.23457e+06    100        |\n"
                                  "Item omit frequency           0        |\n");
}

// Twelve default items and options are enough to reach a two-digit item number, which must still
// sit in the banner with the stars after it.
TEST(WriteItemSummary, WideItemNumbersWidenTheLine) {
    QVScale scale;
    std::vector<QVItems> items(12);
    std::vector<QVOptions> options(12);
    const std::string text = formatItemSummary(scale, items, options);
    EXPECT_NE(text.find("********  Item   12  **********\n"), std::string::npos);
}

// A folder already standing at the report's name, and a parent folder that does not exist, both
// make the write return false.
TEST(WriteItemSummary, UncreatableFileGivesFalse) {
    const TestFolder dir;
    std::filesystem::create_directory(dir.file("exam.itm"));
    EXPECT_FALSE(writeItemSummary(dir.file("exam.itm"), QVScale(), {}, {}));
    EXPECT_FALSE(writeItemSummary(dir.file("missing/exam.itm"), QVScale(), {}, {}));
}

} // namespace
