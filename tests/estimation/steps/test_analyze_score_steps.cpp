/*
 * Runs the New, Analyze and Score steps end to end and checks the files they write.
 * expectResultsStructure checks the fixed layout of the numerical results file for a given point
 * count. The first test analyses a new project with the suggested options, scores it, and then
 * analyses it again from the written trait scores. The second test runs the same Analyze and Score
 * twice and requires identical files apart from the time line.
 */
#include "step_test_support.h"

#include "estimation/core/trait_score_table.h"

namespace {

// Lines of the numerical results file in its fixed places: the point count on
// line 4, and the first real list (8 to a line) from line 6.
void expectResultsStructure(const std::vector<std::string>& lines, int32_t n) {
    ASSERT_GT(lines.size(), 20u);
    // The point count is right-aligned in three columns, so 51 gets a leading blank and 101 gets
    // none.
    EXPECT_EQ(lines[3],
              (n < 100 ? " " : "") + std::to_string(n) + "    Number of evaluation points");
    EXPECT_EQ(lines[4], " Standard normal display values");
    // The values are printed 8 to a line, 10 characters each, over n/8 + 1 lines, and the last
    // line holds n % 8 values. For 51 that is seven lines, the last 30 characters long. For 48 the
    // seventh line is empty.
    const std::size_t realLines = static_cast<std::size_t>(n / 8) + 1;
    for (std::size_t k = 0; k < realLines; ++k) {
        const std::size_t expected = k + 1 < realLines ? 80 : static_cast<std::size_t>(n % 8) * 10;
        EXPECT_EQ(lines[5 + k].size(), expected) << "line " << 6 + k << ": " << lines[5 + k];
    }
    EXPECT_EQ(lines[5 + realLines], " Density values for standard normal score");
    // Each item's option curves: 16 to a line and one more line.
    const std::size_t curveLines = static_cast<std::size_t>(n / 16) + 1;
    std::size_t curves = 0;
    for (std::size_t at = 0; at < lines.size(); ++at) {
        if (lines[at].rfind("Option", 0) == 0) {
            ++curves;
            // A curve's values start three lines after its "Option" line.
            const std::size_t first = at + 3;
            ASSERT_LE(first + curveLines, lines.size());
            EXPECT_EQ(lines[first + curveLines - 1].size(), static_cast<std::size_t>(n % 16) * 5);
            // The line after a curve must begin the next option, the next item or the standard
            // error block, which proves the curve has exactly curveLines lines.
            EXPECT_TRUE(lines[first + curveLines].rfind("Option", 0) == 0 ||
                        lines[first + curveLines].rfind("Item", 0) == 0 ||
                        lines[first + curveLines].rfind("Standard error", 0) == 0)
                << lines[first + curveLines];
        }
    }
    EXPECT_GT(curves, 0u);
}

class AnalyzeAndScore : public StepTest {};

TEST_F(AnalyzeAndScore, NewAnalyzeScoreAndAnalyzeAgainWithInputScores) {
    newProject();
    openAnalyze();
    options()
        .expectText("NvalBox", "51")
        .expectText("HBox", "0.35")
        .expectText("SNLowerLimit", "-2.5")
        .expectText("SNUpperLimit", "2.5")
        .expectChecked("InputCheck", false)
        .click("cb_OK");
    expectAnalyzeFinished();
    run();
    const std::vector<int> progress = ui.progressValues();
    const std::vector<int> phases{10, 30, 40, 50, 60, 70, 80, 90, 100, 0};
    ASSERT_GE(progress.size(), phases.size());
    // Only the last ten values are compared: the nine phases of the analysis and the fall back to
    // 0.
    EXPECT_EQ(std::vector<int>(progress.end() - static_cast<std::ptrdiff_t>(phases.size()),
                               progress.end()),
              phases);

    const std::vector<std::string> table = readLines(file(".out"));
    // Five heading lines come before one row per point, so 51 points give 56 lines, row 0 sits at
    // index 5 with -2.5, and point 25 at index 30 is 0. With 48 points there are 53 lines.
    ASSERT_EQ(table.size(), 56u);
    EXPECT_EQ(table[1], "Test Characteristic Function or Expected Total Score Function");
    EXPECT_EQ(table[3], "Item  Quantile   Function    Slope  Std. Error");
    EXPECT_EQ(table[5].substr(0, 15), "    0      -2.5");
    EXPECT_EQ(table[30].substr(0, 15), "   25         0");
    const std::vector<std::string> results = readLines(file(".prb"));
    EXPECT_EQ(results[0], "exam data");
    EXPECT_EQ(results[1], "");
    expectResultsStructure(results, 51);

    QVScale scale = readScale();
    EXPECT_TRUE(scale.analyzed);
    EXPECT_EQ(scale.numEvalPoints, 51);
    EXPECT_EQ(scale.smoothing, 0.35f);
    EXPECT_EQ(scale.traitValues[25], 0.0f);
    EXPECT_GT(scale.expectedScoreCurve[50], scale.expectedScoreCurve[0]);

    score();
    const std::vector<std::string> abi = readLines(file(".abi"));
    // The file holds two headings and one row per subject.
    ASSERT_EQ(abi.size(), static_cast<std::size_t>(numSubjects) + 2);
    EXPECT_EQ(abi[0], "                         Trait Scores");
    EXPECT_EQ(abi[1], "        Subj. No.  Actual Score   Expected Score  Display Score");
    EXPECT_EQ(abi[2].substr(0, 6), "S001  ");
    EXPECT_EQ(abi[5].substr(0, 6), "S 04  ") << "labels keep their blanks";
    EXPECT_EQ(ui.progressValues().back(), 0);

    std::vector<float> expectedScores;
    ASSERT_EQ(readTraitScores(file(".abi"), numSubjects, expectedScores).error,
              TraitScoreReadError::none);
    for (float value : expectedScores) {
        // The curve is divided by 1000 before the comparison, with 1e-3 of slack, so the expected
        // scores are checked to lie between the curve's two ends.
        EXPECT_GE(value, scale.expectedScoreCurve[0] / 1000.0f - 1e-3f);
        EXPECT_LE(value, scale.expectedScoreCurve[50] / 1000.0f + 1e-3f);
    }

    openAnalyze();
    // InputCheck is unchecked again on reopening. Ticking it makes this second analysis use the
    // trait scores written by Score.
    options()
        .expectChecked("InputCheck", false)
        .type("NvalBox", "48")
        .check("InputCheck", true)
        .click("cb_OK");
    expectAnalyzeFinished();
    run();
    expectResultsStructure(readLines(file(".prb")), 48);
    EXPECT_EQ(readLines(file(".out")).size(), 53u);
    scale = readScale();
    EXPECT_TRUE(scale.analyzed);
    EXPECT_EQ(scale.numEvalPoints, 48);
}

TEST_F(AnalyzeAndScore, SameOptionsGiveIdenticalFiles) {
    makeProject();
    // Against rest scores the expected score of these data dips at the lowest
    // points; the user goes on.
    auto analyzeAgainstRestScores = [this] {
        openAnalyze();
        options().check("RestCheck", true).check("MonotoneCheck", true).click("cb_OK");
        ui.expectMessage("Monotonicity Check").press(MessageResult::Yes);
        expectAnalyzeFinished();
        run();
    };
    analyzeAgainstRestScores();
    score();
    const std::string table = readFile(file(".out"));
    std::vector<std::string> results = readLines(file(".prb"));
    const std::string project = readFile(qv());
    const std::string traitScores = readFile(file(".abi"));

    analyzeAgainstRestScores();
    score();
    EXPECT_EQ(readFile(file(".out")), table);
    std::vector<std::string> again = readLines(file(".prb"));
    ASSERT_EQ(again.size(), results.size());
    EXPECT_EQ(again[2].rfind("Time: ", 0), 0u);
    again[2] = results[2];
    EXPECT_EQ(again, results);
    EXPECT_EQ(readFile(qv()), project);
    EXPECT_EQ(readFile(file(".abi")), traitScores);
}

} // namespace
