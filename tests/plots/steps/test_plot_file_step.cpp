/*
 * Drives the Plot file step through the main window's menu on the scripted platform. Each test's
 * SetUp builds a fixture project of 200 subjects and seven items and analyses it on eleven points
 * through the Analyze menu. The tests then open the step and answer its display variable form, and
 * they check the .qvw file that results: its axis labels, the errors for targets that cannot be
 * written, an earlier file kept after a failed write, no staged file left behind, only finite
 * numbers, and damaged projects refused. ScriptedPlatformWithAnswer can overwrite the form's
 * displayVariable after the script has run, which lets a test hand back a value no list entry
 * gives.
 */
#include "support/fixture_project.h"
#include "support/number_words.h"
#include "support/test_files.h"

#include "app/application.h"
#include "app/program/program_steps.h"
#include "app/quorvane_main.h"
#include "frame/frame_state.h"
#include "frame/open_project.h"
#include "platform/scripted/scripted_platform.h"
#include "plots/steps/display_dialogs.h"
#include "project/project_file.h"
#include "project/state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using qvp::MessageIcon;
using qvp::MessageResult;

// The scripted window system, where the display variable form may hand back a value of the
// test's choosing, as a list with nothing selected does.
class ScriptedPlatformWithAnswer : public qvp::ScriptedPlatform {
public:
    // When unset, the form keeps whatever the script's selection left in it; the case loop resets
    // it so one case's value does not carry into the next.
    std::optional<int32_t> displayVariableAnswer;

    // The script runs first and the overwrite comes after it, so an injected value replaces
    // whatever the scripted selection put into displayVariable.
    void runModal(qvp::Form& form) override {
        ScriptedPlatform::runModal(form);
        if (auto* displayVar = dynamic_cast<DisplayVar*>(&form);
            displayVar && displayVariableAnswer) {
            displayVar->displayVariable = *displayVariableAnswer;
        }
    }
};

// The Plot file step through the main window's menu on a generated project of seven items,
// analysed on eleven points.
class PlotFileStep : public ::testing::Test {
protected:
    // Order matters: globals and frame state come before the main form, which must be created, and
    // the analysis is run here so every test starts on an analysed project with an existing .qv
    // file.
    void SetUp() override {
        initGlobals();
        initFrameState();
        ASSERT_NE(createMainForm(programSteps()), nullptr);
        FixtureLayout layout;
        layout.numSubjects = 200;
        layout.numItems = 7;
        path = buildFixtureProject(dir.root, "exam", layout);
        ui.clickMenu(mainMenu::analyzeItem);
        ui.expectFileDialog("AnalyzeFile").choose(qv());
        ui.expectForm("AnalyseForm").type("NvalBox", "11").click("cb_OK");
        ui.expectMessage("Finished").press(MessageResult::Ok);
        run();
    }

    std::string qv() const { return path + ".qv"; }
    std::string qvw() const { return path + ".qvw"; }

    // Opens the step on project and answers its display variable form with choose.
    void openPlotFile(const std::function<void(qvp::FormScript&)>& choose,
                      const std::string& project = {}) {
        ui.clickMenu(mainMenu::plotFileItem);
        ui.expectFileDialog("DispFile").choose(project.empty() ? qv() : project);
        qvp::FormScript& form = ui.expectForm("DisplayVar").expectSelected("DispVarListBox", 1);
        choose(form);
    }
    // The success path only: the step must end with the information message "Finished", which is
    // answered with Ok before the loop runs.
    void plotFile(const std::function<void(qvp::FormScript&)>& choose) {
        openPlotFile(choose);
        ui.expectMessage("Finished")
            .expectText("Plot file generation is finished")
            .expectIcon(MessageIcon::Information)
            .press(MessageResult::Ok);
        run();
    }
    // The message must name the target path in full, so the expected text changes with the folder
    // the project lies in.
    void expectWriteError(const std::string& target) {
        ui.expectMessage("Error")
            .expectText("Unable to write .qvw file " + target)
            .expectIcon(MessageIcon::Stop)
            .press(MessageResult::Ok);
    }
    void run() {
        qvp::runMessageLoop();
        ui.verifyDone();
    }
    void readProject(QVScale& scale, std::vector<QVItems>& items,
                     std::vector<QVOptions>& options) const {
        // Records are read in file order: the scale, then numItems item records, then numOptions
        // option records, with each fileget moving position past what it read.
        int32_t position = 18;
        ASSERT_TRUE(scale.fileget(qv(), position));
        items.assign(static_cast<std::size_t>(scale.numItems), QVItems());
        for (QVItems& item : items) {
            ASSERT_TRUE(item.fileget(qv(), position));
        }
        options.assign(static_cast<std::size_t>(scale.numOptions), QVOptions());
        for (QVOptions& option : options) {
            ASSERT_TRUE(option.fileget(qv(), position));
        }
    }
    // A missing folder counts as holding no staged file; otherwise each entry is checked with
    // isStagedFile.
    void expectNoStagedFile(const std::string& folder) const {
        if (!fs::is_directory(folder)) {
            return;
        }
        for (const auto& entry : fs::directory_iterator(folder)) {
            EXPECT_FALSE(isStagedFile(entry.path())) << entry.path();
        }
    }

    // Torn down in the reverse order of SetUp: the main form goes before the frame state it was
    // created on.
    void TearDown() override {
        destroyMainForm();
        releaseFrameState();
    }

    // ui is declared before scope, so the platform exists when the scope is built and outlives it,
    // because members are destroyed in reverse order.
    ScriptedPlatformWithAnswer ui;
    qvp::PlatformScope scope{ui};
    TestFolder dir;
    std::string path;
};

// Matches whole lines only: the leading "\n" lets the first line match, and the line must be
// followed by "\n". For example, with text "A\nB\n" and line "A", the search finds "\nA\n" in
// "\nA\nB\n"; a last line with no newline never matches.
bool hasLine(const std::string& text, const std::string& line) {
    return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

// With plain OK the X axis is labelled Score and no Expected Score Y label is written; this file
// is the reference for the fallback cases below.
TEST_F(PlotFileStep, TheChosenDisplayVariableOrTheExpectedScore) {
    plotFile([](qvp::FormScript& form) { form.click("OK"); });
    const std::string expectedScoreFile = readFile(qvw());
    ASSERT_FALSE(expectedScoreFile.empty());
    EXPECT_TRUE(hasLine(expectedScoreFile, "LabelX ;; ; Score; ;;"));
    EXPECT_FALSE(hasLine(expectedScoreFile, "LabelY ;; ;Expected Score; ;;"));

    const struct {
        const char* name;
        std::function<void(qvp::FormScript&)> choose;
        // The close box and a refused value must both give a file byte for byte equal to the
        // default one.
        const char* xLabel; // nullptr: the same file as with the expected score
    } cases[] = {
        {"close box", [](qvp::FormScript& form) { form.closeBox(); }, nullptr},
        {"a value the axis refuses",
         [this](qvp::FormScript& form) {
             form.click("OK");
             // This is set after the click has been queued, yet it still applies, because runModal
             // only runs inside plotFile's run().
             ui.displayVariableAnswer = -1;
         },
         nullptr},
        {"trait", [](qvp::FormScript& form) { form.select("DispVarListBox", 0).click("OK"); },
         "Std. Normal Latent Trait"},
        {"rest score", [](qvp::FormScript& form) { form.select("DispVarListBox", 2).click("OK"); },
         " Rest Score"},
        {"arc length", [](qvp::FormScript& form) { form.select("DispVarListBox", 3).click("OK"); },
         "Arc Length"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui.displayVariableAnswer.reset();
        plotFile(c.choose);
        const std::string written = readFile(qvw());
        if (c.xLabel == nullptr) {
            EXPECT_EQ(written, expectedScoreFile);
            continue;
        }
        EXPECT_TRUE(hasLine(written, "LabelX ;; ;" + std::string(c.xLabel) + "; ;;"));
        EXPECT_TRUE(hasLine(written, "LabelY ;; ;Expected Score; ;;"));
    }
    expectNoStagedFile(dir.root);
}

TEST_F(PlotFileStep, AFileThatCannotBeCreatedIsReportedAndNothingIsLeft) {
    // A second folder that survives removing dir.root.
    TestFolder elsewhere;
    const struct {
        const char* name;
        std::function<void()> prepare;
        std::string project;
    } cases[] = {
        {"a folder of that name", [&] { fs::create_directory(qvw()); }, qv()},
        {"a copy of the project whose folder was removed",
         [&] {
             // This case comes second, so removing dir.root also removes the directory made by the
             // first case; the error is still expected to name qvw().
             fs::copy_file(qv(), elsewhere.file("exam.qv"));
             fs::remove_all(dir.root);
         },
         elsewhere.file("exam.qv")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        openPlotFile([](qvp::FormScript& form) { form.click("OK"); }, c.project);
        expectWriteError(qvw());
        run();
        EXPECT_FALSE(fs::is_regular_file(qvw()));
        expectNoStagedFile(dir.root);
    }
    EXPECT_FALSE(fs::exists(dir.root)) << "the removed folder is not made again";
}

TEST_F(PlotFileStep, AWriteThatFailsPartWayKeepsTheEarlierFile) {
    const std::string earlier = "an earlier plot command file\n";
    writeFile(qvw(), earlier);
    {
        // The limit holds only inside this block, so the file is read afterwards without it;
        // applied() must hold, or the test stops here.
        FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.applied());
        openPlotFile([](qvp::FormScript& form) { form.click("OK"); });
        expectWriteError(qvw());
        run();
    }
    // The earlier contents survive the failed write, and no staged file is left beside them.
    EXPECT_EQ(readFile(qvw()), earlier);
    expectNoStagedFile(dir.root);
}

// Finite values at the ends of the float range, on every axis: the file holds only numbers.
TEST_F(PlotFileStep, GridsAtTheEndsOfTheFloatRangeWriteOnlyFiniteNumbers) {
    QVScale scale;
    std::vector<QVItems> items;
    std::vector<QVOptions> options;
    readProject(scale, items, options);
    // Computed in double so that 2 * largest does not overflow float. With n = 11, point 0 is
    // -max, point 10 is +max and point 5 is 0, in steps of max / 5.
    const double largest = std::numeric_limits<float>::max();
    const int32_t n = scale.numEvalPoints;
    for (int32_t i = 0; i < n; ++i) {
        const auto value = static_cast<float>(-largest + 2.0 * largest * i / (n - 1));
        for (PointFloats* grid : {&scale.traitValues, &scale.scoreValues, &scale.arcLengthValues,
                                  &scale.expectedScoreCurve, &scale.scoreVarianceCurve}) {
            (*grid)[static_cast<std::size_t>(i)] = value;
        }
        scale.testInformation[static_cast<std::size_t>(i)] = value;
        items.front().expectedItemScore[static_cast<std::size_t>(i)] = value;
    }
    ASSERT_EQ(rewriteProjectRecords(qv(), scale, items, options), ProjectWriteError::none);
    // Display variables 0 to 3, the four list entries that the other test selects by index.
    for (int32_t variable = 0; variable <= 3; ++variable) {
        SCOPED_TRACE(variable);
        plotFile([variable](qvp::FormScript& form) {
            form.select("DispVarListBox", variable).click("OK");
        });
        const std::string written = readFile(qvw());
        ASSERT_FALSE(written.empty());
        EXPECT_FALSE(holdsNonFiniteWord(written));
    }
}

// Each case writes its own damaged copy and expects the Error message right after the file dialog,
// with no display variable form, and no .qvw file is made.
TEST_F(PlotFileStep, DamagedProjectsEndBeforeTheDisplayVariable) {
    QVScale scale;
    std::vector<QVItems> items;
    std::vector<QVOptions> options;
    readProject(scale, items, options);

    const struct {
        const char* name;
        std::function<void(QVScale&, std::vector<QVItems>&)> damage;
        const char* message;
    } cases[] = {
        {"no evaluation points", [](QVScale& s, std::vector<QVItems>&) { s.numEvalPoints = 0; },
         openMessages::damagedCounts},
        // Each index lies in the array, but the last item's options run past its end.
        {"options past the array",
         [](QVScale&, std::vector<QVItems>& i) { i.back().itemOptionIndex[0] += 1; },
         openMessages::damagedItems},
        {"a trait value not a number",
         [](QVScale& s, std::vector<QVItems>&) { s.traitValues[0] = std::nanf(""); },
         openMessages::damagedCurves},
        {"an item's expected score infinite",
         [](QVScale& s, std::vector<QVItems>& i) {
             // The last evaluation point, index numEvalPoints - 1.
             i.front().expectedItemScore[s.numEvalPoints - 1] = HUGE_VALF;
         },
         openMessages::damagedCurves},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Copies, so each case damages records read once and no damage carries into the next case.
        QVScale damagedScale = scale;
        std::vector<QVItems> damagedItems = items;
        c.damage(damagedScale, damagedItems);
        const std::string damaged = dir.file(std::string(c.name) + ".qv");
        ASSERT_EQ(writeNewProject(damaged, damagedScale, damagedItems, options),
                  ProjectWriteError::none);
        ui.clickMenu(mainMenu::plotFileItem);
        ui.expectFileDialog("DispFile").choose(damaged);
        ui.expectMessage("Error").expectText(c.message).press(MessageResult::Ok);
        run();
        EXPECT_FALSE(fs::exists(qvw()));
    }
}

} // namespace
