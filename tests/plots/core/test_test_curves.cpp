/*
 * Checks the functions that turn a QVScale's stored records into values per point for plotting:
 * test information, its standard error, reliability, the expected-score variance, densities,
 * expected scores and the observed-score deviation, plus finiteRange over a vector. Each test
 * fills a scale by hand and calls one function with a point count and, where it matters, a display
 * variable. It then compares the result point by point through expectCurve, where a NaN
 * expectation means the value must be infinite or NaN.
 */
#include "plots/core/test_curves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Four evaluation points, the count every curve call here asks for unless a test is probing the
// count itself.
constexpr int32_t points = 4;

constexpr float scoreDensity = 1.0f / 3.0f;

// Information 4, 0.25, 0 and -1 on the trait scale and 1, 3, 0.5, 2 on the
// expected score's, which runs 0, 1, 2, 3 under a constant density of 1/3.
QVScale testScale() {
    QVScale scale;
    const float traitInformation[points] = {4.0f, 0.25f, 0.0f, -1.0f};
    const float scoreInformation[points] = {1.0f, 3.0f, 0.5f, 2.0f};
    for (int32_t u = 0; u < points; ++u) {
        scale.testInformation[u] = traitInformation[u];
        scale.testInformation[points + u] = scoreInformation[u];
        // Expected scores are stored in thousandths: 1000 * u comes back from expectedScoreValues
        // as u, which gives 0, 1, 2 and 3.
        scale.expectedScoreCurve[u] = 1000.0f * static_cast<float>(u);
        scale.scoreDensity[u] = scoreDensity;
        scale.traitDensity[u] = 0.1f;
        scale.arcLengthDensity[u] = 0.2f;
    }
    return scale;
}

// A NaN in expected stands for a point that must not be finite.
void expectCurve(const std::vector<float>& actual, const std::vector<float>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t u = 0; u < expected.size(); ++u) {
        if (std::isnan(expected[u])) {
            EXPECT_FALSE(std::isfinite(actual[u])) << "point " << u;
        } else {
            EXPECT_FLOAT_EQ(actual[u], expected[u]) << "point " << u;
        }
    }
}

// The marker that expectCurve reads as "must not be finite". A NaN is unequal to everything, so
// such a point cannot be checked with EXPECT_FLOAT_EQ.
constexpr float none = std::numeric_limits<float>::quiet_NaN();

// The stored variances are in thousandths and the deviation is their root. So 4000 gives sqrt(4) =
// 2 and 250 gives 0.5, while 0 and the negative -250 both give 0 rather than a NaN.
TEST(TestCurves, ObservedScoreDeviationIsZeroForANegativeStoredVariance) {
    QVScale scale;
    scale.scoreVarianceCurve[0] = 4000.0f;
    scale.scoreVarianceCurve[1] = 250.0f;
    scale.scoreVarianceCurve[2] = 0.0f;
    scale.scoreVarianceCurve[3] = -250.0f;
    expectCurve(observedScoreDeviationValues(scale, points), {2.0f, 0.5f, 0.0f, 0.0f});
}

TEST(TestCurves, InformationAndItsStandardErrorOnTheScaleOfTheDisplayVariable) {
    const QVScale scale = testScale();
    // Display variable 0 reads the trait half of testInformation, its first `points` entries, and
    // 1, 2 and 3 all read the second half. The standard error is 1 / sqrt(information): 4 gives
    // 0.5, 0.25 gives 2, 0.5 gives sqrt(2) and 2 gives 1 / sqrt(2).
    const struct {
        int32_t displayVariable;
        std::vector<float> information;
        std::vector<float> standardError;
    } cases[] = {
        // Where the information is 0 or less the standard error is no value.
        {0, {4.0f, 0.25f, 0.0f, -1.0f}, {0.5f, 2.0f, none, none}},
        {1, {1.0f, 3.0f, 0.5f, 2.0f}, {1.0f, 1.0f / std::sqrt(3.0f), std::sqrt(2.0f), 0.70710677f}},
        {2, {1.0f, 3.0f, 0.5f, 2.0f}, {1.0f, 1.0f / std::sqrt(3.0f), std::sqrt(2.0f), 0.70710677f}},
        {3, {1.0f, 3.0f, 0.5f, 2.0f}, {1.0f, 1.0f / std::sqrt(3.0f), std::sqrt(2.0f), 0.70710677f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.displayVariable);
        expectCurve(testInformationValues(scale, points, c.displayVariable), c.information);
        expectCurve(estimatedScoreErrorValues(scale, points, c.displayVariable), c.standardError);
    }
}

TEST(TestCurves, ReliabilityUsesUnitVarianceOnTheTraitAndTheTrapezoidVarianceOtherwise) {
    const QVScale scale = testScale();
    // The trapezoid sums over 0, 1, 2, 3 with density 1/3: m1 = (0.5 + 1.5 + 2.5) / 3 = 1.5
    // and m2 = (0.5 + 2.5 + 6.5) / 3, so v = 9.5 / 3 - 2.25 = 11 / 12.
    EXPECT_NEAR(expectedScoreVariance(scale, points), 11.0 / 12.0, 1e-6);
    // Over the first two points alone: m1 = m2 = 1 / 6.
    EXPECT_NEAR(expectedScoreVariance(scale, 2), 1.0 / 6.0 - 1.0 / 36.0, 1e-6);

    // On the trait the variance is taken as 1, so the reliability is I / (1 + I): 4 gives 0.8,
    // 0.25 gives 0.2 and 0 gives 0, while -1 divides by zero and is not finite.
    expectCurve(reliabilityValues(scale, points, 0), {0.8f, 0.2f, 0.0f, none});
    const double v = expectedScoreVariance(scale, points);
    std::vector<float> expected;
    for (const double information : {1.0, 3.0, 0.5, 2.0}) {
        expected.push_back(static_cast<float>(information * v / (1.0 + information * v)));
    }
    expectCurve(reliabilityValues(scale, points, 1), expected);
}

TEST(TestCurves, DensityOfTheDisplayVariableAndTheScoreDensityForEvery) {
    const QVScale scale = testScale();
    // Variable 0 takes traitDensity, 1 and 2 take scoreDensity and 3 takes arcLengthDensity.
    // scoreDensityValues takes no variable and always gives the score density.
    const struct {
        int32_t displayVariable;
        float density;
    } cases[] = {{0, 0.1f}, {1, scoreDensity}, {2, scoreDensity}, {3, 0.2f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.displayVariable);
        expectCurve(densityValues(scale, points, c.displayVariable),
                    std::vector<float>(points, c.density));
    }
    expectCurve(scoreDensityValues(scale, points), std::vector<float>(points, scoreDensity));
    expectCurve(expectedScoreValues(scale, points), {0.0f, 1.0f, 2.0f, 3.0f});
}

TEST(TestCurves, CurvesHoldNoMorePointsThanTheRecords) {
    const QVScale scale = testScale();
    // A count above limits::maxEvalPoints is cut down to it, and a negative count gives an empty
    // curve rather than an error.
    EXPECT_EQ(expectedScoreValues(scale, limits::maxEvalPoints + 5).size(),
              static_cast<std::size_t>(limits::maxEvalPoints));
    EXPECT_EQ(testInformationValues(scale, limits::maxEvalPoints, 1).size(),
              static_cast<std::size_t>(limits::maxEvalPoints));
    EXPECT_TRUE(reliabilityValues(scale, -3, 1).empty());
}

TEST(TestCurves, FiniteRangeLeavesOutValuesThatAreNotFinite) {
    const float inf = std::numeric_limits<float>::infinity();
    // Only finite values count toward the range. With none at all, as in an empty vector or one
    // holding only NaN and infinity, the range is 0 to 0.
    const struct {
        std::vector<float> values;
        float smallest;
        float largest;
    } cases[] = {
        {{3.0f, -1.0f, 2.0f}, -1.0f, 3.0f},
        {{none, 2.0f, inf, 0.5f, -inf}, 0.5f, 2.0f},
        {{none, inf}, 0.0f, 0.0f},
        {{}, 0.0f, 0.0f},
        {{-4.0f}, -4.0f, -4.0f},
    };
    for (const auto& c : cases) {
        const ValueRange range = finiteRange(c.values);
        EXPECT_EQ(range.smallest, c.smallest);
        EXPECT_EQ(range.largest, c.largest);
    }
}

} // namespace
