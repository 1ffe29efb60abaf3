/*
 * Runs the New step, which turns a raw data file into a project. It asks for the file, holds the
 * project named after it and reads a five-line preview. It then shows the titles form, the format
 * form and, when items select subjects, the selection form, copying each answer into the program
 * state. The item and label counts come from the file's first line or from the format form.
 * buildNewProject then builds the project, reporting progress and warnings through the frame, and
 * the step ends with a summary.
 */
#include "project/clock.h"
#include "project/format.h"
#include "project/number_text.h"
#include "project/project_files.h"
#include "project/project_hold.h"
#include "project/state.h"
#include "setup/core/new_project.h"
#include "setup/core/raw_data.h"
#include "setup/core/raw_line_reader.h"
#include "setup/steps/new_dialogs.h"
#include "setup/steps/setup_steps.h"

#include <array>
#include <ctime>
#include <optional>
#include <utility>

namespace {

// An empty file, or one that holds nothing but byte order marks.
bool holdsNoText(const std::string& fileName) {
    std::string line;
    return !RawLineReader(fileName).readLine(line);
}

// The result of readLine is not checked, so a file shorter than five lines still yields five
// entries.
std::array<std::string, 5> previewLines(ReadableFile rawFile) {
    std::array<std::string, 5> lines;
    RawLineReader reader(std::move(rawFile));
    for (std::string& line : lines) {
        reader.readLine(line);
    }
    return lines;
}

} // namespace

void runNewStep(StepFrame& frame) {
    ProgramState& state = programState();
    // A project another run holds ends the step as if it had not begun.
    const ProgramState stateBefore = state;

    frame.newFileDialog.filters = {{".dat files (*.dat)", "*.dat"},
                                   {".txt files (*.txt)", "*.txt"}};
    // The proposed name is the current project path with ".dat" added.
    frame.newFileDialog.setProposedName(state.projectPath + ".dat");
    if (!frame.newFileDialog.run(&frame.window())) {
        return;
    }
    std::optional<ChosenFile> chosen =
        frame.openChosenFile(frame.newFileDialog.chosenName(), "Input file error");
    if (!chosen) {
        return;
    }
    const std::string rawFile = chosen->name;
    // The project that the raw file makes is held from here to the end of the step.
    const std::string projectPath = projectPathOf(rawFile);
    ProjectHold hold;
    // The hold is taken before any form is shown, so a project that another run holds stops the
    // step before anything is typed.
    if (!frame.holdProject(hold, ProjectFiles(projectPath).project)) {
        return;
    }
    hold.removeAbandonedStagedFiles(ProjectFiles(projectPath).project);
    state.projectPath = projectPath;
    // The opened file is moved into the preview reader and not used again; later reads open the
    // raw file by name.
    const std::array<std::string, 5> preview = previewLines(std::move(chosen->file));
    frame.setProgress(0);

    NewFileDialog1& titles = frame.form<NewFileDialog1>();
    state.title1 = defaultTitleOf(state.projectPath);
    titles.title1 = state.title1;
    // The first title is proposed from the project path, and the short label starts empty on each
    // run.
    titles.shortLabel.clear();
    titles.create(&frame.window());
    if (titles.cancelled) {
        return;
    }
    state.title1 = titles.title1;
    state.title2 = titles.title2;
    state.scoreLabel = titles.shortLabel;
    state.defaultItemType = titles.itemType;

    NewFileDialog2& format = frame.form<NewFileDialog2>();
    format.previewLines = preview;
    format.create(&frame.window());
    if (format.cancelled) {
        return;
    }
    state.omitChars = format.omitText;

    NewProjectInput input;
    input.rawFile = rawFile;
    input.countsInFirstLine = format.countsInFirstLine;
    input.omitChars = state.omitChars;
    input.linesPerSubject = format.linesText;
    input.defaultItemType = state.defaultItemType;
    input.title1 = state.title1;
    input.title2 = state.title2;
    input.scoreLabel = state.scoreLabel;
    input.localTime = currentLocalTime();

    // An empty file is refused before its first line is parsed for counts.
    if (holdsNoText(rawFile)) {
        frame.endWithError(hold, "The data file " + rawFile + " is empty.");
        return;
    }
    CountsLine counts;
    if (input.countsInFirstLine) {
        std::string firstLine;
        RawLineReader(rawFile).readLine(firstLine);
        counts = parseCountsLine(firstLine);
    } else {
        counts.numItems = textToInt(format.itemsText);
        counts.numLabelChars = textToInt(format.labelCharsText);
    }
    // checkItemCount gives an empty string for an acceptable count; any other text is the error
    // shown.
    if (const std::string message = checkItemCount(counts.numItems); !message.empty()) {
        frame.endWithError(hold, message);
        return;
    }
    if (counts.numLabelChars < 0) {
        frame.endWithError(hold, "The number of label characters is negative.");
        return;
    }
    auto numItems = static_cast<int32_t>(counts.numItems);
    state.numItems = numItems;
    state.numLabelChars = static_cast<int32_t>(counts.numLabelChars);

    if (format.selectSubjects) {
        SelectForm& selection = frame.form<SelectForm>();
        for (;;) {
            selection.countText = "1";
            // Each showing, including one after an error, starts from a count of 1 and the current
            // project path; the typed stem becomes the project path even when the indices then
            // fail to parse.
            selection.stemText = state.projectPath;
            selection.create(&frame.window());
            if (selection.cancelled) {
                return;
            }
            state.projectPath = selection.stemText;
            SelectionInput parsed =
                parseSelectionIndices(selection.countText, selection.indicesText, numItems);
            if (!parsed.errorMessage.empty()) {
                frame.showError(parsed.errorMessage);
                continue;
            }
            input.selectionIndices = std::move(parsed.indices);
            break;
        }
        // Selection items are not analysed: 20 items in the file with 2 selection indices leave
        // 18.
        numItems -= static_cast<int32_t>(input.selectionIndices.size());
        state.numItems = numItems;
        // The selection form may name another project path.
        if (!frame.holdProject(hold, ProjectFiles(state.projectPath).project)) {
            state = stateBefore;
            return;
        }
        hold.removeAbandonedStagedFiles(ProjectFiles(state.projectPath).project);
    }
    input.numItems = numItems;
    input.numLabelChars = state.numLabelChars;
    input.projectPath = state.projectPath;

    // The warning box is set up once, so every warning during the build shows with the same
    // caption and icon.
    frame.warningBox.caption = "Warning";
    frame.warningBox.buttons = qvp::MessageButtons::Ok;
    frame.warningBox.icon = qvp::MessageIcon::Exclamation;
    NewProjectEvents events;
    events.progress = [&frame](int32_t percent) { frame.setProgress(percent); };
    events.warning = [&frame](const std::string& text) {
        frame.warningBox.text = text;
        frame.warningBox.show(&frame.window());
    };
    const NewProjectResult result = buildNewProject(input, events);
    if (!result.ok) {
        frame.endWithError(hold, result.errorMessage);
        // The progress bar is reset after the error message.
        frame.setProgress(0);
        return;
    }
    state.numSubjects = result.project.scale.numSubjects;
    state.numOptions = result.project.scale.numOptions;

    frame.finishedBox.caption = "Finished";
    frame.finishedBox.buttons = qvp::MessageButtons::Ok;
    frame.finishedBox.icon = qvp::MessageIcon::Information;
    // The item count shown is the one left after selection items were taken off.
    frame.endWithFinished(
        hold, "The setting up of new data for analysis is finished.\n"
              "\n"
              "Quorvane has analyzed data for " +
                  formatFixed(static_cast<float>(state.numItems), 0) + " items and " +
                  formatFixed(static_cast<float>(state.numSubjects), 0) +
                  " subjects.\n"
                  "\n"
                  "To view the results of this step, open file \n" +
                  ProjectFiles(state.projectPath).itemReport + " or proceed to the Edit step.");
    frame.setProgress(0);
}
