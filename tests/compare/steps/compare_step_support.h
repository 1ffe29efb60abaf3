#pragma once

#include "support/fixture_project.h"
#include "support/program_fixture.h"
#include "support/test_files.h"

#include "compare/core/dif_statistics.h"
#include "compare/core/dif_table.h"
#include "project/project_file.h"
#include "project/records.h"

#include <functional>
#include <sstream>
#include <string>
#include <vector>

// A project's records as its file holds them.
struct ProjectRecords {
    QVScale scale;
    std::vector<QVItems> items;
    std::vector<QVOptions> options;
};

inline ProjectRecords readProjectRecords(const std::string& projectFile) {
    ProjectRecords records;
    int32_t position = 18;
    records.scale.fileget(projectFile, position);
    records.items.resize(static_cast<std::size_t>(records.scale.numItems));
    for (QVItems& item : records.items) {
        item.fileget(projectFile, position);
    }
    records.options.resize(static_cast<std::size_t>(records.scale.numOptions));
    for (QVOptions& option : records.options) {
        option.fileget(projectFile, position);
    }
    return records;
}

// Changes a project's records in place.
inline void editProject(const std::string& projectFile,
                        const std::function<void(ProjectRecords&)>& edit) {
    ProjectRecords records = readProjectRecords(projectFile);
    edit(records);
    if (rewriteProjectRecords(projectFile, records.scale, records.items, records.options) !=
        ProjectWriteError::none) {
        throw std::runtime_error("cannot rewrite " + projectFile);
    }
}

// The Compare step through the main window's menu on the scripted platform, on groups of one
// generated test, each made by the New step's project building and analysed through the menu.
class CompareStepTest : public ProgramTest {
protected:
    using MessageIcon = qvp::MessageIcon;
    using MessageResult = qvp::MessageResult;

    // The system has a default printer unless a test says otherwise.
    void SetUp() override {
        ProgramTest::SetUp();
        ui.setDefaultPrinter(qvp::PrinterInfo{"Office"});
    }

    // A group of the test: the same items, answered by its own number of subjects.
    std::string analysedGroup(const std::string& name, int32_t numSubjects,
                              const std::string& evaluationPoints = "51", int32_t numItems = 8) {
        const std::string path = unanalysedGroup(name, numSubjects, numItems);
        ui.clickMenu(mainMenu::analyzeItem);
        ui.expectFileDialog("AnalyzeFile").choose(path + ".qv");
        ui.expectForm("AnalyseForm").type("NvalBox", evaluationPoints).click("cb_OK");
        ui.expectMessage("Finished").press(MessageResult::Ok);
        run();
        return path;
    }
    std::string unanalysedGroup(const std::string& name, int32_t numSubjects,
                                int32_t numItems = 8) {
        FixtureLayout layout;
        layout.numSubjects = numSubjects;
        layout.numItems = numItems;
        return buildFixtureProject(dir.root, name, layout);
    }
    std::vector<std::string> analysedGroups(int32_t count) {
        std::vector<std::string> paths;
        for (int32_t g = 0; g < count; ++g) {
            paths.push_back(analysedGroup("group" + std::to_string(g + 1), 200 + 10 * g));
        }
        return paths;
    }

    // The Compare command with its number of groups typed and its files chosen, the reference
    // first; the focal groups' dialogs propose the reference project.
    void openCompare(const std::vector<std::string>& projects, const std::string& count = {}) {
        ui.clickMenu(mainMenu::compareItem);
        ui.expectForm("NumCompFiles")
            .type("NfilesList", count.empty() ? std::to_string(projects.size()) : count)
            .click("cb_OK");
        for (std::size_t g = 0; g < projects.size(); ++g) {
            qvp::FileScript& files = ui.expectFileDialog("Files to Compare");
            if (g > 0) {
                files.expectProposedName(projects.front() + ".qv");
            }
            files.choose(projects[g] + ".qv");
        }
    }
    void acceptLabels() { ui.expectForm("CompLabel").click("cb_OK"); }
    void quitList() { ui.expectForm("NextComp").click("QuitButton"); }
    qvp::FormScript& choose(const std::string& entry) {
        return ui.expectForm("NextComp").select("NextCompListBox", entry);
    }
    void expectError(const std::string& text) {
        ui.expectMessage("Error")
            .expectText(text)
            .expectIcon(MessageIcon::Stop)
            .press(MessageResult::Ok);
    }
    void run() {
        qvp::runMessageLoop();
        ui.verifyDone();
    }

    // The statistics and table of the projects as the core makes them from their files.
    DifStatistics statisticsOf(const std::vector<std::string>& projects) const {
        records_.clear();
        for (const std::string& path : projects) {
            records_.push_back(readProjectRecords(path + ".qv"));
        }
        std::vector<DifGroupRecords> groups;
        for (const ProjectRecords& group : records_) {
            groups.push_back({group.scale, group.items, group.options});
        }
        return computeDifStatistics(groups, records_.front().scale.numEvalPoints);
    }
    std::string tableOf(const std::vector<std::string>& projects) const {
        const DifStatistics statistics = statisticsOf(projects);
        std::ostringstream table;
        writeDifTable(table, records_.front().scale.title1, records_.front().scale.title2,
                      records_.front().items, statistics);
        return table.str();
    }

    // The plots drawn on the window, each from the fill that cleared the window before it.
    std::vector<std::vector<qvp::DrawOp>> windowPlots() const {
        std::vector<std::vector<qvp::DrawOp>> plots;
        for (const qvp::DrawOp& op : ui.windowRecording("QuorvaneMain").ops()) {
            if (op.kind == qvp::DrawOp::Kind::Fill) {
                plots.emplace_back();
            }
            if (!plots.empty()) {
                plots.back().push_back(op);
            }
        }
        return plots;
    }

    TestFolder dir;
    mutable std::vector<ProjectRecords> records_;
};

// The ops of one kind.
inline std::vector<qvp::DrawOp> opsOf(const std::vector<qvp::DrawOp>& ops, qvp::DrawOp::Kind kind) {
    std::vector<qvp::DrawOp> kept;
    for (const qvp::DrawOp& op : ops) {
        if (op.kind == kind) {
            kept.push_back(op);
        }
    }
    return kept;
}

// The first text op showing text; a default op (empty text) when none does.
inline qvp::DrawOp textOp(const std::vector<qvp::DrawOp>& ops, const std::string& text) {
    for (const qvp::DrawOp& op : ops) {
        if (op.kind == qvp::DrawOp::Kind::Text && op.text == text) {
            return op;
        }
    }
    return {};
}

inline bool hasText(const std::vector<qvp::DrawOp>& ops, const std::string& text) {
    return !textOp(ops, text).text.empty();
}
