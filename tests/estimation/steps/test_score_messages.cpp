#include "step_test_support.h"

#include "project/project_file.h"

namespace {

class ScoreEnds : public StepTest {
protected:
    void SetUp() override {
        StepTest::SetUp();
        makeProject();
    }
    void analyzeProject() {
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
    std::filesystem::create_directory(file(".abi"));
    openScore();
    expectError("Unable to open SCRfile");
    run();
    expectProjectUnchanged();
}

TEST_F(ScoreEnds, LabelFileMissingEndsWithoutAMessage) {
    analyzeProject();
    std::filesystem::remove(file(".lab"));
    openScore();
    run();
    expectProjectUnchanged();
    EXPECT_EQ(readFile(file(".abi")), "") << "the table has been created empty";
}

TEST_F(ScoreEnds, LabelFileTooShort) {
    analyzeProject();
    const std::string labels = readFile(file(".lab"));
    writeFile(file(".lab"), labels.substr(0, labels.size() / 2));
    openScore();
    expectError("Label file " + file(".lab") +
                " holds fewer labels than the 300 subjects of the project");
    run();
    expectProjectUnchanged();
    EXPECT_EQ(readFile(file(".abi")), "") << "no half-written table";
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
    writeFile(file(".exo"), responses.substr(0, responses.size() - 20));
    openScore();
    expectError("Response file " + file(".exo") +
                " is too short: it must hold 20 responses for each of 300 subjects");
    run();
    EXPECT_FALSE(std::filesystem::exists(file(".abi")));
    expectProjectUnchanged();
}

TEST_F(ScoreEnds, ProgressRisesInTenthsThenFallsToZero) {
    analyzeProject();
    const std::size_t before = ui.progressValues().size();
    score();
    const std::vector<int> progress = ui.progressValues();
    EXPECT_EQ(
        std::vector<int>(progress.begin() + static_cast<std::ptrdiff_t>(before), progress.end()),
        (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 100, 0}));
}

} // namespace
