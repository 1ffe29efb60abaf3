/*
 * Runs the New step from the main window. The user picks a raw data file, fills in titles and
 * format in two dialogs and may make a selection; buildNewProject then reads the file and reports
 * progress and warnings through callbacks. Answers are copied into ProgramState as each dialog
 * closes, and also into a NewProjectInput for the build. Any cancel or failed check returns at
 * once, so fields set earlier, such as projectPath and the titles, stay changed. The finished box
 * reports the item and subject counts.
 */
#include "app/quorvane_main.h"
#include "project/clock.h"
#include "project/format.h"
#include "project/number_text.h"
#include "project/state.h"
#include "setup/new_dialogs.h"
#include "setup/new_project.h"
#include "setup/raw_data.h"
#include "setup/raw_line_reader.h"

#include <array>
#include <ctime>
#include <sys/stat.h>

namespace {

bool isEmptyFile(const std::string& fileName) {
    struct stat info {};
    // If stat cannot read the file this gives false, so only a file known to be zero bytes counts
    // as empty.
    return ::stat(fileName.c_str(), &info) == 0 && info.st_size == 0;
}

std::array<std::string, 5> previewLines(const std::string& rawFile) {
    std::array<std::string, 5> lines;
    RawLineReader reader(rawFile);
    // Each of the five entries takes one readLine call in turn, which gives the format dialog its
    // preview of the start of the file.
    for (std::string& line : lines) {
        reader.readLine(line);
    }
    return lines;
}

} // namespace

void QuorvaneMain::newStep() {
    ProgramState& state = programState();

    newFileDialog.filters = {{".dat files (*.dat)", "*.dat"}, {".txt files (*.txt)", "*.txt"}};
    newFileDialog.setProposedName(state.projectPath + ".dat");
    newFileDialog.run(this);
    std::string rawFile = newFileDialog.chosenName();
    // A reader is built only to test that the file opens. The loop ends when it opens or when the
    // user picks anything other than Retry.
    while (!RawLineReader(rawFile).isOpen()) {
        inputErrorBox.text = "Unable to open file " + rawFile;
        inputErrorBox.caption = "Input file error";
        inputErrorBox.buttons = qvp::MessageButtons::RetryCancel;
        if (inputErrorBox.show(this) != qvp::MessageResult::Retry) {
            return;
        }
        newFileDialog.run(this);
        rawFile = newFileDialog.chosenName();
    }
    // projectPath is set from the file first because the default title below and the selection
    // form both start from it.
    state.projectPath = projectPathOf(rawFile);
    const std::array<std::string, 5> preview = previewLines(rawFile);
    setProgress(0);

    NewFileDialog1& titles = form<NewFileDialog1>();
    state.title1 = defaultTitleOf(state.projectPath);
    titles.title1 = state.title1;
    // The short label starts empty on each run and does not keep the last one.
    titles.shortLabel.clear();
    titles.create(this);
    if (titles.cancelled) {
        return;
    }
    state.title1 = titles.title1;
    state.title2 = titles.title2;
    state.scoreLabel = titles.shortLabel;
    state.defaultItemType = titles.itemType;

    NewFileDialog2& format = form<NewFileDialog2>();
    format.previewLines = preview;
    format.create(this);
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

    // This check runs only after both dialogs, so the user fills them in before learning the file
    // is empty.
    if (isEmptyFile(rawFile)) {
        showError("The data file " + rawFile + " is empty.");
        return;
    }
    CountsLine counts;
    // The counts come either from the file's first line or from the two typed boxes; a blank box
    // gives 0 through textToInt.
    if (input.countsInFirstLine) {
        std::string firstLine;
        RawLineReader(rawFile).readLine(firstLine);
        counts = parseCountsLine(firstLine);
    } else {
        counts.numItems = textToInt(format.itemsText);
        counts.numLabelChars = textToInt(format.labelCharsText);
    }
    // An empty message means the count passed.
    if (const std::string message = checkItemCount(counts.numItems); !message.empty()) {
        showError(message);
        return;
    }
    if (counts.numLabelChars < 0) {
        showError("The number of label characters is negative.");
        return;
    }
    auto numItems = static_cast<int32_t>(counts.numItems);
    state.numItems = numItems;
    state.numLabelChars = static_cast<int32_t>(counts.numLabelChars);

    if (format.selectSubjects) {
        SelectForm& selection = form<SelectForm>();
        // After each parse error the form reopens with count "1" and the current path, until a
        // parse succeeds or the user cancels.
        for (;;) {
            selection.countText = "1";
            selection.stemText = state.projectPath;
            selection.create(this);
            if (selection.cancelled) {
                return;
            }
            state.projectPath = selection.stemText;
            SelectionInput parsed =
                parseSelectionIndices(selection.countText, selection.indicesText, numItems);
            if (!parsed.errorMessage.empty()) {
                showError(parsed.errorMessage);
                continue;
            }
            input.selectionIndices = std::move(parsed.indices);
            break;
        }
        // The item count drops by one for each returned index, so 40 items with 3 indices leave
        // 37.
        numItems -= static_cast<int32_t>(input.selectionIndices.size());
        state.numItems = numItems;
    }
    input.numItems = numItems;
    input.numLabelChars = state.numLabelChars;
    input.projectPath = state.projectPath;

    // The box is set up once here; the warning callback only swaps its text, so repeated warnings
    // reuse it.
    warningBox.caption = "Warning";
    warningBox.buttons = qvp::MessageButtons::Ok;
    warningBox.icon = qvp::MessageIcon::Exclamation;
    NewProjectEvents events;
    events.progress = [this](int32_t percent) { setProgress(percent); };
    events.warning = [this](const std::string& text) {
        warningBox.text = text;
        warningBox.show(this);
    };
    const NewProjectResult result = buildNewProject(input, events);
    // After an error the progress bar is reset to 0, as it is after success.
    if (!result.ok) {
        showError(result.errorMessage);
        setProgress(0);
        return;
    }
    // Only these two counts are taken from the built project into ProgramState.
    state.numSubjects = result.project.scale.numSubjects;
    state.numOptions = result.project.scale.numOptions;

    finishedBox.caption = "Finished";
    finishedBox.buttons = qvp::MessageButtons::Ok;
    finishedBox.icon = qvp::MessageIcon::Information;
    showFinished("The setting up of new data for analysis is finished.\n"
                 "\n"
                 "Quorvane has analyzed data for " +
                 formatFixed(static_cast<float>(state.numItems), 0) + " items and " +
                 formatFixed(static_cast<float>(state.numSubjects), 0) +
                 " subjects.\n"
                 "\n"
                 "To view the results of this step, open file \n" +
                 state.projectPath + ".itm" + " or proceed to the Edit step.");
    setProgress(0);
}
