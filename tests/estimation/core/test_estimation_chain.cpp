#include "estimation/core/arc_length.h"
#include "estimation/core/expected_score.h"
#include "estimation/core/kernel_smoothing.h"
#include "estimation/core/logistic_quadratic.h"
#include "estimation/core/normal_scores.h"
#include "estimation/core/three_pl.h"
#include "numerics_fixtures.h"
#include "project/item_options.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

struct ChainSettings {
    int32_t numPoints = 51;
    float limit = 2.5f;
    float smoothing = 0.3f;
    SmoothingChoices choices;
};

struct ChainResults {
    std::vector<float> points;
    KernelWeights kernel;
    std::vector<float> scores;
    std::vector<float> normalScores;
    std::array<float, 5> scoreReferences{};
    ExpectedScoreCurves expected;
    bool monotone = false;
    ArcLength arc;
    bool traitFits = true;
    bool scoreFits = true;
    std::vector<float> traitInformation;
    std::vector<float> scoreInformation;
};

// The estimation chain in the order the Analyze step runs it.
ChainResults runChain(CurveProject& project, const ChainSettings& settings) {
    ChainResults results;
    const int32_t numSubjects = project.responses.numSubjects();
    results.points = evenGrid(settings.numPoints, -settings.limit, settings.limit);
    results.scores.assign(numSubjects, 0.0f);
    computeMatrixScores(project.responses, project.items, project.options, -1, results.scores);
    std::vector<int32_t> order(numSubjects);
    results.normalScores.assign(numSubjects, 0.0f);
    assignNormalScores(results.scores, order, results.normalScores);
    results.scoreReferences = scoreReferenceValues(results.scores, order);
    results.kernel = computeKernelWeights(settings.smoothing, results.points, numSubjects);
    std::vector<float> work = results.scores;
    std::vector<float> workNormal = results.normalScores;
    smoothOptionCurves(results.points, results.kernel, work, order, workNormal, project.items,
                       project.options, project.responses, settings.choices);
    computeCurveStandardErrors(results.kernel, project.items, project.options);
    results.monotone =
        computeExpectedScore(results.points, project.items, project.options, results.expected);
    results.arc = computeArcLength(results.points, project.items, project.options);
    std::vector<float> scoreValues(settings.numPoints);
    for (int32_t i = 0; i < settings.numPoints; ++i) {
        scoreValues[i] = static_cast<float>(results.expected.expected[i]) / 1000.0f;
    }
    const ScoreMoments moments = expectedScoreMoments(scoreValues, results.expected.density);
    const std::vector<int32_t> starts = itemOptionStarts(project.items, project.options.size());
    for (std::size_t j = 0; j < project.items.size(); ++j) {
        const QVItems& item = project.items[j];
        results.traitFits =
            fitLogisticQuadratic(item.numItemOptions, starts[j], item.itemType, item.correctOption,
                                 project.options, results.points, 0, 0.0f, 1.0f) &&
            results.traitFits;
        results.scoreFits =
            fitLogisticQuadratic(item.numItemOptions, starts[j], item.itemType, item.correctOption,
                                 project.options, scoreValues, 3, moments.mean, moments.sd) &&
            results.scoreFits;
        if (item.itemType == 'M') {
            fitThreePLApproximation(static_cast<int32_t>(j), project.items, project.options,
                                    results.points);
        }
    }
    results.traitInformation =
        computeTestInformation(project.items, project.options, results.points, 0);
    results.scoreInformation =
        computeTestInformation(project.items, project.options, scoreValues, 3);
    return results;
}

template <typename Values> void expectFinite(const Values& values, const std::string& what) {
    for (const auto value : values) {
        ASSERT_TRUE(std::isfinite(static_cast<double>(value))) << what;
    }
}

// Every stored result is a finite number and every curve lies in 0..1000.
void expectDefinedResults(const CurveProject& project, const ChainResults& results) {
    const auto n = static_cast<int32_t>(results.points.size());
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
    expectFinite(results.normalScores, "normal scores");
    expectFinite(results.kernel.masses, "masses");
    expectFinite(results.expected.slope, "slope");
    expectFinite(results.expected.density, "score density");
    expectFinite(results.arc.values, "arc length");
    expectFinite(results.arc.density, "arc length density");
    expectFinite(results.arc.references, "arc length references");
    expectFinite(results.scoreReferences, "score references");
    expectFinite(results.traitInformation, "trait information");
    expectFinite(results.scoreInformation, "score information");
}

void expectCurveSums(const CurveProject& project, int32_t n) {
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
        CurveProject project = generatedProject(1500, 12, 3, c.fractional);
        ChainSettings settings;
        settings.choices = c.choices;
        const ChainResults results = runChain(project, settings);
        expectDefinedResults(project, results);
        // Rest scores of a short test tie heavily at the top, where the
        // smoothed curves of so few subjects may dip.
        if (!c.choices.restScores || c.choices.monotone) {
            EXPECT_TRUE(results.monotone);
        }
        EXPECT_TRUE(results.traitFits);
        EXPECT_TRUE(results.scoreFits);
        if (!c.choices.monotone) {
            expectCurveSums(project, settings.numPoints);
        }
        for (int32_t r = 0; r < settings.numPoints; ++r) {
            int64_t sum = 0;
            for (int32_t col = 0; col < settings.numPoints; ++col) {
                sum += results.kernel.at(r, col);
            }
            EXPECT_LE(sum, 32000);
            EXPECT_GT(sum, 32000 - settings.numPoints);
        }
        if (c.choices.monotone) {
            for (std::size_t j = 0; j < project.items.size(); ++j) {
                const PointInts& curve = project
                                             .options[project.items[j].itemOptionIndex[0] +
                                                      project.items[j].correctOption]
                                             .optionCurve;
                for (int32_t i = 1; i < settings.numPoints; ++i) {
                    EXPECT_GE(curve[i], curve[i - 1]) << j << " " << i;
                }
            }
        }
        for (int32_t i = 1; i < settings.numPoints; ++i) {
            EXPECT_GE(results.arc.values[i], results.arc.values[i - 1]);
        }
    }
}

TEST(EstimationChain, SameInputGivesTheSameIntegers) {
    for (const bool rest : {false, true}) {
        CurveProject first = generatedProject(800, 6, 9);
        CurveProject second = first;
        ChainSettings settings;
        settings.choices.restScores = rest;
        runChain(first, settings);
        runChain(second, settings);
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
        char fill; // 0: generated responses, else every response is this byte
    };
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
            CurveProject project = generatedProject(c.numSubjects, c.numItems, 17);
            if (c.fill != 0) {
                project.responses = ResponseMatrix(
                    c.numSubjects, c.numItems,
                    std::vector<char>(static_cast<std::size_t>(c.numSubjects) * c.numItems,
                                      c.fill));
            }
            ChainSettings settings = c.settings;
            settings.choices = {.restScores = rest, .monotone = true};
            const ChainResults results = runChain(project, settings);
            expectDefinedResults(project, results);
        }
    }
}

TEST(EstimationChain, ItemWithAnOptionNobodyChose) {
    CurveProject project = generatedProject(500, 4, 23);
    // A sixth option on the last item that no response codes.
    QVOptions unused;
    unused.optionCode = 'Z';
    project.options.push_back(unused);
    project.items.back().numItemOptions += 1;
    const ChainResults results = runChain(project, ChainSettings{});
    expectDefinedResults(project, results);
    EXPECT_TRUE(results.traitFits);
    for (int32_t i = 0; i < 51; ++i) {
        EXPECT_EQ(project.options.back().optionCurve[i], 0);
    }
}

} // namespace
