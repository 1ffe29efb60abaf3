/*
 * Drives the Compare step through its forms and file dialogs and checks the table it writes, the
 * labels it offers, the ways it can end or refuse, and how it treats holds and staged files. Each
 * test builds analysed groups with the fixture's helpers and opens the step with openCompare,
 * always with the first group as the reference. It scripts its answers to the label form and the
 * plot list, then calls run(), and only after that checks files and program state. The written
 * table is compared with what tableOf gives for the same groups, and folder snapshots taken
 * beforehand show that a refused or cancelled step leaves the folder as it was.
 */
#include "compare_step_support.h"

#include "frame/open_project.h"
#include "project/project_hold.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// The fixture adds nothing of its own; every helper used below comes from CompareStepTest.
class CompareStep : public CompareStepTest {};

TEST_F(CompareStep, WritesTheTableOfEveryGroupNextToTheReferenceProject) {
    const std::vector<std::string> groups = analysedGroups(3);
    openCompare(groups);
    acceptLabels();
    quitList();
    run();

    // The table goes beside the reference only, so the first focal group gets no table of its own.
    EXPECT_EQ(readFile(groups[0] + ".cmp"), tableOf(groups));
    EXPECT_FALSE(fs::exists(groups[1] + ".cmp"));
    // A run that finishes leaves nothing staged beside the table it wrote.
    EXPECT_TRUE(stagedBeside(groups[0] + ".cmp").empty());
    // After the step, the program state carries the reference project's path, title, subject count
    // and number of evaluation points.
    const ProgramState& state = programState();
    EXPECT_EQ(state.projectPath, groups[0]);
    EXPECT_EQ(state.title1, "group1 data");
    EXPECT_EQ(state.numSubjects, 200);
    EXPECT_EQ(state.numEvalPoints, 51);
}

// Compare holds its reference project alone, and so takes what killed runs staged beside the
// reference's files; a focal group, which it only reads, keeps what is staged beside it.
TEST_F(CompareStep, WhatKilledRunsStagedGoesFromBesideTheReferenceAlone) {
    const std::vector<std::string> groups = analysedGroups(2);
    const std::vector<std::string> extensions{".qv", ".exo", ".cmp"};
    // Each group gets a staged copy for each of the three extensions, as a run killed partway
    // through would leave them.
    for (const std::string& group : groups)
        for (const std::string& extension : extensions)
            writeFile(stagedNameOf(group + extension), "left by a killed run");
    openCompare(groups);
    acceptLabels();
    quitList();
    run();
    EXPECT_EQ(readFile(groups[0] + ".cmp"), tableOf(groups));
    // The reference's staged copies are gone, while the focal group's copies are still there.
    for (const std::string& extension : extensions) {
        EXPECT_FALSE(fs::exists(stagedNameOf(groups[0] + extension))) << extension;
        EXPECT_TRUE(fs::exists(stagedNameOf(groups[1] + extension))) << extension;
    }
}

TEST_F(CompareStep, TheReferenceAloneHasATableOfZeros) {
    const std::vector<std::string> groups = analysedGroups(1);
    openCompare(groups);
    acceptLabels();
    quitList();
    run();

    const std::vector<std::string> lines = readLines(groups[0] + ".cmp");
    // The first seven lines form the header, so the table needs at least one line after them to be
    // checked.
    ASSERT_GT(lines.size(), 7u);
    EXPECT_EQ(lines[4], "           Reference Group (Composite DIF)");
    // Lines with no decimal point, such as blanks and headings, pass. Every line with a number
    // must end in a DIF of 0.000.
    for (std::size_t k = 7; k < lines.size(); ++k) {
        EXPECT_TRUE(lines[k].find('.') == std::string::npos || lines[k].ends_with(" 0.000"))
            << lines[k];
    }
    EXPECT_EQ(readFile(groups[0] + ".cmp"), tableOf(groups));
}

TEST_F(CompareStep, LabelsAreTheLastEightCharactersOfEachProjectPathRightAligned) {
    const std::vector<std::string> groups{analysedGroup("reference1", 200),
                                          analysedGroup("grade10", 240), analysedGroup("g7", 220)};
    openCompare(groups);
    // The labels are joined by CR LF and padded on the left to eight characters. "reference1"
    // keeps its last eight, "ference1"; "grade10", which has seven, gets one leading space; "g7"
    // gets six.
    ui.expectForm("CompLabel")
        .expectText("CompLabelText", "ference1\r\n grade10\r\n      g7")
        .click("cb_OK");
    quitList();
    run();
}

// Eight characters, not eight bytes of the file system's UTF-8: a label is Latin-1 (octal
// escapes).
TEST_F(CompareStep, LabelsOfPathsBeyondAsciiAreTextsOfTheirLastEightCharacters) {
    const std::vector<std::string> groups{analysedGroup("Klasse köln", 200),
                                          analysedGroup("grüße", 240)};
    openCompare(groups);
    // The expected text is in Latin-1, so each letter beyond ASCII counts as one character. The
    // five-letter name is therefore padded with three spaces.
    ui.expectForm("CompLabel")
        .expectText("CompLabelText", "sse k\366ln\r\n   gr\374\337e")
        .click("cb_OK");
    quitList();
    run();
}

TEST_F(CompareStep, HelpDoesNothingAndCancelEscOrTheCloseBoxEndTheStep) {
    const std::vector<std::string> groups = analysedGroups(2);
    // A snapshot of the folder before any attempt, so that all three ways of ending the step can
    // be checked together at the end.
    const auto before = folderContents(dir.root);
    const std::function<void(qvp::FormScript&)> ways[] = {
        [](qvp::FormScript& form) { form.click("cb_Cancel"); },
        [](qvp::FormScript& form) { form.escape(); },
        [](qvp::FormScript& form) { form.closeBox(); },
    };
    for (const auto& end : ways) {
        ui.clickMenu(mainMenu::compareItem);
        // Help is clicked and a count is typed before the form is dismissed. The form stays open
        // after Help, and the count is dropped when the step ends.
        end(ui.expectForm("NumCompFiles").click("cb_Help").type("NfilesList", "3"));
        run();
    }
    // None of the three ways of ending the step creates or changes a file.
    EXPECT_EQ(folderContents(dir.root), before);
}

TEST_F(CompareStep, CancelInAFileDialogEndsTheStepWithoutAMessage) {
    const std::vector<std::string> groups = analysedGroups(2);
    // With 0 the first file dialog is cancelled. With 1 the reference is chosen first and the
    // second dialog is cancelled.
    for (const std::size_t cancelled : {0u, 1u}) {
        const auto before = folderContents(dir.root);
        ui.clickMenu(mainMenu::compareItem);
        ui.expectForm("NumCompFiles").click("cb_OK");
        for (std::size_t g = 0; g < cancelled; ++g) {
            ui.expectFileDialog("Files to Compare").choose(groups[g] + ".qv");
        }
        ui.expectFileDialog("Files to Compare").cancel();
        run();
        // Cancelling shows no error; the only check needed is that the folder is unchanged.
        EXPECT_EQ(folderContents(dir.root), before) << "cancelled dialog " << cancelled;
    }
}

TEST_F(CompareStep, AFocalGroupLackingAnOptionIsComparedOnItsOtherOptions) {
    const std::vector<std::string> groups = analysedGroups(3);
    // Nobody in focal group 1 chose the second option of the third item.
    char lacking = 0;
    editProject(groups[1] + ".qv", [&lacking](ProjectRecords& project) {
        // itemOptionIndex holds indices into the flat options list, so entry 1 of item 3 is that
        // item's second option.
        QVOptions& option =
            project.options[static_cast<std::size_t>(project.items[2].itemOptionIndex[1])];
        lacking = option.optionCode;
        // Renaming the code leaves focal group 1 with no option carrying the old one.
        option.optionCode = 'Z';
    });
    openCompare(groups);
    acceptLabels();
    quitList();
    run();

    EXPECT_EQ(readFile(groups[0] + ".cmp"), tableOf(groups));
    const DifStatistics statistics = statisticsOf(groups);
    const std::vector<QVOptions>& referenceOptions = records_[0].options;
    const int32_t first = records_[0].items[2].itemOptionIndex[0];
    // Walks the option slots of item 3, starting at the reference's first option of that item.
    // Focal group 1 has a nonzero value only where the reference code is not the lost one; focal
    // group 2 has a nonzero value everywhere.
    for (int32_t r = 0; r < statistics.numOptionSlots(2); ++r) {
        const bool matched =
            referenceOptions[static_cast<std::size_t>(first + r)].optionCode != lacking;
        EXPECT_EQ(statistics.value(1, 2, r) != 0.0f, matched) << "option " << r;
        EXPECT_NE(statistics.value(2, 2, r), 0.0f) << "option " << r;
    }
}

// Each refusal ends the step with its messages, in the order the checks come, and leaves
// every file as it was.
TEST_F(CompareStep, EveryRefusalShowsItsMessageAndWritesNothing) {
    const std::vector<std::string> groups = analysedGroups(2);
    const std::string& reference = groups[0];
    // Each file built below fails exactly one of the step's checks.
    const std::string unanalysed = unanalysedGroup("unanalysed", 200);
    const std::string nineItems = analysedGroup("nine", 200, "51", 9);
    const std::string otherPoints = analysedGroup("points", 200, "41");
    const std::string notes = dir.file("notes");
    writeFile(notes + ".qv", "Some notes, not a project\n");
    const auto copyOf = [&](const std::string& name,
                            const std::function<void(ProjectRecords&)>& edit) {
        const std::string path = dir.file(name);
        fs::copy_file(groups[1] + ".qv", path + ".qv");
        editProject(path + ".qv", edit);
        return path;
    };
    // A copy of a valid focal project with its stamp moved back far enough to be refused as set up
    // too early.
    const std::string old = copyOf("old", [](ProjectRecords& project) {
        project.scale.stampYear = 2000;
        project.scale.stampDay = 201;
    });
    // Items 3 and 7 are retyped, and the refusal names both items in that order.
    const std::string retyped = copyOf("retyped", [](ProjectRecords& project) {
        project.items[2].itemType = 'S';
        project.items[6].itemType = 'S';
    });
    // A negative subject count, which is refused as damaged counts.
    const std::string damagedCounts =
        copyOf("counts", [](ProjectRecords& project) { project.scale.numSubjects = -5; });
    const std::string damagedItems = copyOf("items", [](ProjectRecords& project) {
        // The index equals the number of options, one past the last valid index, so the item's
        // options read as damaged.
        project.items[4].itemOptionIndex[1] = project.scale.numOptions;
    });
    const std::string unwritable = dir.file("unwritable");
    fs::copy_file(reference + ".qv", unwritable + ".qv");
    // The header names the copy itself, so the table's path becomes unwritable.cmp.
    editProject(unwritable + ".qv",
                [&](ProjectRecords& project) { project.scale.projectPath = unwritable; });
    // A directory already sits at the table's path, so opening the table for writing fails.
    fs::create_directory(unwritable + ".cmp");

    struct Case {
        const char* name;
        std::string count;
        std::vector<std::string> projects;
        std::vector<std::string> messages;
        // Only the table case gets past all the checks, so only it reaches the label form before
        // it is refused.
        bool labelsShown = false;
    };
    const std::string focal1 = " for focal group 1";
    // The cases follow the order of the checks: the count (21 is over the limit, 0 under it), then
    // whether each file is a project, its age, whether it was analysed, whether it matches the
    // reference, whether its counts or items are damaged, and finally the table.
    const std::vector<Case> cases{
        {"21 groups", "21", {}, {"Number of files to compare too large."}},
        {"0 groups", "0", {}, {"Number of files to compare must be at least 1."}},
        {"reference not a project", "2", {notes}, {openMessages::notQvFile}},
        {"reference missing", "2", {dir.file("missing")}, {openMessages::notQvFile}},
        {"focal missing",
         "2",
         {reference, dir.file("missing")},
         {"File for focal group 1 is not a .qv file"}},
        {"focal not a project",
         "2",
         {reference, notes},
         {"File for focal group 1 is not a .qv file"}},
        {"reference set up too early", "2", {old}, {openMessages::tooOld}},
        {"focal set up too early", "2", {reference, old}, {openMessages::tooOld}},
        {"reference not analysed", "2", {unanalysed}, {openMessages::referenceNotAnalyzed}},
        {"focal not analysed",
         "3",
         {reference, groups[1], unanalysed},
         {"Data for focal group 2 have not been analyzed."}},
        {"items", "2", {reference, nineItems}, {"Number of items incompatible" + focal1}},
        {"points",
         "2",
         {reference, otherPoints},
         {"Number of evaluation points incompatible" + focal1}},
        {"item types",
         "3",
         {reference, groups[1], retyped},
         {"Item type incompatible for item 3", "Item type incompatible for item 7"}},
        {"reference counts damaged", "2", {damagedCounts}, {openMessages::damagedCounts}},
        {"focal counts damaged",
         "2",
         {reference, damagedCounts},
         {std::string("Focal group 1: ") + openMessages::damagedCounts}},
        {"focal items damaged",
         "2",
         {reference, damagedItems},
         {std::string("Focal group 1: ") + openMessages::damagedItems}},
        {"table not writable", "2", {unwritable, reference}, {"Unable to open CMPfile"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = folderContents(dir.root);
        openCompare(c.projects, c.count);
        if (c.labelsShown) {
            acceptLabels();
        }
        for (const std::string& message : c.messages) {
            expectError(message);
        }
        run();
        // Lock files are left out of both snapshots, so only data files count as written.
        EXPECT_EQ(withoutLockFiles(folderContents(dir.root)), withoutLockFiles(before));
    }
}

TEST_F(CompareStep, AProjectSetUpTooEarlyClearsTheProgressBar) {
    const std::vector<std::string> groups = analysedGroups(1);
    // The progress bar is set to 40 first, so the check at the end shows that the refusal reset it
    // to 0.
    main->setProgress(40);
    editProject(groups[0] + ".qv", [](ProjectRecords& project) { project.scale.stampYear = 1999; });
    openCompare(groups);
    expectError(openMessages::tooOld);
    run();
    EXPECT_EQ(main->progress(), 0);
}

// Another run holds the reference project, beside which the table goes, under the file chosen
// or at the path its header names: the step ends with the in-use message and writes nothing,
// whether that run writes or only reads it. A focal group is only read: a run that writes it
// keeps the step out, one that reads it too does not, nor does the step's own reference.
TEST_F(CompareStep, AGroupAnotherRunHoldsEndsTheStepUnlessBothOnlyReadIt) {
    using Access = ProjectHold::Access;
    const std::vector<std::string> groups = analysedGroups(2);
    const std::string reference = groups[0] + ".qv";
    const std::string focal = groups[1] + ".qv";
    // The copy's header still names the reference's path, which the third case uses to check a
    // hold at that path.
    const std::string moved = dir.file("moved.qv");
    fs::copy_file(reference, moved);
    struct Case {
        const char* name;
        std::vector<std::string> chosen;
        std::string held;
        Access access;
    };
    const Case cases[] = {
        {"reference written elsewhere", {reference}, reference, Access::exclusive},
        {"reference read elsewhere", {reference}, reference, Access::shared},
        {"moved reference, written elsewhere at the path its header names",
         {moved},
         reference,
         Access::exclusive},
        {"focal group written elsewhere", {reference, focal}, focal, Access::exclusive},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This hold stands in for another run. Since it is destroyed at the end of each pass, the
        // next case starts unheld.
        ProjectHold otherRun;
        ASSERT_EQ(otherRun.hold(c.held, c.access), ProjectHold::Result::held);
        const auto before = folderContents(dir.root);
        ui.clickMenu(mainMenu::compareItem);
        ui.expectForm("NumCompFiles").click("cb_OK");
        for (const std::string& chosen : c.chosen) {
            ui.expectFileDialog("Files to Compare").choose(chosen);
        }
        // The message names the held path, which for the moved copy is the path in its header, not
        // the file that was chosen.
        expectError(openMessages::projectInUse(c.held));
        run();
        EXPECT_EQ(folderContents(dir.root), before);
    }
    {
        ProjectHold otherRun;
        ASSERT_EQ(otherRun.hold(focal, Access::shared), ProjectHold::Result::held);
        openCompare(groups);
        acceptLabels();
        quitList();
        run();
    }
    EXPECT_EQ(readFile(groups[0] + ".cmp"), tableOf(groups));
    // The reference is chosen three times, so both focal groups are read under the step's own hold
    // on it.
    openCompare({groups[0], groups[0], groups[0]});
    acceptLabels();
    quitList();
    run();
    EXPECT_EQ(readFile(groups[0] + ".cmp"), tableOf({groups[0], groups[0], groups[0]}));
    // No lock file is left beside the reference after the step has written to it.
    EXPECT_FALSE(fs::exists(projectLockName(reference))) << "the reference's writer left its lock";
    // A new default hold on the focal group is granted, so nothing the step took on it is left
    // behind.
    EXPECT_EQ(ProjectHold().hold(focal), ProjectHold::Result::held) << "a hold stays on the focal";
}

// A focal group reached through a link to the reference, or to the path the reference's header
// names, is a project the step holds already: it is read under that hold, not refused as held by
// another run.
TEST_F(CompareStep, AFocalGroupThatLeadsToTheReferenceIsReadUnderTheStepsOwnHold) {
    const std::vector<std::string> groups = analysedGroups(1);
    const std::string moved = dir.file("moved");
    fs::copy_file(groups[0] + ".qv", moved + ".qv");
    const struct {
        const char* name;
        std::string reference;
    } cases[] = {{"the reference itself", groups[0]},
                 {"a moved reference, the link leading to its header's path", moved}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string link = dir.file("link");
        // The link is made again in each pass, because the end of the pass removes it along with
        // the table.
        fs::create_symlink(groups[0] + ".qv", link + ".qv");
        ui.clickMenu(mainMenu::compareItem);
        // The count is 2: the reference, then the link as the only focal group.
        ui.expectForm("NumCompFiles").type("NfilesList", "2").click("cb_OK");
        ui.expectFileDialog("Files to Compare").choose(c.reference + ".qv");
        ui.expectFileDialog("Files to Compare").choose(link + ".qv");
        acceptLabels();
        quitList();
        run();
        EXPECT_EQ(readFile(groups[0] + ".cmp"), tableOf({groups[0], groups[0]}));
        // After the run, a new hold on the reference is granted.
        EXPECT_EQ(ProjectHold().hold(groups[0] + ".qv"), ProjectHold::Result::held)
            << "a hold stays on the reference";
        fs::remove(link + ".qv");
        fs::remove(groups[0] + ".cmp");
    }
}

} // namespace
