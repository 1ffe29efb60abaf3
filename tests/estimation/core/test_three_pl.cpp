/*
 * Checks the three-parameter approximation fitted to a keyed option's curve and the test
 * information computed from logistic-quadratic coefficients. keyedItem builds an 'M' item whose
 * option 0 has weight 1 and is the correct option, and copies a curve in thousandths into that
 * option. fitThreePLApproximation writes the guessing, discrimination and difficulty values back
 * into the item. computeTestInformation takes the option coefficients at slot 0 or slot 3.
 */
#include "estimation/core/three_pl.h"
#include "numerics_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

CurveProject keyedItem(const std::vector<int32_t>& curve, int32_t numOptions = 4) {
    CurveProject project;
    std::vector<float> weights(numOptions, 0.0f);
    weights[0] = 1.0f;
    addItem(project, 'M', weights, 0);
    for (std::size_t i = 0; i < curve.size(); ++i) {
        project.options[0].optionCurve[i] = curve[i];
    }
    return project;
}

TEST(ThreePL, RecoversTheParametersOfAThreeParameterCurve) {
    const std::vector<float> points = evenGrid(51, -6.0f, 4.0f);
    std::vector<int32_t> curve(51);
    for (int32_t i = 0; i < 51; ++i) {
        // The curve is a three-parameter logistic with scaling 1.7, guessing 0.2, discrimination
        // 1.2 and difficulty 0.3, rounded to thousandths. The grid starts at -6 so the lower end
        // flattens out at the guessing level.
        const double p = 0.2 + 0.8 / (1.0 + std::exp(-1.7 * 1.2 * (points[i] - 0.3)));
        curve[i] = static_cast<int32_t>(std::lround(1000.0 * p));
    }
    CurveProject project = keyedItem(curve);
    fitThreePLApproximation(0, project.items, project.options, points);
    const QVItems& item = project.items[0];
    EXPECT_NEAR(item.threePLGuessing, 0.2f, 0.002f);
    EXPECT_NEAR(item.threePLDiscrimination, 1.2f, 0.05f);
    EXPECT_NEAR(item.threePLDifficulty, 0.3f, 0.05f);
}

TEST(ThreePL, DegenerateCurves) {
    struct Case {
        const char* name;
        int32_t n;
        std::vector<int32_t> curve;
        float guessing;
    };
    // Each case gives the curve, the number of points and the guessing value the fit must report.
    const Case cases[] = {
        // Fewer than five points: no guessing points, every point in the band.
        {"four points", 4, {100, 300, 700, 900}, 0.0f},
        // Nothing strictly inside the band.
        {"flat at guessing", 10, std::vector<int32_t>(10, 250), 0.25f},
        {"all correct", 10, std::vector<int32_t>(10, 1000), 1.0f},
        // A single band point.
        {"one point", 10, {0, 0, 0, 0, 0, 0, 0, 500, 1000, 1000}, 0.0f},
    };
    for (const Case& c : cases) {
        CurveProject project = keyedItem(c.curve);
        const std::vector<float> points = evenGrid(c.n, -2.0f, 2.0f);
        fitThreePLApproximation(0, project.items, project.options, points);
        const QVItems& item = project.items[0];
        EXPECT_FLOAT_EQ(item.threePLGuessing, c.guessing) << c.name;
        EXPECT_TRUE(std::isfinite(item.threePLDiscrimination)) << c.name;
        // With four points the fit must still give a positive, finite slope. Every other case must
        // give a discrimination and difficulty of exactly 0.
        if (c.n == 4) {
            EXPECT_GT(item.threePLDiscrimination, 0.0f);
        } else {
            EXPECT_EQ(item.threePLDiscrimination, 0.0f) << c.name;
            EXPECT_EQ(item.threePLDifficulty, 0.0f) << c.name;
        }
    }
    // A scale item has no correct option.
    CurveProject scale = keyedItem({100, 300, 700, 900});
    scale.items[0].itemType = 'S';
    // Guessing is preset to 9 so the test can tell that the fit resets it to 0 for a scale item.
    scale.items[0].threePLGuessing = 9.0f;
    fitThreePLApproximation(0, scale.items, scale.options, evenGrid(4, -2.0f, 2.0f));
    EXPECT_EQ(scale.items[0].threePLGuessing, 0.0f);
}

TEST(TestInformation, KeyedItemAndFlatItems) {
    const std::vector<float> x = {-3.0f, -1.0f, 0.0f, 0.5f, 2.0f};
    CurveProject project;
    addItem(project, 'M', {1, 0, 0, 0}, 0);
    addItem(project, 'S', {0, 1, 2}, 0);
    for (QVOptions& option : project.options) {
        option.logisticQuadraticCoefficients.fill(0.0f);
    }
    project.options[0].logisticQuadraticCoefficients = {0.0f, 1.0f, 0.0f, 0.0f, 0.5f, 0.0f};
    const std::vector<float> trait = computeTestInformation(project.items, project.options, x, 0);
    for (std::size_t j = 0; j < x.size(); ++j) {
        // Option 0 has weight e^x against three weights of 1, so p = e^x / (e^x + 3). At x = 0, p
        // is 1/4 and the information is 0.1875. The 'S' item's flat options add nothing.
        const double p = std::exp(x[j]) / (std::exp(x[j]) + 3.0);
        EXPECT_NEAR(trait[j], p * (1.0 - p), 1e-6) << x[j];
    }
    const std::vector<float> score = computeTestInformation(project.items, project.options, x, 3);
    for (std::size_t j = 0; j < x.size(); ++j) {
        const double p = std::exp(0.5 * x[j]) / (std::exp(0.5 * x[j]) + 3.0);
        // On slot 3 the slope is 0.5, so the information is scaled by 0.25.
        EXPECT_NEAR(score[j], 0.25 * p * (1.0 - p), 1e-6) << x[j];
    }
}

TEST(TestInformation, LogWeightsBeyondTheFloatRange) {
    CurveProject project;
    addItem(project, 'S', {0, 1}, 0);
    // The intercepts of 100 are equal, so they cancel in the probabilities, yet e^100 is beyond
    // the float range. The information must still come out finite and correct.
    project.options[0].logisticQuadraticCoefficients = {100.0f, 1.0f, 0.0f, -200.0f, 0.0f, 0.0f};
    project.options[1].logisticQuadraticCoefficients = {100.0f, 0.0f, 0.0f, -200.0f, 2.0f, 0.0f};
    const std::vector<float> x = {0.0f, 1.0f};
    for (const int32_t slot : {0, 3}) {
        const std::vector<float> information =
            computeTestInformation(project.items, project.options, x, slot);
        for (std::size_t j = 0; j < x.size(); ++j) {
            // Two options whose slopes differ by s: s^2 P (1 - P).
            const double s = slot == 0 ? 1.0 : 2.0;
            // On slot 3, option 1's slope of 2 against 0 puts the log-odds of option 0 at -2x.
            const double e = slot == 0 ? x[j] : -2.0 * x[j];
            const double p = 1.0 / (1.0 + std::exp(-e));
            EXPECT_NEAR(information[j], s * s * p * (1.0 - p), 1e-5) << slot << " " << x[j];
        }
    }
}

} // namespace
