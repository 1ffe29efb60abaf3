/*
 * Test fixture that drives the Analyze and Score steps through the main window's menu on the
 * scripted platform. StepFolder gives each test its own temporary folder. StepTest builds the
 * program's globals, frame state and main form in SetUp and takes them down in TearDown. The
 * helpers only queue expected dialogs, forms and messages on ui, so a test scripts every answer
 * first and then calls run(). run() pumps the message loop and checks that every scripted
 * expectation was consumed.
 */
#pragma once

#include "fixture_project.h"
#include "text_files.h"

#include "app/application.h"
#include "app/frame_state.h"
#include "app/quorvane_main.h"
#include "estimation/analyse_form.h"
#include "platform/scripted/scripted_platform.h"
#include "project/format.h"
#include "project/records.h"
#include "project/state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <stdlib.h>

// A fresh folder with a short path (project paths keep at most 80
// characters), removed at the end.
class StepFolder {
public:
    StepFolder() {
        // mkdtemp replaces the trailing XXXXXX in place, so the pattern must be a writable array
        // rather than a string literal.
        char pattern[] = "/tmp/qvstepXXXXXX";
        const char* made = ::mkdtemp(pattern);
        // If mkdtemp fails, the fixed fallback path is used, and create_directories makes sure it
        // exists.
        root = made != nullptr ? made : "/tmp/qvstep-fallback";
        std::filesystem::create_directories(root);
    }
    ~StepFolder() { std::filesystem::remove_all(root); }
    // Copying is deleted so that two objects can never both remove the same folder.
    StepFolder(const StepFolder&) = delete;
    StepFolder& operator=(const StepFolder&) = delete;

    std::string root;
};

// The Analyze and Score steps run through the main window's menu on the
// scripted platform, on a generated project in a fresh folder.
class StepTest : public ::testing::Test {
protected:
    using MessageButtons = qvp::MessageButtons;
    using MessageIcon = qvp::MessageIcon;
    using MessageResult = qvp::MessageResult;

    void makeProject(const FixtureSpec& spec = {}) {
        numSubjects = spec.numSubjects;
        path = buildFixtureProject(dir.root, "exam", spec);
    }
    std::string qv() const { return path + ".qv"; }
    std::string file(const std::string& extension) const { return path + extension; }

    // Clicks the menu item and answers its file dialog with the project file.
    void openAnalyze(const std::string& project = {}) {
        ui.clickMenu(mainMenu::analyzeItem);
        // An empty argument answers the dialog with the project's own .qv file.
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

    QVScale readScale() const {
        QVScale scale;
        // The scale record is read starting at position 18 of the project file, with the position
        // passed by reference.
        int32_t position = 18;
        EXPECT_TRUE(scale.fileget(qv(), position));
        return scale;
    }

    void SetUp() override {
        initGlobals();
        initFrameState();
        main = createMainForm();
        // If the main form cannot be made, the test stops here, before any menu is clicked.
        ASSERT_NE(main, nullptr);
    }
    void TearDown() override {
        destroyMainForm();
        releaseFrameState();
    }

    // ui is declared before scope, so scope is built from an existing ui and is destroyed before
    // it.
    qvp::ScriptedPlatform ui;
    qvp::PlatformScope scope{ui};
    QuorvaneMain* main = nullptr;
    StepFolder dir;
    std::string path;
    int32_t numSubjects = 0;
};
