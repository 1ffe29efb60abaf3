/*
 * Tests how trait score tables are written and read back. TraitScoreTableWriter writes a two-line
 * heading and fixed-width rows. readTraitScores takes the expected score of each row from a file.
 * readTraitScoreRows parses whole rows from text, using the given label width. The refusal tests
 * check both the kind of error and how many good rows came before it, for the file reader and the
 * whole-row reader alike.
 */
#include "estimation/core/trait_score_table.h"

#include "support/test_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <sstream>

namespace {

// With no labels, the subject number is right-aligned in ten columns and each score in fifteen.
// 1234567 has more than six significant digits, so it prints as 1.23457e+06.
TEST(TraitScoreTable, RowsWithoutLabelsCarrySubjectNumbers) {
    const TestFolder folder;
    const std::string file = folder.file("numbers.abi");
    TraitScoreTableWriter table(file);
    ASSERT_TRUE(table.isOpen());
    table.writeHeading(0);
    table.writeRow("", 0, 1, 23.0f, 22.56789f, -0.08f);
    table.writeRow("", 0, 12, 0.5f, 1234567.0f, 0.0f);
    ASSERT_TRUE(table.close());
    EXPECT_EQ(readFile(file), "                         Trait Scores\n"
                              "  Subj. No.  Actual Score   Expected Score  Display Score\n"
                              "         1             23        22.5679          -0.08\n"
                              "        12            0.5    1.23457e+06              0\n");
}

// Each value goes into the actual-score field, so its text must come out right-aligned in fifteen
// columns. The other two scores stay at 1 to keep the rest of the row fixed.
TEST(TraitScoreTable, NumbersInTheStreamsDefaultFormat) {
    // Six significant digits, the shorter notation, trailing zeros and point dropped.
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {
        {23.0f, "23"},
        {22.56789f, "22.5679"},
        {-0.08f, "-0.08"},
        {-0.0f, "-0"},
        {0.0001f, "0.0001"},
        {1.0e-5f, "1e-05"},
        {123456.0f, "123456"},
        {1234567.0f, "1.23457e+06"},
        {-3.0e38f, "-3e+38"},
        {1.0e-40f, "9.99995e-41"},
        // A table holds numbers only: a sum past the float range is held at its end.
        {std::numeric_limits<float>::infinity(), "3.40282e+38"},
        {-std::numeric_limits<float>::infinity(), "-3.40282e+38"},
        {std::numeric_limits<float>::quiet_NaN(), "0"},
        {-std::numeric_limits<float>::quiet_NaN(), "0"},
    };
    const TestFolder folder;
    for (const Case& c : cases) {
        const std::string file = folder.file("format.abi");
        TraitScoreTableWriter table(file);
        // The nine-digit subject number 123456789 takes the whole ten-column field except for one
        // leading blank.
        table.writeRow("", 0, 123456789, c.value, 1.0f, 1.0f);
        ASSERT_TRUE(table.close());
        // Pads the expected text to the fifteen-character field. For example, "23" gets thirteen
        // leading blanks.
        const std::string field(std::string(15 - std::string(c.text).size(), ' ') + c.text);
        EXPECT_EQ(readFile(file), " 123456789" + field + "              1              1\n")
            << c.text;
    }
}

// A four-character label is written as it stands, inner blanks included, and it takes the place of
// the subject number. The heading's indent grows with the label width: it is eight blanks here
// against two for unlabelled rows.
TEST(TraitScoreTable, RowsWithLabelsKeepTheirBlanks) {
    const TestFolder folder;
    const std::string file = folder.file("labels.abi");
    TraitScoreTableWriter table(file);
    table.writeHeading(4);
    table.writeRow("A  7", 4, 1, 2.0f, 3.0f, 1.5f);
    ASSERT_TRUE(table.close());
    EXPECT_EQ(readFile(file), "                         Trait Scores\n"
                              "        Subj. No.  Actual Score   Expected Score  Display Score\n"
                              "A  7                2              3            1.5\n");
}

TEST(TraitScoreTable, ReadsTheExpectedScoreOfEachRow) {
    const TestFolder folder;
    const std::string file = folder.file("read_back.abi");
    TraitScoreTableWriter table(file);
    table.writeHeading(4);
    table.writeRow("A  7", 4, 1, 2.0f, 3.25f, 1.5f);
    table.writeRow("    ", 4, 2, 5.0f, 4.5f, 2.0f);
    table.writeRow("Bob ", 4, 3, 1.0f, 1.0e-5f, -2.0f);
    ASSERT_TRUE(table.close());
    std::vector<float> scores;
    // The third number of each row is the expected score. A label that is blank all through, or
    // holds blanks, must not be counted as missing or extra fields.
    const TraitScoreReadResult result = readTraitScores(file, 3, scores);
    EXPECT_EQ(result.error, TraitScoreReadError::none);
    EXPECT_EQ(result.rowsRead, 3);
    EXPECT_EQ(scores, (std::vector<float>{3.25f, 4.5f, 1.0e-5f}))
        << "blanks inside or all through a label do not shift the rows";
}

// The first two lines are skipped as heading and the empty line is passed over. The label is the
// first four characters of each row, so "      5 4.5 2" yields the label "    " followed by the
// numbers 5, 4.5 and 2.
TEST(TraitScoreTable, RowsReadWholeKeepTheirLabelsAndNumbers) {
    const std::string table = "head\nhead\nA  7  2 3.25 1.5\n\n      5 4.5 2\nBob 1 1e-05 -2\n";
    std::vector<TraitScoreRow> rows;
    const TraitScoreReadResult result = readTraitScoreRows(table, 3, 4, rows);
    EXPECT_EQ(result.error, TraitScoreReadError::none);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].label, "A  7");
    EXPECT_EQ(rows[1].label, "    ");
    EXPECT_EQ(rows[2].label, "Bob ");
    EXPECT_EQ(rows[0].testScore, 2.0f);
    EXPECT_EQ(rows[1].expectedScore, 4.5f);
    EXPECT_EQ(rows[2].traitValue, -2.0f);
}

TEST(TraitScoreTable, BadTablesAreRefused) {
    const TestFolder folder;
    const std::string heading = "head\nhead\n";
    struct Case {
        const char* name;
        std::string text;
        TraitScoreReadError error;
        int32_t rowsRead;
    };
    // rowsRead counts the good rows read before the reader stopped. In "letters in a number", the
    // first row parses and the second fails, which gives 1. Rows beyond the subject count are not
    // read at all.
    const Case cases[] = {
        {"complete, extra rows ignored, blank line and CRLF passed over",
         heading + "1 2 3 4\r\n\n2 2 3.5 4\n3 1 1 1\n", TraitScoreReadError::none, 2},
        {"fewer rows than subjects", heading + "1 2 3 4\n", TraitScoreReadError::tooFewRows, 1},
        {"heading only", heading, TraitScoreReadError::tooFewRows, 0},
        {"empty file", "", TraitScoreReadError::tooFewRows, 0},
        {"letters in a number", heading + "1 2 3 4\n2 2 x3 4\n", TraitScoreReadError::notNumeric,
         1},
        {"trailing junk in a number", heading + "1 2 3.5q 4\n", TraitScoreReadError::notNumeric, 0},
        {"decimal comma", heading + "1 2 3,5 4\n", TraitScoreReadError::notNumeric, 0},
        {"not finite", heading + "1 2 nan 4\n", TraitScoreReadError::notNumeric, 0},
        {"too few fields", heading + "1 2\n", TraitScoreReadError::notNumeric, 0},
    };
    for (const Case& c : cases) {
        const std::string file = folder.file("bad.abi");
        writeFile(file, c.text);
        std::vector<float> scores;
        const TraitScoreReadResult result = readTraitScores(file, 2, scores);
        EXPECT_EQ(result.error, c.error) << c.name;
        EXPECT_EQ(result.rowsRead, c.rowsRead) << c.name;
        if (c.error == TraitScoreReadError::none) {
            // The third fields of "1 2 3 4" and "2 2 3.5 4" give 3 and 3.5.
            EXPECT_EQ(scores, (std::vector<float>{3.0f, 3.5f})) << c.name;
        }
        std::vector<TraitScoreRow> rows;
        // The same text read whole with a label width of 0 must fail the same way and stop at the
        // same row as the file reader.
        const TraitScoreReadResult whole = readTraitScoreRows(c.text, 2, 0, rows);
        EXPECT_EQ(whole.error, c.error) << c.name << ", read whole";
        EXPECT_EQ(whole.rowsRead, c.rowsRead) << c.name << ", read whole";
    }
    std::vector<float> scores;
    EXPECT_EQ(readTraitScores(folder.file("missing.abi"), 2, scores).error,
              TraitScoreReadError::cannotOpen);
}

} // namespace
