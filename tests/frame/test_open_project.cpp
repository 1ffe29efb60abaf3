/*
 * Tests the main form's openProject, which runs the file part of the Edit, Analyze, Score, Display
 * and Plot file steps. That part covers a file dialog, retry boxes for files that do not open,
 * checks on the project's header, stamp, counts and values, holds against other runs, and copying
 * values into the program state. Each test scripts on ui the dialogs and messages it expects, then
 * calls open, which runs the step and checks that the script was used up. A Fixture writes a small
 * valid project that tests damage field by field or byte by byte. Most tests loop over allSteps so
 * that every step meets each case.
 */
#include "support/lock_name_takers.h"
#include "support/main_form_fixture.h"
#include "support/test_files.h"

#include "project/project_file.h"
#include "project/readable_file.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <vector>

namespace {

using Step = OpenProjectStep;
using qvp::MessageButtons;
using qvp::MessageIcon;
using qvp::MessageResult;

// Every loop over the steps takes them in this order; a new Step needs a place here and a case in
// stepName and dialogTitle.
const Step allSteps[] = {Step::edit, Step::analyze, Step::score, Step::display, Step::plotFile};

const char* stepName(Step step) {
    switch (step) {
    case Step::edit:
        return "Edit";
    case Step::analyze:
        return "Analyze";
    case Step::score:
        return "Score";
    case Step::display:
        return "Display";
    case Step::plotFile:
        // plotFile breaks to the return below, so a Step with no case is named Plot file too.
        break;
    }
    return "Plot file";
}

const char* dialogTitle(Step step) {
    switch (step) {
    case Step::edit:
    case Step::analyze:
        return "AnalyzeFile";
    case Step::score:
        return "ScoreFile";
    case Step::display:
    // Display and Plot file share the DispFile dialog, as Edit and Analyze share AnalyzeFile.
    case Step::plotFile:
        break;
    }
    return "DispFile";
}

bool readsRecordsTested(Step step) {
    return step == Step::edit || step == Step::analyze;
}
// Score, Display and Plot file need an analysed project; Edit and Analyze open one that is not.
bool checksAnalysed(Step step) {
    return !readsRecordsTested(step);
}
// A small project: item 0 with three options, item 1 with two.
struct Fixture {
    QVScale scale;
    std::vector<QVItems> items{2};
    std::vector<QVOptions> options{5};

    explicit Fixture(const std::string& projectPath) {
        scale.stampYear = 2001;
        scale.stampDay = 100;
        scale.analyzed = true;
        scale.title1 = "exam1 data";
        scale.title2 = "second line";
        scale.scoreLabel = "Score";
        scale.omitChars = "9";
        scale.numSubjects = 10;
        scale.numItems = 2;
        scale.numLabelChars = 3;
        scale.numOptions = 5;
        scale.numEvalPoints = 51;
        scale.projectPath = projectPath;
        items[0].numItemOptions = 3;
        items[0].itemOptionIndex = {0, 1, 2};
        items[1].numItemOptions = 2;
        items[1].itemOptionIndex = {3, 4};
        items[1].itemType = 'S';
        for (std::size_t k = 0; k < options.size(); ++k) {
            options[k].optionCode = static_cast<char>('A' + k);
            options[k].frequency = static_cast<int32_t>(k + 1);
        }
    }

    // The old file is removed so that writeNewProject makes a fresh one. On failure the ASSERT
    // ends only this method, not the test that called it.
    void write(const std::string& fileName) const {
        std::filesystem::remove(fileName);
        ASSERT_EQ(writeNewProject(fileName, scale, items, options), ProjectWriteError::none);
    }
};

std::vector<char> readBytes(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::string& fileName, const std::vector<char>& bytes) {
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The size of the header text, its zero byte and the scale record of a fixture.
std::size_t scaleRecordEnd(const QVScale& scale) {
    // With the fixture's strings, 10 + 11 + 5 + 1 characters, this is 18 + 4138 + 27 plus the
    // length of the project path. TruncatedRecordsEndEveryStep cuts the file around this offset.
    return 18 + 4138 + scale.title1.size() + scale.title2.size() + scale.scoreLabel.size() +
           scale.omitChars.size() + scale.projectPath.size();
}

class OpenProject : public MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        // The project path is the stem; the .qv file beside it is what the dialogs choose.
        project = dir.file("exam1");
        qvFile = project + ".qv";
    }

    void expectError(const std::string& text) {
        ui.expectMessage("Error")
            .expectText(text)
            .expectButtons(MessageButtons::Ok)
            .expectIcon(MessageIcon::Stop)
            .press(MessageResult::Ok);
    }

    void expectOpenFailure(const std::string& fileName, MessageResult answer) {
        ui.expectMessage("Input file error")
            .expectText("Unable to open file " + fileName)
            .expectButtons(MessageButtons::RetryCancel)
            .press(answer);
    }

    // Runs the sequence for the step, choosing `chosen` in its file dialog, with the script
    // given so far answering what follows.
    std::optional<OpenedProject> open(Step step) {
        std::optional<OpenedProject> opened = main->openProject(step);
        // verifyDone checks that every dialog and message scripted before the call was shown, so a
        // step that ends before showing its error box fails here.
        ui.verifyDone();
        return opened;
    }

    // Expects the step to end with this error after choosing the file.
    void expectEndsWith(Step step, const std::string& fileName, const std::string& message) {
        SCOPED_TRACE(stepName(step));
        // The script follows the order in which the step shows things: its file dialog first, then
        // the error box.
        ui.expectFileDialog(dialogTitle(step)).choose(fileName);
        expectError(message);
        EXPECT_FALSE(open(step).has_value());
    }

    void expectOpens(Step step, const std::string& fileName) {
        SCOPED_TRACE(stepName(step));
        ui.expectFileDialog(dialogTitle(step)).choose(fileName);
        EXPECT_TRUE(open(step).has_value());
    }

    TestFolder dir;
    std::string project;
    std::string qvFile;
};

TEST_F(OpenProject, LoadsTheRecordsAndCopiesEachStepsValues) {
    Fixture fixture(project);
    fixture.write(qvFile);
    for (Step step : allSteps) {
        SCOPED_TRACE(stepName(step));
        // initGlobals runs before each step, and earlier values are then set by hand, to show
        // which fields the step copies. numOptions is copied except by Score and Plot file, and
        // the titles except by Edit. The score label and omit characters are never copied.
        initGlobals();
        ProgramState& state = programState();
        state.numOptions = 77;
        state.title1 = "earlier title";
        state.scoreLabel = "earlier label";
        state.omitChars = "*";
        // The dialog must propose the default project path with .qv and offer only the .qv filter.
        const std::string proposed = defaultProjectPath() + ".qv";
        ui.expectFileDialog(dialogTitle(step))
            .expectProposedName(proposed)
            .expectFilters({{"Quorvane98 .qv files (*.qv)", "*.qv"}})
            .choose(qvFile);
        std::optional<OpenedProject> opened = open(step);
        ASSERT_TRUE(opened.has_value());

        EXPECT_EQ(opened->fileName, qvFile);
        EXPECT_EQ(opened->scale.title1, "exam1 data");
        ASSERT_EQ(opened->items.size(), 2u);
        ASSERT_EQ(opened->options.size(), 5u);
        EXPECT_EQ(opened->items[1].itemType, 'S');
        EXPECT_EQ(opened->items[1].itemOptionIndex[1], 4);
        EXPECT_EQ(opened->options[4].optionCode, 'E');
        EXPECT_EQ(opened->options[4].frequency, 5);

        EXPECT_EQ(state.numSubjects, 10);
        EXPECT_EQ(state.numItems, 2);
        EXPECT_EQ(state.numLabelChars, 3);
        EXPECT_EQ(state.numEvalPoints, 51);
        EXPECT_EQ(state.projectPath, project);
        bool copiesOptions = step != Step::score && step != Step::plotFile;
        EXPECT_EQ(state.numOptions, copiesOptions ? 5 : 77);
        EXPECT_EQ(state.title1, step == Step::edit ? "earlier title" : "exam1 data");
        EXPECT_EQ(state.title2, step == Step::edit ? "" : "second line");
        // The score label and omit characters belong to the last New step of the run.
        EXPECT_EQ(state.scoreLabel, "earlier label");
        EXPECT_EQ(state.omitChars, "*");
    }
}

TEST_F(OpenProject, MissingFileOffersRetryAndCancelEndsTheStep) {
    const std::string missing = dir.file("missing.qv");
    for (Step step : allSteps) {
        SCOPED_TRACE(stepName(step));
        // Progress is set to 40 to show which steps touch it: only Analyze clears it on Cancel. It
        // is set back to 0 so that the next step starts the same way.
        main->setProgress(40);
        ui.expectFileDialog(dialogTitle(step)).choose(missing);
        expectOpenFailure(missing, MessageResult::Cancel);
        EXPECT_FALSE(open(step).has_value());
        EXPECT_EQ(main->progress(), step == Step::analyze ? 0 : 40)
            << "Analyze clears the progress bar when it ends";
        main->setProgress(0);
    }
}

// Retry asks again while the names lead nowhere; one that leads to a folder ends the step.
TEST_F(OpenProject, RetryAsksForAnotherFileUntilOneOpens) {
    Fixture(project).write(qvFile);
    const std::string missing = dir.file("missing.qv");
    const std::string inMissingFolder = dir.file("none/exam1.qv");
    for (Step step : allSteps) {
        SCOPED_TRACE(stepName(step));
        ui.expectFileDialog(dialogTitle(step)).choose(missing);
        expectOpenFailure(missing, MessageResult::Retry);
        // After Retry the dialog is NewFile for every step. A name inside a folder that does not
        // exist fails to open in the same way and can be retried again.
        ui.expectFileDialog("NewFile").choose(inMissingFolder);
        expectOpenFailure(inMissingFolder, MessageResult::Retry);
        ui.expectFileDialog("NewFile").choose(qvFile);
        std::optional<OpenedProject> opened = open(step);
        ASSERT_TRUE(opened.has_value());
        EXPECT_EQ(opened->fileName, qvFile);
        // Releasing the opened project lets the next round and the next step open it again.
        opened.reset();

        ui.expectFileDialog(dialogTitle(step)).choose(missing);
        expectOpenFailure(missing, MessageResult::Retry);
        // A folder chosen after Retry gives the not-a-file error instead of another retry box, and
        // the step ends.
        ui.expectFileDialog("NewFile").choose(dir.root);
        expectError(notAFileMessage(dir.root, FileKind::folder));
        EXPECT_FALSE(open(step).has_value());
    }
}

TEST_F(OpenProject, RetryBoxTakesItsCaptionAgainButKeepsTheStopIconOfADataFileError) {
    // The box is left beforehand with another caption and the Stop icon. The retry box must show
    // its own caption, while the icon it keeps is Stop.
    main->inputErrorBox.icon = MessageIcon::Stop;
    main->inputErrorBox.caption = "Data file error";
    const std::string missing = dir.file("missing.qv");
    ui.expectFileDialog("AnalyzeFile").choose(missing);
    ui.expectMessage("Input file error").expectIcon(MessageIcon::Stop).press(MessageResult::Cancel);
    EXPECT_FALSE(open(Step::analyze).has_value());
}

// The proposed project opens, but the user cancelled: in the step's file dialog, or in the one
// that Retry shows after a file that does not open.
TEST_F(OpenProject, CancelInAFileDialogEndsTheStepWithNothingShown) {
    Fixture(project).write(qvFile);
    const std::string missing = dir.file("missing.qv");
    for (const bool afterRetry : {false, true}) {
        for (Step step : allSteps) {
            SCOPED_TRACE(std::string(stepName(step)) + (afterRetry ? " after Retry" : ""));
            // The state is set beforehand so the test can see that Cancel leaves numItems at 9.
            // Cancel must end the step the same way both times: in the step's own dialog, and in
            // NewFile after Retry.
            programState().projectPath = project;
            programState().numItems = 9;
            main->newFileDialog.setProposedName(qvFile);
            main->setProgress(40);
            if (afterRetry) {
                ui.expectFileDialog(dialogTitle(step)).choose(missing);
                expectOpenFailure(missing, MessageResult::Retry);
                ui.expectFileDialog("NewFile").cancel();
            } else {
                ui.expectFileDialog(dialogTitle(step)).expectProposedName(qvFile).cancel();
            }
            EXPECT_FALSE(open(step).has_value());
            EXPECT_EQ(programState().numItems, 9);
            EXPECT_EQ(main->progress(), step == Step::analyze ? 0 : 40)
                << "Analyze clears the progress bar when it ends";
        }
    }
}

TEST_F(OpenProject, HeaderTextMustMatchExactly) {
    Fixture(project).write(qvFile);
    std::vector<char> bytes = readBytes(qvFile);

    std::vector<char> lowerCase = bytes;
    // Each copy changes one thing: a lowercase first byte, a zero at index 8, only 9 bytes left,
    // or nothing at all. Each of these is refused.
    lowerCase[0] = 'q';
    writeBytes(dir.file("lower.qv"), lowerCase);
    std::vector<char> zeroInside = bytes;
    zeroInside[8] = '\0';
    writeBytes(dir.file("zero.qv"), zeroInside);
    writeBytes(dir.file("short.qv"), std::vector<char>(bytes.begin(), bytes.begin() + 9));
    writeBytes(dir.file("empty.qv"), {});
    std::vector<char> otherEighteenth = bytes;
    otherEighteenth[17] = 'x';
    writeBytes(dir.file("eighteenth.qv"), otherEighteenth);

    for (Step step : allSteps) {
        for (const char* refused : {"lower.qv", "zero.qv", "short.qv", "empty.qv"})
            expectEndsWith(step, dir.file(refused), "File is not a .qv file");
        // A changed byte at index 17 still opens, so the exact match does not reach it.
        expectOpens(step, dir.file("eighteenth.qv"));
    }
}

TEST_F(OpenProject, SetUpDateGuardRefusesDay201Of2000) {
    struct Case {
        int32_t year;
        int32_t day;
        bool accepted;
    };
    // Of these, only 2000 day 202 and 2001 day 0 pass; the others end every step with the New step
    // message.
    const Case cases[] = {{2000, 201, false},
                          {2000, 202, true},
                          {1999, 364, false},
                          {2001, 0, true},
                          {98, 316, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.year) + "/" + std::to_string(c.day));
        Fixture fixture(project);
        fixture.scale.stampYear = c.year;
        fixture.scale.stampDay = c.day;
        fixture.write(qvFile);
        for (Step step : allSteps) {
            if (c.accepted) {
                expectOpens(step, qvFile);
                continue;
            }
            main->setProgress(70);
            expectEndsWith(step, qvFile,
                           "File was set up before 21 July 2000, please pass through New step "
                           "again");
            // A refusal by the date guard clears the progress bar for every step, not only for
            // Analyze.
            EXPECT_EQ(main->progress(), 0);
        }
    }
}

TEST_F(OpenProject, StampTheRecordReaderRefusesEndsEveryStepWithItsOwnMessage) {
    Fixture fixture(project);
    // Year 98 day 315 gets no further than the record reader, which ends the step with its own
    // message; day 316 of that year reaches the date guard instead.
    fixture.scale.stampYear = 98;
    fixture.scale.stampDay = 315;
    fixture.write(qvFile);
    for (Step step : allSteps)
        expectEndsWith(step, qvFile, "Unable to open file in QVScale::fileget");
}

TEST_F(OpenProject, UnanalysedProjectIsRefusedByTheStepsThatNeedResults) {
    Fixture fixture(project);
    fixture.scale.analyzed = false;
    fixture.write(qvFile);
    for (Step step : allSteps) {
        if (!checksAnalysed(step)) {
            expectOpens(step, qvFile);
            continue;
        }
        expectEndsWith(step, qvFile, "Data in this file have not been analyzed.");
    }
}

TEST_F(OpenProject, StepThatEndsEarlyLeavesTheProgramStateAsItWas) {
    Fixture fixture(project);
    fixture.scale.analyzed = false;
    fixture.write(qvFile);
    // These values are set before the step, and the refusal must leave them as they were, the
    // project path among them.
    programState().numItems = 9;
    programState().projectPath = "/elsewhere/p";
    expectEndsWith(Step::score, qvFile, "Data in this file have not been analyzed.");
    EXPECT_EQ(programState().numItems, 9);
    EXPECT_EQ(programState().projectPath, "/elsewhere/p");
}

TEST_F(OpenProject, TruncatedRecordsEndEveryStep) {
    Fixture fixture(project);
    fixture.write(qvFile);
    std::vector<char> bytes = readBytes(qvFile);
    // header.qv ends 20 bytes before the scale record's end, and items.qv ends 900 bytes past it,
    // inside the item records. options.qv is only 10 bytes short of the whole file, inside the
    // option records. Each truncation gives the message of the reader it hits.
    std::size_t itemsStart = scaleRecordEnd(fixture.scale);
    writeBytes(dir.file("items.qv"),
               std::vector<char>(bytes.begin(), bytes.begin() + itemsStart + 900));
    writeBytes(dir.file("options.qv"), std::vector<char>(bytes.begin(), bytes.end() - 10));

    writeBytes(dir.file("header.qv"),
               std::vector<char>(bytes.begin(), bytes.begin() + itemsStart - 20));
    for (Step step : allSteps) {
        expectEndsWith(step, dir.file("header.qv"), "Unable to open file in QVScale::fileget");
        expectEndsWith(step, dir.file("items.qv"), "Unable to open inpfile in QVItems::fileget");
        expectEndsWith(step, dir.file("options.qv"),
                       "Unable to open inpfile in QVOptions::fileget");
    }
}

TEST_F(OpenProject, DamagedCountsEndTheStepBeforeAnythingIsAllocated) {
    struct Case {
        const char* what;
        void (*damage)(QVScale&);
    };
    // Each case damages one count of a valid fixture and leaves the rest of the file as written.
    const Case cases[] = {
        {"items", [](QVScale& s) { s.numItems = 5000; }},
        {"negative items", [](QVScale& s) { s.numItems = -2; }},
        {"options", [](QVScale& s) { s.numOptions = 2000000000; }},
        {"subjects", [](QVScale& s) { s.numSubjects = -1; }},
        {"label characters", [](QVScale& s) { s.numLabelChars = -7; }},
        // More than a record's first line holds, where every label character stands.
        {"label characters past a line", [](QVScale& s) { s.numLabelChars = 300; }},
        {"label characters at the int32 maximum", [](QVScale& s) { s.numLabelChars = 2147483647; }},
        {"evaluation points", [](QVScale& s) { s.numEvalPoints = 102; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture fixture(project);
        c.damage(fixture.scale);
        fixture.write(qvFile);
        for (Step step : allSteps)
            expectEndsWith(step, qvFile, openMessages::damagedCounts);
        // The state's item count is still 0 after every refusal, so no step took the damaged
        // counts in.
        EXPECT_EQ(programState().numItems, 0);
    }
}

TEST_F(OpenProject, ItemWhoseOptionsLieOutsideTheOptionRecordsEndsTheStep) {
    struct Case {
        const char* what;
        void (*damage)(Fixture&);
    };
    const Case cases[] = {
        {"an index past the records",
         [](Fixture& f) {
             // With five option records the indices run from 0 to 4, so 5 is past them.
             f.items[1].itemOptionIndex = {4, 5};
         }},
        // Every index in range, but the items' options together run past the records.
        {"counts past the records",
         [](Fixture& f) {
             // Item 0 takes three options and item 1 now takes four, seven in all for five
             // records.
             f.items[1].numItemOptions = 4;
             f.items[1].itemOptionIndex = {1, 2, 3, 4};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture fixture(project);
        c.damage(fixture);
        fixture.write(qvFile);
        for (Step step : allSteps)
            expectEndsWith(step, qvFile, openMessages::damagedItems);
    }
}

TEST_F(OpenProject, ValuesNoStepCanComputeWithEndTheStep) {
    struct Case {
        const char* what;
        void (*damage)(Fixture&);
        const char* message;
    };
    using openMessages::damagedCurves;
    using openMessages::damagedValues;
    // A bad option weight, curve value or observed share gives damagedValues; a non-finite value
    // in a scale or item curve gives damagedCurves. Index 2 * 51 - 1 of testInformation is the
    // last entry read for 51 points, while index 2 * 51 below is never read.
    const Case cases[] = {
        {"infinite weight", [](Fixture& f) { f.options[2].weight = INFINITY; }, damagedValues},
        {"weight not a number", [](Fixture& f) { f.options[0].weight = NAN; }, damagedValues},
        {"curve above 1000", [](Fixture& f) { f.options[1].optionCurve[50] = 1001; },
         damagedValues},
        {"negative observed share", [](Fixture& f) { f.options[4].observedProportion[0] = -1; },
         damagedValues},
        {"trait value", [](Fixture& f) { f.scale.traitValues[0] = NAN; }, damagedCurves},
        {"score value", [](Fixture& f) { f.scale.scoreValues[50] = INFINITY; }, damagedCurves},
        {"arc length", [](Fixture& f) { f.scale.arcLengthValues[7] = -INFINITY; }, damagedCurves},
        {"expected score", [](Fixture& f) { f.scale.expectedScoreCurve[25] = NAN; }, damagedCurves},
        {"score variance", [](Fixture& f) { f.scale.scoreVarianceCurve[3] = INFINITY; },
         damagedCurves},
        {"trait density", [](Fixture& f) { f.scale.traitDensity[1] = NAN; }, damagedCurves},
        {"score density", [](Fixture& f) { f.scale.scoreDensity[2] = NAN; }, damagedCurves},
        {"arc length density", [](Fixture& f) { f.scale.arcLengthDensity[4] = NAN; },
         damagedCurves},
        {"information on the score scale",
         [](Fixture& f) { f.scale.testInformation[2 * 51 - 1] = INFINITY; }, damagedCurves},
        {"an item's expected score", [](Fixture& f) { f.items[1].expectedItemScore[50] = NAN; },
         damagedCurves},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture fixture(project);
        c.damage(fixture);
        fixture.write(qvFile);
        for (Step step : allSteps)
            expectEndsWith(step, qvFile, c.message);
    }
    // Beyond the project's points the vectors are never read.
    Fixture fixture(project);
    // Index 51 of a point vector, 2 * 51 of testInformation and 100 of an item's expected score
    // all lie past the 51 points, so these values pass. Score and Plot file are the steps tried.
    fixture.options[1].optionCurve[51] = 5000;
    fixture.scale.traitValues[51] = NAN;
    fixture.scale.testInformation[2 * 51] = INFINITY;
    fixture.items[0].expectedItemScore[100] = NAN;
    fixture.write(qvFile);
    expectOpens(Step::score, qvFile);
    expectOpens(Step::plotFile, qvFile);
}

TEST_F(OpenProject, SubjectsWithoutItemsAreADamagedProject) {
    Fixture fixture(project);
    fixture.scale.numItems = 0;
    fixture.scale.numOptions = 0;
    // No items and no options, together with the largest subject count, is refused as damaged
    // counts rather than opened as an empty project.
    fixture.scale.numSubjects = 2147483647;
    fixture.items.clear();
    fixture.options.clear();
    fixture.write(qvFile);
    for (Step step : allSteps)
        expectEndsWith(step, qvFile, openMessages::damagedCounts);
}

TEST_F(OpenProject, WorkFilesAreLookedForWhereTheProjectWasMade) {
    // The header names old/exam1, a folder never made, while the file sits in dir. Every step
    // still opens it and takes the header's path as the project path.
    Fixture(dir.file("old/exam1")).write(qvFile);
    for (Step step : allSteps) {
        expectOpens(step, qvFile);
        EXPECT_EQ(programState().projectPath, dir.file("old/exam1"));
    }
}

TEST_F(OpenProject, ProjectThatCannotBeWrittenOpensForEveryStep) {
    Fixture(project).write(qvFile);
    const UnwritableFile readOnly(qvFile);
    // made reports whether UnwritableFile could take away write access; where it could not, the
    // test is skipped.
    if (!readOnly.made())
        GTEST_SKIP() << "this system lets every file be written";
    for (Step step : allSteps)
        expectOpens(step, qvFile);
}

// Another run holds the project, under the file chosen or, for a moved project, at the path
// its header names. A run that writes it holds it alone: every step ends at once with the
// in-use message and changes nothing. A run that only reads it shares it with Display, and
// keeps out only the steps that write.
TEST_F(OpenProject, AProjectAnotherRunHoldsEndsTheStepsThatCannotShareIt) {
    const std::string moved = dir.file("moved.qv");
    Fixture(project).write(qvFile);
    // Both files are written from the same fixture, so their headers name the same project stem
    // and the last check can compare their bytes.
    Fixture(project).write(moved);
    struct Case {
        const char* name;
        std::string chosen;
        std::string held;
    };
    const Case cases[] = {
        {"held under the file chosen", qvFile, qvFile},
        {"moved, held under the file chosen", moved, moved},
        {"moved, held at the path its header names", moved, qvFile},
    };
    for (const ProjectHold::Access access :
         {ProjectHold::Access::exclusive, ProjectHold::Access::shared}) {
        const bool otherReads = access == ProjectHold::Access::shared;
        SCOPED_TRACE(otherReads ? "the other run reads" : "the other run writes");
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // The other run's hold is made fresh for each case and released at the end of it.
            ProjectHold otherRun;
            ASSERT_EQ(otherRun.hold(c.held, access), ProjectHold::Result::held);
            for (Step step : allSteps) {
                programState().projectPath = "/elsewhere/p";
                // Display shares a reader's hold. Every other step, and every step against a
                // writer, ends with the in-use message naming the held path, not the one chosen.
                if (otherReads && step == Step::display) {
                    expectOpens(step, c.chosen);
                    continue;
                }
                main->setProgress(40);
                expectEndsWith(step, c.chosen,
                               "The project " + c.held +
                                   " is in use by another run of Quorvane; try again when that "
                                   "run has finished.");
                EXPECT_EQ(programState().projectPath, "/elsewhere/p");
                EXPECT_EQ(main->progress(), step == Step::analyze ? 0 : 40)
                    << "Analyze clears the progress bar when it ends";
            }
        }
    }
    // No refused step wrote either file, so they still match byte for byte.
    EXPECT_EQ(readBytes(qvFile), readBytes(moved));
}

// The project opened, and for a moved one the path its header names, stay held while the step
// has the project: alone by the steps that write it, shared by Display. A writer's lock files
// go with it; a reader's stay for the next run, and go with the next writer.
TEST_F(OpenProject, TheStepHoldsTheProjectWhileItHasIt) {
    using Access = ProjectHold::Access;
    using Result = ProjectHold::Result;
    const std::string moved = dir.file("moved.qv");
    Fixture(project).write(moved);
    for (Step step : allSteps) {
        SCOPED_TRACE(stepName(step));
        ui.expectFileDialog(dialogTitle(step)).choose(moved);
        std::optional<OpenedProject> opened = open(step);
        ASSERT_TRUE(opened.has_value());
        // While the step has the project, a writer's hold fails for every step; a reader's hold
        // succeeds only beside Display.
        const Result readerMeets = step == Step::display ? Result::held : Result::inUse;
        // qvFile was never written in this test: it is the path that moved.qv's header names, and
        // it is held all the same.
        for (const std::string& held : {moved, qvFile}) {
            EXPECT_EQ(ProjectHold().hold(held), Result::inUse);
            EXPECT_EQ(ProjectHold().hold(held, Access::shared), readerMeets);
        }
        opened.reset();
        const auto entries = [&] {
            return std::distance(std::filesystem::directory_iterator(dir.root),
                                 std::filesystem::directory_iterator());
        };
        // moved.qv is the only file. Display leaves one lock file for each held path, two more
        // entries, while a writing step leaves none. A new writer then takes both paths and
        // removes their lock files on release.
        EXPECT_EQ(entries(), step == Step::display ? 3 : 1) << "the project file and lock files";
        ProjectHold writer;
        EXPECT_EQ(writer.hold(moved), Result::held);
        EXPECT_EQ(writer.hold(qvFile), Result::held);
        writer.release();
        EXPECT_EQ(entries(), 1) << "the project file alone is left";
    }
}

// The lock file's name is taken by something that is not an empty file: every step ends at
// once with a message that names it, at once even for a FIFO, and nothing is created, written
// or removed, here or where a link points.
TEST_F(OpenProject, ALockFileNameTakenByAnythingElseEndsEveryStep) {
    Fixture(project).write(qvFile);
    const std::string lock = projectLockName(qvFile);
    const LockNameTakers elsewhere;
    // A step that waits on the FIFO fails the test instead of hanging it.
    ::alarm(60);
    // Each taker puts a different kind of entry at the lock name. The folder contents are compared
    // before and after every step, and remove_all clears the entry before the next taker.
    for (const LockNameTakers::Taker& taker : elsewhere.takers()) {
        SCOPED_TRACE(taker.name);
        taker.make(lock);
        const auto here = folderContents(dir.root);
        for (Step step : allSteps) {
            expectEndsWith(step, qvFile, openMessages::notALockFile(lock));
            EXPECT_EQ(folderContents(dir.root), here);
            EXPECT_TRUE(elsewhere.unchanged());
        }
        std::filesystem::remove_all(lock);
    }
    ::alarm(0);
}

// The refusal of a lock file where a link leads names that lock file, the one to remove.
TEST_F(OpenProject, ALockFileRefusedWhereALinkLeadsIsTheOneNamed) {
    Fixture(project).write(qvFile);
    std::filesystem::create_directory(dir.file("links"));
    const std::string link = dir.file("links/exam1.qv");
    // The chosen file is a link in links/, and the lock name belongs to the file it points to,
    // made a folder here. The message must therefore name that lock, not one beside the link.
    std::filesystem::create_symlink(qvFile, link);
    std::filesystem::create_directory(projectLockName(qvFile));
    for (Step step : allSteps)
        expectEndsWith(step, link, openMessages::notALockFile(projectLockName(qvFile)));
}

// A project in a folder this user may only read opens for Display. A step that writes there
// ends at once with a message that names the folder, holding nothing: the project file for
// Edit and Analyze, and for every writer the files at the path the header names. A moved
// project whose header names a folder that may be written opens for Score and Plot file.
TEST_F(OpenProject, AProjectInAFolderThatCannotBeWrittenOpensForTheStepsThatDoNotWriteThere) {
    std::filesystem::create_directory(dir.file("shut"));
    const std::string shutFile = dir.file("shut/exam1.qv");
    Fixture(dir.file("shut/exam1")).write(shutFile);
    // shutFile's header names shut/exam1, in the unwritable folder, so only Display opens it.
    // movedFile's header names the writable project stem, so only Edit and Analyze, which write
    // the project file itself, are refused.
    const std::string movedFile = dir.file("shut/moved.qv");
    Fixture(project).write(movedFile);
    const UnwritableFile shut(dir.file("shut"));
    if (!shut.made())
        GTEST_SKIP() << "this system lets every folder be written";
    const std::string refused = openMessages::folderReadOnly(dir.file("shut"));
    for (Step step : allSteps) {
        SCOPED_TRACE(stepName(step));
        if (step == Step::display)
            expectOpens(step, shutFile);
        else
            expectEndsWith(step, shutFile, refused);
        if (step == Step::edit || step == Step::analyze)
            expectEndsWith(step, movedFile, refused);
        else
            expectOpens(step, movedFile);
        // Once expectOpens returns, the steps hold nothing: a writer's hold on movedFile meets the
        // read-only folder, and a writer's hold on qvFile succeeds.
        EXPECT_EQ(ProjectHold().hold(movedFile), ProjectHold::Result::folderReadOnly);
        EXPECT_EQ(ProjectHold().hold(qvFile), ProjectHold::Result::held) << "a hold stays";
    }
}

// A step given a file that is not a project holds that file's name, but removes nothing beside
// it: what looks staged there may be a live run's, staging the file it was given. A project's
// own killed runs' staged files go once it is known to be a project.
TEST_F(OpenProject, OnlyAFileFoundToBeAProjectHasItsStagedFilesRemoved) {
    Fixture(project).write(qvFile);
    const std::vector<std::string> workFiles{project + ".exo", project + ".lab"};
    const auto stagedOf = stagedNameOf;
    for (const std::string& file : workFiles) {
        // The work files hold text that is not a project, each with a staged file beside it
        // standing for a live run's.
        writeFile(file, "not a project");
        writeFile(stagedOf(file), "staged by a live run");
    }
    for (Step step : allSteps)
        for (const std::string& file : workFiles)
            expectEndsWith(step, file, openMessages::notQvFile);
    for (const std::string& file : workFiles)
        EXPECT_EQ(readFile(stagedOf(file)), "staged by a live run") << file;

    for (Step step : allSteps) {
        SCOPED_TRACE(stepName(step));
        // The staged files are put back before each step. Opening the project for a writing step
        // removes all three, while Display removes none.
        for (const std::string& file : {qvFile, workFiles[0], workFiles[1]})
            writeFile(stagedOf(file), "left by a killed run");
        ui.expectFileDialog(dialogTitle(step)).choose(qvFile);
        ASSERT_TRUE(open(step).has_value());
        const bool writes = step != Step::display;
        for (const std::string& file : {qvFile, workFiles[0], workFiles[1]})
            EXPECT_EQ(std::filesystem::exists(stagedOf(file)), !writes) << file;
    }
}

// A reader that holds the project has read one run's files. One that could not hold it has
// too while every file it read is still the one it opened and no writer holds the project;
// otherwise it is told the project is in use.
TEST_F(OpenProject, AReaderThatCouldNotHoldTheProjectChecksWhatItRead) {
    Fixture(project).write(qvFile);
    const std::string responses = project + ".exo";
    writeFile(responses, std::string(20, '1'));
    // The files as a reader opened them, kept open as it keeps them until the check.
    std::vector<ReadableFile> opened;
    // identities reopens both files into opened and only then takes pointers to its elements. Each
    // call replaces the objects that earlier results pointed to, so a result is used only until
    // the next call.
    const auto identities = [&] {
        opened.clear();
        opened.emplace_back(qvFile);
        opened.emplace_back(responses);
        return std::vector<StepFrame::FileRead>{{qvFile, &opened[0]}, {responses, &opened[1]}};
    };
    const std::vector<std::string> projectFiles{qvFile};
    {
        ProjectHold reader;
        ASSERT_EQ(reader.hold(qvFile, ProjectHold::Access::shared), ProjectHold::Result::held);
        const auto read = identities();
        // The response file changes after being read, yet a reader that holds the project
        // throughout is taken to have read one run's files.
        writeFile(responses, std::string(20, '2'));
        EXPECT_TRUE(main->readOfOneRun({&reader}, projectFiles, read)) << "held throughout";
    }
    {
        // A run that holds the project file alone, but not the path its header names.
        ProjectHold ownRun;
        ASSERT_EQ(ownRun.hold(qvFile), ProjectHold::Result::held);
        const auto read = identities();
        // The run's own exclusive hold is not taken for another run's, even though the header path
        // gone/exam1.qv is not held. Afterwards the run still holds the file, and no message is
        // shown.
        EXPECT_TRUE(main->readOfOneRun({&ownRun}, {qvFile, dir.file("gone/exam1.qv")}, read))
            << "the run's own hold taken for another's";
        EXPECT_EQ(ProjectHold().hold(qvFile, ProjectHold::Access::shared),
                  ProjectHold::Result::inUse)
            << "the run let go of its own hold";
        ui.verifyDone();
    }
    // unheld never holds anything, so each case below rests on the file checks alone.
    ProjectHold unheld;
    struct Case {
        const char* name;
        std::function<void()> meanwhile;
        bool oneRun;
    };
    const Case cases[] = {
        {"nothing changed", [] {}, true},
        {"the response file put in place anew",
         [&] {
             writeFile(responses + ".new", std::string(20, '3'));
             std::filesystem::rename(responses + ".new", responses);
         },
         false},
        {"the project file written over in place",
         [&] {
             std::fstream file(qvFile, std::ios::in | std::ios::out | std::ios::binary);
             file.seekp(0, std::ios::end);
             file.put('x');
         },
         false},
        {"the project file written over in place, its size kept",
         [&] {
             const auto written = std::filesystem::last_write_time(qvFile);
             std::fstream file(qvFile, std::ios::in | std::ios::out | std::ios::binary);
             file.seekp(-1, std::ios::end);
             file.put('x');
             file.close();
             // The size is kept and the time moved on by a second. The next case keeps both size
             // and time and differs only by being a new file at the same name.
             std::filesystem::last_write_time(qvFile, written + std::chrono::seconds(1));
         },
         false},
        {"the project file put in place anew, its size and time kept",
         [&] {
             const auto written = std::filesystem::last_write_time(qvFile);
             std::filesystem::copy_file(qvFile, qvFile + ".new");
             std::filesystem::rename(qvFile + ".new", qvFile);
             std::filesystem::last_write_time(qvFile, written);
         },
         false},
        {"the project file removed", [&] { std::filesystem::remove(qvFile); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a freshly written project, which also puts back a removed one, and
        // reads it anew.
        Fixture(project).write(qvFile);
        const auto read = identities();
        c.meanwhile();
        if (!c.oneRun)
            expectError(openMessages::projectInUse(qvFile));
        EXPECT_EQ(main->readOfOneRun({&unheld}, projectFiles, read), c.oneRun);
        ui.verifyDone();
    }
    SCOPED_TRACE("a writer holds the project now");
    Fixture(project).write(qvFile);
    const auto read = identities();
    ProjectHold writer;
    // With the files unchanged, a writer holding the project now is enough for a refusal.
    ASSERT_EQ(writer.hold(qvFile), ProjectHold::Result::held);
    expectError(openMessages::projectInUse(qvFile));
    EXPECT_FALSE(main->readOfOneRun({&unheld}, projectFiles, read));
    ui.verifyDone();
}

// A step that ends with a message lets go of every project before the message shows, so that a
// box left open keeps no other run out: a file that is not a project, a project set up too
// early, and a header path in a folder this user may not write, where the steps that write
// only there hold the chosen file alone first.
TEST_F(OpenProject, AStepThatEndsWithAMessageHoldsNothingWhileItShows) {
    std::filesystem::create_directory(dir.file("shut"));
    Fixture elsewhere(dir.file("shut/exam1"));
    Fixture tooEarly(project);
    tooEarly.scale.stampYear = 1999;
    const UnwritableFile shut(dir.file("shut"));
    if (!shut.made())
        GTEST_SKIP() << "no folder can be made unwritable here";
    struct Case {
        const char* name;
        std::function<void()> write;
        std::string message;
        std::vector<Step> steps;
    };
    // The header path case is tried only for Score and Plot file, the steps that write only at the
    // header's path.
    const Case cases[] = {
        {"not a project",
         [&] { writeFile(qvFile, std::string(40, 'x')); },
         openMessages::notQvFile,
         {allSteps, allSteps + std::size(allSteps)}},
        {"set up too early",
         [&] { tooEarly.write(qvFile); },
         openMessages::tooOld,
         {allSteps, allSteps + std::size(allSteps)}},
        {"the header's path in a folder this user may not write",
         [&] { elsewhere.write(qvFile); },
         openMessages::folderReadOnly(dir.file("shut")),
         {Step::score, Step::plotFile}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.write();
        for (const Step step : c.steps) {
            SCOPED_TRACE(stepName(step));
            ui.expectFileDialog(dialogTitle(step)).choose(qvFile);
            // The check takes a writer's hold while the error box is up. It succeeds only if the
            // step has released every project by then.
            ui.expectMessage("Error").expectText(c.message).whileShown([&] {
                EXPECT_EQ(ProjectHold().hold(qvFile), ProjectHold::Result::held)
                    << "the project is held while the message shows";
            });
            EXPECT_FALSE(open(step).has_value());
        }
    }
}

} // namespace
