#include "estimation/core/csv_tables.h"
#include "estimation/core/trait_score_table.h"
#include "estimation/steps/estimation_steps.h"
#include "project/file_bytes.h"
#include "project/project_files.h"
#include "project/readable_file.h"
#include "project/staged_files.h"

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

namespace {

struct CsvTable {
    std::string fileName;
    std::function<void(std::ostream&)> write;
};

// The trait score table at the project's path, when the project has been scored, read through
// table, which stays open for the reader's check; nothing when there is none, and false, with
// the message shown once hold has let go, when it cannot be read whole.
bool readSubjects(StepFrame& frame, ProjectHold& hold, const QVScale& scale,
                  const std::string& fileName, std::optional<std::vector<TraitScoreRow>>& subjects,
                  std::optional<ReadableFile>& table) {
    table.emplace(fileName);
    if (!table->isOpen()) {
        const std::string message = notAFileMessage(fileName, table->kind());
        table.reset();
        if (message.empty()) {
            return true;
        }
        frame.endWithError(hold, message);
        return false;
    }
    const FileBytes bytes = readFileBytes(*table, table->size());
    std::vector<TraitScoreRow> rows;
    const TraitScoreReadResult read =
        readTraitScoreRows(std::string_view(bytes.block.data(), bytes.bytesRead), scale.numSubjects,
                           scale.numLabelChars, rows);
    if (bytes.bytesRead != table->size() || read.error != TraitScoreReadError::none) {
        frame.endWithError(hold, "The trait score table " + fileName +
                                     " does not hold a row for each of " +
                                     std::to_string(scale.numSubjects) +
                                     " subjects; run the Score step again before exporting");
        return false;
    }
    subjects = std::move(rows);
    return true;
}

// The folder must be there and writable: the export makes no folder and writes nowhere else.
std::string folderMessage(const std::string& folder) {
    std::error_code error;
    if (!std::filesystem::exists(folder, error)) {
        return "The folder " + folder + " does not exist; nothing is exported.";
    }
    if (!std::filesystem::is_directory(folder, error)) {
        return folder + " is not a folder; nothing is exported.";
    }
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        return "The folder " + folder + " cannot be written by this user; nothing is exported.";
    }
    return {};
}

// Every table is written beside its name and put in place only once all are complete.
bool writeTables(StepFrame& frame, const std::vector<CsvTable>& tables) {
    StagedFiles staged;
    for (const CsvTable& table : tables) {
        if (!StagedFiles::replaceable(table.fileName)) {
            frame.showError(notAFileStatement(table.fileName, fileKindAt(table.fileName)) +
                            " Remove it, and export again.");
            return false;
        }
        std::ostringstream bytes;
        table.write(bytes);
        if (!staged.stageWith(table.fileName, bytes.view())) {
            frame.showError("Unable to write " + table.fileName);
            return false;
        }
    }
    for (const CsvTable& table : tables) {
        if (!staged.putInPlace(table.fileName)) {
            frame.showError("Unable to write " + table.fileName);
            return false;
        }
    }
    return true;
}

} // namespace

void runExportStep(StepFrame& frame, const std::string& folder) {
    // A folder that cannot take the tables ends the step before the project is touched.
    if (const std::string message = folderMessage(folder); !message.empty()) {
        frame.showError(message);
        return;
    }
    std::optional<OpenedProject> project = frame.openProject(OpenProjectStep::display);
    if (!project) {
        return;
    }
    const QVScale& scale = project->scale;
    const ProjectFiles files(scale.projectPath);
    std::optional<std::vector<TraitScoreRow>> subjects;
    std::optional<ReadableFile> subjectsFile;
    if (!readSubjects(frame, project->hold, scale, files.traitScores, subjects, subjectsFile)) {
        return;
    }
    std::vector<StepFrame::FileRead> filesRead{{project->fileName, &project->file}};
    if (subjectsFile) {
        filesRead.emplace_back(files.traitScores, &*subjectsFile);
    }
    if (!frame.readOfOneRun({&project->hold}, {project->fileName, files.project}, filesRead)) {
        return;
    }
    // Everything written from here on comes from what was read: another run may write the
    // project meanwhile.
    project->hold.release();

    const std::filesystem::path stem =
        std::filesystem::path(folder) / std::filesystem::path(project->fileName).stem();
    const auto named = [&stem](const char* table) { return stem.string() + table; };
    const auto& items = project->items;
    const auto& options = project->options;
    std::vector<CsvTable> tables{
        {named("_option_curves.csv"),
         [&](std::ostream& out) { writeOptionCurvesCsv(out, scale, items, options); }},
        {named("_item_scores.csv"),
         [&](std::ostream& out) { writeItemScoresCsv(out, scale, items); }},
        {named("_test_curves.csv"), [&](std::ostream& out) { writeTestCurvesCsv(out, scale); }},
        {named("_items.csv"), [&](std::ostream& out) { writeItemTableCsv(out, items, options); }},
    };
    if (subjects) {
        tables.push_back({named("_subjects.csv"),
                          [&](std::ostream& out) { writeSubjectScoresCsv(out, *subjects); }});
    }
    if (!writeTables(frame, tables)) {
        return;
    }
    std::string written;
    for (const CsvTable& table : tables) {
        written += (written.empty() ? "" : ",\n") + table.fileName;
    }
    frame.showFinished("Exporting the project is finished.\nThe tables are in \n" + written + ".");
}
