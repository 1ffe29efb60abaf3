/*
 * Writes every plot of an opened project, for one display variable, into the project's plot
 * command file. runPlotFileStep opens the project and refuses items whose options fall outside the
 * options array. It then asks chooseDisplayVariable for the variable, which also fills the trait
 * axis. The pages are rendered with the PostScript page layout into memory and written out in one
 * go. Each failure ends the step with an error that holds the project; success ends it with a
 * finished message.
 */
#include "plots/steps/plot_file_step.h"

#include "plots/core/axes.h"
#include "plots/core/plot_file_pages.h"
#include "plots/steps/display_dialogs.h"
#include "project/project_files.h"
#include "project/staged_files.h"
#include "project/state.h"

#include <sstream>
#include <string>
#include <utility>

namespace {

// The variable number of the expected score. It is the form's preset choice and also the fallback
// when the chosen variable gets no axis.
constexpr int32_t expectedScoreVariable = 1;

// The display variable the user chooses, with its axis; the expected score when the choice
// is none the axis knows.
int32_t chooseDisplayVariable(StepFrame& frame, const QVScale& scale, TraitAxis& axis) {
    int32_t displayVariable = expectedScoreVariable;
    // The axis is set for the expected score first, so that both early returns leave it matching
    // the variable they return.
    setupTraitAxis(displayVariable, scale, scale.numEvalPoints, axis);
    DisplayVar& form = frame.form<DisplayVar>();
    form.displayVariable = expectedScoreVariable;
    form.create(&frame.window());
    int32_t chosen = form.displayVariable;
    if (chosen == expectedScoreVariable) {
        return displayVariable;
    }
    // The chosen axis is built apart. A choice that setupTraitAxis refuses leaves the expected
    // score axis in place, and the step goes on with variable 1 instead of stopping.
    TraitAxis chosenAxis;
    if (!setupTraitAxis(chosen, scale, scale.numEvalPoints, chosenAxis)) {
        return displayVariable;
    }
    axis = std::move(chosenAxis);
    return chosen;
}

} // namespace

void runPlotFileStep(StepFrame& frame) {
    std::optional<OpenedProject> project = frame.openProject(OpenProjectStep::plotFile);
    if (!project) {
        return;
    }
    const QVScale& scale = project->scale;
    // Items whose option indices reach past the options array stop the step before anything is
    // rendered.
    if (!itemOptionsLieInArray(project->items, project->options.size())) {
        frame.endWithError(project->hold, openMessages::damagedItems);
        return;
    }
    TraitAxis axis;
    const int32_t displayVariable = chooseDisplayVariable(frame, scale, axis);

    const std::string fileName = ProjectFiles(scale.projectPath).plotCommands;
    // The plot command file uses the PostScript page layout, not the screen or printer one.
    const pagespec& layout = programState().postScriptPageSpec;
    // The pages are built in one buffer of about their size and go out in one write.
    std::string reserved;
    reserved.reserve(plotFilePagesSizeHint(project->items, axis.xValues.size()));
    std::ostringstream pages(std::move(reserved));
    writePlotFilePages(scale, project->items, project->options, displayVariable, axis, layout,
                       pages);
    // Moving the text out of the stream avoids a second copy of the whole page buffer.
    const std::string text = std::move(pages).str();
    // The callback reports success unconditionally, so written depends only on what writeWholeFile
    // itself detects.
    const bool written = writeWholeFile(fileName, [&](std::ostream& out) {
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        return true;
    });
    if (!written) {
        frame.endWithError(project->hold, "Unable to write .qvw file " + fileName);
        return;
    }
    frame.endWithFinished(project->hold, "Plot file generation is finished");
}
