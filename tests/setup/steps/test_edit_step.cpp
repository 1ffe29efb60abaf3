/*
 * Runs the Edit step end to end through the main form. The path goes through the Edit menu, the
 * file dialog, NextEdit, the item and option navigation forms, and ItemDialog and OptionDialog.
 * The scripted platform can also act on the files just before a chosen form opens. Each test
 * writes a three-item analysed project, scripts the user's path and runs the message loop. It then
 * compares the rewritten project with one written from the expected records, and the .itm report
 * with formatItemSummary of those records. Failure tests check the error message, that the project
 * bytes are unchanged, that there is no report and that no stray files are left.
 */
#include "support/program_fixture.h"
#include "support/test_files.h"

#include "project/project_file.h"
#include "setup/core/item_edits.h"
#include "setup/core/item_summary.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

using qvp::MessageButtons;
using qvp::MessageIcon;
using qvp::MessageResult;

// Three items: a multiple-choice item of four options keyed B, one of three keyed A, and a
// scale item of two options weighted 2/3 and 2. Analysed, with curves to carry along.
struct Project {
    QVScale scale;
    // Items and options are kept in file order. itemOptionIndex gives each option's position in
    // options: item 0 owns 0-3, item 1 owns 4-6 and item 2 owns 7-8.
    std::vector<QVItems> items{3};
    std::vector<QVOptions> options{9};

    // The weights follow the keys: item 0, keyed at option 1, has weight 1 at position 1, and item
    // 1, keyed at 0, has weight 1 at position 4. Frequencies are 3k+2, so options[6] has 20, and
    // each item's omitted count is its one-based number.
    explicit Project(const std::string& projectPath) {
        scale.analyzed = true;
        scale.stampYear = 2026;
        scale.stampDay = 100;
        scale.title1 = "Vocabulary test";
        scale.title2 = "Spring sample";
        scale.omitChars = "9";
        scale.numSubjects = 30;
        scale.numItems = 3;
        scale.numOptions = 9;
        scale.numEvalPoints = 51;
        scale.projectPath = projectPath;
        scale.smoothing = 0.4f;
        scale.scoreValues[7] = 3.5f;
        const int32_t counts[] = {4, 3, 2};
        const char types[] = {'M', 'M', 'S'};
        const int32_t keys[] = {1, 0, 0};
        const std::vector<float> weights = {0, 1, 0, 0, 1, 0, 0, 2.0f / 3, 2};
        const std::string codes = "ABCDABC12";
        int32_t first = 0;
        for (std::size_t i = 0; i < items.size(); ++i) {
            QVItems& item = items[i];
            item.label = "Q" + std::to_string(i + 1);
            item.itemType = types[i];
            item.numItemOptions = counts[i];
            item.correctOption = keys[i];
            item.omittedCount = static_cast<int32_t>(i) + 1;
            item.itemTestCorrelation = 0.25f * static_cast<float>(i + 1);
            item.expectedItemScore[10] = 0.5f;
            for (int32_t j = 0; j < counts[i]; ++j) {
                item.itemOptionIndex[j] = first + j;
            }
            first += counts[i];
        }
        for (std::size_t k = 0; k < options.size(); ++k) {
            options[k].label = std::string(1, codes[k]);
            options[k].optionCode = codes[k];
            options[k].frequency = static_cast<int32_t>(3 * k + 2);
            options[k].weight = weights[k];
            options[k].optionCurve[5] = static_cast<int32_t>(100 + k);
            options[k].logisticQuadraticCoefficients[1] = 0.125f;
        }
    }

    // An ASSERT in a void function only returns from write. The caller keeps running, but the test
    // is already marked failed.
    void write(const std::string& fileName) const {
        ASSERT_EQ(writeNewProject(fileName, scale, items, options), ProjectWriteError::none);
    }

    // Reads weights from consecutive positions starting at the item's first option index. This
    // matches the layout only because each item's options are contiguous here.
    std::vector<float> weights(std::size_t item) const {
        std::vector<float> result;
        for (int32_t j = 0; j < items[item].numItemOptions; ++j) {
            result.push_back(options[items[item].itemOptionIndex[0] + j].weight);
        }
        return result;
    }
};

// The records of a project file, read as a later step reads them.
std::optional<Project> readProject(const std::string& fileName) {
    // Position 18 is where the scale record begins, the same start the size arithmetic in
    // OpeningFailuresEndTheStepWithoutWriting uses. position carries from one fileget to the next,
    // and any failed read gives nullopt.
    Project project("");
    int32_t position = 18;
    if (!project.scale.fileget(fileName, position)) {
        return std::nullopt;
    }
    // The counts read from the scale record decide how many item and option records follow.
    project.items.assign(static_cast<std::size_t>(project.scale.numItems), QVItems());
    for (QVItems& item : project.items) {
        if (!item.fileget(fileName, position)) {
            return std::nullopt;
        }
    }
    project.options.assign(static_cast<std::size_t>(project.scale.numOptions), QVOptions());
    for (QVOptions& option : project.options) {
        if (!option.fileget(fileName, position)) {
            return std::nullopt;
        }
    }
    return project;
}

// The scripted window system, with one action of the test's own run just before a form opens:
// what happens to the files while the user edits.
class ScriptedPlatformWithHook : public qvp::ScriptedPlatform {
public:
    // Only one hook is held, so a second call replaces the first.
    void beforeForm(std::string form, std::function<void()> action) {
        hookForm_ = std::move(form);
        hook_ = std::move(action);
    }
    void runModal(qvp::Form& form) override {
        // The hook is moved out and cleared before it runs. It fires only once, and an action that
        // opens the same form does not run it again.
        if (hook_ && form.designerName() == hookForm_) {
            std::function<void()> action = std::move(hook_);
            hook_ = nullptr;
            action();
        }
        ScriptedPlatform::runModal(form);
    }

private:
    std::string hookForm_;
    std::function<void()> hook_;
};

class EditStep : public ::testing::Test {
protected:
    // The project is written fresh for each test, with its path set to exam in the test folder so
    // the report lands at exam.itm. original keeps the written bytes for expectUntouched.
    void SetUp() override {
        initGlobals();
        initFrameState();
        main = createMainForm(programSteps());
        ASSERT_NE(main, nullptr);
        projectPath = dir.file("exam");
        qvFile = projectPath + ".qv";
        itmFile = projectPath + ".itm";
        project.scale.projectPath = projectPath;
        project.write(qvFile);
        original = readFile(qvFile);
    }
    // Undoes SetUp in reverse order.
    void TearDown() override {
        destroyMainForm();
        releaseFrameState();
    }

    // The Edit menu command and its file dialog.
    void startEdit(const std::string& fileName) {
        // The click plays only when runEdit runs the message loop, so the test can script the rest
        // of the session after it.
        ui.clickMenu(mainMenu::editItem);
        ui.expectFileDialog("AnalyzeFile").choose(fileName);
    }
    void nextEdit(const char* entry) {
        ui.expectForm("NextEdit").select("NextEditListBox", entry).click("NextEditOK");
    }
    void expectError(const std::string& text) {
        ui.expectMessage("Error")
            .expectText(text)
            .expectButtons(MessageButtons::Ok)
            .expectIcon(MessageIcon::Stop)
            .press(MessageResult::Ok);
    }
    void expectFinished() {
        ui.expectMessage("Finished")
            .expectText("Editing of data is finished")
            .expectButtons(MessageButtons::Ok)
            .expectIcon(MessageIcon::Information)
            .press(MessageResult::Ok);
    }
    void quitEditing() {
        nextEdit("Quit");
        expectFinished();
    }
    void quitEditingWithError(const std::string& text) {
        nextEdit("Quit");
        expectError(text);
    }
    // Navigation to an option by its 1-based numbers, then the option dialog answered.
    void optionByNumber(const std::string& item, const std::string& option) {
        ui.expectForm("NewEditOption")
            .type("NewEditItemText", item)
            .type("NewEditOptionText", option)
            .click("cb_OK");
    }
    // Checks that the dialog shows the expected one-based numbers before typing the weight.
    void setWeight(const std::string& item, const std::string& option, const std::string& typed) {
        ui.expectForm("OptionDialog")
            .expectText("ItemNumber", item)
            .expectText("OptionNumber", option)
            .type("WeightText", typed)
            .click("cb_OK");
    }

    // The message loop, until the script given so far has run.
    void runEdit() {
        qvp::runMessageLoop();
        // Fails the test if any scripted step was not played.
        ui.verifyDone();
    }

    // The project file holds exactly the expected records, analysed flag cleared, and the
    // item report shows them.
    void expectRewrittenAs(Project expected) {
        // The Edit step clears the analysed flag, so the expected file is written with the flag
        // cleared too.
        expected.scale.analyzed = false;
        std::string expectedFile = dir.file("expected.qv");
        expected.write(expectedFile);
        std::string rewritten = readFile(qvFile);
        std::string wanted = readFile(expectedFile);
        // Only a prefix of the expected length is compared. When a record gets shorter, stale
        // bytes stay at the end of the file, as in ItemTypeAndLabelAreChanged.
        ASSERT_GE(rewritten.size(), wanted.size());
        EXPECT_EQ(rewritten.substr(0, wanted.size()), wanted);
        EXPECT_EQ(readFile(itmFile),
                  formatItemSummary(expected.scale, expected.items, expected.options));
    }

    // For steps that end in an error: the project must be byte-identical and no report may exist.
    void expectUntouched() {
        EXPECT_EQ(readFile(qvFile), original);
        EXPECT_FALSE(std::filesystem::exists(itmFile));
    }

    // Names in the project folder besides the project's own files: copies left behind.
    std::vector<std::string> strayFiles() const {
        std::vector<std::string> stray;
        for (const auto& entry : std::filesystem::directory_iterator(dir.root)) {
            std::string name = entry.path().filename().string();
            // expected.qv is the comparison file written by expectRewrittenAs, so any other name
            // was left by the step.
            if (name != "exam.qv" && name != "exam.itm" && name != "expected.qv") {
                stray.push_back(name);
            }
        }
        return stray;
    }

    // ui comes before scope so that the platform outlives the scope. project starts with an empty
    // path, which SetUp fills in.
    ScriptedPlatformWithHook ui;
    qvp::PlatformScope scope{ui};
    QuorvaneMain* main = nullptr;
    TestFolder dir;
    std::string projectPath;
    std::string qvFile;
    std::string itmFile;
    Project project{""};
    std::string original;
};

// The file dialog proposes the default project path with a .qv filter. Quitting at once still
// rewrites the project and writes the report.
TEST_F(EditStep, QuitAtOnceClearsTheAnalysedFlagAndWritesTheReport) {
    ui.clickMenu(mainMenu::editItem);
    ui.expectFileDialog("AnalyzeFile")
        .expectProposedName(defaultProjectPath() + ".qv")
        .expectFilters({{"Quorvane98 .qv files (*.qv)", "*.qv"}})
        .choose(qvFile);
    ui.expectForm("NextEdit")
        .expectEntries("NextEditListBox", {"Options", "Items", "Quit"})
        .expectSelected("NextEditListBox", 0)
        .select("NextEditListBox", "Quit")
        .click("NextEditOK");
    expectFinished();
    runEdit();
    expectRewrittenAs(project);
    // The size stays the same because only the flag changed.
    EXPECT_EQ(readFile(qvFile).size(), original.size());
    // editChoice keeps the zero-based Quit entry for the next Edit step of the run.
    EXPECT_EQ(programState().editChoice, 2);

    // The next Edit step of the run opens its list on Quit.
    startEdit(qvFile);
    ui.expectForm("NextEdit").expectSelected("NextEditListBox", 2).click("NextEditOK");
    expectFinished();
    runEdit();
}

TEST_F(EditStep, OptionWeightIsChanged) {
    startEdit(qvFile);
    nextEdit("Options");
    ui.expectForm("NewEditOption")
        .expectText("NewEditItemText", "1")
        .expectText("NewEditOptionText", "1")
        .type("NewEditItemText", "2")
        .type("NewEditOptionText", "3")
        .click("cb_OK");
    // Item 2 option 3 is options[6], since item 2's options start at 4. Its weight 0 shows as 0.00
    // and its frequency as 3*6+2 = 20.
    ui.expectForm("OptionDialog")
        .expectText("ItemNumber", "2")
        .expectText("OptionNumber", "3")
        .expectText("Freq", "20")
        .expectText("WeightText", "0.00")
        .type("WeightText", "0.5")
        .click("cb_OK");
    // The navigation form reopens on the same numbers. Quit returns to NextEdit, which again
    // selects Options, entry 0.
    ui.expectForm("NewEditOption")
        .expectText("NewEditItemText", "2")
        .expectText("NewEditOptionText", "3")
        .menu("Quit");
    ui.expectForm("NextEdit")
        .expectSelected("NextEditListBox", 0)
        .select("NextEditListBox", "Quit")
        .click("NextEditOK");
    expectFinished();
    runEdit();

    Project expected = project;
    expected.options[6].weight = 0.5f;
    expectRewrittenAs(expected);
    // The report row for option 3, code C, shows the new weight 0.5 and frequency 20.
    EXPECT_NE(readFile(itmFile).find(" 3        C     C    0.5     20        |"),
              std::string::npos);
}

TEST_F(EditStep, WeightTextIsConvertedOnEveryOk) {
    startEdit(qvFile);
    nextEdit("Options");
    // Untouched, 2/3 shows and comes back as 0.66.
    optionByNumber("3", "1");
    // Item 3 option 1 is options[7]. The weight 2/3 shows with its decimals cut, not rounded, so
    // an untouched OK stores 0.66.
    ui.expectForm("OptionDialog").expectText("WeightText", "0.66").click("cb_OK");
    // The close box runs no handler, but the shown text is still converted.
    ui.expectForm("NewEditOption").menu("Next");
    // Next from option 1 goes to option 2, options[8]. The close box drops the typed 7, and the
    // shown 2.00 is stored as 2.
    ui.expectForm("OptionDialog")
        .expectText("ItemNumber", "3")
        .expectText("OptionNumber", "2")
        .expectText("WeightText", "2.00")
        .type("WeightText", "7")
        .closeBox();
    // A text that is not a number gives 0.
    optionByNumber("2", "1");
    // Item 2 option 1 is options[4], whose weight becomes 0.
    setWeight("2", "1", "abc");
    // Cancel keeps the weight; Cancel in the navigation form shows the same option again.
    optionByNumber("1", "2");
    ui.expectForm("OptionDialog").type("WeightText", "7").click("cb_Cancel");
    ui.expectForm("NewEditOption").click("cb_Cancel");
    ui.expectForm("OptionDialog")
        .expectText("ItemNumber", "1")
        .expectText("OptionNumber", "2")
        .escape();
    ui.expectForm("NewEditOption").menu("Quit");
    quitEditing();
    runEdit();

    Project expected = project;
    expected.options[7].weight = 0.66f;
    expected.options[8].weight = 2.0f;
    expected.options[4].weight = 0.0f;
    expectRewrittenAs(expected);
}

TEST_F(EditStep, CorrectOptionOfAMultipleChoiceItemIsChanged) {
    startEdit(qvFile);
    nextEdit("Items");
    // Item 1 is keyed at index 1, which shows as correct option 2. Typing 3 moves weight 1 from
    // options[1] to options[2].
    ui.expectForm("NewEditItem").expectText("NewEditItemText", "1").click("cb_OK");
    ui.expectForm("ItemDialog")
        .expectText("ItemNumber", "1")
        .expectText("NumberOptions", "4")
        .expectText("OmitFreq", "1")
        .expectText("CorrectText", "2")
        .expectText("LabelBox", "Q1")
        .expectChecked("MCOption", true)
        .type("CorrectText", "3")
        .click("cb_OK");
    // An option above the item's count changes nothing.
    ui.expectForm("NewEditItem").expectText("NewEditItemText", "1").menu("Next");
    // Item 2 has three options, so 9 changes nothing. Enter acts as OK.
    ui.expectForm("ItemDialog").expectText("ItemNumber", "2").type("CorrectText", "9").enter();
    ui.expectForm("NewEditItem").menu("Quit");
    quitEditing();
    runEdit();

    Project expected = project;
    expected.items[0].correctOption = 2;
    expected.options[1].weight = 0;
    expected.options[2].weight = 1;
    expectRewrittenAs(expected);
    EXPECT_NE(readFile(itmFile).find("3                Correct Option        |"),
              std::string::npos);
}

TEST_F(EditStep, ItemTypeAndLabelAreChanged) {
    startEdit(qvFile);
    nextEdit("Items");
    // The label, the type change and the correct option are all typed in one opening. For the new
    // scale item, correct option 2 becomes index 1 with weight 1.
    ui.expectForm("NewEditItem").type("NewEditItemText", "2").click("cb_OK");
    ui.expectForm("ItemDialog")
        .type("LabelBox", "S")
        .choose("SCOption")
        .type("CorrectText", "2")
        .click("cb_OK");
    // Now a scale item: no correct option shown.
    ui.expectForm("NewEditItem").expectText("NewEditItemText", "2").click("cb_OK");
    ui.expectForm("ItemDialog")
        .expectText("LabelBox", "S")
        .expectText("CorrectText", "")
        .expectChecked("SCOption", true)
        .click("cb_Cancel");
    ui.expectForm("NewEditItem").menu("Quit");
    quitEditing();
    runEdit();

    // The typed correct option was read with the type change: weights 0, 1, 0.
    Project expected = project;
    expected.items[1].label = "S";
    expected.items[1].itemType = 'S';
    expected.items[1].correctOption = 1;
    expected.options[4].weight = 0;
    expected.options[5].weight = 1;
    expectRewrittenAs(expected);
    // The shorter record leaves the old last byte behind, which no reader reaches.
    EXPECT_EQ(readFile(qvFile).size(), original.size());
    // Rereading with the record counts shows that the records after the shorter item still line
    // up.
    std::optional<Project> reread = readProject(qvFile);
    ASSERT_TRUE(reread.has_value());
    EXPECT_EQ(reread->items[1].label, "S");
    EXPECT_EQ(reread->weights(2), expected.weights(2));
}

// Formula scoring item 1 keeps 1 on the key and sets each wrong option to -1/(M-1), which is -1/3
// with four options. It also makes the item a scale item, as the second opening shows, and that
// opening reverses its weights. Item 2 is reversed as a multiple-choice item, and item 3, a scale
// item, ignores the formula box.
TEST_F(EditStep, FormulaScoreAndReversedWeights) {
    startEdit(qvFile);
    nextEdit("Items");
    ui.expectForm("NewEditItem").click("cb_OK");
    ui.expectForm("ItemDialog").check("FormulaScrChkBox", true).click("cb_OK");
    ui.expectForm("NewEditItem").click("cb_OK");
    ui.expectForm("ItemDialog")
        .expectChecked("SCOption", true)
        .expectText("CorrectText", "")
        .check("ReverseWtChkBox", true)
        .click("cb_OK");
    ui.expectForm("NewEditItem").menu("Next");
    ui.expectForm("ItemDialog").check("ReverseWtChkBox", true).click("cb_OK");
    ui.expectForm("NewEditItem").menu("Next");
    ui.expectForm("ItemDialog").check("FormulaScrChkBox", true).click("cb_OK");
    ui.expectForm("NewEditItem").menu("Quit");
    quitEditing();
    runEdit();

    Project expected = project;
    expected.items[0].itemType = 'S';
    const float wrong = -1.0f / 3;
    expected.options[0].weight = wrong;
    expected.options[1].weight = 1;
    expected.options[2].weight = wrong;
    expected.options[3].weight = wrong;
    // Applies the same reversal to the expected copy, for item 1's four options and item 2's three
    // options starting at 4.
    reverseItemWeights(4, expected.options.data());
    reverseItemWeights(3, expected.options.data() + 4);
    expectRewrittenAs(expected);
    // The reversed multiple-choice item keeps its type and key; its weight 1 moved.
    std::optional<Project> reread = readProject(qvFile);
    ASSERT_TRUE(reread.has_value());
    EXPECT_EQ(reread->items[1].itemType, 'M');
    EXPECT_EQ(reread->items[1].correctOption, 0);
    EXPECT_EQ(reread->weights(1)[0], 0.0f);
    EXPECT_EQ(reread->weights(0)[1], wrong);
    // A scale item with the formula-score box checked keeps its weights.
    EXPECT_EQ(reread->weights(2), project.weights(2));
}

// Item 3 is reversed through its close box. The typed label and the multiple-choice choice are
// dropped, but the check still swaps 2/3 and 2.
TEST_F(EditStep, ItemDialogClosedByItsCloseBoxStillReversesACheckedItem) {
    startEdit(qvFile);
    nextEdit("Items");
    ui.expectForm("NewEditItem").type("NewEditItemText", "3").click("cb_OK");
    ui.expectForm("ItemDialog")
        .type("LabelBox", "New")
        .choose("MCOption")
        .check("ReverseWtChkBox", true)
        .closeBox();
    ui.expectForm("NewEditItem").menu("Quit");
    quitEditing();
    runEdit();

    Project expected = project;
    expected.options[7].weight = 2;
    expected.options[8].weight = 2.0f / 3;
    expectRewrittenAs(expected);
}

TEST_F(EditStep, NavigationWrapsAndLeavesOnMinusOne) {
    startEdit(qvFile);
    nextEdit("Items");
    // Previous from the opening item 1 wraps to item 3, and Next from item 3 wraps to item 1.
    ui.expectForm("NewEditItem").menu("Previous");
    ui.expectForm("ItemDialog").expectText("ItemNumber", "3").click("cb_Cancel");
    ui.expectForm("NewEditItem").expectText("NewEditItemText", "3").menu("Next");
    ui.expectForm("ItemDialog").expectText("ItemNumber", "1").click("cb_Cancel");
    ui.expectForm("NewEditItem").menu("Next");
    ui.expectForm("ItemDialog").expectText("ItemNumber", "2").click("cb_Cancel");
    // Cancel shows the current item again; the close box too.
    ui.expectForm("NewEditItem").click("cb_Cancel");
    ui.expectForm("ItemDialog").expectText("ItemNumber", "2").click("cb_Cancel");
    ui.expectForm("NewEditItem").closeBox();
    ui.expectForm("ItemDialog").expectText("ItemNumber", "2").click("cb_Cancel");
    // 0 leaves item editing as Quit does.
    ui.expectForm("NewEditItem").type("NewEditItemText", "0").click("cb_OK");
    ui.expectForm("NextEdit")
        .expectSelected("NextEditListBox", 1)
        .select("NextEditListBox", "Items")
        .click("NextEditOK");
    // -3 and the non-numeric x also leave item editing. NextEdit reopens on Items each time.
    ui.expectForm("NewEditItem")
        .expectText("NewEditItemText", "1")
        .type("NewEditItemText", "-3")
        .click("cb_OK");
    ui.expectForm("NextEdit").click("NextEditOK"); // Items, selected from last time
    ui.expectForm("NewEditItem").type("NewEditItemText", "x").click("cb_OK");

    nextEdit("Options");
    // Moving back across an item gives option -1, which shows as that item's last option. So 1/1
    // goes back to 3/2, then 3/1, then 2/3, and Next from 2/3 crosses to 3/1.
    ui.expectForm("NewEditOption").menu("Previous");
    ui.expectForm("OptionDialog")
        .expectText("ItemNumber", "3")
        .expectText("OptionNumber", "2")
        .click("cb_Cancel");
    ui.expectForm("NewEditOption")
        .expectText("NewEditItemText", "3")
        .expectText("NewEditOptionText", "2")
        .menu("Next");
    ui.expectForm("OptionDialog")
        .expectText("ItemNumber", "1")
        .expectText("OptionNumber", "1")
        .click("cb_Cancel");
    ui.expectForm("NewEditOption").menu("Previous");
    ui.expectForm("OptionDialog").expectText("ItemNumber", "3").click("cb_Cancel");
    ui.expectForm("NewEditOption").menu("Previous");
    ui.expectForm("OptionDialog")
        .expectText("ItemNumber", "3")
        .expectText("OptionNumber", "1")
        .click("cb_Cancel");
    ui.expectForm("NewEditOption").menu("Previous");
    ui.expectForm("OptionDialog")
        .expectText("ItemNumber", "2")
        .expectText("OptionNumber", "3")
        .click("cb_Cancel");
    ui.expectForm("NewEditOption").menu("Next");
    ui.expectForm("OptionDialog")
        .expectText("ItemNumber", "3")
        .expectText("OptionNumber", "1")
        .click("cb_Cancel");
    // Option number 0, or no digits, is the item's last option.
    optionByNumber("1", "0");
    ui.expectForm("OptionDialog").expectText("OptionNumber", "4").click("cb_Cancel");
    optionByNumber("2", "none");
    ui.expectForm("OptionDialog").expectText("OptionNumber", "3").click("cb_Cancel");
    // An item number of 0 leaves option editing.
    optionByNumber("0", "1");
    quitEditing();
    runEdit();

    expectRewrittenAs(project);
}

TEST_F(EditStep, InvalidOptionNumberEndsTheStepWithoutWriting) {
    // Each number outside item 1's four options ends the whole step before anything is written.
    // Even the weight 4 set for item 3 option 1 is lost, and the project stays untouched.
    for (const char* typed : {"5", "-1", "99999999"}) {
        SCOPED_TRACE(typed);
        startEdit(qvFile);
        nextEdit("Options");
        optionByNumber("3", "1");
        setWeight("3", "1", "4");
        optionByNumber("1", typed);
        expectError("Invalid option number");
        runEdit();
        expectUntouched();
    }
}

TEST_F(EditStep, ItemNumberAboveTheCountIsRefusedAndTheStepGoesOn) {
    startEdit(qvFile);
    nextEdit("Items");
    // An item number above three is refused. The form reopens on the last valid number, here 1,
    // and the step continues.
    ui.expectForm("NewEditItem").type("NewEditItemText", "4").click("cb_OK");
    expectError("Invalid item number");
    ui.expectForm("NewEditItem")
        .expectText("NewEditItemText", "1")
        .type("NewEditItemText", "3")
        .click("cb_OK");
    ui.expectForm("ItemDialog").expectText("ItemNumber", "3").click("cb_Cancel");
    ui.expectForm("NewEditItem").type("NewEditItemText", "99999").click("cb_OK");
    expectError("Invalid item number");
    ui.expectForm("NewEditItem").expectText("NewEditItemText", "3").menu("Quit");

    nextEdit("Options");
    optionByNumber("2", "2");
    ui.expectForm("OptionDialog").click("cb_Cancel");
    // 12345678 fits the eight-character item box but is above the item count.
    optionByNumber("12345678", "1");
    expectError("Invalid item number");
    ui.expectForm("NewEditOption")
        .expectText("NewEditItemText", "2")
        .expectText("NewEditOptionText", "2")
        .menu("Quit");
    quitEditing();
    runEdit();

    expectRewrittenAs(project);
}

TEST_F(EditStep, WeightBeyondFloatRangeIsRefusedAndTheStepGoesOn) {
    startEdit(qvFile);
    nextEdit("Options");
    optionByNumber("1", "2");
    // 1e39 is outside float range, so the weight is kept and the form reopens on the same option.
    // -2.5e1 is then stored as -25 in options[2].
    setWeight("1", "2", "1e39");
    expectError("Weight out of range, the weight is not changed");
    ui.expectForm("NewEditOption")
        .expectText("NewEditItemText", "1")
        .expectText("NewEditOptionText", "2")
        .menu("Next");
    setWeight("1", "3", "-2.5e1");
    ui.expectForm("NewEditOption").menu("Quit");
    quitEditing();
    runEdit();

    Project expected = project;
    expected.options[2].weight = -25.0f;
    expectRewrittenAs(expected);
}

// Before editing, the score, display and plot-file steps open the analysed project. After Edit
// clears the flag they refuse it, while Analyze still takes it.
TEST_F(EditStep, EditedProjectIsRefusedByTheStepsThatNeedAnAnalysis) {
    struct Refusal {
        OpenProjectStep step;
        const char* dialog;
        const char* message;
    };
    const Refusal refusals[] = {
        {OpenProjectStep::score, "ScoreFile", "Data in this file have not been analyzed."},
        {OpenProjectStep::display, "DispFile", "Data in this file have not been analyzed."},
        {OpenProjectStep::plotFile, "DispFile", "Data in this file have not been analyzed."},
    };
    for (const Refusal& refusal : refusals) {
        ui.expectFileDialog(refusal.dialog).choose(qvFile);
        // openProject runs its file dialog directly here, without the message loop.
        EXPECT_TRUE(main->openProject(refusal.step).has_value()) << refusal.dialog;
    }
    startEdit(qvFile);
    quitEditing();
    runEdit();
    for (const Refusal& refusal : refusals) {
        ui.expectFileDialog(refusal.dialog).choose(qvFile);
        expectError(refusal.message);
        EXPECT_FALSE(main->openProject(refusal.step).has_value()) << refusal.dialog;
    }
    // Edit and Analyze still take it.
    ui.expectFileDialog("AnalyzeFile").choose(qvFile);
    EXPECT_TRUE(main->openProject(OpenProjectStep::analyze).has_value());
    ui.verifyDone();
}

// The report follows projectPath in the scale record, not the folder the .qv file is in.
TEST_F(EditStep, ReportGoesToThePathInTheProjectRecord) {
    std::filesystem::create_directory(dir.file("moved"));
    project.scale.projectPath = dir.file("moved/exam");
    project.write(qvFile);
    startEdit(qvFile);
    quitEditing();
    runEdit();
    EXPECT_TRUE(std::filesystem::exists(dir.file("moved/exam.itm")));
    EXPECT_FALSE(std::filesystem::exists(itmFile));
    EXPECT_FALSE(readProject(qvFile)->scale.analyzed);

    // A report that cannot be created ends the step; the project stays as it was.
    project.scale.projectPath = dir.file("missing/exam");
    project.write(qvFile);
    const std::string before = readFile(qvFile);
    startEdit(qvFile);
    quitEditingWithError("Unable to write the item report " + dir.file("missing/exam.itm"));
    runEdit();
    // The step does not create the missing folder.
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing")));
    EXPECT_EQ(readFile(qvFile), before);
}

TEST_F(EditStep, OpeningFailuresEndTheStepWithoutWriting) {
    // scaleEnd is 18 plus 4138 plus the lengths of the scale record's five strings. cut1 stops
    // within the scale record, cut2 stops 100 bytes past scaleEnd in the item records, and cut3
    // loses the last 10 bytes of the option records.
    const std::size_t scaleEnd = 18 + 4138 + project.scale.title1.size() +
                                 project.scale.title2.size() + project.scale.scoreLabel.size() +
                                 project.scale.omitChars.size() + project.scale.projectPath.size();
    Project tooOld = project;
    // The stamp is set earlier than the limit the message names, so the step refuses the file and
    // leaves it unchanged.
    tooOld.scale.stampYear = 2000;
    tooOld.scale.stampDay = 201;
    std::string tooOldFile = dir.file("old.qv");
    tooOld.write(tooOldFile);
    const std::string tooOldBytes = readFile(tooOldFile);
    struct Case {
        std::string bytes; // empty: the file as written above
        std::string fileName;
        std::string message;
    };
    const Case cases[] = {
        {"Quorvane .QV file, or is it\n", "notes.qv", "File is not a .qv file"},
        {original.substr(0, 118), "cut1.qv", "Unable to open file in QVScale::fileget"},
        {original.substr(0, scaleEnd + 100), "cut2.qv",
         "Unable to open inpfile in QVItems::fileget"},
        {original.substr(0, original.size() - 10), "cut3.qv",
         "Unable to open inpfile in QVOptions::fileget"},
        {"", "old.qv", "File was set up before 21 July 2000, please pass through New step again"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // old.qv was already written above, and the other cases are written raw.
        if (!c.bytes.empty()) {
            std::ofstream(dir.file(c.fileName), std::ios::binary) << c.bytes;
        }
        startEdit(dir.file(c.fileName));
        expectError(c.message);
        runEdit();
    }
    EXPECT_EQ(readFile(tooOldFile), tooOldBytes);

    // A missing file gives a Retry/Cancel prompt, and Cancel ends the step.
    startEdit(dir.file("absent.qv"));
    ui.expectMessage("Input file error")
        .expectText("Unable to open file " + dir.file("absent.qv"))
        .expectButtons(MessageButtons::RetryCancel)
        .press(MessageResult::Cancel);
    runEdit();
    expectUntouched();
}

TEST_F(EditStep, ItemsWhoseOptionCountsOverrunTheOptionsAreRefused) {
    // Every index names an option of the file, but the counts add up to ten of nine.
    project.items[2].numItemOptions = 3;
    project.items[2].itemOptionIndex = {6, 7, 8};
    project.write(qvFile);
    original = readFile(qvFile);
    startEdit(qvFile);
    expectError(openMessages::damagedItems);
    runEdit();
    expectUntouched();
}

TEST_F(EditStep, ProjectFileGoneBeforeQuitWritesNoReport) {
    startEdit(qvFile);
    // Deletes the project just before NextEdit opens, so Quit cannot reread it. The step stops
    // with no report and no copy left behind.
    ui.beforeForm("NextEdit", [&] { std::filesystem::remove(qvFile); });
    quitEditingWithError("Unable to open file in QVScale::fileput");
    runEdit();
    EXPECT_FALSE(std::filesystem::exists(qvFile));
    EXPECT_FALSE(std::filesystem::exists(itmFile));
    EXPECT_TRUE(strayFiles().empty());
}

TEST_F(EditStep, RecordsThatCannotBeWrittenLeaveTheProjectAsItWas) {
    // A longer label moves the later records past the size the file may reach: the option
    // records, or the item record itself when no option records follow it.
    Project itemOnly(projectPath);
    // One item with no options, so the item record is the last record of the file.
    itemOnly.scale.numItems = 1;
    itemOnly.scale.numOptions = 0;
    itemOnly.items.resize(1);
    itemOnly.items[0].numItemOptions = 0;
    itemOnly.options.clear();
    struct Case {
        const Project& project;
        const char* message;
    };
    const Case cases[] = {
        {project, "Unable to open inpfile in QVOptions::fileput"},
        {itemOnly, "Unable to open file in QVIitems::fileput"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::filesystem::remove(qvFile);
        std::filesystem::remove(itmFile);
        c.project.write(qvFile);
        original = readFile(qvFile);
        startEdit(qvFile);
        nextEdit("Items");
        ui.expectForm("NewEditItem").click("cb_OK");
        ui.expectForm("ItemDialog").type("LabelBox", "Q1LONGER").click("cb_OK");
        ui.expectForm("NewEditItem").menu("Quit");
        quitEditingWithError(c.message);
        {
            // While the limit is held, no file may grow past the original size, so the
            // eight-character label cannot be written. The limit ends before the files are read
            // back.
            FileSizeLimit limit(original.size());
            ASSERT_TRUE(limit.applied());
            runEdit();
        }
        // The project must be byte-identical, and no partial copy may remain in the folder.
        EXPECT_EQ(readFile(qvFile), original);
        EXPECT_TRUE(strayFiles().empty());
        EXPECT_FALSE(std::filesystem::exists(itmFile))
            << "the report goes in place with the project";
    }
}

} // namespace
