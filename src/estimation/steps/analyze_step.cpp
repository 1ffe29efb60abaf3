#include "estimation/core/analysis_options.h"
#include "estimation/core/arc_length.h"
#include "estimation/core/expected_score.h"
#include "estimation/core/expected_score_table.h"
#include "estimation/core/kernel_smoothing.h"
#include "estimation/core/logistic_quadratic.h"
#include "estimation/core/normal_scores.h"
#include "estimation/core/response_matrix.h"
#include "estimation/core/results_file.h"
#include "estimation/core/three_pl.h"
#include "estimation/core/trait_score_table.h"
#include "estimation/core/work_files.h"
#include "estimation/steps/analyse_form.h"
#include "estimation/steps/estimation_steps.h"
#include "project/format.h"
#include "project/project_file.h"
#include "project/state.h"
#include "project/test_scores.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace {

// The message for a trait score table that cannot give every subject a score.
std::string traitScoreMessage(const TraitScoreReadResult& result, const std::string& fileName,
                              int32_t numSubjects) {
    switch (result.error) {
    case TraitScoreReadError::cannotOpen:
        return "Unable to open SCRfile";
    case TraitScoreReadError::tooFewRows:
        return "Trait score file " + fileName + " has scores for " +
               std::to_string(result.rowsRead) + " of the " + std::to_string(numSubjects) +
               " subjects";
    case TraitScoreReadError::notNumeric:
        return "Trait score file " + fileName + ": the scores of subject " +
               std::to_string(result.rowsRead + 1) + " are not numbers";
    case TraitScoreReadError::none:
        break;
    }
    return {};
}

template <std::size_t N>
void storePoints(std::array<float, N>& target, std::span<const float> values,
                 std::size_t offset = 0) {
    std::copy(values.begin(), values.end(), target.begin() + static_cast<std::ptrdiff_t>(offset));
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
    auto endStep = [&frame](const std::string& message) {
        if (!message.empty()) {
            frame.showError(message);
        }
        frame.setProgress(0);
    };
    frame.setProgress(10);

    const std::optional<std::string> responseName =
        frame.openResponseFile(scale.projectPath + ".exo");
    if (!responseName) {
        return endStep({});
    }
    if (const auto message = shortResponseFileMessage(*responseName, numSubjects, scale.numItems)) {
        return endStep(*message);
    }
    if (!std::ifstream(scale.projectPath + ".lab").is_open()) {
        return endStep("Unable to open LABfile");
    }
    if (numSubjects < 1) {
        return endStep("The project has no subjects to analyze");
    }

    const SuggestedOptions suggested = suggestOptions(numSubjects);
    AnalyseForm& dialog = frame.form<AnalyseForm>();
    dialog.displayValuesText = "51";
    dialog.smoothingText = formatFixed(suggested.smoothing, 2);
    dialog.lowerLimitText = formatFixed(suggested.lowerLimit, 1);
    dialog.upperLimitText = formatFixed(suggested.upperLimit, 1);
    dialog.create(&frame.window());
    if (dialog.cancelled) {
        return endStep({});
    }

    const AnalysisOptions chosen =
        readAnalysisOptions(dialog.displayValuesText, dialog.smoothingText, dialog.lowerLimitText,
                            dialog.upperLimitText);
    programState().numEvalPoints = chosen.numEvalPoints;
    if (const auto message = checkAnalysisOptions(dialog.displayValuesText, dialog.smoothingText,
                                                  dialog.lowerLimitText, dialog.upperLimitText)) {
        return endStep(*message);
    }
    const int32_t n = chosen.numEvalPoints;
    const float smoothing = chosen.smoothing;
    scale.numEvalPoints = n;
    scale.smoothing = smoothing;

    const std::vector<float> points = evaluationPoints(n, chosen.lowerLimit, chosen.upperLimit);
    storePoints(scale.traitValues, points);

    const std::optional<ResponseMatrix> responses =
        readResponseMatrix(*responseName, numSubjects, scale.numItems);
    if (!responses) {
        return endStep("Unable to open file " + *responseName);
    }
    const auto subjects = static_cast<std::size_t>(numSubjects);
    std::vector<float> scores;
    if (!dialog.inputScores) {
        scores.resize(subjects);
        computeMatrixScores(*responses, items, options, -1, scores);
        if (!testScoresVary(scores)) {
            return endStep("There is no variation in test scores");
        }
    } else {
        const std::string tableName = scale.projectPath + ".abi";
        const TraitScoreReadResult read = readTraitScores(tableName, numSubjects, scores);
        if (read.error != TraitScoreReadError::none) {
            return endStep(traitScoreMessage(read, tableName, numSubjects));
        }
    }
    frame.setProgress(30);

    std::vector<int32_t> order(subjects);
    std::vector<float> normalScores(subjects);
    assignNormalScores(scores, order, normalScores);
    scale.scoreReferenceValues = scoreReferenceValues(scores, order);
    frame.setProgress(40);

    const KernelWeights kernel = computeKernelWeights(smoothing, points, numSubjects);
    smoothOptionCurves(points, kernel, scores, order, normalScores, items, options, *responses,
                       {.restScores = dialog.restScores, .monotone = dialog.monotone});
    frame.setProgress(50);

    computeCurveStandardErrors(kernel, items, options);
    frame.setProgress(60);

    for (int32_t i = 0; i < n; ++i) {
        const float x = points[static_cast<std::size_t>(i)];
        scale.traitDensity[static_cast<std::size_t>(i)] = 0.3989f * std::exp(-x * x / 2.0f);
    }
    frame.monotonicityBox.text = "Expected score function not monotone.  "
                                 "It is strongly recommended to stop now, "
                                 "and redo the analyses with a larger smoothing parameter.  "
                                 "The current value is " +
                                 formatFixed(smoothing, 2) + ".  Do you want to continue?";
    ExpectedScoreCurves curves;
    if (!computeExpectedScore(points, items, options, curves) &&
        frame.monotonicityBox.show(&frame.window()) != qvp::MessageResult::Yes) {
        return endStep({});
    }
    std::vector<float> expectedScores(static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < expectedScores.size(); ++i) {
        scale.expectedScoreCurve[i] = static_cast<float>(curves.expected[i]);
        expectedScores[i] = static_cast<float>(curves.expected[i]) / 1000.0f;
        scale.scoreVarianceCurve[i] = static_cast<float>(curves.variance[i]);
    }
    storePoints(scale.scoreValues, expectedScores);
    storePoints(scale.scoreDensity, curves.density);

    const ArcLength arc = computeArcLength(points, items, options);
    storePoints(scale.arcLengthValues, arc.values);
    storePoints(scale.arcLengthDensity, arc.density);
    scale.arcLengthReferenceValues = arc.references;

    const ScoreMoments moments = expectedScoreMoments(expectedScores, curves.density);
    frame.setProgress(70);

    int32_t firstOption = 0;
    for (std::size_t t = 0; t < items.size(); ++t) {
        const QVItems& item = items[t];
        if (!fitLogisticQuadratic(item.numItemOptions, firstOption, item.itemType,
                                  item.correctOption, options, points, 0, 0.0f, 1.0f)) {
            return endStep("Unable to compute logistic-quadratic pars. in std. norm. case");
        }
        if (!fitLogisticQuadratic(item.numItemOptions, firstOption, item.itemType,
                                  item.correctOption, options, expectedScores, 3, moments.mean,
                                  moments.sd)) {
            return endStep("Unable to compute logistic-quadratic pars. in exp. score case");
        }
        if (item.itemType == 'M') {
            fitThreePLApproximation(static_cast<int32_t>(t), items, options, points);
        }
        firstOption += item.numItemOptions;
    }
    storePoints(scale.testInformation, computeTestInformation(items, options, points, 0));
    storePoints(scale.testInformation, computeTestInformation(items, options, expectedScores, 3),
                static_cast<std::size_t>(n));
    frame.setProgress(80);

    frame.negativeVarianceBox.text =
        "Standard error of expected score function negative, do you want to continue?";
    if (!writeExpectedScoreTable(points, curves.expected, curves.variance, curves.slope,
                                 scale.projectPath + ".out") &&
        frame.negativeVarianceBox.show(&frame.window()) != qvp::MessageResult::Yes) {
        return endStep({});
    }
    scale.analyzed = true;
    writeResultsFile(scale, items, options, scale.projectPath + ".prb");
    frame.setProgress(90);

    const ProjectWriteError written =
        rewriteProjectRecords(opened->fileName, scale, items, options);
    if (written != ProjectWriteError::none) {
        return endStep(projectWriteMessage(
            written, "Unable to replace the project file " + opened->fileName +
                         "; it keeps the project as it was before this analysis"));
    }
    frame.setProgress(100);
    frame.showFinished("The analysis of the data is finished.\n"
                       "To view the numerical results from this step, open files \n" +
                       scale.projectPath + ".out and " + scale.projectPath + ".prb.");
    frame.setProgress(0);
}
