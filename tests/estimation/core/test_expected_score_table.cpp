/*
 * Checks the text table that writeExpectedScoreTable writes from parallel vectors of points,
 * expected totals, variances and slopes. The table has five heading lines, then one row per point
 * with index, quantile, function, slope and standard error in fixed-width fields. Expected totals
 * and variances are thousandths, so the function column is expected / 1000 and the error is
 * sqrt(variance / 1000). Each test writes into a TestFolder file and reads it back as text.
 */
#include "estimation/core/expected_score_table.h"

#include "support/test_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <vector>

namespace {

TEST(ExpectedScoreTable, WritesHeadingAndRowsInStreamFormat) {
    const TestFolder folder;
    const std::string file = folder.file("table_rows.out");
    // 12.3456789 prints with six significant digits as 12.3457, and 1234567890 / 1000 prints as
    // 1.23457e+06, eleven characters, so it overruns its field and joins the quantile.
    const std::vector<float> points{-2.0f, 0.0f, 12.3456789f};
    const std::vector<int32_t> expected{12345, 2000, 1234567890};
    // A variance of 4000 gives an error of sqrt(4) = 2, and 1 gives sqrt(0.001) = 0.0316228.
    const std::vector<int32_t> variance{4000, 1, 0};
    const std::vector<float> slope{0.0001f, 1500.25f, 2.0f};
    EXPECT_TRUE(writeExpectedScoreTable(points, expected, variance, slope, file));
    EXPECT_EQ(readFile(file), "\n"
                              "Test Characteristic Function or Expected Total Score Function\n"
                              "\n"
                              "Item  Quantile   Function    Slope  Std. Error\n"
                              "\n"
                              "    0        -2    12.345    0.0001         2\n"
                              "    1         0         2   1500.25 0.0316228\n"
                              "    2   12.34571.23457e+06         2         0\n");
}

TEST(ExpectedScoreTable, NegativeVarianceWritesZero) {
    const TestFolder folder;
    const std::string file = folder.file("table_negative.out");
    const std::vector<float> points{-1.0f, 0.0f, 1.0f};
    const std::vector<int32_t> expected{1000, 2000, 3000};
    // The -1 at point 1 is written as an error of 0 rather than failing, and row 2 still follows.
    const std::vector<int32_t> variance{1000, -1, 4000};
    const std::vector<float> slope{1000.0f, 1000.0f, 1000.0f};
    EXPECT_TRUE(writeExpectedScoreTable(points, expected, variance, slope, file));
    const std::string text = readFile(file);
    EXPECT_NE(text.find("    1         0         2      1000         0\n"), std::string::npos);
    EXPECT_NE(text.find("    2         1         3      1000         2\n"), std::string::npos)
        << "the table goes on after the negative variance";
}

TEST(ExpectedScoreTable, ValuesThatAreNotFiniteAreWrittenAsNumbers) {
    const TestFolder folder;
    const std::string file = folder.file("table_not_finite.out");
    // The NaN quantile is written as 0, and the slope of minus infinity as the lowest finite
    // float, -3.40282e+38, which overruns its field.
    const std::vector<float> points{std::numeric_limits<float>::quiet_NaN()};
    const std::vector<int32_t> expected{1000};
    const std::vector<int32_t> variance{1000};
    const std::vector<float> slope{-std::numeric_limits<float>::infinity()};
    EXPECT_TRUE(writeExpectedScoreTable(points, expected, variance, slope, file));
    const std::string text = readFile(file);
    EXPECT_NE(text.find("    0         0         1-3.40282e+38         1\n"), std::string::npos)
        << text;
}

TEST(ExpectedScoreTable, FiftyOnePointsGiveFiftySixLines) {
    const TestFolder folder;
    const std::string file = folder.file("table_51.out");
    std::vector<float> points(51);
    for (int i = 0; i < 51; ++i) {
        // Point 25 is set to exactly 0 so that its row's quantile reads 0, whatever -2 + 0.08 × 25
        // rounds to in float.
        points[i] = i == 25 ? 0.0f : -2.0f + 0.08f * static_cast<float>(i);
    }
    const std::vector<int32_t> expected(51, 5000);
    const std::vector<int32_t> variance(51, 1000);
    const std::vector<float> slope(51, 0.0f);
    EXPECT_TRUE(writeExpectedScoreTable(points, expected, variance, slope, file));
    std::istringstream lines(readFile(file));
    std::vector<std::string> all;
    for (std::string line; std::getline(lines, line);) {
        all.push_back(line);
    }
    ASSERT_EQ(all.size(), 56u);
    EXPECT_EQ(all[5].substr(0, 5), "    0");
    EXPECT_EQ(all[30].substr(0, 15), "   25         0");
    EXPECT_EQ(all[55].substr(0, 5), "   50");
}

TEST(ExpectedScoreTable, UnwritableFileReportsFalse) {
    const TestFolder folder;
    const std::vector<float> points{0.0f};
    const std::vector<int32_t> values{0};
    // The file lies in a folder that does not exist: the writer reports false and does not create
    // the folder.
    EXPECT_FALSE(writeExpectedScoreTable(points, values, values, points,
                                         folder.file("no_such_folder/table.out")));
    EXPECT_FALSE(std::filesystem::exists(folder.file("no_such_folder")));
}

} // namespace
