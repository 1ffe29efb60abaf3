/*
 * Runs the Score step. It opens an analysed project and its response file, refuses a label path
 * that is not a file, and has scoreSubjects write the trait score table while it reports progress.
 * Each outcome becomes either the finish message or an error shown with the project's hold, and
 * progress is cleared at the end.
 */
#include "estimation/core/trait_scoring.h"
#include "estimation/core/work_files.h"
#include "estimation/steps/estimation_steps.h"
#include "project/project_files.h"

void runScoreStep(StepFrame& frame) {
    std::optional<OpenedProject> project = frame.openProject(OpenProjectStep::score);
    if (!project) {
        return;
    }
    const QVScale& scale = project->scale;
    const ProjectFiles files(scale.projectPath);
    ProjectHold& hold = project->hold;
    const std::optional<ChosenFile> responses = frame.openResponseFile(files.responses, hold);
    // Either failure ends the step with no message of its own here, only clearing progress.
    if (!responses || frame.refuseNotAFile(files.labels, hold)) {
        frame.setProgress(0);
        return;
    }
    const TraitScoringResult result =
        scoreSubjects(scale, responses->file, project->items, project->options,
                      [&frame](int position) { frame.setProgress(position); });
    switch (result) {
    case TraitScoringResult::done:
        frame.setProgress(100);
        frame.endWithFinished(hold, "Computing trait scores is finished.");
        break;
    case TraitScoringResult::tableNotOpened:
        frame.endWithError(hold, "Unable to open SCRfile");
        break;
    case TraitScoringResult::labelsNotOpened:
        frame.endWithError(hold, "Unable to open LABfile");
        break;
    // For both label failures labelFileMessage looks for the specific fault using the project's
    // counts, and the plain read message is used only when it finds none. The response case below
    // works the same way.
    case TraitScoringResult::labelsShort:
    case TraitScoringResult::labelsNotTheProjects:
        frame.endWithError(hold,
                           labelFileMessage(files.labels, scale.numSubjects, scale.numLabelChars)
                               .value_or("Unable to read " + files.labels));
        break;
    case TraitScoringResult::responsesNotTheProjects:
        frame.endWithError(hold, responseFileMessage(responses->name, responses->file,
                                                     scale.numSubjects, scale.numItems)
                                     .value_or("Unable to read " + responses->name));
        break;
    case TraitScoringResult::tableNotWritten:
        frame.endWithError(hold, "Unable to write SCRfile " + files.traitScores);
        break;
    }
    frame.setProgress(0);
}
