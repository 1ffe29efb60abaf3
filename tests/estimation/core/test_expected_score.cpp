/*
 * Checks the per-point standard errors of item curves and the expected-score curves that are built
 * from option curves held in thousandths. Each test builds a CurveProject with curveItem or
 * addItem and fills the option curves point by point. It then calls computeCurveStandardErrors
 * with kernel weights over an even grid, or computeExpectedScore. The return value of
 * computeExpectedScore is compared as a monotonicity verdict. Its ExpectedScoreCurves hold the
 * expected total, the variance, the slope, the density and a range flag, with totals in
 * thousandths.
 */
#include "estimation/core/expected_score.h"
#include "numerics_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// One item whose option curves are given point by point.
CurveProject curveItem(char type, const std::vector<float>& weights, int32_t correct,
                       const std::vector<std::vector<int32_t>>& curves) {
    CurveProject project;
    addItem(project, type, weights, correct);
    // Curve k goes to the k-th option that addItem appended; where a curve is shorter than the
    // grid, the loop does not touch the remaining points.
    for (std::size_t k = 0; k < curves.size(); ++k) {
        for (std::size_t i = 0; i < curves[k].size(); ++i) {
            project.options[k].optionCurve[i] = curves[k][i];
        }
    }
    return project;
}

TEST(CurveStandardErrors, OwnCellOnlyGivesTheBinomialError) {
    const std::vector<float> points = evenGrid(3, -1.0f, 1.0f);
    // An h of 1e-6 keeps every point's kernel on its own cell, so the error at a point depends
    // only on that point's curve and mass.
    const KernelWeights kernel = computeKernelWeights(1e-6f, points, 300);
    CurveProject keyed = curveItem('M', {1, 0}, 0, {{200, 500, 1000}, {800, 500, 0}});
    computeCurveStandardErrors(kernel, keyed.items, keyed.options);
    for (int32_t r = 0; r < 3; ++r) {
        const double p = keyed.options[0].optionCurve[r] / 1000.0;
        // For the keyed item only the correct option counts: p = 0.2 at point 0 gives sqrt(0.16 /
        // mass), scaled to thousandths.
        const double expected = std::sqrt(p * (1.0 - p) / kernel.masses[r]) * 1000.0;
        EXPECT_NEAR(keyed.items[0].expectedItemScoreSe[r], expected, 1.0) << r;
    }
    // The keyed curve is 1000 at point 2, so p(1 - p) is 0 and the error is exactly 0.
    EXPECT_EQ(keyed.items[0].expectedItemScoreSe[2], 0);

    // A scale item: the variance of the item score, sum v^2 P - (sum v P)^2.
    CurveProject scale =
        curveItem('S', {0, 1, 2}, 0, {{500, 200, 0}, {250, 600, 0}, {250, 200, 1000}});
    computeCurveStandardErrors(kernel, scale.items, scale.options);
    // Option k has weight k. At point 0 the shares 0.5, 0.25 and 0.25 give a mean of 0.75 and a
    // sum v^2 P of 1.25, so the variance is 0.6875.
    for (int32_t r = 0; r < 3; ++r) {
        double mean = 0.0;
        double square = 0.0;
        for (int32_t k = 0; k < 3; ++k) {
            const double p = scale.options[k].optionCurve[r] / 1000.0;
            mean += k * p;
            square += k * k * p;
        }
        const double expected = std::sqrt((square - mean * mean) / kernel.masses[r]) * 1000.0;
        EXPECT_NEAR(scale.items[0].expectedItemScoreSe[r], expected, 1.0) << r;
    }
    // At point 2 option 2 holds all the mass, so sum v^2 P = 4 equals the squared mean and the
    // error is 0.
    EXPECT_EQ(scale.items[0].expectedItemScoreSe[2], 0);
}

TEST(CurveStandardErrors, WiderKernelGivesSmallerErrors) {
    const std::vector<float> points = evenGrid(21, -2.0f, 2.0f);
    // Both copies have p = 0.4 at every point, so only the kernel differs; the errors stay above 0
    // because p is neither 0 nor 1.
    CurveProject narrow =
        curveItem('M', {1, 0}, 0, {std::vector<int32_t>(21, 400), std::vector<int32_t>(21, 600)});
    CurveProject wide = narrow;
    computeCurveStandardErrors(computeKernelWeights(1e-6f, points, 1000), narrow.items,
                               narrow.options);
    computeCurveStandardErrors(computeKernelWeights(0.5f, points, 1000), wide.items, wide.options);
    for (int32_t r = 0; r < 21; ++r) {
        EXPECT_LT(wide.items[0].expectedItemScoreSe[r], narrow.items[0].expectedItemScoreSe[r]);
        EXPECT_GT(wide.items[0].expectedItemScoreSe[r], 0);
    }
}

TEST(ExpectedScore, ScaleItemWithEquallyLikelyOptions) {
    const std::vector<float> points = evenGrid(3, -1.0f, 1.0f);
    const std::vector<int32_t> flat(3, 200);
    // Five options weighted 1 to 5, each at 200 thousandths, give a mean of 3 and a sum v^2 P of
    // 11, so the variance is 11 - 9 = 2, stored as 2000.
    CurveProject project = curveItem('S', {1, 2, 3, 4, 5}, 0, {flat, flat, flat, flat, flat});
    ExpectedScoreCurves curves;
    // A flat expected score does not rise, so the monotonicity result is false.
    EXPECT_FALSE(computeExpectedScore(points, project.items, project.options, curves));
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(project.items[0].expectedItemScore[i], 3.0f, 1e-5f);
        EXPECT_NEAR(curves.expected[i], 3000, 1);
        EXPECT_NEAR(curves.variance[i], 2000, 1);
        // A flat expected score has no finite density; it is stored as 0.
        EXPECT_EQ(curves.density[i], 0.0f);
        EXPECT_EQ(curves.slope[i], 0.0f);
    }
}

TEST(ExpectedScore, MonotonicityTest) {
    struct Case {
        std::vector<int32_t> correctCurve; // weight 2, so E is twice the curve
        bool monotone;
    };
    // A flat curve and a fall from 600 back to 500 fail, while the last case falls by 10 twice and
    // still passes.
    const Case cases[] = {
        {{100, 103, 105, 108, 110, 113}, true},
        {{500, 500, 500}, false},
        {{500, 600, 500, 650}, false},
        {{500, 600, 590, 650, 640}, true}, // a dip between neighbours alone passes
    };
    for (const Case& c : cases) {
        const auto n = static_cast<int32_t>(c.correctCurve.size());
        std::vector<int32_t> other(n);
        for (int32_t i = 0; i < n; ++i) {
            // The second option takes the rest, so the two options sum to 1000 at every point.
            other[i] = 1000 - c.correctCurve[i];
        }
        CurveProject project = curveItem('S', {2, 0}, 0, {c.correctCurve, other});
        ExpectedScoreCurves curves;
        EXPECT_EQ(
            computeExpectedScore(evenGrid(n, -2.0f, 2.0f), project.items, project.options, curves),
            c.monotone)
            << n;
    }
}

// The totals are summed item by item into int32 thousandths: one that leaves that range at any
// point, after any item, is found, even when a later item brings it back.
TEST(ExpectedScore, TotalsBeyondTheInt32ThousandthsAreFound) {
    struct Item {
        std::vector<float> weights;
        std::vector<int32_t> curve; // the same at every point, for each option
    };
    struct Case {
        const char* name;
        std::vector<Item> items;
        bool inRange;
    };
    // Totals are int32 thousandths, so the largest score is 2147483.647: 2147484 goes past it,
    // while -2147483 stays above the lowest value, -2147483.648.
    const Case cases[] = {
        {"expected score of 2000000", {{{2000000.0f}, {1000}}}, true},
        {"expected score of 2147484", {{{2147484.0f}, {1000}}}, false},
        {"expected score of -2147483", {{{-2147483.0f}, {1000}}}, true},
        {"a share beyond the range that the next item brings back",
         {{{3000000.0f}, {1000}}, {{-3000000.0f}, {1000}}},
         false},
        {"variance of 2250000", {{{0.0f, 3000.0f}, {500, 500}}}, false},
        {"weights of 1e30 and -1e30", {{{1e30f, -1e30f}, {500, 500}}}, false},
    };
    // In the variance case, weights 0 and 3000 at half each give 4500000 - 2250000 = 2250000,
    // which is 2.25e9 in thousandths and beyond int32.
    const std::vector<float> points = evenGrid(5, -2.0f, 2.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CurveProject project;
        for (const Item& item : c.items) {
            // Each item's options follow those of earlier items, so first marks where this item's
            // options begin.
            const std::size_t first = project.options.size();
            addItem(project, 'S', item.weights, 0);
            for (std::size_t k = 0; k < item.curve.size(); ++k)
                project.options[first + k].optionCurve.fill(item.curve[k]);
        }
        ExpectedScoreCurves curves;
        // The monotonicity result is not checked here; only the range flag is.
        computeExpectedScore(points, project.items, project.options, curves);
        EXPECT_EQ(curves.inStoredRange, c.inRange);
    }
}

TEST(ExpectedScore, SlopesAndDensityOfARisingScore) {
    const int32_t n = 11;
    const std::vector<float> points = evenGrid(n, -2.0f, 2.0f);
    std::vector<int32_t> correct(n);
    std::vector<int32_t> other(n);
    for (int32_t i = 0; i < n; ++i) {
        // The correct curve rises 80 per grid step of 0.4, so E in thousandths has a slope of 200
        // per unit of trait.
        correct[i] = 100 + 80 * i;
        other[i] = 1000 - correct[i];
    }
    CurveProject project = curveItem('M', {1, 0}, 0, {correct, other});
    ExpectedScoreCurves curves;
    ASSERT_TRUE(computeExpectedScore(points, project.items, project.options, curves));
    for (int32_t i = 0; i < n; ++i) {
        // E rises by about 80 per 0.4 of the trait.
        EXPECT_NEAR(curves.slope[i], 200.0f, 3.0f) << i;
        EXPECT_GT(curves.density[i], 0.0f);
    }
    // The trapezoid rule runs over the expected score in score units (thousandths over 1000); the
    // density of a rising score integrates to 1.
    double integral = 0.0;
    for (int32_t i = 0; i + 1 < n; ++i) {
        integral += (curves.density[i] + curves.density[i + 1]) *
                    (curves.expected[i + 1] - curves.expected[i]) / 2000.0;
    }
    EXPECT_NEAR(integral, 1.0, 1e-5);

    // With three points every slope spans the whole grid.
    const std::vector<float> three = evenGrid(3, -2.0f, 2.0f);
    // The grid is -2, 0 and 2, so the span from the first to the last point is 4.
    CurveProject small = curveItem('M', {1, 0}, 0, {{100, 300, 900}, {900, 700, 100}});
    ASSERT_TRUE(computeExpectedScore(three, small.items, small.options, curves));
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(curves.slope[i], (curves.expected[2] - curves.expected[0]) / 4.0f);
    }
}

} // namespace
