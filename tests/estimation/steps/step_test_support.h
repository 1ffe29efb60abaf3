/*
 * The same Analyze and Score fixture built on ProgramTest, with its folder taken from TestFolder.
 * It adds newProject, which writes a generated raw .dat file and runs the New step on it through
 * the menu. It also adds readProject, which reads every record of the project file. As before,
 * dialogs and messages are scripted on ui first and consumed by run().
 */
#pragma once

#include "support/fixture_new_step.h"
#include "support/fixture_project.h"
#include "support/program_fixture.h"
#include "support/test_files.h"

#include "estimation/steps/analyse_form.h"
#include "project/format.h"
#include "project/records.h"

#include <cmath>
#include <filesystem>
#include <functional>

// The Analyze and Score steps run through the main window's menu on the
// scripted platform, on a generated project in a fresh folder.
class StepTest : public ProgramTest {
protected:
    using MessageButtons = qvp::MessageButtons;
    using MessageIcon = qvp::MessageIcon;
    using MessageResult = qvp::MessageResult;

    void makeProject(const FixtureLayout& layout = {}) {
        numSubjects = layout.numSubjects;
        // numSubjects is kept from the layout so that tests can compare counts against it later.
        path = buildFixtureProject(dir.root, "exam", layout);
    }
    // The New step through the menu on a generated raw file (support/fixture_new_step.h).
    void newProject(const FixtureLayout& layout = {}) {
        // The project path is fixed to "exam" in the test folder. The New step is scripted to
        // build the project from the .dat file written beside it.
        numSubjects = layout.numSubjects;
        path = dir.root + "/exam";
        writeFixtureRawFile(path + ".dat", layout);
        scriptFixtureNewStep(ui, path + ".dat", layout);
        run();
    }
    std::string qv() const { return path + ".qv"; }
    std::string file(const std::string& extension) const { return path + extension; }

    // Clicks the menu item and answers its file dialog with the project file.
    void openAnalyze(const std::string& project = {}) {
        ui.clickMenu(mainMenu::analyzeItem);
        ui.expectFileDialog("AnalyzeFile").choose(project.empty() ? qv() : project);
    }
    void openScore(const std::string& project = {}) {
        ui.clickMenu(mainMenu::scoreItem);
        ui.expectFileDialog("ScoreFile").choose(project.empty() ? qv() : project);
    }
    qvp::FormScript& options() { return ui.expectForm("AnalyseForm"); }
    void expectError(const std::string& text) {
        ui.expectMessage("Error")
            .expectText(text)
            .expectIcon(MessageIcon::Stop)
            .press(MessageResult::Ok);
    }
    void expectAnalyzeFinished() {
        ui.expectMessage("Finished")
            .expectText("The analysis of the data is finished.\n"
                        "To view the numerical results from this step, open files \n" +
                        path + ".out and " + path + ".prb.")
            .expectIcon(MessageIcon::Information)
            .press(MessageResult::Ok);
    }
    void expectScoreFinished() {
        ui.expectMessage("Finished")
            .expectText("Computing trait scores is finished.")
            .press(MessageResult::Ok);
    }
    // A whole analysis with the suggested options, changed by edit.
    void analyze(const std::function<void(qvp::FormScript&)>& edit = {}) {
        openAnalyze();
        qvp::FormScript& form = options();
        if (edit) {
            edit(form);
        }
        form.click("cb_OK");
        expectAnalyzeFinished();
        run();
    }
    void score() {
        openScore();
        expectScoreFinished();
        run();
    }
    void run() {
        qvp::runMessageLoop();
        ui.verifyDone();
    }

    // Every record of the project file.
    void readProject(QVScale& scale, std::vector<QVItems>& items,
                     std::vector<QVOptions>& options) const {
        // The records follow one another through one shared position: the scale first, then
        // numItems item records, then numOptions option records. An ASSERT failure returns from
        // this helper only, leaving the later records unread.
        int32_t position = 18;
        ASSERT_TRUE(scale.fileget(qv(), position));
        // The item and option vectors are sized from the counts in the scale record just read, so
        // those counts decide how many records are read next.
        items.assign(static_cast<std::size_t>(scale.numItems), QVItems());
        options.assign(static_cast<std::size_t>(scale.numOptions), QVOptions());
        for (QVItems& item : items) {
            ASSERT_TRUE(item.fileget(qv(), position));
        }
        for (QVOptions& option : options) {
            ASSERT_TRUE(option.fileget(qv(), position));
        }
    }
    QVScale readScale() const {
        QVScale scale;
        int32_t position = 18;
        EXPECT_TRUE(scale.fileget(qv(), position));
        return scale;
    }

    TestFolder dir;
    std::string path;
    int32_t numSubjects = 0;
};
