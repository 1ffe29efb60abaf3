/*
 * Tests the ways the Analyze step can end early, and checks what each leaves behind. The fixture
 * keeps the project bytes made in SetUp. expectProjectUnchanged compares against those bytes and
 * checks that the progress bar ended at 0, and expectNoReports checks for the two report files.
 * The cases cover a missing, short or foreign response file, a missing label file, options out of
 * range, unreadable trait score tables, weights too large to store, a "No" to the monotonicity
 * question, reports or a project that cannot be written, fits that cannot be solved, and damaged
 * project files. Most tests queue the UI script, call run(), then check that nothing changed.
 */
#include "step_test_support.h"

#include "estimation/core/work_files.h"
#include "project/project_file.h"
#include "project/test_scores.h"

#include <csignal>
#include <sys/resource.h>

namespace {

// Every way the Analyze step can end before it has stored its results leaves
// the project file byte for byte as it was.
class AnalyzeEnds : public StepTest {
protected:
    void SetUp() override {
        StepTest::SetUp();
        makeProject();
        // The snapshot is taken right after makeProject, before any step runs. Tests that analyse
        // or rewrite the project first take it again, so the comparison is against the state just
        // before the step under test.
        projectBefore = readFile(qv());
    }
    void expectProjectUnchanged() {
        EXPECT_EQ(readFile(qv()), projectBefore);
        // The bar must be back at 0 even though the step failed.
        EXPECT_EQ(ui.progressValues().back(), 0);
    }
    void expectNoReports() {
        // These are the expected score table and the numerical results file, as the messages in
        // ReportsThatCannotBeWrittenChangeNothing name them.
        EXPECT_FALSE(std::filesystem::exists(file(".out")));
        EXPECT_FALSE(std::filesystem::exists(file(".prb")));
    }
    // A trait score table whose expected scores are the test scores times
    // factor.
    void writeTraitScores(float factor) {
        QVScale scale;
        std::vector<QVItems> items;
        std::vector<QVOptions> options;
        // The project is read back to build the option table that computeTestScores needs to turn
        // the responses into one test score per subject.
        readProject(scale, items, options);
        const OptionTable table = optionTableOf(items, options);
        std::vector<float> scores;
        computeTestScores(file(".exo"), scale.numSubjects, table, -1, scores);
        // Two heading lines come first, then one row per subject: its number, 0, the scaled score,
        // and 0. std::to_string prints six decimals, so subject 3 with score 12 and factor -1
        // gives "3 0 -12.000000 0".
        std::string text = "heading\nheading\n";
        for (std::size_t s = 0; s < scores.size(); ++s) {
            text += std::to_string(s + 1) + " 0 " + std::to_string(factor * scores[s]) + " 0\n";
        }
        writeFile(file(".abi"), text);
    }

    std::string projectBefore;
};

TEST_F(AnalyzeEnds, ResponseFileMissingRetryAsksForAnotherAndCancelEnds) {
    // Moving the response file away, rather than deleting it, keeps it available for the tests
    // that choose it again after Retry.
    std::filesystem::rename(file(".exo"), file(".exo.moved"));
    openAnalyze();
    ui.expectMessage("Data file error")
        .expectText("Unable to open file " + file(".exo"))
        .expectButtons(MessageButtons::RetryCancel)
        .expectIcon(MessageIcon::Stop)
        .press(MessageResult::Retry);
    // Retry opens the NewFile dialog. A path that does not exist brings back the same error with
    // that path, and Cancel there ends the step.
    ui.expectFileDialog("NewFile").choose(dir.root + "/none.exo");
    ui.expectMessage("Data file error")
        .expectText("Unable to open file " + dir.root + "/none.exo")
        .press(MessageResult::Cancel);
    run();
    expectProjectUnchanged();
    expectNoReports();
}

TEST_F(AnalyzeEnds, RetryGoesOnWithTheFileChosen) {
    std::filesystem::rename(file(".exo"), file(".exo.moved"));
    openAnalyze();
    ui.expectMessage("Data file error").press(MessageResult::Retry);
    // Choosing the moved file lets the step go on to the options dialog, where Cancel ends it.
    ui.expectFileDialog("NewFile").choose(file(".exo.moved"));
    options().click("cb_Cancel");
    run();
    expectProjectUnchanged();
    expectNoReports();
}

TEST_F(AnalyzeEnds, ShortResponseFile) {
    // The project expects 20 responses for each of 300 subjects, so removing a single byte is
    // enough to make the file too short.
    std::filesystem::resize_file(file(".exo"), std::filesystem::file_size(file(".exo")) - 1);
    openAnalyze();
    expectError("Response file " + file(".exo") +
                " is too short: it must hold 20 responses for each of 300 subjects");
    run();
    expectProjectUnchanged();
}

// A file that is not the project's response file, chosen after Retry or standing at its place,
// ends the step: no report, the project as it was, the bar at 0.
TEST_F(AnalyzeEnds, ResponseFileOfAnotherSize) {
    const std::string responses = readFile(file(".exo"));
    // One extra byte makes the file longer than 20 × 300 responses, which marks it as belonging to
    // another project.
    writeFile(file(".exo"), responses + "a");
    openAnalyze();
    expectError("Response file " + file(".exo") +
                " is not this project's response file: it holds more than the 20 responses for "
                "each of 300 subjects");
    run();
    expectProjectUnchanged();
    expectNoReports();

    // Second route: with the file gone, Retry picks the .dat file, which is also longer and gets
    // the same message under its own path.
    std::filesystem::remove(file(".exo"));
    openAnalyze();
    ui.expectMessage("Data file error").press(MessageResult::Retry);
    ui.expectFileDialog("NewFile").choose(file(".dat"));
    expectError("Response file " + file(".dat") +
                " is not this project's response file: it holds more than the 20 responses for "
                "each of 300 subjects");
    run();
    expectProjectUnchanged();
    expectNoReports();
}

TEST_F(AnalyzeEnds, LabelFileMissing) {
    std::filesystem::remove(file(".lab"));
    openAnalyze();
    expectError("Unable to open LABfile");
    run();
    expectProjectUnchanged();
}

TEST_F(AnalyzeEnds, CancelInTheOptionsDialog) {
    openAnalyze();
    options().type("NvalBox", "77").click("cb_Cancel");
    run();
    expectProjectUnchanged();
    expectNoReports();
    // The typed 77 must not reach the form's member when the dialog is cancelled.
    EXPECT_EQ(main->form<AnalyseForm>().displayValuesText, "51")
        << "Cancel keeps the members as they were";
}

TEST_F(AnalyzeEnds, OptionsThatCannotBeAnalysed) {
    struct Case {
        const char* points;
        const char* smoothing;
        const char* lower;
        const char* upper;
        const char* message;
    };
    // Each case crosses one bound. The point count must be positive, at most 101 and at least 3.
    // Text that is not a number, such as "abc", counts as a smoothing value that is not positive.
    // The lower limit must be below the upper.
    const Case cases[] = {
        {"0", "0.35", "-2.5", "2.5", "Number of display values is not positive."},
        {"102", "0.35", "-2.5", "2.5", "Number of display values > 101"},
        {"2", "0.35", "-2.5", "2.5", "Number of display values is less than 3."},
        {"51", "0", "-2.5", "2.5", "Smoothing parameter is not positive."},
        {"51", "-0.5", "-2.5", "2.5", "Smoothing parameter is not positive."},
        {"51", "abc", "-2.5", "2.5", "Smoothing parameter is not positive."},
        {"51", "0.35", "2", "-2", "Lower limit must be below upper limit."},
    };
    // All cases share one fixture. Each must leave the project as it was, so the next case starts
    // from the same file.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        openAnalyze();
        options()
            .type("NvalBox", c.points)
            .type("HBox", c.smoothing)
            .type("SNLowerLimit", c.lower)
            .type("SNUpperLimit", c.upper)
            .click("cb_OK");
        expectError(c.message);
        run();
        expectProjectUnchanged();
        expectNoReports();
    }
}

TEST_F(AnalyzeEnds, TestScoresWithoutVariation) {
    const std::string responses = readFile(file(".exo"));
    // Blanks of the same length pass the size checks, but every subject then gets the same test
    // score.
    writeFile(file(".exo"), std::string(responses.size(), ' '));
    openAnalyze();
    options().click("cb_OK");
    expectError("There is no variation in test scores");
    run();
    expectProjectUnchanged();
}

TEST_F(AnalyzeEnds, TraitScoreTablesThatCannotBeRead) {
    struct Case {
        std::string text; // empty: no table
        std::string message;
    };
    const std::string heading = "head\nhead\n";
    std::string twoRows = heading + "1 3 4.5 0\n2 3 5.5 0\n";
    // An empty text means no table is written at all. The second case has two rows for 300
    // subjects, and the third adds a row whose score is not a number.
    const Case cases[] = {
        {"", "Unable to open SCRfile"},
        {twoRows, "Trait score file " + file(".abi") + " has scores for 2 of the 300 subjects"},
        {twoRows + "3 3 x 0\n",
         "Trait score file " + file(".abi") + ": the scores of subject 3 are not numbers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The table is removed before each case so that one case's table does not carry over into
        // the next.
        std::filesystem::remove(file(".abi"));
        if (!c.text.empty()) {
            writeFile(file(".abi"), c.text);
        }
        openAnalyze();
        // InputCheck makes the step read the trait score table, which is where these failures come
        // from.
        options().check("InputCheck", true).click("cb_OK");
        expectError(c.message);
        run();
        expectProjectUnchanged();
    }
}

// Weights whose expected score or score variance leaves the thousandths in 32 bits the project
// holds them in end the step with nothing written; large weights within that range analyse.
TEST_F(AnalyzeEnds, WeightsBeyondWhatTheProjectHolds) {
    struct Weight {
        int32_t option; // of item 1; -1 for its correct option
        float value;
    };
    struct Case {
        const char* name;
        std::vector<Weight> weights;
        bool analysed;
    };
    // The range in the message is the 32-bit integer range in thousandths: 2147483647 thousandths
    // is 2147483.647. A single weight of 1000 on the correct option still fits and analyses.
    const Case cases[] = {
        {"expected score", {{1, 5000000.0f}}, false},
        {"variance", {{0, 0.0f}, {1, 3000.0f}, {2, 6000.0f}, {3, 9000.0f}}, false},
        {"weights of 1e30 and -1e30", {{0, 1e30f}, {1, -1e30f}}, false},
        {"within the range", {{-1, 1000.0f}}, true},
    };
    const std::string message =
        "The option weights give an expected score or a score variance beyond what the project "
        "can hold (-2147483.648 to 2147483.647): make the weights smaller in the Edit step";
    const std::string made = projectBefore;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts again from the made project, so weights from one case do not add to the
        // next. The snapshot is taken again after the weights are rewritten.
        writeFile(qv(), made);
        QVScale scale;
        std::vector<QVItems> items;
        std::vector<QVOptions> optionRecords;
        readProject(scale, items, optionRecords);
        for (const Weight& w : c.weights) {
            // An option of -1 stands for item 1's correct option. itemOptionIndex maps the item's
            // option k to its index in the option records.
            const int32_t k = w.option < 0 ? items[0].correctOption : w.option;
            optionRecords[static_cast<std::size_t>(items[0].itemOptionIndex[k])].weight = w.value;
        }
        ASSERT_EQ(rewriteProjectRecords(qv(), scale, items, optionRecords),
                  ProjectWriteError::none);
        projectBefore = readFile(qv());
        openAnalyze();
        options().check("MonotoneCheck", true).click("cb_OK");
        if (c.analysed) {
            expectAnalyzeFinished();
            run();
            EXPECT_TRUE(readScale().analyzed);
            // A successful analysis rewrites the project, so the unchanged checks below do not
            // apply to this case.
            continue;
        }
        expectError(message);
        run();
        expectProjectUnchanged();
        expectNoReports();
    }
}

TEST_F(AnalyzeEnds, NotMonotoneAnsweredNo) {
    // A factor of -1 reverses the order of the trait scores, so the expected score falls as the
    // trait rises and the monotonicity question appears.
    writeTraitScores(-1.0f);
    openAnalyze();
    options().check("InputCheck", true).click("cb_OK");
    // The message quotes the current smoothing value, here the suggested 0.35.
    ui.expectMessage("Monotonicity Check")
        .expectText("Expected score function not monotone.  It is strongly recommended to stop "
                    "now, and redo the analyses with a larger smoothing parameter.  The current "
                    "value is 0.35.  Do you want to continue?")
        .expectButtons(MessageButtons::YesNo)
        .expectIcon(MessageIcon::Information)
        .press(MessageResult::No);
    run();
    expectProjectUnchanged();
    expectNoReports();
}

TEST_F(AnalyzeEnds, NotMonotoneAnsweredYesGoesOn) {
    writeTraitScores(-1.0f);
    openAnalyze();
    options().check("InputCheck", true).click("cb_OK");
    ui.expectMessage("Monotonicity Check").press(MessageResult::Yes);
    expectAnalyzeFinished();
    run();
    EXPECT_TRUE(readScale().analyzed);
}

// A report that cannot be written ends the step with its own message: no question, no
// "Finished" box, the project and every earlier report as they were, nothing left beside them.
TEST_F(AnalyzeEnds, ReportsThatCannotBeWrittenChangeNothing) {
    // Analysing first leaves reports in place, so the test can prove that a failed second run
    // leaves them byte for byte.
    analyze();
    projectBefore = readFile(qv());
    const std::string table = readFile(file(".out"));
    const std::string results = readFile(file(".prb"));
    struct Case {
        const char* name;
        const char* blocked; // a folder of its name stands where the report goes
        std::string message;
    };
    const Case cases[] = {
        {"table", ".out", "Unable to write the expected score table " + file(".out")},
        {"results", ".prb", "Unable to write the numerical results file " + file(".prb")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string moved = file(c.blocked) + ".moved";
        // The report is moved aside and a folder of the same name made in its place, so the write
        // fails. The folder is removed and the report moved back before the reports are compared.
        std::filesystem::rename(file(c.blocked), moved);
        std::filesystem::create_directory(file(c.blocked));
        openAnalyze();
        options().click("cb_OK");
        expectError(c.message);
        run();
        EXPECT_EQ(readFile(qv()), projectBefore);
        std::filesystem::remove(file(c.blocked));
        std::filesystem::rename(moved, file(c.blocked));
        EXPECT_EQ(readFile(file(".out")), table);
        EXPECT_EQ(readFile(file(".prb")), results);
        // stagedBeside finding nothing means no staged copy of either report was left next to it.
        EXPECT_TRUE(stagedBeside(file(".out")).empty());
        EXPECT_TRUE(stagedBeside(file(".prb")).empty());
    }
    {
        // Every report fits but the numerical results file: a full disk part-way.
        const FileSizeLimit limit(static_cast<rlim_t>(results.size() / 2));
        ASSERT_TRUE(limit.applied());
        openAnalyze();
        options().click("cb_OK");
        expectError("Unable to write the numerical results file " + file(".prb"));
        run();
    }
    EXPECT_EQ(readFile(qv()), projectBefore);
    EXPECT_EQ(readFile(file(".out")), table);
    EXPECT_EQ(readFile(file(".prb")), results);
    EXPECT_TRUE(stagedBeside(file(".prb")).empty());
}

TEST_F(AnalyzeEnds, TraitScaleFitFails) {
    // Limits far outside the data and a very wide kernel: the normal equations
    // of the trait scale cannot be solved.
    openAnalyze();
    options()
        .type("HBox", "900")
        .type("SNLowerLimit", "-999")
        .type("SNUpperLimit", "999")
        .click("cb_OK");
    // Yes to the monotonicity question lets the step go on to the fit that fails.
    ui.expectMessage("Monotonicity Check").press(MessageResult::Yes);
    expectError("Unable to compute logistic-quadratic pars. in std. norm. case");
    run();
    expectProjectUnchanged();
    expectNoReports();
}

TEST_F(AnalyzeEnds, ExpectedScoreScaleFitFails) {
    // Items of one option each, all chosen by everyone: the expected score is
    // flat, so it has no spread to standardise by.
    QVScale scale;
    // The project is built by hand: 50 subjects, three items with one option each, and option
    // record i belonging to item i.
    scale.stampYear = 2026;
    scale.numSubjects = 50;
    scale.numItems = 3;
    scale.numOptions = 3;
    scale.numEvalPoints = 51;
    scale.projectPath = path;
    std::vector<QVItems> items(3);
    std::vector<QVOptions> optionRecords(3);
    for (int32_t i = 0; i < 3; ++i) {
        items[i].numItemOptions = 1;
        items[i].correctOption = 0;
        items[i].itemOptionIndex[0] = i;
        optionRecords[i].optionCode = 'A';
        optionRecords[i].frequency = 50;
        optionRecords[i].weight = 1.0f;
    }
    std::filesystem::remove(qv());
    ASSERT_EQ(writeNewProject(qv(), scale, items, optionRecords), ProjectWriteError::none);
    // 150 bytes are 50 subjects × 3 items, all answering 'A'.
    writeFile(file(".exo"), std::string(150, 'A'));
    writeFile(file(".lab"), "");
    std::string table = "head\nhead\n";
    for (int s = 0; s < 50; ++s) {
        // The trait scores cycle through 0 to 16, so only the expected score lacks spread.
        table += std::to_string(s + 1) + " 3 " + std::to_string(s % 17) + " 0\n";
    }
    writeFile(file(".abi"), table);
    projectBefore = readFile(qv());
    openAnalyze();
    options().check("InputCheck", true).click("cb_OK");
    ui.expectMessage("Monotonicity Check").press(MessageResult::Yes);
    expectError("Unable to compute logistic-quadratic pars. in exp. score case");
    run();
    expectProjectUnchanged();
    expectNoReports();
}

TEST_F(AnalyzeEnds, RewriteThatFailsPartWayKeepsTheProject) {
    // Room for the reports but not for the rewritten project.
    analyze();
    const std::size_t reports =
        std::max(readFile(file(".out")).size(), readFile(file(".prb")).size());
    const std::string analysed = readFile(qv());
    // The limit of reports + 1 bytes must let both reports be written but stop the larger
    // rewritten project, and this assert makes sure the sizes allow that.
    ASSERT_LT(reports + 1, analysed.size());
    // The unanalysed project is put back and the reports removed, so the limited run starts from
    // the state the fixture made.
    writeFile(qv(), projectBefore);
    std::filesystem::remove(file(".out"));
    std::filesystem::remove(file(".prb"));
    {
        const FileSizeLimit limit(static_cast<rlim_t>(reports + 1));
        ASSERT_TRUE(limit.applied());
        openAnalyze();
        options().click("cb_OK");
        expectError("Unable to open file in QVScale::fileput");
        run();
    }
    expectProjectUnchanged();
    expectNoReports();
    EXPECT_FALSE(readScale().analyzed);
    // The folder is scanned for a ".rewrite" working copy or a staged report left by the failed
    // rewrite.
    for (const auto& entry : std::filesystem::directory_iterator(dir.root)) {
        EXPECT_EQ(entry.path().string().find(".rewrite"), std::string::npos)
            << "no working copy is left behind";
        EXPECT_FALSE(isStagedFile(entry.path()))
            << "no report is left beside its place";
    }
}

// A project its owner made read-only opens and is analysed; the failure comes at the rewrite,
// and nothing is put in place.
TEST_F(AnalyzeEnds, ProjectThatCannotBeWrittenFailsAtTheWrite) {
    const UnwritableFile readOnly(qv());
    // The test is skipped when UnwritableFile could not make the project unwritable.
    if (!readOnly.made())
        GTEST_SKIP() << "this system lets every file be written";
    openAnalyze();
    options().click("cb_OK");
    expectError("Unable to open file in QVScale::fileput");
    run();
    expectProjectUnchanged();
    expectNoReports();
}

TEST_F(AnalyzeEnds, ProjectFilesThatAreNotProjects) {
    struct Case {
        const char* name;
        std::function<std::string(const std::string&)> damage;
        std::string message;
    };
    const Case cases[] = {
        {"text file", [](const std::string&) { return std::string("Quorvane data\n1 2 3\n"); },
         "File is not a .qv file"},
        {"empty file", [](const std::string&) { return std::string(); }, "File is not a .qv file"},
        {"cut inside the header record",
         [](const std::string& bytes) { return bytes.substr(0, 300); },
         "Unable to open file in QVScale::fileget"},
        {"cut inside the option records",
         [](const std::string& bytes) { return bytes.substr(0, bytes.size() - 500); },
         "Unable to open inpfile in QVOptions::fileget"},
        {"item count out of range",
         [](const std::string& bytes) {
             std::string damaged = bytes;
             // numItems follows the stamp, the flag and the three texts.
             const std::size_t texts = damaged.find('\0', 27);
             const std::size_t second = damaged.find('\0', texts + 1);
             const std::size_t third = damaged.find('\0', second + 1);
             damaged.replace(third + 5, 4, "\xff\xff\x00\x01", 4);
             return damaged;
         },
         openMessages::damagedCounts},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case damages the bytes of the original project, not the previous case's output.
        const std::string damaged = c.damage(projectBefore);
        writeFile(qv(), damaged);
        openAnalyze();
        expectError(c.message);
        run();
        // The damaged file must stay exactly as written, since a failed open writes nothing back.
        EXPECT_EQ(readFile(qv()), damaged);
        expectNoReports();
    }
}

} // namespace
