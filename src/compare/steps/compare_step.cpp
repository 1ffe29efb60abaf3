#include "compare/steps/compare_step.h"

#include "compare/core/dif_statistics.h"
#include "compare/core/dif_table.h"
#include "compare/steps/compare_dialogs.h"
#include "compare/steps/comparison_plots.h"
#include "frame/frame_state.h"
#include "plots/core/axes.h"
#include "plots/drawing/plot_marks.h"
#include "plots/steps/principal_component_dialogs.h"
#include "project/file_name_text.h"
#include "project/format.h"
#include "project/item_options.h"
#include "project/project_files.h"
#include "project/project_hold.h"
#include "project/readable_file.h"
#include "project/staged_files.h"
#include "project/state.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string groupNumber(int32_t group) {
    return formatFixed(static_cast<float>(group), 0);
}

// A message about a project: as the opening sequence words it for the reference group, naming
// the group for a focal group.
std::string aboutGroup(int32_t group, const std::string& message) {
    return group == 0 ? message : "Focal group " + groupNumber(group) + ": " + message;
}

// The characters after the project path's last "/", as a text, at most the last
// groupLabelLength of them, right-aligned in as many blanks.
std::string labelOfPath(const std::string& projectPath) {
    const std::size_t slash = projectPath.rfind('/');
    std::string name =
        textOfFileName(slash == std::string::npos ? projectPath : projectPath.substr(slash + 1));
    if (name.size() > groupLabelLength) {
        name.erase(0, name.size() - groupLabelLength);
    }
    return std::string(groupLabelLength - name.size(), ' ') + name;
}

// Opens the project of one group and reads its records: the reference group first, whose counts
// every focal group must share. False, with its message shown, when the project cannot be
// compared; nothing is shown when the user cancels the file dialog. A message about the item
// and option records is kept in recordsMessage, for the step to show once every group is open.
class GroupOpener {
public:
    explicit GroupOpener(StepFrame& frame) : frame_(frame) {}

    bool open(int32_t group, ComparedGroup& opened, std::string& recordsMessage) {
        ProgramState& state = programState();
        qvp::FileDialog& dialog = frame_.compareFileDialog;
        dialog.filters = {{"Quorvane98 .qv files (*.qv)", "*.qv"}};
        if (group > 0) {
            dialog.setProposedName(ProjectFiles(state.projectPath).project);
        }
        if (!dialog.run(&frame_.window())) {
            return false;
        }
        const std::string fileName = dialog.chosenName();
        // A focal group is only read, all at once here, and held just as long, so that its
        // records come from one run however long the user takes over the other files; a project
        // this run holds already (the reference, whatever name leads to it) is read under that
        // hold.
        ProjectHold reading(&hold_);
        // A message ends the step: every project goes first.
        const auto refuse = [&](const std::string& message) {
            frame_.endWithError(reading, message);
            return false;
        };
        const auto refuseTooOld = [&] {
            refuse(openMessages::tooOld);
            frame_.setProgress(0);
            return false;
        };
        ReadableFile chosen(fileName);
        if (const std::string notAFile = notAFileMessage(fileName, chosen.kind());
            !notAFile.empty()) {
            return refuse(notAFile);
        }
        // The reference project, at whose path the table is written, is held for the step:
        // alone, but for a chosen file in a folder this user may only read.
        if (!frame_.holdProject(group == 0 ? hold_ : reading, fileName,
                                group == 0 ? ProjectHold::Access::writesElsewhere
                                           : ProjectHold::Access::shared)) {
            return false;
        }
        // Read through one open, so that all it holds is of one run even where it is not held:
        // the one made before the hold while the name still leads to it.
        const RecordFile file(openedAt(std::move(chosen), fileName));
        if (!hasProjectHeader(file)) {
            return refuse(group == 0 ? openMessages::notQvFile
                                     : "File for focal group " + groupNumber(group) +
                                           " is not a .qv file");
        }
        QVScale& scale = opened.scale;
        int32_t itemsPosition = state.fileHeaderLength + 1;
        if (const std::string message = readHeaderRecord(file, itemsPosition, scale);
            !message.empty()) {
            return refuse(aboutGroup(group, message));
        }
        if (group == 0) {
            if (setUpBeforeMinimumDate(scale)) {
                return refuseTooOld();
            }
            if (!scale.analyzed) {
                return refuse(openMessages::referenceNotAnalyzed);
            }
        } else {
            if (!scale.analyzed) {
                return refuse("Data for focal group " + groupNumber(group) +
                              " have not been analyzed.");
            }
            if (setUpBeforeMinimumDate(scale)) {
                return refuseTooOld();
            }
        }
        if (!countsAgree(scale)) {
            return refuse(aboutGroup(group, openMessages::damagedCounts));
        }
        if (group == 0) {
            if (!frame_.holdProject(hold_, ProjectFiles(scale.projectPath).project)) {
                return false;
            }
            for (const std::string& held : {fileName, ProjectFiles(scale.projectPath).project}) {
                hold_.removeAbandonedStagedFiles(held);
            }
            state.numSubjects = scale.numSubjects;
            state.numItems = scale.numItems;
            state.numEvalPoints = scale.numEvalPoints;
            state.numOptions = scale.numOptions;
            state.projectPath = scale.projectPath;
            state.title1 = scale.title1;
            state.title2 = scale.title2;
        } else if (scale.numItems != state.numItems) {
            return refuse("Number of items incompatible for focal group " + groupNumber(group));
        } else if (scale.numEvalPoints != state.numEvalPoints) {
            return refuse("Number of evaluation points incompatible for focal group " +
                          groupNumber(group));
        }
        recordsMessage =
            readProjectRecords(file, itemsPosition, scale, opened.items, opened.options);
        return frame_.readOfOneRun({&hold_, &reading},
                                   {fileName, ProjectFiles(scale.projectPath).project},
                                   {{fileName, &file.file()}});
    }

    // The reference project, held for the step.
    ProjectHold& hold() { return hold_; }

private:
    StepFrame& frame_;
    ProjectHold hold_;
};

// Checks the item and option records of a group as they were read. False, with the messages
// shown, when the records are damaged or, for a focal group, its items differ in type from the
// reference items.
bool checkGroupRecords(StepFrame& frame, ProjectHold& hold, int32_t group,
                       const std::string& recordsMessage,
                       const std::vector<QVItems>& referenceItems, ComparedGroup& opened) {
    if (!recordsMessage.empty()) {
        frame.endWithError(hold, aboutGroup(group, recordsMessage));
        return false;
    }
    if (group > 0) {
        bool compatible = true;
        for (std::size_t j = 0; j < opened.items.size(); ++j) {
            if (opened.items[j].itemType != referenceItems[j].itemType) {
                frame.endWithError(hold, "Item type incompatible for item " +
                                             groupNumber(static_cast<int32_t>(j) + 1));
                compatible = false;
            }
        }
        if (!compatible) {
            return false;
        }
    }
    opened.optionStarts = itemOptionStarts(opened.items, opened.options.size());
    return true;
}

// The plots of the step, chosen from the list of comparisons until Quit.
class ComparisonPlots {
public:
    ComparisonPlots(StepFrame& frame, const Comparison& comparison)
        : frame_(frame), comparison_(comparison), screen_(frame.window().windowCanvas()) {}

    void run() {
        ProgramState& state = programState();
        frame_.removeBanner();
        frame_.attachDefaultPrinter();
        screen_.setPen({qvp::black, 1, false});
        screen_.setFont(state.screenPageSpec.getFont());
        if (qvp::PrinterCanvas* printer = frameState().printerCanvas.get()) {
            printer->setPen({qvp::black, 2, false});
            printer->setFont(state.printerPageSpec.getFont());
        }
        setDisplayVariable(1);
        int32_t scoreVariable = 1;
        setupTraitAxis(scoreVariable, reference(), comparison_.numEvalPoints, scoreAxis_);
        frame_.form<NewCompItemOp>().itemCount = comparison_.numItems();
        state.comparePlotType = 0;
        state.printAllPlots = false;

        NextComp& list = frame_.form<NextComp>();
        for (;;) {
            list.create(&frame_.window());
            state.comparePlotType = list.selection;
            switch (list.selection) {
            case 0:
                showOptions();
                break;
            case 1:
                showItems();
                break;
            case 2:
                showDensities();
                break;
            case 3:
                showScores();
                break;
            case 4:
                state.printAllPlots = !state.printAllPlots;
                break;
            case NextComp::quitSelection:
                clearWindow();
                return;
            default:
                break;
            }
        }
    }

private:
    const QVScale& reference() const { return comparison_.groups.front().scale; }

    void setDisplayVariable(int32_t request) {
        displayVariable_ = request;
        setupTraitAxis(displayVariable_, reference(), comparison_.numEvalPoints, axis_);
    }

    void clearWindow() {
        const qvp::Size client = frame_.window().clientSize();
        screen_.fillBackground({0, 0, client.width, client.height});
        frame_.copyWindowToOffscreen();
    }

    // One plot on the screen: drawn on the cleared window, then kept in the off-screen copy.
    void show(const std::function<void(qvp::Canvas&, const pagespec&, PlotMedium)>& draw) {
        clearWindow();
        draw(screen_, programState().screenPageSpec, PlotMedium::screen);
        frame_.copyWindowToOffscreen();
    }

    // The same plot on a page of its own, when a printer is attached, its job named after the
    // reference project and `plot`.
    void print(const std::string& plot,
               const std::function<void(qvp::Canvas&, const pagespec&, PlotMedium)>& draw) {
        if (qvp::PrinterCanvas* printer = frameState().printerCanvas.get()) {
            printPlotPage(*printer, printJobName(reference().projectPath, plot),
                          [&](qvp::Canvas& page) {
                              draw(page, programState().printerPageSpec, PlotMedium::printer);
                          });
        }
    }

    // After a navigation dialog: the plot printed when asked for, and the display variable
    // it requested.
    void
    afterNavigation(bool& printRequested, int32_t displayVariableRequest, const std::string& plot,
                    const std::function<void(qvp::Canvas&, const pagespec&, PlotMedium)>& draw) {
        ProgramState& state = programState();
        state.printThisPlot = printRequested;
        if (printRequested || state.printAllPlots) {
            print(plot, draw);
        }
        printRequested = false;
        if (displayVariableRequest != displayVariable_) {
            setDisplayVariable(displayVariableRequest);
        }
    }

    void showOptions() {
        const int32_t numItems = comparison_.numItems();
        if (numItems == 0) {
            return;
        }
        NewCompItemOp& dialog = frame_.form<NewCompItemOp>();
        int32_t item = 0;
        int32_t option = 0;
        for (;;) {
            const auto draw = [this, item, option](qvp::Canvas& canvas, const pagespec& layout,
                                                   PlotMedium medium) {
                drawOptionComparison(canvas, layout, medium, comparison_, axis_, displayVariable_,
                                     item, option);
            };
            show(draw);
            dialog.itemText = groupNumber(item + 1);
            dialog.optionText = groupNumber(option + 1);
            dialog.itemIndex = item;
            dialog.optionIndex = option;
            dialog.itemCount = numItems;
            dialog.itemOptionCount = comparison_.referenceOptionCount(item);
            dialog.previousItemOptionCount =
                comparison_.referenceOptionCount(item > 0 ? item - 1 : numItems - 1);
            dialog.displayVariableRequest = displayVariable_;
            dialog.printRequested = false;
            dialog.create(&frame_.window());
            afterNavigation(dialog.printRequested, dialog.displayVariableRequest,
                            "Item " + std::to_string(item + 1) + " option " +
                                std::to_string(option + 1) + " by group",
                            draw);
            item = dialog.itemIndex;
            option = dialog.optionIndex;
            if (item < 0) {
                return;
            }
            if (option < 0 || option >= comparison_.referenceOptionCount(item)) {
                frame_.showError("Option number incorrect, 1 being used.");
                option = 0;
            }
        }
    }

    void showItems() {
        const int32_t numItems = comparison_.numItems();
        if (numItems == 0) {
            return;
        }
        NewCompItem& dialog = frame_.form<NewCompItem>();
        int32_t item = 0;
        for (;;) {
            const auto draw = [this, item](qvp::Canvas& canvas, const pagespec& layout,
                                           PlotMedium medium) {
                drawItemComparison(canvas, layout, medium, comparison_, axis_, displayVariable_,
                                   item);
            };
            show(draw);
            dialog.itemIndex = item;
            dialog.itemCount = numItems;
            dialog.displayVariableRequest = displayVariable_;
            dialog.printRequested = false;
            dialog.create(&frame_.window());
            afterNavigation(dialog.printRequested, dialog.displayVariableRequest,
                            "Item " + std::to_string(item + 1) + " by group", draw);
            item = dialog.itemIndex;
            if (item < 0) {
                return;
            }
        }
    }

    void showDensities() {
        const auto draw = [this](qvp::Canvas& canvas, const pagespec& layout, PlotMedium medium) {
            drawDensityComparison(canvas, layout, medium, comparison_, axis_);
        };
        show(draw);
        if (programState().printAllPlots) {
            print("Score density by group", draw);
        }
    }

    // Every pair of groups, with a pause between two plots.
    void showScores() {
        const int32_t numGroups = comparison_.numGroups();
        for (int32_t group = 1; group < numGroups; ++group) {
            for (int32_t against = 0; against < group; ++against) {
                const auto draw = [this, group, against](qvp::Canvas& canvas,
                                                         const pagespec& layout,
                                                         PlotMedium medium) {
                    drawScoreComparison(canvas, layout, medium, comparison_, scoreAxis_, group,
                                        against);
                };
                show(draw);
                if (programState().printAllPlots) {
                    print("Group " + std::to_string(group + 1) + " versus group " +
                              std::to_string(against + 1),
                          draw);
                }
                const bool lastPair = group == numGroups - 1 && against == group - 1;
                if (!lastPair) {
                    frame_.form<NextPC>().create(&frame_.window());
                }
            }
        }
    }

    StepFrame& frame_;
    const Comparison& comparison_;
    qvp::Canvas& screen_;
    int32_t displayVariable_ = 1;
    TraitAxis axis_;
    TraitAxis scoreAxis_;
};

} // namespace

void runCompareStep(StepFrame& frame) {
    ProgramState& state = programState();
    NumCompFiles& countForm = frame.form<NumCompFiles>();
    countForm.fileCountText = "2";
    // Cancel, Esc and the close box end the form with 0: the user does not compare after all.
    if (!countForm.create(&frame.window()) || countForm.result() != 1) {
        return;
    }
    const int32_t numGroups = countForm.groupCount();
    if (const auto message = groupCountError(numGroups, state.maxCompareFiles)) {
        frame.showError(*message);
        return;
    }

    Comparison comparison;
    comparison.groups.resize(static_cast<std::size_t>(numGroups));
    std::vector<std::string> recordsMessages(comparison.groups.size());
    GroupOpener opener(frame);
    for (int32_t g = 0; g < numGroups; ++g) {
        const auto k = static_cast<std::size_t>(g);
        if (!opener.open(g, comparison.groups[k], recordsMessages[k])) {
            return;
        }
    }
    for (int32_t g = 0; g < numGroups; ++g) {
        const auto k = static_cast<std::size_t>(g);
        if (!checkGroupRecords(frame, opener.hold(), g, recordsMessages[k],
                               comparison.groups.front().items, comparison.groups[k])) {
            return;
        }
    }

    CompLabel& labelForm = frame.form<CompLabel>();
    labelForm.labels.clear();
    for (const ComparedGroup& group : comparison.groups) {
        labelForm.labels.push_back(labelOfPath(group.scale.projectPath));
    }
    labelForm.create(&frame.window());
    for (std::size_t k = 0; k < comparison.groups.size(); ++k) {
        comparison.groups[k].label = k < labelForm.labels.size() ? labelForm.labels[k] : "";
    }

    std::vector<DifGroupRecords> records;
    for (const ComparedGroup& group : comparison.groups) {
        records.push_back({group.scale, group.items, group.options});
    }
    comparison.numEvalPoints = state.numEvalPoints;
    comparison.statistics = computeDifStatistics(records, comparison.numEvalPoints);

    const bool written =
        writeWholeFile(ProjectFiles(state.projectPath).difTable, [&](std::ostream& out) {
            writeDifTable(out, state.title1, state.title2, comparison.groups.front().items,
                          comparison.statistics);
            return true;
        });
    if (!written) {
        frame.endWithError(opener.hold(), "Unable to open CMPfile");
        return;
    }

    ComparisonPlots(frame, comparison).run();
}
