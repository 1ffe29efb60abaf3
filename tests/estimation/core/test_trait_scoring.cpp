/*
 * Tests scoreSubjects, which takes a project's response file (.exo) and label file (.lab), finds
 * each subject's point on the grid, writes the .abi trait score table and reports progress through
 * a callback. ScoredProject builds one two-option item on a three-point grid in its own folder,
 * and each test writes the two input files before scoring. The last test checks that response or
 * label files that do not match the header's counts stop scoring before any progress is reported
 * or any file is written.
 */
#include "estimation/core/trait_scoring.h"

#include "support/test_files.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// An analysed project of one two-option item on a three-point grid: option
// 'a' is likelier the higher the point.
struct ScoredProject {
    TestFolder folder;
    QVScale scale;
    std::vector<QVItems> items = std::vector<QVItems>(1);
    std::vector<QVOptions> options = std::vector<QVOptions>(2);

    // The expected score curve and option a's curve are both {100, 500, 900}. Option a has weight
    // 1 and is the correct option, and option b's curve mirrors option a's, so answering a points
    // upward and answering b points downward.
    ScoredProject(const std::string& name, int32_t numSubjects, int32_t numLabelChars) {
        scale.projectPath = folder.file(name);
        scale.numSubjects = numSubjects;
        scale.numItems = 1;
        scale.numLabelChars = numLabelChars;
        scale.numOptions = 2;
        scale.numEvalPoints = 3;
        scale.expectedScoreCurve = {100, 500, 900};
        scale.traitValues = {-1.5f, 0, 1.5f};
        items[0].numItemOptions = 2;
        items[0].correctOption = 0;
        options[0].optionCode = 'a';
        options[0].weight = 1;
        options[0].optionCurve = {100, 500, 900};
        options[1].optionCode = 'b';
        options[1].optionCurve = {900, 500, 100};
    }
};

// Three subjects answer "ab*". Subject A 1 answers a, giving an actual score of 1; the top point,
// whose curve value is 900, gives an expected score of 0.9; and the trait is 1.5. Subject B22
// answers b and lands at the bottom point: 0, 0.1 and -1.5. Subject C33 omits the item and stays
// at the middle point: 0, 0.5 and 0.
TEST(ScoreSubjects, RowsCarryTestScoreExpectedScoreAndTrait) {
    ScoredProject project("scored", 3, 3);
    writeFile(project.scale.projectPath + ".exo", "ab*");
    writeFile(project.scale.projectPath + ".lab", "A 1\nB22\nC33\n");
    std::vector<int> progress;
    EXPECT_EQ(scoreSubjects(project.scale, ReadableFile(project.scale.projectPath + ".exo"),
                            project.items, project.options,
                            [&](int value) { progress.push_back(value); }),
              TraitScoringResult::done);
    EXPECT_EQ(readFile(project.scale.projectPath + ".abi"),
              "                         Trait Scores\n"
              "       Subj. No.  Actual Score   Expected Score  Display Score\n"
              "A 1                1            0.9            1.5\n"
              "B22                0            0.1           -1.5\n"
              "C33                0            0.5              0\n");
    // With three subjects, only three progress values are reported, and the last one is 100.
    EXPECT_EQ(progress, (std::vector<int>{60, 90, 100}));
}

// Fifteen subjects yield only ten values, so a tenth that has already been shown is not reported
// again. A single subject reports 100 at once.
TEST(ScoreSubjects, ProgressShowsTheLargestTenthReachedAtEachSubject) {
    struct Case {
        int32_t numSubjects;
        std::vector<int> shown;
    };
    const Case cases[] = {
        {5, {30, 50, 70, 90, 100}},
        {15, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100}},
        {1, {100}},
    };
    for (const Case& c : cases) {
        ScoredProject project("progress", c.numSubjects, 0);
        writeFile(project.scale.projectPath + ".exo",
                  std::string(static_cast<std::size_t>(c.numSubjects), 'a'));
        writeFile(project.scale.projectPath + ".lab", "");
        std::vector<int> progress;
        ASSERT_EQ(scoreSubjects(project.scale, ReadableFile(project.scale.projectPath + ".exo"),
                                project.items, project.options,
                                [&](int value) { progress.push_back(value); }),
                  TraitScoringResult::done);
        EXPECT_EQ(progress, c.shown) << c.numSubjects << " subjects";
        const std::vector<std::string> rows = readLines(project.scale.projectPath + ".abi");
        // The table holds the two heading lines plus one row per subject.
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(c.numSubjects) + 2);
        // With no labels, the last row starts with its subject number right-aligned in ten
        // columns. For example, 15 becomes eight blanks followed by "15".
        EXPECT_EQ(rows.back().substr(0, 10),
                  std::string(10 - std::to_string(c.numSubjects).size(), ' ') +
                      std::to_string(c.numSubjects))
            << "rows without labels carry the subject number";
    }
}

} // namespace

// The response and label files are measured against the header's counts before anything is
// read, scored or written: nothing is made for subjects or labels the files do not hold, nor
// from a file laid out otherwise than the New step writes it.
TEST(ScoreSubjects, FilesThatDoNotFitTheCountsEndScoringBeforeAnythingIsMade) {
    // A 299-character label, used to check line lengths on long labels.
    const std::string label(299, 'x');
    struct Case {
        const char* what;
        int32_t numSubjects;
        int32_t numLabelChars;
        std::string responses;
        std::string labels;
        TraitScoringResult result;
    };
    // The last label may lack its line end. A CR LF ending, a label that is too long or too short,
    // a trailing character, extra labels and a blank line after the last label are all refused. A
    // count of 2147483647 subjects against three responses must also be refused.
    const Case cases[] = {
        {"one label short", 3, 299, "aba", label + "\n" + label + "\n",
         TraitScoringResult::labelsShort},
        {"last label without its line end", 3, 299, "aba", label + "\n" + label + "\n" + label,
         TraitScoringResult::done},
        {"responses short", 3, 0, "ab", "", TraitScoringResult::responsesNotTheProjects},
        {"subjects at the int32 maximum", 2147483647, 299, "aba", label + "\n",
         TraitScoringResult::responsesNotTheProjects},
        {"responses longer than the project's", 3, 0, "abab", "",
         TraitScoringResult::responsesNotTheProjects},
        {"labels saved with CR LF", 3, 3, "aba", "A 1\r\nB22\r\nC33\r\n",
         TraitScoringResult::labelsNotTheProjects},
        {"labels of more characters than the project's", 2, 3, "ab", "A 11\nB222\n",
         TraitScoringResult::labelsNotTheProjects},
        {"a label of fewer characters than the project's", 3, 3, "aba", "A 1\nB2\nC33\n",
         TraitScoringResult::labelsNotTheProjects},
        {"last label followed by another character", 3, 3, "aba", "A 1\nB22\nC33x",
         TraitScoringResult::labelsNotTheProjects},
        {"labels of a project of more subjects", 2, 3, "ab", "A 1\nB22\nC33\n",
         TraitScoringResult::labelsNotTheProjects},
        {"a blank line after the last label", 3, 3, "aba", "A 1\nB22\nC33\n\n",
         TraitScoringResult::labelsNotTheProjects},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScoredProject project("short", c.numSubjects, c.numLabelChars);
        const std::string& path = project.scale.projectPath;
        writeFile(path + ".exo", c.responses);
        writeFile(path + ".lab", c.labels);
        std::vector<int> progress;
        EXPECT_EQ(scoreSubjects(project.scale, ReadableFile(path + ".exo"), project.items,
                                project.options, [&](int value) { progress.push_back(value); }),
                  c.result);
        // The one accepted case writes two heading lines and three rows.
        if (c.result == TraitScoringResult::done) {
            EXPECT_EQ(readLines(path + ".abi").size(), 5u);
            continue;
        }
        // For a refused file, scoring must leave no trace: no progress value, no .abi file and
        // nothing staged beside it.
        EXPECT_TRUE(progress.empty());
        EXPECT_FALSE(std::filesystem::exists(path + ".abi"));
        EXPECT_TRUE(stagedBeside(path + ".abi").empty());
    }
}
