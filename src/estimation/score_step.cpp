/*
 * Runs the scoring step: opens the project, checks its counts and response file, scores every
 * subject and reports the outcome, resetting the progress bar once the response file has been
 * sought.
 */
#include "app/quorvane_main.h"
#include "estimation/trait_scoring.h"
#include "estimation/work_files.h"

void QuorvaneMain::scoreStep() {
    std::optional<OpenedProject> project = openProject(OpenProjectStep::score);
    if (!project) {
        return;
    }
    const QVScale& scale = project->scale;
    // Scoring needs at least one evaluation point, since it starts from the middle point of the
    // grid.
    if (scale.numEvalPoints < 1) {
        showError(openMessages::damagedCounts);
        return;
    }
    const std::optional<std::string> responseName =
        openResponseFile(*this, scale.projectPath + ".exo");
    if (!responseName) {
        setProgress(0);
        return;
    }
    // A response file of the wrong size is refused before scoring, so the trait score table is not
    // touched.
    if (const auto message =
            shortResponseFileMessage(*responseName, scale.numSubjects, scale.numItems)) {
        showError(*message);
        setProgress(0);
        return;
    }
    const TraitScoringResult result =
        scoreSubjects(scale, *responseName, project->items, project->options,
                      [this](int position) { setProgress(position); });
    switch (result) {
    case TraitScoringResult::done:
        // The bar is shown full before the finished message, then reset below.
        setProgress(100);
        showFinished("Computing trait scores is finished.");
        break;
    case TraitScoringResult::tableNotOpened:
        showError("Unable to open SCRfile");
        break;
    case TraitScoringResult::labelsNotOpened:
        break;
    case TraitScoringResult::labelsShort:
        showError("Label file " + scale.projectPath + ".lab holds fewer labels than the " +
                  std::to_string(scale.numSubjects) + " subjects of the project");
        break;
    case TraitScoringResult::responsesShort:
        showError(shortResponseFileMessage(*responseName, scale.numSubjects, scale.numItems)
                      .value_or("Unable to read " + *responseName));
        break;
    case TraitScoringResult::tableNotWritten:
        showError("Unable to write SCRfile " + scale.projectPath + ".abi");
        break;
    }
    // Every outcome, done included, leaves the progress bar at zero.
    setProgress(0);
}
