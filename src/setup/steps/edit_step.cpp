/*
 * Runs the Edit step: it opens the project, checks that each item's options fall inside the option
 * records, then loops on a menu form that leads to item editing, option editing or Quit.
 * EditSession keeps the opened project and, for each item, the position of its first option in the
 * flat option list. The item and option dialogs change those records in memory through that index.
 * Only Quit writes anything: it stages the item report, rewrites the project file and then puts
 * the report in place. An invalid option number ends the step with nothing written.
 */
#include "project/format.h"
#include "project/number_text.h"
#include "project/project_file.h"
#include "project/project_files.h"
#include "project/staged_files.h"
#include "project/state.h"
#include "setup/core/item_edits.h"
#include "setup/core/item_summary.h"
#include "setup/steps/edit_dialogs.h"
#include "setup/steps/setup_steps.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace editMessages {
constexpr const char* finished = "Editing of data is finished";
constexpr const char* invalidOption = "Invalid option number";
constexpr const char* invalidItem = "Invalid item number";
constexpr const char* weightOutOfRange = "Weight out of range, the weight is not changed";
constexpr const char* replaceFailed = "Unable to replace file ";
constexpr const char* reportFailed = "Unable to write the item report ";
} // namespace editMessages

constexpr int32_t choiceOptions = 0;
constexpr int32_t choiceItems = 1;
constexpr int32_t choiceQuit = 2;

// Whole numbers are shown with no decimals, so 3 becomes "3"; the forms show zero-based indices
// plus one.
std::string numberText(int32_t number) {
    return formatFixed(static_cast<float>(number), 0);
}

// The project in memory while it is edited; nothing is written before Quit.
class EditSession {
public:
    // project_ is declared before itemFirstOption_, so the project is already moved in when the
    // index is built from project_.items; reordering the two members would build the index from a
    // moved-from project.
    EditSession(StepFrame& frame, OpenedProject project)
        : frame_(frame), project_(std::move(project)),
          itemFirstOption_(buildItemFirstOption(project_.items)) {}

    // False when an item's options would run past the end of the option records; the step refuses
    // such a project, since every dialog reaches options through itemFirstOption_.
    bool recordsAgree() const {
        return itemOptionsInRange(project_.items, itemFirstOption_, project_.options.size());
    }

    int32_t numItems() const { return static_cast<int32_t>(project_.items.size()); }

    // Item editing, until its navigation form gives a negative index.
    void editItems();
    // Option editing; false when an invalid option number ends the step.
    bool editOptions();
    // The item report and the project file, with the analysed flag cleared.
    void finish();
    // Ends the step with this message, once the project is let go.
    void endWithError(const std::string& message) { frame_.endWithError(project_.hold, message); }

private:
    void showItemDialog(int32_t k);
    void showOptionDialog(int32_t i, int32_t o);
    void showNewEditOption(int32_t i, int32_t o);

    StepFrame& frame_;
    OpenedProject project_;
    // For item k, the position of its first option in project_.options; option o of item k sits at
    // itemFirstOption_[k] + o.
    std::vector<int32_t> itemFirstOption_;
};

void EditSession::editItems() {
    auto& navigation = frame_.form<NewEditItem>();
    int32_t current = 0;
    for (;;) {
        navigation.itemText = numberText(current + 1);
        navigation.itemIndex = current;
        navigation.itemCount = numItems();
        navigation.create(&frame_.window());
        int32_t k = navigation.itemIndex;
        if (k < 0) {
            return;
        }
        // No dialog for an item that is not there; the user may try again.
        if (k >= numItems()) {
            frame_.showError(editMessages::invalidItem);
            continue;
        }
        // After an invalid number the navigation form reopens on the last item that was edited,
        // not on the invalid one.
        current = k;
        showItemDialog(k);
    }
}

void EditSession::showItemDialog(int32_t k) {
    QVItems& item = project_.items[k];
    auto& dialog = frame_.form<ItemDialog>();
    dialog.itemNumberText = numberText(k + 1);
    dialog.optionCountText = numberText(item.numItemOptions);
    dialog.omittedText = numberText(item.omittedCount);
    // correctOption is zero-based, so the option at index 2 shows as "3".
    dialog.correctText = formatFixed(static_cast<float>(item.correctOption) + 1.0f, 0);
    dialog.labelText = item.label;
    dialog.typeChar = item.itemType;
    // Both boxes are cleared on each showing, so a choice made for one item is not carried to the
    // next.
    dialog.reverseWeights = false;
    dialog.formulaScore = false;
    dialog.create(&frame_.window());
    if (dialog.cancelled) {
        return;
    }
    ItemEdits edits{dialog.typeChar, dialog.labelText, dialog.correctText, dialog.reverseWeights,
                    dialog.formulaScore};
    // The edits go to the item and to its options from its first option on; a cancelled dialog
    // returns above and leaves both untouched.
    applyItemEdits(edits, item, itemFirstOption_[k], project_.options);
}

void EditSession::showNewEditOption(int32_t i, int32_t o) {
    auto& navigation = frame_.form<NewEditOption>();
    navigation.itemText = numberText(i + 1);
    navigation.optionText = numberText(o + 1);
    navigation.itemIndex = i;
    navigation.optionIndex = o;
    navigation.itemCount = numItems();
    // Guarded so that an item index past the end, which editOptions re-prompts for, never indexes
    // the items.
    navigation.itemOptionCount = i < numItems() ? project_.items[i].numItemOptions : 0;
    navigation.create(&frame_.window());
}

bool EditSession::editOptions() {
    auto& navigation = frame_.form<NewEditOption>();
    int32_t currentItem = 0;
    int32_t currentOption = 0;
    showNewEditOption(currentItem, currentOption);
    for (;;) {
        int32_t i = navigation.itemIndex;
        int32_t o = navigation.optionIndex;
        if (i < 0) {
            return true;
        }
        if (i >= numItems()) {
            frame_.showError(editMessages::invalidItem);
            showNewEditOption(currentItem, currentOption);
            continue;
        }
        int32_t count = project_.items[i].numItemOptions;
        // -1 stands for the item's last option: with 4 options o becomes 3, and with none it stays
        // -1 and fails the range test below.
        if (o == -1) {
            o = count - 1;
        }
        if (o < 0 || o >= count) {
            // An invalid item re-prompts, but an option outside 0..count-1 ends the whole step
            // without writing.
            endWithError(editMessages::invalidOption);
            return false;
        }
        currentItem = i;
        currentOption = o;
        showOptionDialog(i, o);
        // After each dialog the navigation form reopens on the same item and option.
        showNewEditOption(i, o);
    }
}

void EditSession::showOptionDialog(int32_t i, int32_t o) {
    // For item 2 whose first option is at 12, option 1 is options[13].
    QVOptions& option = project_.options[itemFirstOption_[i] + o];
    auto& dialog = frame_.form<OptionDialog>();
    dialog.itemText = numberText(i + 1);
    dialog.optionText = numberText(o + 1);
    dialog.frequencyText = numberText(option.frequency);
    dialog.weightText = formatFixed(option.weight, 2);
    dialog.create(&frame_.window());
    if (dialog.cancelled) {
        return;
    }
    // Every OK converts the text, so an untouched weight becomes its
    // two-decimal truncation.
    std::optional<float> weight = weightFromText(dialog.weightText);
    if (!weight) {
        frame_.showError(editMessages::weightOutOfRange);
        return;
    }
    option.weight = *weight;
}

// The item report and the project go in place together: a failure leaves both as they were.
void EditSession::finish() {
    const std::string report = ProjectFiles(programState().projectPath).itemReport;
    const std::string reportFailure = editMessages::reportFailed + report;
    StagedFiles staged;
    // The report goes to a staged copy and its real path is checked before the project is touched,
    // so a report failure ends the step with the project file unchanged.
    if (!writeItemSummary(staged.stage(report), project_.scale, project_.items, project_.options) ||
        !StagedFiles::replaceable(report)) {
        endWithError(reportFailure);
        return;
    }
    // Cleared in the in-memory scale record, which is what rewriteProjectRecords writes.
    project_.scale.analyzed = false;
    const ProjectWriteError written =
        rewriteProjectRecords(project_.fileName, project_.scale, project_.items, project_.options);
    if (written != ProjectWriteError::none) {
        endWithError(projectWriteMessage(written, editMessages::replaceFailed + project_.fileName));
        return;
    }
    // The new report replaces the old one only after the project file has been rewritten.
    if (!staged.putInPlace(report)) {
        endWithError(reportFailure);
        return;
    }
    frame_.endWithFinished(project_.hold, editMessages::finished);
}

} // namespace

void runEditStep(StepFrame& frame) {
    std::optional<OpenedProject> project = frame.openProject(OpenProjectStep::edit);
    // When openProject gives nothing, the step returns without a message of its own.
    if (!project) {
        return;
    }
    EditSession session(frame, std::move(*project));
    if (!session.recordsAgree()) {
        session.endWithError(openMessages::damagedItems);
        return;
    }
    ProgramState& state = programState();
    auto& nextEdit = frame.form<NextEdit>();
    for (;;) {
        nextEdit.create(&frame.window());
        // The choice is kept in the program state between showings of the menu.
        state.editChoice = nextEdit.choice;
        if (state.editChoice == choiceQuit) {
            session.finish();
            return;
        }
        // Any other choice, such as -1 when nothing was selected, matches no branch and shows the
        // menu again.
        if (state.editChoice == choiceOptions) {
            if (!session.editOptions()) {
                return;
            }
        } else if (state.editChoice == choiceItems) {
            session.editItems();
        }
    }
}
