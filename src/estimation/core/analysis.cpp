/*
 * Runs one analysis of a project from start to end, writing each stage's curves into the scale,
 * item and option records in place and reporting progress at 40, 50, 60, 70, 80 and 90 percent.
 * The stages run in a fixed order because each reads what the one before produced: evaluation
 * points, normal scores, smoothed option curves and their standard errors, expected score and arc
 * length, per-item curve fits, test information, then the two staged files. Two events may ask
 * whether to go on, and an unset question counts as yes. Any early return leaves in the records
 * whatever the earlier stages wrote.
 */
#include "estimation/core/analysis.h"

#include "estimation/core/arc_length.h"
#include "estimation/core/expected_score.h"
#include "estimation/core/expected_score_table.h"
#include "estimation/core/kernel_smoothing.h"
#include "estimation/core/logistic_quadratic.h"
#include "estimation/core/normal_scores.h"
#include "estimation/core/results_file.h"
#include "estimation/core/three_pl.h"
#include "project/fresh_memory.h"
#include "project/parallel.h"
#include "project/project_files.h"

#include <algorithm>
#include <cmath>

namespace {

// Copies values into target starting at offset without a bounds check, so the caller must keep
// offset + values.size() at most N.
template <std::size_t N>
void storePoints(std::array<float, N>& target, std::span<const float> values,
                 std::size_t offset = 0) {
    std::copy(values.begin(), values.end(), target.begin() + static_cast<std::ptrdiff_t>(offset));
}

// An unset progress callback is skipped, so a caller need not supply one.
void report(const AnalysisEvents& events, int32_t percent) {
    if (events.progress)
        events.progress(percent);
}

// An empty question counts as consent, so the analysis runs through without asking.
bool confirm(const std::function<bool()>& question) {
    return !question || question();
}

} // namespace

AnalysisStatus analyseProject(const ResponseMatrix& responses, std::span<const float> scores,
                              QVScale& scale, std::vector<QVItems>& items,
                              std::vector<QVOptions>& options, const AnalysisSettings& settings,
                              const AnalysisEvents& events, StagedFiles& reports) {
    const AnalysisOptions& chosen = settings.options;
    const ProjectFiles files(scale.projectPath);
    // n comes from options that checkAnalysisOptions accepted, so it is at least 3 and at most
    // limits::maxEvalPoints, and the fixed arrays of scale take n values.
    const int32_t n = chosen.numEvalPoints;
    scale.numEvalPoints = n;
    scale.smoothing = chosen.smoothing;
    const std::vector<float> points = evaluationPoints(n, chosen.lowerLimit, chosen.upperLimit);
    storePoints(scale.traitValues, points);

    // The smoothing reorders its copies of the scores when it works on rest scores.
    const std::size_t subjects = scores.size();
    std::vector<float> workScores;
    assignPrepared(workScores, subjects);
    std::copy(scores.begin(), scores.end(), workScores.begin());
    std::vector<int32_t> order;
    assignPrepared(order, subjects);
    std::vector<float> normalScores;
    assignPrepared(normalScores, subjects);
    // order and normalScores are filled from workScores, and all three then feed both the
    // reference values and the smoothing.
    assignNormalScores(workScores, order, normalScores);
    scale.scoreReferenceValues = scoreReferenceValues(workScores, order);
    report(events, 40);

    // The kernel weights depend only on the smoothing parameter, the points and the number of
    // subjects, and the smoothing and the standard errors both use them.
    const KernelWeights kernel =
        computeKernelWeights(chosen.smoothing, points, static_cast<int32_t>(subjects));
    smoothOptionCurves(points, kernel, workScores, order, normalScores, items, options, responses,
                       {.restScores = settings.restScores, .monotone = settings.monotone});
    report(events, 50);

    computeCurveStandardErrors(kernel, items, options);
    report(events, 60);

    // The trait density is the standard normal density, with 0.3989 being 1/sqrt(2 pi); for x = 1
    // it is 0.3989 * exp(-0.5), about 0.242.
    for (int32_t i = 0; i < n; ++i) {
        const float x = points[static_cast<std::size_t>(i)];
        scale.traitDensity[static_cast<std::size_t>(i)] = 0.3989f * std::exp(-x * x / 2.0f);
    }
    ExpectedScoreCurves curves;
    const bool monotone = computeExpectedScore(points, items, options, curves);
    // This is checked before the monotone question, so an out-of-range expected score ends the
    // analysis without asking anything.
    if (!curves.inStoredRange)
        return AnalysisStatus::outOfStoredRange;
    if (!monotone && !confirm(events.continueNotMonotone))
        return AnalysisStatus::stopped;
    // The curves hold the expected score as 1000 times its value, and expectedScoreCurve keeps it
    // that way; expectedScores takes the plain value, so a stored 12345 becomes 12.345.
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

    // The mean and sd of the expected score under its density set the scale of each item's second
    // fit.
    const ScoreMoments moments = expectedScoreMoments(expectedScores, curves.density);
    report(events, 70);

    // Each item's fits use its own curves, so the items are fitted side by side; the first
    // item whose fit fails ends the analysis, and the items after it keep what they had.
    std::vector<int32_t> firstOptions(items.size(), 0);
    for (std::size_t t = 1; t < items.size(); ++t)
        firstOptions[t] = firstOptions[t - 1] + items[t - 1].numItemOptions;
    // The fits write only the options' coefficients and the items' three-parameter values:
    // what the items after a failed one must get back.
    struct ThreePL {
        float discrimination, difficulty, guessing;
    };
    std::vector<ThreePL> threePLBefore(items.size());
    for (std::size_t t = 0; t < items.size(); ++t)
        threePLBefore[t] = {items[t].threePLDiscrimination, items[t].threePLDifficulty,
                            items[t].threePLGuessing};
    std::vector<std::array<float, 6>> coefficientsBefore(options.size());
    for (std::size_t k = 0; k < options.size(); ++k)
        coefficientsBefore[k] = options[k].logisticQuadraticCoefficients;
    std::vector<AnalysisStatus> fits(items.size(), AnalysisStatus::done);
    // Each task writes only its own fits slot, so the status vector needs no lock. The trait-scale
    // fit runs first, and the expected-score fit runs only if the first one succeeded; only items
    // of type 'M' then get the three-parameter approximation.
    parallelFor(static_cast<int64_t>(items.size()), [&](int64_t index) {
        const auto t = static_cast<std::size_t>(index);
        const QVItems& item = items[t];
        if (!fitLogisticQuadratic(item.numItemOptions, firstOptions[t], item.itemType,
                                  item.correctOption, options, points, 0, 0.0f, 1.0f)) {
            fits[t] = AnalysisStatus::traitFitFailed;
            return;
        }
        if (!fitLogisticQuadratic(item.numItemOptions, firstOptions[t], item.itemType,
                                  item.correctOption, options, expectedScores, 3, moments.mean,
                                  moments.sd)) {
            fits[t] = AnalysisStatus::scoreFitFailed;
            return;
        }
        if (item.itemType == 'M')
            fitThreePLApproximation(static_cast<int32_t>(t), items, options, points);
    });
    // Failures are checked in item order, so the status returned belongs to the lowest-numbered
    // failing item, whatever order the tasks finished in.
    for (std::size_t t = 0; t < items.size(); ++t) {
        if (fits[t] != AnalysisStatus::done) {
            for (std::size_t later = t + 1; later < items.size(); ++later) {
                items[later].threePLDiscrimination = threePLBefore[later].discrimination;
                items[later].threePLDifficulty = threePLBefore[later].difficulty;
                items[later].threePLGuessing = threePLBefore[later].guessing;
            }
            // The restore starts just past the failing item's own options and is clamped to the
            // size of options; the failing item and every item before it keep what the fits wrote.
            const auto later = static_cast<std::size_t>(
                std::clamp<std::ptrdiff_t>(firstOptions[t] + items[t].numItemOptions, 0,
                                           static_cast<std::ptrdiff_t>(options.size())));
            for (std::size_t k = later; k < options.size(); ++k)
                options[k].logisticQuadraticCoefficients = coefficientsBefore[k];
            return fits[t];
        }
    }
    // testInformation holds two curves of n values each: the trait scale in the first n and the
    // expected-score scale from offset n, so it must hold at least 2n values.
    storePoints(scale.testInformation, computeTestInformation(items, options, points, 0));
    storePoints(scale.testInformation, computeTestInformation(items, options, expectedScores, 3),
                static_cast<std::size_t>(n));
    report(events, 80);

    // This is checked only after every fit has succeeded, so a failed fit is reported without this
    // question.
    const bool negativeVariance = std::any_of(curves.variance.begin(), curves.variance.end(),
                                              [](int32_t variance) { return variance < 0; });
    if (negativeVariance && !confirm(events.continueNegativeVariance))
        return AnalysisStatus::stopped;
    // The table is staged before the results file, and a failure to stage it returns before
    // analyzed is set.
    if (!writeExpectedScoreTable(points, curves.expected, curves.variance, curves.slope,
                                 reports.stage(files.expectedScoreTable)))
        return AnalysisStatus::tableNotWritten;
    // This is set before the results file is written so that the file records the scale as
    // analysed.
    scale.analyzed = true;
    if (!writeResultsFile(scale, items, options, reports.stage(files.results), settings.localTime))
        return AnalysisStatus::resultsNotWritten;
    report(events, 90);
    return AnalysisStatus::done;
}
