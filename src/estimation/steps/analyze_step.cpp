/*
 * Runs the Analyze step. It opens the project, checks its response and label files, and asks for
 * the options. It then gets each subject's score from the responses or from the trait score file,
 * and runs the analysis, which stages two reports. Every failure goes through endStep, which shows
 * any message with the project's hold and clears progress. On success the project records are
 * rewritten first, and only then are the staged reports put in place.
 */
#include "estimation/steps/estimation_steps.h"

#include "estimation/core/analysis.h"
#include "estimation/core/analysis_options.h"
#include "estimation/core/response_matrix.h"
#include "estimation/core/trait_score_table.h"
#include "estimation/core/work_files.h"
#include "estimation/steps/analyse_form.h"
#include "project/clock.h"
#include "project/format.h"
#include "project/fresh_memory.h"
#include "project/project_file.h"
#include "project/project_files.h"
#include "project/readable_file.h"
#include "project/staged_files.h"
#include "project/state.h"
#include "project/test_scores.h"

namespace {

// The message for a trait score table that cannot give every subject a score.
std::string traitScoreMessage(const TraitScoreReadResult& result, const std::string& fileName,
                              int32_t numSubjects) {
    // Each error gets its own text; none yields an empty string, which endStep takes as no
    // message. With 40 rows read and 50 subjects, tooFewRows reads "has scores for 40 of the 50
    // subjects".
    switch (result.error) {
    case TraitScoreReadError::cannotOpen:
        return "Unable to open SCRfile";
    case TraitScoreReadError::tooFewRows:
        return "Trait score file " + fileName + " has scores for " +
               std::to_string(result.rowsRead) + " of the " + std::to_string(numSubjects) +
               " subjects";
    // rowsRead counts the rows read before the failure, so the failing subject is one past it:
    // with 12 rows read, subject 13 is named.
    case TraitScoreReadError::notNumeric:
        return "Trait score file " + fileName + ": the scores of subject " +
               std::to_string(result.rowsRead + 1) + " are not numbers";
    case TraitScoreReadError::none:
        break;
    }
    return {};
}

} // namespace

void runAnalyzeStep(StepFrame& frame) {
    std::optional<OpenedProject> opened = frame.openProject(OpenProjectStep::analyze);
    if (!opened) {
        return;
    }
    QVScale& scale = opened->scale;
    std::vector<QVItems>& items = opened->items;
    std::vector<QVOptions>& options = opened->options;
    const int32_t numSubjects = scale.numSubjects;
    // An empty message shows nothing and only clears progress, as after a cancelled dialog.
    auto endStep = [&frame, &opened](const std::string& message) {
        if (!message.empty()) {
            frame.endWithError(opened->hold, message);
        }
        frame.setProgress(0);
    };
    const ProjectFiles files(scale.projectPath);
    frame.setProgress(10);

    const std::optional<ChosenFile> responseFile =
        frame.openResponseFile(files.responses, opened->hold);
    if (!responseFile) {
        return endStep({});
    }
    if (const auto message = responseFileMessage(responseFile->name, responseFile->file,
                                                 numSubjects, scale.numItems)) {
        return endStep(*message);
    }
    // The label file is only looked at here: one that does not open ends the step.
    if (const ReadableFile labels(files.labels); !labels.isOpen()) {
        const std::string notAFile = notAFileMessage(files.labels, labels.kind());
        return endStep(notAFile.empty() ? "Unable to open LABfile" : notAFile);
    }
    // Checked before the dialog, since the proposed option texts are computed from the number of
    // subjects.
    if (numSubjects < 1) {
        return endStep("The project has no subjects to analyze");
    }

    // The proposals go into the form's texts so the dialog opens showing them; after create the
    // user's texts and choices are in the form's members.
    const AnalysisOptionTexts proposed = proposedOptionTexts(numSubjects);
    AnalyseForm& dialog = frame.form<AnalyseForm>();
    dialog.displayValuesText = proposed.displayValues;
    dialog.smoothingText = proposed.smoothing;
    dialog.lowerLimitText = proposed.lowerLimit;
    dialog.upperLimitText = proposed.upperLimit;
    dialog.create(&frame.window());
    // Input scores need the trait score file at the project's path; refusal ends the step and
    // endStep adds no message of its own.
    if (dialog.cancelled ||
        (dialog.inputScores && frame.refuseNotAFile(files.traitScores, opened->hold))) {
        return endStep({});
    }

    AnalysisSettings settings;
    settings.options = readAnalysisOptions({dialog.displayValuesText, dialog.smoothingText,
                                            dialog.lowerLimitText, dialog.upperLimitText});
    settings.restScores = dialog.restScores;
    settings.monotone = dialog.monotone;
    programState().numEvalPoints = settings.options.numEvalPoints;
    if (const auto message = checkAnalysisOptions(settings.options)) {
        return endStep(*message);
    }

    const std::optional<ResponseMatrix> responses =
        readResponseMatrix(responseFile->file, numSubjects, scale.numItems);
    if (!responses) {
        return endStep("Unable to open file " + responseFile->name);
    }
    std::vector<float> scores;
    // Without input scores each subject's test score is computed from the matrix into a vector
    // sized to the number of subjects. Scores that are all alike cannot rank subjects, so that
    // case ends the step.
    if (!dialog.inputScores) {
        assignPrepared(scores, static_cast<std::size_t>(numSubjects));
        computeMatrixScores(*responses, items, options, -1, scores);
        if (!testScoresVary(scores)) {
            return endStep("There is no variation in test scores");
        }
    } else {
        const TraitScoreReadResult read = readTraitScores(files.traitScores, numSubjects, scores);
        if (read.error != TraitScoreReadError::none) {
            return endStep(traitScoreMessage(read, files.traitScores, numSubjects));
        }
    }
    frame.setProgress(30);

    // Both boxes get their texts before the analysis so the callbacks can show them. The smoothing
    // value is written with two decimals: 1.2 shows as 1.20.
    frame.monotonicityBox.text = "Expected score function not monotone.  "
                                 "It is strongly recommended to stop now, "
                                 "and redo the analyses with a larger smoothing parameter.  "
                                 "The current value is " +
                                 formatFixed(settings.options.smoothing, 2) +
                                 ".  Do you want to continue?";
    frame.negativeVarianceBox.text =
        "Standard error of expected score function negative, do you want to continue?";
    // asks turns a box into a callback that shows it over the main window and is true only for
    // Yes. The box is held by reference, so it must be one of the frame's own boxes.
    auto asks = [&frame](qvp::MessageBox& box) {
        return [&frame, &box] { return box.show(&frame.window()) == qvp::MessageResult::Yes; };
    };
    AnalysisEvents events;
    events.progress = [&frame](int32_t percent) { frame.setProgress(percent); };
    events.continueNotMonotone = asks(frame.monotonicityBox);
    events.continueNegativeVariance = asks(frame.negativeVarianceBox);
    settings.localTime = currentLocalTime();
    const std::string tableNotWritten =
        "Unable to write the expected score table " + files.expectedScoreTable;
    const std::string resultsNotWritten =
        "Unable to write the numerical results file " + files.results;
    // The reports and the project are put in place together, once all of them are written.
    StagedFiles reports;
    // The reports are staged into reports rather than written in place. stopped ends without a
    // message; each other failure ends with its own message.
    switch (analyseProject(*responses, scores, scale, items, options, settings, events, reports)) {
    case AnalysisStatus::done:
        break;
    case AnalysisStatus::stopped:
        return endStep({});
    case AnalysisStatus::outOfStoredRange:
        return endStep("The option weights give an expected score or a score variance beyond "
                       "what the project can hold (-2147483.648 to 2147483.647): make the "
                       "weights smaller in the Edit step");
    case AnalysisStatus::traitFitFailed:
        return endStep("Unable to compute logistic-quadratic pars. in std. norm. case");
    case AnalysisStatus::scoreFitFailed:
        return endStep("Unable to compute logistic-quadratic pars. in exp. score case");
    case AnalysisStatus::tableNotWritten:
        return endStep(tableNotWritten);
    case AnalysisStatus::resultsNotWritten:
        return endStep(resultsNotWritten);
    }
    // Both report paths must be replaceable before the project file is rewritten, so a path that
    // cannot take its report ends the step with the project unchanged.
    if (!StagedFiles::replaceable(files.expectedScoreTable)) {
        return endStep(tableNotWritten);
    }
    if (!StagedFiles::replaceable(files.results)) {
        return endStep(resultsNotWritten);
    }

    // A failure here returns before either report is put in place.
    const ProjectWriteError written =
        rewriteProjectRecords(opened->fileName, scale, items, options);
    if (written != ProjectWriteError::none) {
        return endStep(projectWriteMessage(
            written, "Unable to replace the project file " + opened->fileName +
                         "; it keeps the project as it was before this analysis"));
    }
    if (!reports.putInPlace(files.expectedScoreTable)) {
        return endStep(tableNotWritten);
    }
    if (!reports.putInPlace(files.results)) {
        return endStep(resultsNotWritten);
    }
    frame.setProgress(100);
    frame.endWithFinished(opened->hold,
                          "The analysis of the data is finished.\n"
                          "To view the numerical results from this step, open files \n" +
                              files.expectedScoreTable + " and " + files.results + ".");
    frame.setProgress(0);
}
