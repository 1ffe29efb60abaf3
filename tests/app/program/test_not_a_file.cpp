// Every name a step reads, given something that is not a file: the step ends at once with the
// message that names it and what it is, changes nothing (but for the lock file a reader leaves)
// and leaves no hold, even where a read
// would wait on a FIFO for ever or read a device without end.

#include "support/analysed_project.h"
#include "support/not_files.h"
#include "support/program_fixture.h"
#include "support/test_files.h"

#include "project/project_hold.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <tuple>

namespace {

using qvp::MessageButtons;
using qvp::MessageIcon;
using qvp::MessageResult;

// A name a step reads: the file of the project exam with this extension, and what the user
// does up to that read. The projects are exam and group, both analysed, in one folder.
struct Read {
    const char* name;
    const char* extension;
    std::function<void(qvp::ScriptedPlatform& ui, const std::string& exam,
                       const std::string& group)>
        reachRead;
};

// The step of menuId with file chosen in its file dialog.
auto chooseIn(int menuId, const char* dialog, const char* extension) {
    return [=](qvp::ScriptedPlatform& ui, const std::string& exam, const std::string&) {
        ui.clickMenu(menuId);
        ui.expectFileDialog(dialog).choose(exam + extension);
    };
}

// Compare of two groups: the reference and then the focal group.
auto compare(bool examIsReference) {
    return [=](qvp::ScriptedPlatform& ui, const std::string& exam, const std::string& group) {
        ui.clickMenu(mainMenu::compareItem);
        ui.expectForm("NumCompFiles").type("NfilesList", "2").click("cb_OK");
        ui.expectFileDialog("Files to Compare").choose((examIsReference ? exam : group) + ".qv");
        if (!examIsReference)
            ui.expectFileDialog("Files to Compare").choose(exam + ".qv");
    };
}

const Read reads[] = {
    {"NewRawFile", ".dat", chooseIn(mainMenu::newItem, "NewFile", ".dat")},
    {"EditProject", ".qv", chooseIn(mainMenu::editItem, "AnalyzeFile", ".qv")},
    {"AnalyzeProject", ".qv", chooseIn(mainMenu::analyzeItem, "AnalyzeFile", ".qv")},
    {"AnalyzeResponses", ".exo", chooseIn(mainMenu::analyzeItem, "AnalyzeFile", ".qv")},
    {"AnalyzeLabels", ".lab", chooseIn(mainMenu::analyzeItem, "AnalyzeFile", ".qv")},
    {"AnalyzeTraitScores", ".abi",
     [](qvp::ScriptedPlatform& ui, const std::string& exam, const std::string& group) {
         chooseIn(mainMenu::analyzeItem, "AnalyzeFile", ".qv")(ui, exam, group);
         ui.expectForm("AnalyseForm").check("InputCheck", true).click("cb_OK");
     }},
    {"ScoreProject", ".qv", chooseIn(mainMenu::scoreItem, "ScoreFile", ".qv")},
    {"ScoreResponses", ".exo", chooseIn(mainMenu::scoreItem, "ScoreFile", ".qv")},
    {"ScoreLabels", ".lab", chooseIn(mainMenu::scoreItem, "ScoreFile", ".qv")},
    {"DisplayProject", ".qv", chooseIn(mainMenu::displayItem, "DispFile", ".qv")},
    {"DisplayResponses", ".exo", chooseIn(mainMenu::displayItem, "DispFile", ".qv")},
    {"PlotFileProject", ".qv", chooseIn(mainMenu::plotFileItem, "DispFile", ".qv")},
    {"CompareReference", ".qv", compare(true)},
    {"CompareFocalGroup", ".qv", compare(false)},
};

class NotAFileWhereAStepReads : public ProgramTest,
                                public ::testing::WithParamInterface<std::tuple<Read, NotAFile>> {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        exam = buildAnalysedProject(dir.root, "exam", {}).path;
        group = buildAnalysedProject(dir.root, "group", {}).path;
    }

    TestFolder dir;
    std::string exam;
    std::string group;
};

TEST_P(NotAFileWhereAStepReads, EndsTheStepAtOnceWithItsMessageAndChangesNothing) {
    const auto& [read, notFile] = GetParam();
    const std::string name = exam + read.extension;
    std::filesystem::remove(name);
    notFile.make(name);
    ASSERT_EQ(fileKindAt(name), notFile.kind);
    const auto before = folderContents(dir.root);

    // A step that waits on the FIFO or reads the device fails the test instead of hanging it.
    ::alarm(60);
    read.reachRead(ui, exam, group);
    ui.expectMessage("Error")
        .expectText(notAFileMessage(name, notFile.kind))
        .expectButtons(MessageButtons::Ok)
        .expectIcon(MessageIcon::Stop)
        .press(MessageResult::Ok);
    qvp::runMessageLoop();
    ui.verifyDone();
    ::alarm(0);

    EXPECT_EQ(withoutLockFiles(folderContents(dir.root)), withoutLockFiles(before));
    for (const std::string& project : {exam, group})
        EXPECT_EQ(ProjectHold().hold(project + ".qv"), ProjectHold::Result::held)
            << "a hold stays on " << project;
}

std::string kindName(FileKind kind) {
    switch (kind) {
    case FileKind::fifo:
        return "Fifo";
    case FileKind::device:
        return "LinkToDevZero";
    case FileKind::folder:
        return "Folder";
    case FileKind::socket:
        return "Socket";
    case FileKind::none:
    case FileKind::regular:
        break;
    }
    return "File";
}

INSTANTIATE_TEST_SUITE_P(EveryRead, NotAFileWhereAStepReads,
                         ::testing::Combine(::testing::ValuesIn(reads),
                                            ::testing::ValuesIn(notFiles())),
                         [](const ::testing::TestParamInfo<std::tuple<Read, NotAFile>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    kindName(std::get<1>(info.param).kind);
                         });

} // namespace
