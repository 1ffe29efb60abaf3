/*
 * Tests the routines that turn a scale's stored curves into plot values: optionPlot and itemPlot
 * for one item, testPlot for whole-test curves, and credibilityPlot for the trait density of a
 * response pattern. A fixture builds a five-point scale and two items whose plotted values can be
 * worked out by hand. setupTraitAxis gives the x axis for a display variable, and records() passes
 * scale, items and options on together. Each test checks the y label, ticks, curve kinds and
 * labels, the flattened curve values and the x values against numbers traced from the fixture.
 */
#include "plots/core/display_plots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();

std::vector<float> tickValues(const AxisTicks& ticks) {
    return {ticks.values.begin(), ticks.values.begin() + ticks.count};
}

std::vector<float> curveOf(const DisplayPlotValues& plot, int32_t c) {
    // Curves are stored one after another, points values each, so curve c starts at c * points.
    // The cast lets the product be formed in the iterator's difference type.
    const auto first = plot.values.begin() + static_cast<std::ptrdiff_t>(c) * plot.points;
    return {first, first + plot.points};
}

// Five evaluation points from -2 to 2. Item 0 is multiple choice with options A, B, C (B
// correct), item 1 a scale item with options 0 .. 4 weighted 0 .. 4.
class DisplayPlots : public testing::Test {
protected:
    static constexpr int32_t n = 5;

    // The expected score is stored as 1000 times the score: the first point reads back as 1. The
    // variance of 4000 gives a standard deviation of 2 in the test plots.
    DisplayPlots() : items(2), options(8) {
        scale.numEvalPoints = n;
        scale.numItems = 2;
        scale.numOptions = 8;
        scale.scoreLabel = "Test";
        for (int32_t u = 0; u < n; ++u) {
            const auto p = static_cast<std::size_t>(u);
            scale.traitValues[p] = static_cast<float>(u - 2);
            scale.scoreValues[p] = static_cast<float>(2 * u + 1);
            scale.arcLengthValues[p] = static_cast<float>(u) * 0.5f;
            scale.expectedScoreCurve[p] = 1000.0f * static_cast<float>(2 * u + 1);
            scale.scoreVarianceCurve[p] = 4000.0f;
            scale.traitDensity[p] = 0.1f * static_cast<float>(u);
            scale.scoreDensity[p] = 0.125f; // a mass of 1 over the scores 1 .. 9
            scale.arcLengthDensity[p] = 0.3f;
            scale.testInformation[p] = static_cast<float>(u + 1);
            // Information is stored as two blocks of n values. The second block, 2, 4, ... 10, is
            // what the information and error plots use on the score variable.
            scale.testInformation[p + n] = 2.0f * static_cast<float>(u + 1);
        }
        scale.traitReferenceValues = {-1.6f, -0.7f, 0.0f, 0.7f, 1.6f};
        scale.scoreReferenceValues = {2.0f, 4.0f, 5.0f, 6.0f, 8.0f};

        items[0].itemType = 'M';
        items[0].numItemOptions = 3;
        items[0].correctOption = 1;
        items[0].itemOptionIndex = {0, 1, 2};
        items[1].itemType = 'S';
        items[1].numItemOptions = 5;
        items[1].itemOptionIndex = {3, 4, 5, 6, 7};
        const char codes[] = {'A', 'B', 'C', '0', '1', '2', '3', '4'};
        // Option B, the correct answer, weighs 1; the scale item's options weigh their own codes 0
        // .. 4.
        const float weights[] = {0, 1, 0, 0, 1, 2, 3, 4};
        for (std::size_t o = 0; o < options.size(); ++o) {
            options[o].optionCode = codes[o];
            options[o].weight = weights[o];
        }
        for (int32_t u = 0; u < n; ++u) {
            const auto p = static_cast<std::size_t>(u);
            // The correct option rises from 200 to 600 thousandths.
            options[0].optionCurve[p] = 500 - 50 * u;
            options[1].optionCurve[p] = 200 + 100 * u;
            options[2].optionCurve[p] = 300 - 50 * u;
            options[0].observedProportion[p] = 450;
            options[1].observedProportion[p] = 250 + 100 * u;
            options[2].observedProportion[p] = 300;
            for (std::size_t o = 3; o < 8; ++o) {
                options[o].optionCurve[p] = 200;
            }
            // The keyed item's expected score equals its correct option's probability, 0.2 to 0.6.
            // Its standard errors of 100 give bars of plus or minus 0.2, and the scale item's 50
            // give plus or minus 0.1.
            items[0].expectedItemScore[p] = static_cast<float>(options[1].optionCurve[p]) / 1000;
            items[0].expectedItemScoreSe[p] = 100;
            items[1].expectedItemScore[p] = 2.0f;
            items[1].expectedItemScoreSe[p] = 50;
        }
    }

    // A copy of the variable is passed, so a call that resets it to 0 leaves the caller's request
    // unchanged; the return value is ignored.
    TraitAxis axisFor(int32_t displayVariable) const {
        TraitAxis axis;
        int32_t variable = displayVariable;
        setupTraitAxis(variable, scale, n, axis);
        return axis;
    }
    // Built from the current members on each call, so a test that edits items or options before
    // calling sees its edits.
    PlotRecords records() const { return {scale, items, options}; }

    QVScale scale;
    std::vector<QVItems> items;
    std::vector<QVOptions> options;
};

TEST_F(DisplayPlots, OptionCurvesOfAKeyedAndAScaleItem) {
    // Kind 1 marks the correct option and kind 2 the others, while all five options of the scale
    // item are kind 0. On variable 1 the x values are the scores 1, 3, ... 9, and an option plot
    // has no circles.
    const DisplayPlotValues keyed = optionPlot(records(), 0, axisFor(1), 1);
    EXPECT_EQ(keyed.yLabel, "Probability");
    EXPECT_EQ(tickValues(keyed.y), tickValues(probabilityTicks()));
    EXPECT_EQ(keyed.y.decimals, 1);
    ASSERT_EQ(keyed.curveCount(), 3);
    EXPECT_EQ(keyed.kinds, (std::vector<int32_t>{2, 1, 2}));
    EXPECT_EQ(keyed.labels, (std::vector<char>{'A', 'B', 'C'}));
    EXPECT_EQ(curveOf(keyed, 1), (std::vector<float>{0.2f, 0.3f, 0.4f, 0.5f, 0.6f}));
    EXPECT_EQ(keyed.x, (std::vector<float>{1, 3, 5, 7, 9}));
    EXPECT_TRUE(keyed.circles.empty());

    const DisplayPlotValues scaled = optionPlot(records(), 1, axisFor(1), 1);
    EXPECT_EQ(scaled.kinds, std::vector<int32_t>(5, 0));
    EXPECT_EQ(scaled.labels, (std::vector<char>{'0', '1', '2', '3', '4'}));
}

// On the rest score each point moves left by the item's expected score there, the sum of its
// option curves times their weights.
TEST_F(DisplayPlots, RestScoreMovesTheItemsPointsLeftByItsExpectedScore) {
    for (bool optionsPlot : {true, false}) {
        SCOPED_TRACE(optionsPlot ? "options" : "item");
        const TraitAxis axis = axisFor(2);
        const DisplayPlotValues keyed =
            optionsPlot ? optionPlot(records(), 0, axis, 2) : itemPlot(records(), 0, axis, 2);
        for (int32_t u = 0; u < n; ++u) {
            // At point u the keyed item's expected score is 0.2 + 0.1u times weight 1. At u = 0
            // that gives x = 1 - 0.2 = 0.8.
            EXPECT_FLOAT_EQ(keyed.x[u], static_cast<float>(2 * u + 1) - (0.2f + 0.1f * u));
        }
        const DisplayPlotValues scaled =
            optionsPlot ? optionPlot(records(), 1, axis, 2) : itemPlot(records(), 1, axis, 2);
        // Each scale option is 0.2 and the weights sum to 10, so the expected score is 2 and the
        // first x is 1 - 2 = -1.
        EXPECT_FLOAT_EQ(scaled.x[0], 1.0f - 0.2f * (0 + 1 + 2 + 3 + 4));
    }
    EXPECT_EQ(optionPlot(records(), 0, axisFor(1), 1).x, axisFor(1).xValues)
        << "the expected score itself leaves them in place";
}

TEST_F(DisplayPlots, ItemPlotWithCirclesAndErrorBarsHeldInsideTheAxis) {
    const DisplayPlotValues keyed = itemPlot(records(), 0, axisFor(1), 1);
    EXPECT_EQ(keyed.yLabel, "Item Score");
    EXPECT_EQ(tickValues(keyed.y), tickValues(probabilityTicks()));
    ASSERT_EQ(keyed.curveCount(), 1);
    EXPECT_EQ(keyed.kinds, std::vector<int32_t>{0});
    EXPECT_EQ(keyed.labels, std::vector<char>{' '});
    EXPECT_EQ(curveOf(keyed, 0), (std::vector<float>{0.2f, 0.3f, 0.4f, 0.5f, 0.6f}));
    for (int32_t u = 0; u < n; ++u) {
        // Circles show the correct option's observed proportion, 250 + 100u thousandths. Bars
        // reach two standard errors either side: at u = 0, 0.2 minus 0.2 gives 0 and 0.2 plus 0.2
        // gives 0.4.
        EXPECT_FLOAT_EQ(keyed.circles[u], 0.25f + 0.1f * u) << "the correct option's share";
        EXPECT_FLOAT_EQ(keyed.barLows[u], std::max(0.0f, 0.0f + 0.1f * u)) << u;
        EXPECT_FLOAT_EQ(keyed.barHighs[u], std::min(1.0f, 0.4f + 0.1f * u)) << u;
    }

    // Weights 0 .. 4: five whole ticks; the bars of +-0.1 around 2 stay inside.
    const DisplayPlotValues scaled = itemPlot(records(), 1, axisFor(1), 1);
    EXPECT_EQ(tickValues(scaled.y), (std::vector<float>{0, 1, 2, 3, 4}));
    EXPECT_EQ(scaled.y.decimals, 0);
    EXPECT_FLOAT_EQ(scaled.barLows[0], 1.9f);
    EXPECT_FLOAT_EQ(scaled.barHighs[0], 2.1f);
    EXPECT_FLOAT_EQ(scaled.circles[0], 0.0f) << "no observed proportions stored";

    // A bar that reaches past either end is cut at the last or first tick.
    items[1].expectedItemScoreSe[0] = 3000;
    const DisplayPlotValues cut = itemPlot(records(), 1, axisFor(1), 1);
    EXPECT_FLOAT_EQ(cut.barLows[0], 0.0f);
    EXPECT_FLOAT_EQ(cut.barHighs[0], 4.0f);
}

TEST_F(DisplayPlots, ScaleItemWhoseWeightsAreEqualHasASingleTick) {
    for (std::size_t o = 3; o < 8; ++o) {
        options[o].weight = 2.0f;
    }
    const DisplayPlotValues plot = itemPlot(records(), 1, axisFor(1), 1);
    // All weights at 2 leave no spread, so the axis holds only that value.
    EXPECT_EQ(tickValues(plot.y), std::vector<float>{2.0f});
}

TEST_F(DisplayPlots, TestPlotsTheirLabelsAxesAndCurves) {
    struct Case {
        TestPlot plot;
        int32_t displayVariable;
        const char* label;
        float first; // the curve's first value
        float firstTick;
    };
    // Worked first values at u = 0. Observed deviation is sqrt(4000 / 1000) = 2. Trait standard
    // error is 1 / sqrt(1). Reliability on the trait is 1 / (1 + 1) = 0.5, with its axis starting
    // at 0.45. Density follows the variable: trait 0, score 0.125, arc length 0.3.
    const Case cases[] = {
        {TestPlot::expectedScore, 1, "Expected Score", 1.0f, 1.0f},
        {TestPlot::arcLength, 1, "Arc Length", 0.0f, 0.0f},
        {TestPlot::observedScoreDeviation, 1, "Std Deviation of Score", 2.0f, 2.0f},
        {TestPlot::density, 0, "Density of Score", 0.0f, 0.0f},
        {TestPlot::density, 2, "Density of Score", 0.125f, 0.0f},
        {TestPlot::density, 3, "Density of Score", 0.3f, 0.0f},
        {TestPlot::information, 0, "Information", 1.0f, 0.0f},
        {TestPlot::information, 1, "Information", 2.0f, 0.0f},
        {TestPlot::estimatedScoreError, 0, "Standard Error", 1.0f, 0.0f},
        {TestPlot::reliability, 0, "Reliability", 0.5f, 0.45f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label + std::string(" on variable ") + std::to_string(c.displayVariable));
        const DisplayPlotValues plot =
            testPlot(c.plot, scale, axisFor(c.displayVariable), c.displayVariable);
        EXPECT_EQ(plot.yLabel, c.label);
        ASSERT_EQ(plot.curveCount(), 1);
        EXPECT_EQ(plot.kinds, std::vector<int32_t>{0});
        EXPECT_FLOAT_EQ(plot.values[0], c.first);
        EXPECT_FLOAT_EQ(plot.y.values[0], c.firstTick);
        EXPECT_EQ(plot.x, axisFor(c.displayVariable).xValues);
    }
}

TEST_F(DisplayPlots, EstimatedScoreErrorOnTheScoreComparesBothErrors) {
    const DisplayPlotValues plot = testPlot(TestPlot::estimatedScoreError, scale, axisFor(1), 1);
    ASSERT_EQ(plot.curveCount(), 2);
    // Kind 1 is the error from information, 1 / sqrt(2(u + 1)), giving 0.5 at u = 1 where
    // information is 4. Kind 2 is the observed deviation, a flat 2, which sets the top tick.
    EXPECT_EQ(plot.kinds, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(plot.labels, (std::vector<char>{' ', ' '}));
    EXPECT_FLOAT_EQ(curveOf(plot, 0)[1], 1.0f / std::sqrt(4.0f));
    EXPECT_EQ(curveOf(plot, 1), std::vector<float>(5, 2.0f));
    EXPECT_EQ(plot.y.values[0], 0.0f);
    EXPECT_EQ(plot.y.values[plot.y.count - 1], 2.0f) << "the axis holds both curves";
}

// The variance of the expected score 1, 3, ... 9 under the density 0.125 by the trapezoid
// rule: m1 = 0.125 (81 - 1) / 2 = 5 and m2 = 0.125 (1 + 2 (9 + 25 + 49) + 81) = 31, so 6.
TEST_F(DisplayPlots, ReliabilityOnTheScoreUsesTheVarianceOfTheExpectedScore) {
    const DisplayPlotValues plot = testPlot(TestPlot::reliability, scale, axisFor(1), 1);
    for (int32_t u = 0; u < n; ++u) {
        // The information on the score is 2(u + 1), times the variance 6. At u = 0 that gives 12,
        // so reliability is 12 / 13.
        const double iv = 2.0 * (u + 1) * 6.0;
        EXPECT_NEAR(plot.values[u], iv / (iv + 1.0), 1e-6) << u;
    }
}

// A negative stored variance has no spread, and an information of 0 or below has no error:
// that point is left out of the curve and of its axis.
TEST_F(DisplayPlots, ValuesWithoutAMeaningNeverReachTheAxis) {
    scale.scoreVarianceCurve[2] = -500.0f;
    scale.testInformation[3] = 0.0f;
    scale.testInformation[4] = -1.0f;
    const DisplayPlotValues deviation =
        testPlot(TestPlot::observedScoreDeviation, scale, axisFor(1), 1);
    // The negative variance plots as 0 rather than as a root of a negative, and the axis starts at
    // 0.
    EXPECT_EQ(deviation.values[2], 0.0f);
    EXPECT_EQ(deviation.y.values[0], 0.0f);

    const DisplayPlotValues error = testPlot(TestPlot::estimatedScoreError, scale, axisFor(0), 0);
    EXPECT_FALSE(std::isfinite(error.values[3]));
    EXPECT_FALSE(std::isfinite(error.values[4]));
    for (int32_t k = 0; k < error.y.count; ++k) {
        EXPECT_TRUE(std::isfinite(error.y.values[k]));
    }
    // What remains, 1 / sqrt of 1, 2 and 3, lies within 0..1, giving the ticks 0 and 1.
    EXPECT_EQ(tickValues(error.y), (std::vector<float>{0, 1}));

    std::fill(scale.testInformation.begin(), scale.testInformation.end(), nan);
    const DisplayPlotValues none = testPlot(TestPlot::information, scale, axisFor(0), 0);
    // With every information value NaN, no value reaches the axis, and it is left with the single
    // tick 0.
    EXPECT_EQ(tickValues(none.y), std::vector<float>{0.0f});
}

// Responses matching no option leave the standard normal shape over the trait.
TEST_F(DisplayPlots, CredibilityWithoutMatchingResponsesIsTheStandardNormalShape) {
    const std::vector<char> responses{'Z', 'Z'};
    const DisplayPlotValues plot = credibilityPlot(records(), responses, axisFor(0), 0);
    EXPECT_EQ(plot.yLabel, "Credibility");
    // Trapezoid area of exp(-z^2/2) over -2 .. 2 with unit steps.
    const double e2 = std::exp(-2.0);
    const double e05 = std::exp(-0.5);
    // The area is about 2.348, so the peak of 1 / area is near 0.426, which steps the axis by 0.1.
    const double area = (e2 + e05) * 0.5 + (e05 + 1.0) * 0.5 + (1.0 + e05) * 0.5 + (e05 + e2) * 0.5;
    EXPECT_NEAR(plot.values[2], 1.0 / area, 1e-6);
    EXPECT_NEAR(plot.values[0], e2 / area, 1e-6);
    // The limit points are the first and last points, and on the trait there is no observed score.
    EXPECT_EQ(plot.limitPoints, (std::vector<int32_t>{0, 4}));
    EXPECT_FALSE(plot.observedScore) << "drawn on the score only";
    EXPECT_EQ(plot.y.values[0], 0.0f);
    EXPECT_EQ(plot.y.values[1], 0.1f);
    EXPECT_EQ(plot.y.decimals, 1) << "with none, every label would read 0";

    // Over ten times the width the curve is ten times lower: steps of 0.01, whose labels the
    // tick routine gives three decimals, read as well with two.
    TraitAxis wide = axisFor(0);
    for (float& x : wide.xValues) {
        x *= 10.0f;
    }
    const DisplayPlotValues low = credibilityPlot(records(), responses, wide, 0);
    EXPECT_FLOAT_EQ(low.y.values[1], 0.01f);
    EXPECT_EQ(low.y.decimals, 2);
}

TEST_F(DisplayPlots, CredibilityOfMatchedResponsesAndTheObservedScore) {
    const std::vector<char> responses{'B', '3'};
    const DisplayPlotValues plot = credibilityPlot(records(), responses, axisFor(1), 1);
    ASSERT_TRUE(plot.observedScore);
    // The observed score is the sum of matched weights: B weighs 1 and '3' weighs 3.
    EXPECT_FLOAT_EQ(*plot.observedScore, 1.0f + 3.0f);
    // L(u) = -z^2/2 + ln(0.2 + 0.1 u) + ln 0.2: the peak lies right of the middle.
    std::vector<double> f;
    for (int u = 0; u < n; ++u) {
        const double z = u - 2;
        f.push_back(std::exp(-z * z / 2 + std::log(0.2 + 0.1 * u) + std::log(0.2)));
    }
    const double peak = *std::max_element(f.begin(), f.end());
    double area = 0.0;
    for (int u = 1; u < n; ++u) {
        // The score x values are 2 apart, so each trapezoid is the mean of its two ends times 2.
        // The curve is divided by its peak and then by this area.
        area += (f[u - 1] + f[u]) / peak * 2.0 * 0.5;
    }
    for (int32_t u = 0; u < n; ++u) {
        EXPECT_NEAR(plot.values[u], f[u] / peak / area, 1e-6) << u;
    }
}

TEST_F(DisplayPlots, CredibilityMeetingAZeroProbabilityIsZeroThere) {
    options[1].optionCurve[3] = 0;
    const std::vector<char> responses{'B', 'Z'};
    const DisplayPlotValues plot = credibilityPlot(records(), responses, axisFor(0), 0);
    // A zero probability at point 3 makes the product of matched probabilities zero there only;
    // point 4 stays positive.
    EXPECT_EQ(plot.values[3], 0.0f);
    EXPECT_GT(plot.values[4], 0.0f);

    // Zero everywhere: a flat curve on a single tick, the lower limit at the last but one point.
    for (int32_t u = 0; u < n; ++u) {
        options[1].optionCurve[static_cast<std::size_t>(u)] = 0;
    }
    const DisplayPlotValues none = credibilityPlot(records(), responses, axisFor(0), 0);
    EXPECT_EQ(none.values, std::vector<float>(5, 0.0f));
    EXPECT_EQ(tickValues(none.y), std::vector<float>{0.0f});
    EXPECT_EQ(none.y.decimals, 0);
    // With n = 5 the limits are points 3 and 4.
    EXPECT_EQ(none.limitPoints, (std::vector<int32_t>{n - 2, n - 1}));
}

TEST_F(DisplayPlots, CredibilityOverOnePointOrAGridThatDoesNotAdvance) {
    TraitAxis one = axisFor(0);
    one.xValues.resize(1);
    const DisplayPlotValues single =
        credibilityPlot(records(), std::vector<char>{'A', '0'}, one, 0);
    // With one point both limits are 0. The value 1 is the undivided density, since one point
    // spans no area.
    EXPECT_EQ(single.limitPoints, (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(single.values, std::vector<float>{1.0f}) << "no area: the density is not divided";

    TraitAxis flat = axisFor(0);
    // Every x is equal, so the grid has zero width and zero area; the values must still stay
    // finite.
    std::fill(flat.xValues.begin(), flat.xValues.end(), 1.0f);
    const DisplayPlotValues still =
        credibilityPlot(records(), std::vector<char>{'A', '0'}, flat, 0);
    for (float value : still.values) {
        EXPECT_TRUE(std::isfinite(value));
    }
}

} // namespace
