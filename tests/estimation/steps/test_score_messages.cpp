/*
 * Tests the ways the Score step can end early. After a failed Score, the project, any earlier
 * trait score table and the space beside that table must be as they were. The fixture makes a
 * project in SetUp, and analyzeProject analyses it and then keeps the project bytes for
 * expectProjectUnchanged. The cases cover a project that is not analysed or has no evaluation
 * points, a table that cannot be created or written, damaged label files, and wrong response
 * files. The last test checks how the progress bar moves during a successful Score.
 */
#include "step_test_support.h"

#include "project/project_file.h"
#include "project/readable_file.h"

#include <functional>

namespace {

class ScoreEnds : public StepTest {
protected:
    void SetUp() override {
        StepTest::SetUp();
        makeProject();
    }
    void analyzeProject() {
        // Analysis rewrites the project, so the snapshot must be taken after it.
        analyze();
        projectBefore = readFile(qv());
    }
    void expectProjectUnchanged() { EXPECT_EQ(readFile(qv()), projectBefore); }

    std::string projectBefore;
};

TEST_F(ScoreEnds, ProjectNotAnalysed) {
    projectBefore = readFile(qv());
    openScore();
    expectError("Data in this file have not been analyzed.");
    run();
    expectProjectUnchanged();
    EXPECT_FALSE(std::filesystem::exists(file(".abi")));
}

TEST_F(ScoreEnds, AnalysedProjectWithoutEvaluationPoints) {
    analyzeProject();
    QVScale scale;
    std::vector<QVItems> items;
    std::vector<QVOptions> options;
    readProject(scale, items, options);
    // A project marked as analysed but with 0 evaluation points gets the same damaged-counts
    // message that opening a project gives.
    scale.numEvalPoints = 0;
    ASSERT_EQ(rewriteProjectRecords(qv(), scale, items, options), ProjectWriteError::none);
    projectBefore = readFile(qv());
    openScore();
    expectError(openMessages::damagedCounts);
    run();
    expectProjectUnchanged();
    EXPECT_FALSE(std::filesystem::exists(file(".abi")));
}

TEST_F(ScoreEnds, TableCannotBeCreated) {
    analyzeProject();
    // A folder standing at the table's name stops the table from being created.
    std::filesystem::create_directory(file(".abi"));
    openScore();
    expectError("Unable to open SCRfile");
    run();
    expectProjectUnchanged();
    EXPECT_TRUE(stagedBeside(file(".abi")).empty());
}

// After a finished Score, a second one that fails leaves the first table byte for byte, with
// nothing beside it and no "Finished" box.
TEST_F(ScoreEnds, FailuresLeaveTheEarlierTableAsItWas) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> damage;
        std::string message; // with @ for the project path
        std::function<void(const std::string&)> undo = {};
    };
    const std::string labels = "Unable to open LABfile";
    // The label file kept aside, and what change makes of it put in its place.
    const auto changeLabels = [](std::function<std::string(const std::string&)> change) {
        return [change](const std::string& p) {
            const std::string whole = readFile(p + ".lab");
            writeFile(p + ".lab.moved", whole);
            writeFile(p + ".lab", change(whole));
        };
    };
    const auto putLabelsBack = [](const std::string& p) {
        std::filesystem::rename(p + ".lab.moved", p + ".lab");
    };
    // Puts text in front of every line end of the label file, or takes away the character in
    // front of each when text is empty.
    const auto atLineEnds = [](const std::string& text) {
        return [text](const std::string& whole) {
            std::string changed;
            for (const char c : whole) {
                // With empty text, the character before each line end is removed. "S001\n" becomes
                // "S00\n", while "\r" gives "S001\r\n" and "x" gives "S001x\n".
                if (c == '\n' && text.empty())
                    changed.pop_back();
                else if (c == '\n')
                    changed += text;
                changed += c;
            }
            return changed;
        };
    };
    const std::string lineEnds = "Label file @.lab does not end its lines as the New step writes "
                                 "them, each after a label of 4 characters: line 1 ";
    const Case cases[] = {
        {"labels missing",
         [](const std::string& p) { std::filesystem::rename(p + ".lab", p + ".lab.moved"); },
         labels, putLabelsBack},
        {"labels short",
         changeLabels([](const std::string& whole) { return whole.substr(0, whole.size() / 2); }),
         "Label file @.lab holds fewer labels than the 300 subjects of the project", putLabelsBack},
        {"labels saved with CR LF", changeLabels(atLineEnds("\r")),
         lineEnds + "ends with CR LF, not LF alone", putLabelsBack},
        {"labels of more characters", changeLabels(atLineEnds("x")),
         lineEnds + "holds more than 4 characters", putLabelsBack},
        {"labels of fewer characters", changeLabels(atLineEnds("")),
         lineEnds + "holds 3 characters", putLabelsBack},
        {"labels of a project of more subjects",
         changeLabels([](const std::string& whole) { return whole + "S301\n"; }),
         "Label file @.lab is not this project's label file: it holds more than a label of 4 "
         "characters and its line end for each of 300 subjects",
         putLabelsBack},
        {"labels a folder",
         [](const std::string& p) {
             std::filesystem::rename(p + ".lab", p + ".lab.moved");
             std::filesystem::create_directory(p + ".lab");
         },
         notAFileMessage("@.lab", FileKind::folder),
         [](const std::string& p) {
             std::filesystem::remove(p + ".lab");
             std::filesystem::rename(p + ".lab.moved", p + ".lab");
         }},
    };
    analyzeProject();
    // The step is scored once so that a finished table exists to compare after each failure.
    score();
    const std::string table = readFile(file(".abi"));
    ASSERT_FALSE(table.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each damage function gets the project path without an extension and adds ".lab" itself.
        c.damage(path);
        std::string message = c.message;
        // The '@' is replaced by the project path, the same path the damage functions used.
        if (const std::size_t at = message.find('@'); at != std::string::npos)
            message.replace(at, 1, path);
        openScore();
        expectError(message);
        run();
        EXPECT_EQ(readFile(file(".abi")), table);
        EXPECT_TRUE(stagedBeside(file(".abi")).empty());
        if (c.undo)
            c.undo(path);
    }
    {
        // Half the table's size lets the write start and then fail part way.
        const FileSizeLimit limit(static_cast<rlim_t>(table.size() / 2));
        ASSERT_TRUE(limit.applied());
        openScore();
        expectError("Unable to write SCRfile " + file(".abi"));
        run();
    }
    EXPECT_EQ(readFile(file(".abi")), table);
    EXPECT_TRUE(stagedBeside(file(".abi")).empty());
    expectProjectUnchanged();
}

TEST_F(ScoreEnds, ResponseFileMissingOrShort) {
    analyzeProject();
    std::filesystem::rename(file(".exo"), file(".exo.moved"));
    openScore();
    ui.expectMessage("Data file error")
        .expectText("Unable to open file " + file(".exo"))
        .press(MessageResult::Cancel);
    run();
    EXPECT_FALSE(std::filesystem::exists(file(".abi")));

    const std::string responses = readFile(file(".exo.moved"));
    // Taking away 20 bytes leaves one subject short of its 20 responses.
    writeFile(file(".exo"), responses.substr(0, responses.size() - 20));
    openScore();
    expectError("Response file " + file(".exo") +
                " is too short: it must hold 20 responses for each of 300 subjects");
    run();
    EXPECT_FALSE(std::filesystem::exists(file(".abi")));
    expectProjectUnchanged();
}

// A file that is not the project's response file, chosen after Retry or standing at its place,
// ends the step before anything is scored: the earlier table stays, the bar ends at 0.
TEST_F(ScoreEnds, ResponseFileOfAnotherSize) {
    analyzeProject();
    score();
    const std::string table = readFile(file(".abi"));
    const std::string responses = readFile(file(".exo"));
    const std::string longer = "Response file " + file(".exo") +
                               " is not this project's response file: it holds more than the 20 "
                               "responses for each of 300 subjects";

    // One extra byte makes the file longer than the project's.
    writeFile(file(".exo"), responses + "a");
    openScore();
    expectError(longer);
    run();

    std::filesystem::remove(file(".exo"));
    openScore();
    ui.expectMessage("Data file error")
        .expectText("Unable to open file " + file(".exo"))
        .press(MessageResult::Retry);
    // After Retry, the .dat file is chosen. It is also too long and fails under its own path.
    ui.expectFileDialog("NewFile").choose(file(".dat"));
    expectError("Response file " + file(".dat") +
                " is not this project's response file: it holds more than the 20 responses for "
                "each of 300 subjects");
    run();

    // The checks come after both failures, so they cover the two runs together.
    EXPECT_EQ(readFile(file(".abi")), table);
    EXPECT_TRUE(stagedBeside(file(".abi")).empty());
    EXPECT_EQ(ui.progressValues().back(), 0);
    expectProjectUnchanged();
}

TEST_F(ScoreEnds, ProgressRisesInTenthsThenFallsToZero) {
    analyzeProject();
    // Values recorded before Score are skipped, so only this run's sequence is compared.
    const std::size_t before = ui.progressValues().size();
    score();
    const std::vector<int> progress = ui.progressValues();
    // Progress rises in tenths to 100, shows 100 a second time, then falls to 0.
    EXPECT_EQ(
        std::vector<int>(progress.begin() + static_cast<std::ptrdiff_t>(before), progress.end()),
        (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 100, 0}));
}

} // namespace
