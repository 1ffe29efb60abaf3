/*
 * Runs the Display step. It opens the project and its response file, checks them, then shows the
 * display list until Quit, acting on each choice. Whole-test plots are drawn once; item and
 * subject plots are browsed with a navigation form between plots; principal components go to their
 * own display; the display variable can be changed and printing of every plot toggled. DisplayStep
 * holds the records, the open response file, the screen and printer layouts, the plot window and
 * the trait axis. The axis is rebuilt whenever the display variable changes, and each plot is
 * computed once into a ShownPlot that both the screen and the printer draw from.
 */
#include "plots/steps/display_step.h"

#include "estimation/core/work_files.h"
#include "frame/frame_state.h"
#include "plots/core/display_plots.h"
#include "plots/drawing/display_plot.h"
#include "plots/drawing/plot_marks.h"
#include "plots/steps/display_dialogs.h"
#include "plots/steps/plot_window.h"
#include "plots/steps/principal_component_display.h"
#include "project/project_files.h"
#include "project/readable_file.h"
#include "project/state.h"

#include <functional>
#include <string>

namespace {

// The entries of the display list that the step acts on.
namespace entry {
// These match the list order of nextDisplayResource. Entries 2 .. 8 are cast straight to TestPlot,
// so those enumerators must hold the same numbers.
constexpr int32_t options = 0;
constexpr int32_t items = 1;
constexpr int32_t firstTestPlot = 2;
constexpr int32_t lastTestPlot = 8;
constexpr int32_t principalComponents = 9;
constexpr int32_t credibility = 10;
constexpr int32_t displayVariable = 11;
constexpr int32_t togglePrint = 12;
} // namespace entry

struct ShownPlot {
    PlotHeading heading;
    DisplayPlotValues values;
    std::string name; // in the job name of its printout
};

// A plot of the whole test by its entry in the display list.
const char* testPlotName(TestPlot kind) {
    // Every enumerator returns inside the switch; the final return covers a value outside them.
    switch (kind) {
    case TestPlot::expectedScore:
        return "Expected score";
    case TestPlot::arcLength:
        return "Arc length";
    case TestPlot::observedScoreDeviation:
        return "Standard error of observed score";
    case TestPlot::density:
        return "Distribution of scores";
    case TestPlot::information:
        return "Test information";
    case TestPlot::estimatedScoreError:
        return "Standard error of estimated score";
    case TestPlot::reliability:
        return "Reliability";
    }
    return "Test plot";
}

class DisplayStep {
public:
    // records_ is built from project_'s members, which works because project_ is declared, and so
    // constructed, before it.
    DisplayStep(StepFrame& frame, OpenedProject project, ReadableFile responses)
        : frame_(frame),
          project_(std::move(project)), records_{project_.scale, project_.items, project_.options},
          responses_(std::move(responses)), screenLayout_(programState().screenPageSpec),
          window_(frame) {
        // Everything shown now comes from the records read and the response file kept open:
        // another run may write the project while the user looks at the plots.
        project_.hold.release();
        project_.file = ReadableFile();
        // Variable 1 is the expected score in the display-variable list, and this call gives axis_
        // its values before any plot is drawn.
        changeDisplayVariable(1);
    }

    void run();

private:
    void changeDisplayVariable(int32_t request);
    PlotHeading heading(std::string caption, int32_t index) const;
    void show(const ShownPlot& plot);
    void print(const ShownPlot& plot);
    void showTestPlot(TestPlot kind);
    // Plots index after index of 0 .. count-1, each with its navigation form, until the form
    // leaves them.
    template <class Navigation>
    void browse(int32_t count, Navigation& form, int32_t Navigation::*index,
                std::string Navigation::*text, const std::function<ShownPlot(int32_t)>& plotOf);
    void browseItems(int32_t listEntry);
    void browseSubjects();
    void chooseDisplayVariable();
    std::vector<char> subjectResponses(int32_t subject);

    StepFrame& frame_;
    OpenedProject project_;
    PlotRecords records_;
    ReadableFile responses_;
    pagespec screenLayout_;
    pagespec printerLayout_;
    PlotWindow window_;
    int32_t displayVariable_ = 1;
    TraitAxis axis_;
};

// Every later plot is computed and drawn against axis_, so it must be rebuilt here before the next
// plot.
void DisplayStep::changeDisplayVariable(int32_t request) {
    displayVariable_ = request;
    setupTraitAxis(displayVariable_, project_.scale, project_.scale.numEvalPoints, axis_);
}

// Titles are read from the program state at each call. Test plots pass index -1.
PlotHeading DisplayStep::heading(std::string caption, int32_t index) const {
    const ProgramState& state = programState();
    return {state.title1, state.title2, std::move(caption), index};
}

void DisplayStep::show(const ShownPlot& plot) {
    window_.clear();
    drawDisplayPlot(window_.canvas(), screenLayout_, plot.heading, axis_, plot.values);
}

// Nothing is printed when the frame has no printer canvas. The job name joins the project path
// with the plot's name.
void DisplayStep::print(const ShownPlot& plot) {
    if (qvp::PrinterCanvas* printer = frameState().printerCanvas.get()) {
        printPlotPage(
            *printer, printJobName(project_.scale.projectPath, plot.name), [&](qvp::Canvas& page) {
                drawPrintedDisplayPlot(page, printerLayout_, plot.heading, axis_, plot.values);
            });
    }
}

// The navigation forms need the counts before browsing starts, and the printer layout is read only
// after the default printer is attached.
void DisplayStep::run() {
    ProgramState& state = programState();
    frame_.form<NewPlotItem>().itemCount = project_.scale.numItems;
    frame_.form<NewSubj>().subjectCount = project_.scale.numSubjects;
    frame_.removeBanner();
    frame_.attachDefaultPrinter();
    printerLayout_ = state.printerPageSpec;

    // Each run starts with printing off and the list opening on Options.
    state.printAllPlots = false;
    state.plotType = 0;
    NextDisplay& list = frame_.form<NextDisplay>();
    list.plotType = state.plotType;
    list.create(&frame_.window());
    state.plotType = list.plotType;
    // Only Quit ends the loop. A choice of -1, from OK with nothing selected, matches no branch
    // and shows the list again.
    while (state.plotType != displayListQuit) {
        const int32_t choice = state.plotType;
        if (choice == entry::options || choice == entry::items) {
            browseItems(choice);
        } else if (choice >= entry::firstTestPlot && choice <= entry::lastTestPlot) {
            showTestPlot(static_cast<TestPlot>(choice));
        } else if (choice == entry::principalComponents) {
            showPrincipalComponents(frame_, project_.scale, project_.items, project_.options,
                                    axis_.xValues);
        } else if (choice == entry::credibility) {
            browseSubjects();
        } else if (choice == entry::displayVariable) {
            chooseDisplayVariable();
        } else if (choice == entry::togglePrint) {
            state.printAllPlots = !state.printAllPlots;
        }
        // The list keeps plotType, so it reopens on the entry just handled.
        list.create(&frame_.window());
        state.plotType = list.plotType;
    }
    window_.clear();
}

// A single plot is printed before it goes to the off-screen picture.
void DisplayStep::showTestPlot(TestPlot kind) {
    // An empty caption and index -1 give a heading with the titles alone.
    const ShownPlot plot{heading({}, -1), testPlot(kind, project_.scale, axis_, displayVariable_),
                         testPlotName(kind)};
    show(plot);
    if (programState().printAllPlots) {
        print(plot);
    }
    window_.keep();
}

// Browsing always starts at index 0 and ends as soon as the form returns an index outside 0 ..
// count-1. With count 0 nothing is shown. The plot printed is the one computed before the form
// opened, so a print request covers the plot on screen. When only the variable changes, the same
// index is plotted again against the new axis.
template <class Navigation>
void DisplayStep::browse(int32_t count, Navigation& form, int32_t Navigation::*index,
                         std::string Navigation::*text,
                         const std::function<ShownPlot(int32_t)>& plotOf) {
    ProgramState& state = programState();
    int32_t current = 0;
    while (current >= 0 && current < count) {
        const ShownPlot plot = plotOf(current);
        show(plot);
        window_.keep();
        // Text and index are written before create because formCreated copies the text into the
        // box.
        form.*text = std::to_string(current + 1);
        form.*index = current;
        form.displayVariableRequest = displayVariable_;
        form.printRequested = false;
        form.create(&frame_.window());
        state.printThisPlot = form.printRequested;
        if (state.printThisPlot || state.printAllPlots) {
            print(plot);
            form.printRequested = false;
        }
        if (form.displayVariableRequest != displayVariable_) {
            changeDisplayVariable(form.displayVariableRequest);
        }
        current = form.*index;
    }
}

// For item index 2 the printout name is "Item 3 options" on the Options entry and "Item 3" on the
// Items entry.
void DisplayStep::browseItems(int32_t listEntry) {
    browse(project_.scale.numItems, frame_.form<NewPlotItem>(), &NewPlotItem::itemIndex,
           &NewPlotItem::itemText, [&](int32_t item) {
               const auto i = static_cast<std::size_t>(item);
               const bool options = listEntry == entry::options;
               const std::string number = "Item " + std::to_string(item + 1);
               return ShownPlot{heading(project_.items[i].label + " Item ", item),
                                options ? optionPlot(records_, item, axis_, displayVariable_)
                                        : itemPlot(records_, item, axis_, displayVariable_),
                                options ? number + " options" : number};
           });
}

// Each subject's responses are read from the file kept open when its plot is computed.
void DisplayStep::browseSubjects() {
    browse(project_.scale.numSubjects, frame_.form<NewSubj>(), &NewSubj::subjectIndex,
           &NewSubj::subjectText, [&](int32_t subject) {
               return ShownPlot{
                   heading(" Subject ", subject),
                   credibilityPlot(records_, subjectResponses(subject), axis_, displayVariable_),
                   "Subject " + std::to_string(subject + 1)};
           });
}

void DisplayStep::chooseDisplayVariable() {
    DisplayVar& form = frame_.form<DisplayVar>();
    form.displayVariable = displayVariable_;
    form.create(&frame_.window());
    if (form.displayVariable != displayVariable_) {
        changeDisplayVariable(form.displayVariable);
    }
}

// Bytes the file no longer holds stay zero bytes, which match no option.
std::vector<char> DisplayStep::subjectResponses(int32_t subject) {
    // The file holds numItems bytes per subject, so with 20 items subject index 3 is read from
    // offset 60. Casting to off_t before multiplying keeps the product from overflowing int32_t.
    const int32_t numItems = project_.scale.numItems;
    std::vector<char> bytes(static_cast<std::size_t>(numItems), '\0');
    responses_.readAt(bytes.data(), bytes.size(), static_cast<off_t>(subject) * numItems);
    return bytes;
}

} // namespace

// Each check returns early and the step runs only when all of them pass. A message about the
// response file's size ends the step with that error instead.
void runDisplayStep(StepFrame& frame) {
    std::optional<OpenedProject> project = frame.openProject(OpenProjectStep::display);
    if (!project) {
        return;
    }
    const QVScale& scale = project->scale;
    std::optional<ChosenFile> responses =
        frame.openResponseFile(ProjectFiles(scale.projectPath).responses, project->hold);
    if (!responses) {
        return;
    }
    if (const auto message = responseFileMessage(responses->name, responses->file,
                                                 scale.numSubjects, scale.numItems)) {
        frame.endWithError(project->hold, *message);
        return;
    }
    if (!frame.readOfOneRun(
            {&project->hold}, {project->fileName, ProjectFiles(scale.projectPath).project},
            {{project->fileName, &project->file}, {responses->name, &responses->file}})) {
        return;
    }
    DisplayStep(frame, std::move(*project), std::move(responses->file)).run();
}
