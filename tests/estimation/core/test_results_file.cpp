/*
 * Checks the text layout of the results file written by writeResultsFile. SmallProject builds a
 * scale and two items whose three options are stored one after another, item by item. The first
 * test compares a whole file line by line. expectStructure instead walks a file with n points and
 * checks how each value list wraps: 8 entries of width 10, 16 curve entries of width 5, or 10
 * standard-error entries of width 8 to a line. The remaining tests cover values that are not
 * finite, list lengths that divide evenly and a file that cannot be written.
 */
#include "estimation/core/results_file.h"

#include "support/test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <sstream>

namespace {

// Only the fields the header needs are filled. The month is given from 1 and stored from 0, and
// the year is stored as an offset from 1900, as std::tm requires.
std::tm timeOf(int hour, int minute, int day, int month, int year) {
    std::tm t{};
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_mday = day;
    t.tm_mon = month - 1;
    t.tm_year = year - 1900;
    return t;
}

// A project of two items: an 'M' item of two options and an 'S' item of one.
struct SmallProject {
    QVScale scale;
    std::vector<QVItems> items;
    std::vector<QVOptions> options;

    // For n points the trait values run from -1 upwards. The first n entries of testInformation
    // are 0.5 and the next n are 0.25, which the file shows as two separate information lists.
    explicit SmallProject(int32_t n) : items(2), options(3) {
        scale.title1 = "First title";
        scale.title2 = "Second title";
        scale.numEvalPoints = n;
        for (int32_t i = 0; i < n; ++i) {
            scale.traitValues[i] = static_cast<float>(i) - 1.0f;
            scale.testInformation[i] = 0.5f;
            scale.testInformation[n + i] = 0.25f;
        }
        scale.scoreReferenceValues = {1, 2, 3, 4, 5};
        scale.arcLengthReferenceValues = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f};
        items[0].numItemOptions = 2;
        items[0].itemTestCorrelation = 0.512345f;
        items[0].threePLDiscrimination = 1.25f;
        items[0].threePLDifficulty = -0.5f;
        items[0].threePLGuessing = 0.2f;
        items[1].itemType = 'S';
        items[1].numItemOptions = 1;
        for (int32_t i = 0; i < n; ++i) {
            options[0].optionCurve[i] = 100 * i;
            options[1].optionCurve[i] = 1000 - 100 * i;
            options[2].optionCurve[i] = 1000;
            items[0].expectedItemScoreSe[i] = 10 + i;
            items[1].expectedItemScoreSe[i] = 20 + i;
        }
        // Slots 0 to 2 appear on the std. normal line and slots 3 to 5 on the exp. score line of
        // option 1.
        options[0].logisticQuadraticCoefficients = {-1.5f, 2, 0, 10, -40, 0.125f};
    }
};

TEST(ResultsFile, WritesEverySectionInOrder) {
    const TestFolder folder;
    SmallProject project(3);
    const std::string file = folder.file("small.prb");
    ASSERT_TRUE(writeResultsFile(project.scale, project.items, project.options, file,
                                 timeOf(9, 5, 31, 7, 2001)));
    // The header shows the time and date without zero padding, month first. Lists the project
    // leaves unset are written as zeros.
    const std::vector<std::string> expected{
        "First title",
        "Second title",
        "Time: 9:5    Date: 7/31/2001",
        "  3    Number of evaluation points",
        " Standard normal display values",
        "        -1         0         1",
        " Density values for standard normal score",
        "         0         0         0",
        " Expected total score display variable values",
        "         0         0         0",
        " Density values for expected total score",
        "         0         0         0",
        " Arc length display variable values",
        "         0         0         0",
        " Density values for arc length",
        "         0         0         0",
        " Test information function for std. normal variable",
        "       0.5       0.5       0.5",
        " Test information function for exp. score variable",
        "      0.25      0.25      0.25",
        " Standard normal reference line values:",
        "     -1.64     -0.67         0      0.67      1.64",
        " Expected total score reference line values:",
        "         1         2         3         4         5",
        " Arc length reference line values:",
        "       0.1       0.2       0.3       0.4       0.5",
        " Values of option characteristic curves times 1000",
        "Item      1",
        "0.512345 Item biserial correlation",
        "    1.25      -0.5       0.2     Three-parameter logistic parameters",
        "Option   1",
        "      -1.5 2 0  Std. Normal Logistic-Quadratic coefficients",
        "        10 -40 0.125  Exp. Score  Logistic-Quadratic coefficients",
        "    0  100  200",
        "Option   2",
        "         0 0 0  Std. Normal Logistic-Quadratic coefficients",
        "         0 0 0  Exp. Score  Logistic-Quadratic coefficients",
        " 1000  900  800",
        "Item      2",
        "       0 Item biserial correlation",
        "       0         0         0     Three-parameter logistic parameters",
        "Option   1",
        "         0 0 0  Std. Normal Logistic-Quadratic coefficients",
        "         0 0 0  Exp. Score  Logistic-Quadratic coefficients",
        " 1000 1000 1000",
        "Standard error values times 1000",
        "Item      0",
        "      10      11      12",
        "Item      1",
        "      20      21      22",
    };
    EXPECT_EQ(readLines(file), expected);
}

// Lines of one value list of count entries, perLine to a line: the full lines
// and one more (empty when nothing remains).
void expectValueList(const std::vector<std::string>& lines, std::size_t& at, int count, int perLine,
                     int width) {
    // The loop runs while done <= count, so it reads count / perLine full lines and one more. That
    // last line has count % perLine entries and is empty when the division is exact; 51 entries at
    // 8 to a line give 6 full lines and one of 3 entries, 30 characters wide.
    for (int done = 0; done <= count; done += perLine) {
        const int onLine = std::min(perLine, count - done);
        ASSERT_LT(at, lines.size());
        EXPECT_EQ(lines[at].size(), static_cast<std::size_t>(onLine * width))
            << "line " << at + 1 << ": " << lines[at];
        ++at;
    }
}

void expectStructure(int32_t n, int fullRealLines, int fullCurveLines, int fullSeLines) {
    const TestFolder folder;
    SmallProject project(n);
    for (int32_t i = 0; i < n; ++i) {
        project.scale.traitValues[i] = 1.5f;
    }
    const std::string file = folder.file("structure_" + std::to_string(n) + ".prb");
    ASSERT_TRUE(writeResultsFile(project.scale, project.items, project.options, file,
                                 timeOf(0, 0, 1, 1, 2026)));
    const std::vector<std::string> lines = readLines(file);
    std::size_t at = 4;
    for (int list = 0; list < 8; ++list) {
        // Each of the eight lists is preceded by its heading line.
        ++at;
        const std::size_t before = at;
        expectValueList(lines, at, n, 8, 10);
        EXPECT_EQ(at - before, static_cast<std::size_t>(fullRealLines + 1));
    }
    // This skips the three reference-line headings, their three value lines and the curve heading.
    at += 7;
    for (const QVItems& item : project.items) {
        EXPECT_EQ(lines[at].substr(0, 4), "Item");
        // This skips the item line, the correlation line and the three-parameter line.
        at += 3;
        for (int k = 0; k < item.numItemOptions; ++k) {
            EXPECT_EQ(lines[at].substr(0, 6), "Option");
            // This skips the option line and its two coefficient lines.
            at += 3;
            const std::size_t before = at;
            expectValueList(lines, at, n, 16, 5);
            EXPECT_EQ(at - before, static_cast<std::size_t>(fullCurveLines + 1));
        }
    }
    EXPECT_EQ(lines[at++], "Standard error values times 1000");
    for (std::size_t t = 0; t < project.items.size(); ++t) {
        EXPECT_EQ(lines[at++], "Item   " + std::string(3, ' ') + std::to_string(t));
        const std::size_t before = at;
        expectValueList(lines, at, n, 10, 8);
        EXPECT_EQ(at - before, static_cast<std::size_t>(fullSeLines + 1));
    }
    // The standard errors must be the last thing in the file.
    EXPECT_EQ(at, lines.size());
}

// The correlation comes from the project file as it is, the rest from the analysis: the file
// holds numbers only, whatever they hold.
TEST(ResultsFile, ValuesThatAreNotFiniteAreWrittenAsNumbers) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    const TestFolder folder;
    SmallProject project(3);
    project.items[0].itemTestCorrelation = nan;
    project.items[0].threePLDifficulty = -inf;
    project.scale.traitReferenceValues[2] = inf;
    project.scale.testInformation[1] = nan;
    project.options[0].logisticQuadraticCoefficients[1] = inf;
    const std::string file = folder.file("not_finite.prb");
    ASSERT_TRUE(writeResultsFile(project.scale, project.items, project.options, file,
                                 timeOf(9, 5, 31, 7, 2001)));
    const std::vector<std::string> lines = readLines(file);
    const auto has = [&lines](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    // The NaN correlation is written as 0.
    EXPECT_TRUE(has("       0 Item biserial correlation"));
    // Minus infinity is written as the lowest finite float. It is wider than its field, so the
    // field's padding shrinks.
    EXPECT_TRUE(has("    1.25  -3.40282e+38       0.2     Three-parameter logistic parameters"));
    // The infinite reference value takes more than its 10 columns and runs into the value before
    // it.
    EXPECT_TRUE(has("     -1.64     -0.673.40282e+38      0.67      1.64"));
    EXPECT_TRUE(has("       0.5         0       0.5"));
    EXPECT_TRUE(has("      -1.5 3.40282e+38 0  Std. Normal Logistic-Quadratic coefficients"));
}

TEST(ResultsFile, FiftyOnePointsEndEachListWithAShortLine) {
    // With 51 points the lists have 6 full lines of 8, 3 of 16 and 5 of 10, and each ends with a
    // short line.
    expectStructure(51, 6, 3, 5);
}

TEST(ResultsFile, FortyEightPointsEndEachListWithAnEmptyLine) {
    const TestFolder folder;
    // 48 divides by 8 and by 16, so those lists end with an empty line. The standard errors have 4
    // full lines of 10 and a last line of 8.
    expectStructure(48, 6, 3, 4);
    SmallProject project(48);
    const std::string file = folder.file("empty_lines_48.prb");
    ASSERT_TRUE(writeResultsFile(project.scale, project.items, project.options, file,
                                 timeOf(23, 59, 9, 12, 2026)));
    const std::vector<std::string> lines = readLines(file);
    EXPECT_EQ(lines[2], "Time: 23:59    Date: 12/9/2026");
    EXPECT_EQ(lines[11], "") << "the standard normal values end with an empty line";
}

TEST(ResultsFile, UnwritableFileReportsFalse) {
    const TestFolder folder;
    SmallProject project(3);
    // Writing into a folder that does not exist must make the call return false.
    EXPECT_FALSE(writeResultsFile(project.scale, project.items, project.options,
                                  folder.file("no_such_folder/x.prb"), timeOf(0, 0, 1, 1, 2026)));
}

} // namespace
