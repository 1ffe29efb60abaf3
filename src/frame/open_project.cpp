#include "frame/open_project.h"

#include "frame/step_frame.h"
#include "project/binary_record_file.h"
#include "project/fresh_memory.h"
#include "project/project_files.h"
#include "project/state.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <span>

namespace {

struct StepParameters {
    qvp::FileDialog StepFrame::*dialog = nullptr;
    const char* analysedMessage = nullptr; // nullptr: the step does not look at the flag
    bool copiesTitles = true;
    bool copiesOptionCount = true;
    bool clearsProgressOnEnd = false;
    // How the chosen project file is held: alone by the steps that rewrite it; alone, where
    // its folder may be written, by those that write only at the path its header names;
    // shared with other readers by Display, which only reads. Every writer holds the header's
    // path alone.
    ProjectHold::Access access = ProjectHold::Access::exclusive;
};

const StepParameters& parametersOf(OpenProjectStep step) {
    using namespace openMessages;
    static const StepParameters edit{.dialog = &StepFrame::analyzeFileDialog,
                                     .copiesTitles = false};
    static const StepParameters analyze{.dialog = &StepFrame::analyzeFileDialog,
                                        .clearsProgressOnEnd = true};
    static const StepParameters score{.dialog = &StepFrame::scoreFileDialog,
                                      .analysedMessage = notAnalyzed,
                                      .copiesOptionCount = false,
                                      .access = ProjectHold::Access::writesElsewhere};
    static const StepParameters display{.dialog = &StepFrame::dispFileDialog,
                                        .analysedMessage = notAnalyzed,
                                        .access = ProjectHold::Access::shared};
    static const StepParameters plotFile{.dialog = &StepFrame::dispFileDialog,
                                         .analysedMessage = notAnalyzed,
                                         .copiesOptionCount = false,
                                         .access = ProjectHold::Access::writesElsewhere};
    switch (step) {
    case OpenProjectStep::edit:
        return edit;
    case OpenProjectStep::analyze:
        return analyze;
    case OpenProjectStep::score:
        return score;
    case OpenProjectStep::display:
        return display;
    case OpenProjectStep::plotFile:
        break;
    }
    return plotFile;
}

// Every item's options lie in the option records, and the items' options, which follow each
// other, do not run past them.
bool itemOptionsInRange(const std::vector<QVItems>& items, int32_t numOptions) {
    int64_t total = 0;
    for (const QVItems& item : items) {
        total += item.numItemOptions;
        for (int32_t k = 0; k < item.numItemOptions; ++k) {
            int32_t index = item.itemOptionIndex[static_cast<std::size_t>(k)];
            if (index < 0 || index >= numOptions)
                return false;
        }
    }
    return total <= numOptions;
}

// What the steps compute with is a number: every weight finite, every stored curve value a
// share of 1000.
bool optionValuesInRange(const std::vector<QVOptions>& options, int32_t numEvalPoints) {
    auto isShare = [](int32_t value) { return value >= 0 && value <= 1000; };
    for (const QVOptions& option : options) {
        if (!std::isfinite(option.weight))
            return false;
        const auto points = static_cast<std::ptrdiff_t>(numEvalPoints);
        if (!std::all_of(option.optionCurve.begin(), option.optionCurve.begin() + points,
                         isShare) ||
            !std::all_of(option.observedProportion.begin(),
                         option.observedProportion.begin() + points, isShare))
            return false;
    }
    return true;
}

bool allFinite(std::span<const float> values) {
    return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

// The grids and curves of an analysis over the project's points, and the expected score
// curves of its items: the axes, plots and reports are made from them as they are.
bool analysisValuesFinite(const QVScale& scale) {
    const auto points = static_cast<std::size_t>(scale.numEvalPoints);
    for (const PointFloats* curve :
         {&scale.expectedScoreCurve, &scale.scoreVarianceCurve, &scale.traitDensity,
          &scale.scoreDensity, &scale.arcLengthDensity, &scale.traitValues, &scale.scoreValues,
          &scale.arcLengthValues}) {
        if (!allFinite(std::span<const float>(*curve).first(points))) {
            return false;
        }
    }
    return allFinite(std::span<const float>(scale.testInformation).first(2 * points));
}

bool itemCurvesFinite(const std::vector<QVItems>& items, int32_t numEvalPoints) {
    const auto points = static_cast<std::size_t>(numEvalPoints);
    return std::all_of(items.begin(), items.end(), [points](const QVItems& item) {
        return allFinite(std::span<const float>(item.expectedItemScore).first(points));
    });
}

void copyIntoState(const QVScale& scale, const StepParameters& parameters, ProgramState& state) {
    if (parameters.copiesTitles) {
        state.title1 = scale.title1;
        state.title2 = scale.title2;
    }
    state.numSubjects = scale.numSubjects;
    state.numItems = scale.numItems;
    state.numLabelChars = scale.numLabelChars;
    if (parameters.copiesOptionCount)
        state.numOptions = scale.numOptions;
    state.numEvalPoints = scale.numEvalPoints;
    state.projectPath = scale.projectPath;
}

} // namespace

// The header text as the file spells it: its first bytes up to a zero byte, the end of the
// file or the header's length, whichever comes first. A file that cannot be read spells none.
bool hasProjectHeader(const RecordFile& file) {
    const ProgramState& state = programState();
    std::string spelled;
    for (int64_t offset = 0; static_cast<int32_t>(spelled.size()) < state.fileHeaderLength;) {
        const std::span<const uint8_t> bytes = file.bytesFrom(offset);
        if (bytes.empty())
            break;
        const auto wanted = static_cast<std::size_t>(state.fileHeaderLength) - spelled.size();
        const std::span<const uint8_t> taken = bytes.first(std::min(bytes.size(), wanted));
        const auto zero = std::find(taken.begin(), taken.end(), uint8_t{0});
        spelled.append(taken.begin(), zero);
        if (zero != taken.end())
            break;
        offset += static_cast<int64_t>(taken.size());
    }
    return spelled == state.fileHeaderText;
}

std::string openMessages::projectInUse(const std::string& projectFile) {
    return "The project " + projectFile +
           " is in use by another run of Quorvane; try again when that run has finished.";
}

std::string openMessages::notALockFile(const std::string& lockFile) {
    return "The lock file " + lockFile +
           " is not an empty file (it is a link, a folder, a FIFO, a device or a file holding "
           "data), so the project cannot be kept from other runs of Quorvane; remove it and try "
           "again.";
}

std::string openMessages::lockFileRefused(const std::string& lockFile) {
    return "The lock file " + lockFile +
           " cannot be opened or locked by this user, so another run of Quorvane may be using "
           "the project; try again when that run has finished, or have the file's owner remove "
           "it.";
}

std::string openMessages::folderReadOnly(const std::string& folder) {
    return "The folder " + folder +
           " cannot be written by this user, and the step writes the project's files there; "
           "the step ends and nothing is changed.";
}

bool setUpBeforeMinimumDate(const QVScale& scale) {
    return scale.stampYear < 2000 || (scale.stampYear == 2000 && scale.stampDay < 202);
}

std::string readHeaderRecord(const RecordFile& file, int32_t& position, QVScale& scale) {
    using namespace openMessages;
    if (scale.fileget(file, position))
        return {};
    // A header record whose counts are out of range is damaged, not short.
    return scale.countsInRange() ? scaleRead : damagedCounts;
}

bool countsAgree(const QVScale& scale) {
    return scale.countsInRange() && (scale.numItems > 0 || scale.numSubjects == 0) &&
           (!scale.analyzed || scale.numEvalPoints > 0);
}

std::string readProjectRecords(const RecordFile& file, int32_t position, const QVScale& scale,
                               std::vector<QVItems>& items, std::vector<QVOptions>& options) {
    using namespace openMessages;
    if (!analysisValuesFinite(scale)) {
        return damagedCurves;
    }
    assignPrepared(items, static_cast<std::size_t>(scale.numItems));
    for (QVItems& item : items)
        if (!item.fileget(file, position))
            return itemsRead;
    if (!itemOptionsInRange(items, scale.numOptions))
        return damagedItems;
    if (!itemCurvesFinite(items, scale.numEvalPoints))
        return damagedCurves;
    assignPrepared(options, static_cast<std::size_t>(scale.numOptions));
    for (QVOptions& option : options)
        if (!option.fileget(file, position))
            return optionsRead;
    if (!optionValuesInRange(options, scale.numEvalPoints))
        return damagedValues;
    return {};
}

std::optional<OpenedProject> StepFrame::openProject(OpenProjectStep step) {
    using namespace openMessages;
    const StepParameters& parameters = parametersOf(step);
    ProgramState& state = programState();
    OpenedProject project;
    // A step that ends lets every other run in before its message.
    auto endStep = [&](const std::string& message) -> std::optional<OpenedProject> {
        project.hold.release();
        if (!message.empty())
            showError(message);
        if (parameters.clearsProgressOnEnd)
            setProgress(0);
        return std::nullopt;
    };

    qvp::FileDialog& dialog = this->*parameters.dialog;
    dialog.filters = {{"Quorvane98 .qv files (*.qv)", "*.qv"}};
    dialog.setProposedName(ProjectFiles(state.projectPath).project);
    if (!dialog.run(&window()))
        return endStep("");
    std::optional<ChosenFile> chosen = openChosenFile(dialog.chosenName(), "Input file error");
    if (!chosen)
        return endStep("");
    const std::string& fileName = chosen->name;

    if (!holdProject(project.hold, fileName, parameters.access))
        return endStep("");
    // Read through one open, so that all it holds is of one run even where it is not held: the
    // one made before the hold while the name still leads to it.
    RecordFile file(openedAt(std::move(chosen->file), fileName));
    if (!hasProjectHeader(file))
        return endStep(notQvFile);

    project.fileName = fileName;
    QVScale& scale = project.scale;
    int32_t position = state.fileHeaderLength + 1;
    if (const std::string message = readHeaderRecord(file, position, scale); !message.empty())
        return endStep(message);
    if (setUpBeforeMinimumDate(scale)) {
        project.hold.release();
        showError(tooOld);
        setProgress(0);
        return std::nullopt;
    }
    if (parameters.analysedMessage != nullptr && !scale.analyzed)
        return endStep(parameters.analysedMessage);
    if (!countsAgree(scale))
        return endStep(damagedCounts);
    // A moved project's work files and reports are at the path its header names.
    if (!holdProject(project.hold, ProjectFiles(scale.projectPath).project,
                     parameters.access == ProjectHold::Access::shared
                         ? ProjectHold::Access::shared
                         : ProjectHold::Access::exclusive))
        return endStep("");
    // Only now is the file known to be a project, whose killed runs' files are its own.
    for (const std::string& held : {fileName, ProjectFiles(scale.projectPath).project})
        project.hold.removeAbandonedStagedFiles(held);

    copyIntoState(scale, parameters, state);
    if (const std::string message =
            readProjectRecords(file, position, scale, project.items, project.options);
        !message.empty())
        return endStep(message);
    project.file = file.takeFile();
    return project;
}
