/*
 * Runs the whole analysis on generated projects and checks properties of its results rather than
 * exact values. These properties are finite numbers, curves within 0..1000, option curves summing
 * close to 1000, rising keyed curves when monotone smoothing is asked for, and rising arc length.
 * The tests also check for identical output across repeated runs and across thread counts.
 * runChain scores the responses, turns a ChainSettings into analysis settings, answers Yes to the
 * not-monotone question while recording it, and points the project path into the test folder. The
 * analysis writes its curves into the project's items and options in place, so each case generates
 * a fresh project.
 */
#include "estimation/core/analysis.h"
#include "estimation/core/kernel_smoothing.h"
#include "numerics_fixtures.h"
#include "project/item_options.h"
#include "support/test_files.h"
#include "support/thread_count.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

struct ChainSettings {
    // By default, 51 points from -2.5 to 2.5 with a smoothing of 0.3.
    int32_t numPoints = 51;
    float limit = 2.5f;
    float smoothing = 0.3f;
    SmoothingChoices choices;
};

struct ChainResults {
    QVScale scale;
    AnalysisStatus status = AnalysisStatus::done;
    // Stays true unless the analysis asks the continueNotMonotone question.
    bool monotone = true;
};

// The analysis on the project's test scores, answering Yes to the monotonicity question;
// the reports go to the folder.
ChainResults runChain(CurveProject& project, const ChainSettings& settings,
                      const TestFolder& folder) {
    ChainResults results;
    const int32_t numSubjects = project.responses.numSubjects();
    results.scale.numSubjects = numSubjects;
    results.scale.numItems = project.responses.numItems();
    results.scale.numOptions = static_cast<int32_t>(project.options.size());
    // The thread test reads chain.out and chain.prb back from this folder.
    results.scale.projectPath = folder.file("chain");
    std::vector<float> scores(numSubjects);
    // Fills one test score per subject from the project's weights; the analysis works from these
    // scores.
    computeMatrixScores(project.responses, project.items, project.options, -1, scores);
    AnalysisSettings analysis;
    analysis.options = {.numEvalPoints = settings.numPoints,
                        .smoothing = settings.smoothing,
                        .lowerLimit = -settings.limit,
                        .upperLimit = settings.limit};
    analysis.restScores = settings.choices.restScores;
    analysis.monotone = settings.choices.monotone;
    AnalysisEvents events;
    events.continueNotMonotone = [&results] {
        // Returning true lets the analysis go on; the flag only records that the question was
        // asked.
        results.monotone = false;
        return true;
    };
    StagedFiles reports;
    results.status = analyseProject(project.responses, scores, results.scale, project.items,
                                    project.options, analysis, events, reports);
    return results;
}

template <typename Values> void expectFinite(const Values& values, const std::string& what) {
    for (const auto value : values) {
        // A fatal assertion here returns only from this helper, so the calling test carries on
        // with its other checks.
        ASSERT_TRUE(std::isfinite(static_cast<double>(value))) << what;
    }
}

// Every stored result is a finite number and every curve lies in 0..1000.
void expectDefinedResults(const CurveProject& project, const ChainResults& results) {
    // Only the first numEvalPoints entries of each array are meaningful, so only those are
    // checked.
    const int32_t n = results.scale.numEvalPoints;
    for (const QVOptions& option : project.options) {
        for (int32_t i = 0; i < n; ++i) {
            EXPECT_GE(option.optionCurve[i], 0);
            EXPECT_LE(option.optionCurve[i], 1000);
            EXPECT_GE(option.observedProportion[i], 0);
            EXPECT_LE(option.observedProportion[i], 1000);
        }
        expectFinite(option.logisticQuadraticCoefficients, "coefficients");
    }
    for (const QVItems& item : project.items) {
        for (int32_t i = 0; i < n; ++i) {
            EXPECT_TRUE(std::isfinite(item.expectedItemScore[i]));
            EXPECT_GE(item.expectedItemScoreSe[i], 0);
        }
        expectFinite(std::array<float, 3>{item.threePLDiscrimination, item.threePLDifficulty,
                                          item.threePLGuessing},
                     "three-parameter approximation");
    }
    const QVScale& scale = results.scale;
    for (const auto& values :
         {std::span<const float>(scale.scoreValues), std::span<const float>(scale.scoreDensity),
          std::span<const float>(scale.arcLengthValues),
          std::span<const float>(scale.arcLengthDensity),
          std::span<const float>(scale.testInformation)})
        expectFinite(values, "grid values");
    expectFinite(scale.arcLengthReferenceValues, "arc length references");
    expectFinite(scale.scoreReferenceValues, "score references");
}

// At each point, an item's option curves and observed proportions must sum to at most 1000. Unless
// the sum is 0, it may fall short by at most one per option, so a four-option item sums to between
// 996 and 1000.
void expectCurveSums(const CurveProject& project, int32_t n) {
    // Each item's first option is found from the option counts, not from itemOptionIndex.
    const std::vector<int32_t> starts = itemOptionStarts(project.items, project.options.size());
    for (std::size_t j = 0; j < project.items.size(); ++j) {
        const int32_t numOptions = project.items[j].numItemOptions;
        for (int32_t i = 0; i < n; ++i) {
            int32_t curveSum = 0;
            int32_t observedSum = 0;
            for (int32_t k = 0; k < numOptions; ++k) {
                curveSum += project.options[starts[j] + k].optionCurve[i];
                observedSum += project.options[starts[j] + k].observedProportion[i];
            }
            for (const int32_t sum : {curveSum, observedSum}) {
                EXPECT_LE(sum, 1000) << j << " " << i;
                if (sum != 0) {
                    EXPECT_GE(sum, 1000 - numOptions) << j << " " << i;
                }
            }
        }
    }
}

TEST(EstimationChain, InvariantsOnGeneratedData) {
    struct Case {
        const char* name;
        bool fractional;
        SmoothingChoices choices;
    };
    const Case cases[] = {
        {"plain", false, {}},
        {"rest scores", false, {.restScores = true, .monotone = false}},
        {"monotone", false, {.restScores = false, .monotone = true}},
        {"rest scores, monotone", false, {.restScores = true, .monotone = true}},
        {"scale items, rest scores", true, {.restScores = true, .monotone = false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 1500 subjects and 12 items from seed 3, with scale items when fractional is set.
        CurveProject project = generatedProject(1500, 12, 3, c.fractional);
        ChainSettings settings;
        settings.choices = c.choices;
        const TestFolder folder;
        const ChainResults results = runChain(project, settings, folder);
        expectDefinedResults(project, results);
        // Rest scores of a short test tie heavily at the top, where the
        // smoothed curves of so few subjects may dip.
        if (!c.choices.restScores || c.choices.monotone) {
            EXPECT_TRUE(results.monotone);
        }
        EXPECT_EQ(results.status, AnalysisStatus::done);
        if (!c.choices.monotone) {
            expectCurveSums(project, settings.numPoints);
        }
        if (c.choices.monotone) {
            for (std::size_t j = 0; j < project.items.size(); ++j) {
                // The keyed option is the item's first option plus correctOption, which is 'A' in
                // generated projects.
                const PointInts& curve = project
                                             .options[project.items[j].itemOptionIndex[0] +
                                                      project.items[j].correctOption]
                                             .optionCurve;
                for (int32_t i = 1; i < settings.numPoints; ++i) {
                    EXPECT_GE(curve[i], curve[i - 1]) << j << " " << i;
                }
            }
        }
        // Arc length must never fall from one point to the next in any case.
        for (int32_t i = 1; i < settings.numPoints; ++i) {
            EXPECT_GE(results.scale.arcLengthValues[i], results.scale.arcLengthValues[i - 1]);
        }
    }
}

TEST(EstimationChain, SameInputGivesTheSameIntegers) {
    for (const bool rest : {false, true}) {
        CurveProject first = generatedProject(800, 6, 9);
        // A copy of the same project analysed twice, into the same folder, must give equal integer
        // curves and equal coefficients.
        CurveProject second = first;
        ChainSettings settings;
        settings.choices.restScores = rest;
        const TestFolder folder;
        runChain(first, settings, folder);
        runChain(second, settings, folder);
        for (std::size_t k = 0; k < first.options.size(); ++k) {
            EXPECT_EQ(first.options[k].optionCurve, second.options[k].optionCurve);
            EXPECT_EQ(first.options[k].logisticQuadraticCoefficients,
                      second.options[k].logisticQuadraticCoefficients);
        }
    }
}

TEST(EstimationChain, DegenerateInput) {
    struct Case {
        const char* name;
        int32_t numSubjects;
        int32_t numItems;
        ChainSettings settings;
        // The only checks are finiteness and ranges; the analysis status is not checked in these
        // cases.
        char fill; // 0: generated responses, else every response is this byte
    };
    // Filling with 'A' gives every subject the keyed answer to every item, so all test scores tie,
    // and filling with '.' leaves every option unchosen.
    const Case cases[] = {
        {"one subject", 1, 5, {}, 0},
        {"all the same score", 200, 5, {}, 'A'},
        {"nobody answered", 200, 5, {}, '.'},
        {"three points",
         300,
         5,
         {.numPoints = 3, .limit = 2.0f, .smoothing = 0.4f, .choices = {}},
         0},
        {"tiny smoothing",
         300,
         5,
         {.numPoints = 51, .limit = 2.0f, .smoothing = 1e-6f, .choices = {}},
         0},
        {"huge smoothing",
         300,
         5,
         {.numPoints = 51, .limit = 2.0f, .smoothing = 1e6f, .choices = {}},
         0},
        {"wide limits",
         300,
         5,
         {.numPoints = 101, .limit = 8.0f, .smoothing = 0.3f, .choices = {}},
         0},
    };
    for (const Case& c : cases) {
        for (const bool rest : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (rest ? ", rest scores" : ""));
            // For filled cases the generated items and options are kept and only the response
            // matrix is replaced.
            CurveProject project = generatedProject(c.numSubjects, c.numItems, 17);
            if (c.fill != 0) {
                project.responses = ResponseMatrix(
                    c.numSubjects, c.numItems,
                    std::vector<char>(static_cast<std::size_t>(c.numSubjects) * c.numItems,
                                      c.fill));
            }
            ChainSettings settings = c.settings;
            // Every degenerate case runs with monotone smoothing, once on test scores and once on
            // rest scores.
            settings.choices = {.restScores = rest, .monotone = true};
            const TestFolder folder;
            const ChainResults results = runChain(project, settings, folder);
            expectDefinedResults(project, results);
        }
    }
}

TEST(EstimationChain, SameResultsWhateverTheNumberOfThreads) {
    // Fractional weights give each item's rest scores a gap of their own, which the items
    // after it take up; whole weights tie heavily.
    struct Case {
        const char* name;
        bool fractional;
        SmoothingChoices choices;
    };
    const Case cases[] = {
        {"scale items, rest scores", true, {.restScores = true, .monotone = false}},
        {"rest scores, monotone", false, {.restScores = true, .monotone = true}},
        {"test scores, monotone", false, {.restScores = false, .monotone = true}},
    };
    ThreadCountScope threads;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto analyse = [&](int32_t count) {
            // Sets the thread count before each analysis of a freshly generated project.
            threads.set(count);
            CurveProject project = generatedProject(2500, 24, 5, c.fractional);
            ChainSettings settings;
            settings.choices = c.choices;
            const TestFolder folder;
            const ChainResults results = runChain(project, settings, folder);
            // Both report files and then the raw bytes of the stored results are gathered, so
            // floats must match bit for bit rather than within a tolerance.
            std::string bytes =
                readFile(folder.file("chain.out")) + readFile(folder.file("chain.prb"));
            const auto append = [&bytes](const auto& values) {
                bytes.append(reinterpret_cast<const char*>(values.data()),
                             values.size() * sizeof(values[0]));
            };
            for (const QVOptions& option : project.options) {
                append(option.optionCurve);
                append(option.observedProportion);
                append(option.logisticQuadraticCoefficients);
            }
            for (const QVItems& item : project.items) {
                append(item.expectedItemScoreSe);
                append(std::array<float, 3>{item.threePLDiscrimination, item.threePLDifficulty,
                                            item.threePLGuessing});
            }
            append(results.scale.testInformation);
            append(results.scale.scoreReferenceValues);
            return bytes;
        };
        const std::string oneThread = analyse(1);
        // Eight threads are run twice to catch results that vary from run to run at the same
        // count.
        for (const int32_t count : {2, 8, 8}) {
            // Comparing with == inside EXPECT_TRUE reports only the thread count on failure,
            // instead of printing both long byte strings.
            EXPECT_TRUE(analyse(count) == oneThread) << count << " threads";
        }
    }
}

TEST(EstimationChain, ItemWithAnOptionNobodyChose) {
    // Items alternate 4 and 5 options, so the last item has 5. Its options are the last ones in
    // the list, so the pushed option becomes its sixth.
    CurveProject project = generatedProject(500, 4, 23);
    // A sixth option on the last item that no response codes.
    QVOptions unused;
    unused.optionCode = 'Z';
    project.options.push_back(unused);
    project.items.back().numItemOptions += 1;
    const TestFolder folder;
    const ChainResults results = runChain(project, ChainSettings{}, folder);
    expectDefinedResults(project, results);
    EXPECT_EQ(results.status, AnalysisStatus::done);
    // 51 is the default number of points; an option nobody chose must get a curve of 0 at every
    // point.
    for (int32_t i = 0; i < 51; ++i) {
        EXPECT_EQ(project.options.back().optionCurve[i], 0);
    }
}

} // namespace
