/*
 * Checks the packed symmetric solver, the logistic-quadratic curve fitter and the trapezoid score
 * moments against cases whose answers are known in advance. Full matrices are packed into
 * upper-triangle storage through packedIndex and then pinned or solved. modelItem turns chosen
 * coefficients into option curves in thousandths. The fitter is then run on those curves, and
 * modelProbability evaluates the coefficients it wrote back. The fitter works on one
 * three-coefficient slot per call: slot 0 for the standard-normal scale and slot 3 for the score
 * scale, so a fit on one slot leaves the other untouched.
 */
#include "estimation/core/logistic_quadratic.h"
#include "numerics_fixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace {

// Copies only entries with r <= c, column by column, into n(n+1)/2 floats, so the lower triangle
// of the input is never read. A 3 by 3 matrix becomes 6 packed values.
std::vector<float> packSymmetric(const std::vector<std::vector<float>>& full) {
    const auto size = static_cast<int32_t>(full.size());
    std::vector<float> packed(static_cast<std::size_t>(size) * (size + 1) / 2);
    for (int32_t c = 0; c < size; ++c) {
        for (int32_t r = 0; r <= c; ++r) {
            packed[packedIndex(r, c)] = full[r][c];
        }
    }
    return packed;
}

TEST(PackedSymmetric, PinningZeroesRowAndColumn) {
    std::vector<float> packed = packSymmetric({{4, 1, 2}, {1, 5, 3}, {2, 3, 6}});
    // The expected matrix shows what pinning parameter 1 does: its row and column become zero
    // except for a diagonal of 1. The other entries stay as they were, so the solve keeps that
    // parameter fixed.
    pinPackedParameter(3, 1, packed);
    EXPECT_EQ(packed, packSymmetric({{4, 0, 2}, {0, 1, 0}, {2, 0, 6}}));
}

TEST(PackedSymmetric, SolvesWithDiagonalPivoting) {
    struct Case {
        std::vector<std::vector<float>> matrix;
        std::vector<double> solution;
    };
    // Each case holds a matrix and its known solution, and the right side is built from these two.
    // The solver must then recover the solution within a relative tolerance.
    const Case cases[] = {
        {{{2}}, {1.5}},
        {{{4, 1}, {1, 3}}, {1, -2}},
        // The largest diagonal comes last, so rows are interchanged.
        {{{1, 2, 0}, {2, 5, 1}, {0, 1, 9}}, {3, -1, 0.5}},
        // An indefinite system.
        {{{0.5, 3, 1}, {3, -2, 0}, {1, 0, 4}}, {-1, 2, 1}},
        {{{1e-3, 0, 0, 0}, {0, 7, 2, 1}, {0, 2, 8, 3}, {0, 1, 3, 9}}, {1000, -1, 0, 2}},
    };
    for (const Case& c : cases) {
        const auto size = static_cast<int32_t>(c.matrix.size());
        std::vector<float> right(size);
        // The right side is summed in double and only then rounded to float. This keeps the
        // rounding error from the test's own product small next to the solver's tolerance.
        for (int32_t r = 0; r < size; ++r) {
            double sum = 0.0;
            for (int32_t k = 0; k < size; ++k) {
                sum += c.matrix[r][k] * c.solution[k];
            }
            right[r] = static_cast<float>(sum);
        }
        std::vector<float> packed = packSymmetric(c.matrix);
        ASSERT_TRUE(solvePackedSymmetric(size, packed, right)) << size;
        for (int32_t r = 0; r < size; ++r) {
            // The tolerance grows with the size of the answer. The entry of 1000 in the last case
            // may therefore be off by about 0.1, while an answer near 0 must be within 1e-4.
            EXPECT_NEAR(right[r], c.solution[r], 1e-4 * (1.0 + std::fabs(c.solution[r]))) << size;
        }
    }
}

TEST(PackedSymmetric, RefusesZeroAndTinyPivots) {
    // These are an exactly zero pivot, an all-zero matrix, a rank-one matrix and a pivot of 1e-8.
    // The solver must refuse every one of them rather than divide by them.
    const std::vector<std::vector<std::vector<float>>> singular = {
        {{0}},
        {{0, 0}, {0, 0}},
        {{1, 1}, {1, 1}},
        {{1, 0}, {0, 1e-8f}},
    };
    for (const auto& matrix : singular) {
        std::vector<float> packed = packSymmetric(matrix);
        std::vector<float> right(matrix.size(), 1.0f);
        EXPECT_FALSE(solvePackedSymmetric(static_cast<int32_t>(matrix.size()), packed, right));
    }
}

// Curves of the logistic-quadratic model with the given coefficients per
// option, truncated to thousandths.
CurveProject modelItem(char type, const std::vector<std::array<double, 3>>& coefficients,
                       const std::vector<float>& points, int32_t correct = 0) {
    // The curves start at zero weights, one weight for each coefficient triple. At each point
    // every option's weight exp(a + b x + c x^2) is divided by the sum over all options and scaled
    // to thousandths. The int cast truncates, so three options with all-zero coefficients give 333
    // each, not 334.
    CurveProject project;
    addItem(project, type, std::vector<float>(coefficients.size(), 0.0f), correct);
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double x = points[i];
        double total = 0.0;
        for (const auto& c : coefficients) {
            total += std::exp(c[0] + c[1] * x + c[2] * x * x);
        }
        for (std::size_t k = 0; k < coefficients.size(); ++k) {
            const auto& c = coefficients[k];
            project.options[k].optionCurve[i] =
                static_cast<int32_t>(1000.0 * std::exp(c[0] + c[1] * x + c[2] * x * x) / total);
        }
    }
    return project;
}

// Computes the softmax probability of option k from the fitted coefficients at offset slot. The
// chosen weight is taken on the pass where l equals k, so the total and the chosen weight come
// from a single loop.
double modelProbability(const std::vector<QVOptions>& options, int32_t slot, int32_t k, double x) {
    double total = 0.0;
    double chosen = 0.0;
    for (std::size_t l = 0; l < options.size(); ++l) {
        const auto& c = options[l].logisticQuadraticCoefficients;
        const double weight = std::exp(c[slot] + c[slot + 1] * x + c[slot + 2] * x * x);
        total += weight;
        chosen = static_cast<int32_t>(l) == k ? weight : chosen;
    }
    return chosen / total;
}

TEST(FitLogisticQuadratic, ReproducesModelCurvesOfAScaleItem) {
    const std::vector<float> points = evenGrid(51, -2.5f, 2.5f);
    CurveProject project =
        modelItem('S', {{0.0, 0.0, 0.0}, {0.5, 1.0, -0.2}, {-0.3, -0.8, -0.1}}, points);
    // Slot 0 with a mean of 0 and an sd of 1 fits the standard-normal coefficients on the grid as
    // it is.
    ASSERT_TRUE(fitLogisticQuadratic(3, 0, 'S', 0, project.options, points, 0, 0.0f, 1.0f));
    // Only every fifth point is checked. A gap of 0.01 allows for the truncation of the curves to
    // thousandths.
    for (std::size_t i = 0; i < points.size(); i += 5) {
        for (int32_t k = 0; k < 3; ++k) {
            EXPECT_NEAR(modelProbability(project.options, 0, k, points[i]),
                        project.options[k].optionCurve[i] / 1000.0, 0.01)
                << i << " " << k;
        }
    }
    for (const QVOptions& option : project.options) {
        // Every fitted quadratic term must be non-positive, as in the model coefficients used
        // here.
        EXPECT_LE(option.logisticQuadraticCoefficients[2], 0.0f);
    }
}

TEST(FitLogisticQuadratic, KeyedOptionIsFixedOnBothScales) {
    const std::vector<float> points = evenGrid(31, -3.0f, 3.0f);
    CurveProject project =
        modelItem('M', {{0.0, 1.0, 0.0}, {0.2, 0.0, 0.0}, {-0.5, -0.3, -0.1}}, points, 0);
    ASSERT_TRUE(fitLogisticQuadratic(3, 0, 'M', 0, project.options, points, 0, 0.0f, 1.0f));
    // This is a reference, so it also shows the slot-3 values written by the second fit below.
    const auto& keyed = project.options[0].logisticQuadraticCoefficients;
    EXPECT_EQ(keyed[0], 0.0f);
    EXPECT_EQ(keyed[1], 1.0f);
    EXPECT_EQ(keyed[2], 0.0f);
    EXPECT_NEAR(project.options[1].logisticQuadraticCoefficients[0], 0.2f, 0.05f);

    // On a score scale of mean 2 and sd 0.05: (-mean/sd, 1/sd, 0) with the
    // cap of 10 on the slope and no lower bound.
    std::vector<float> scores(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        scores[i] = 2.0f + 0.05f * points[i];
    }
    // With a mean of 2 and an sd of 0.05, the keyed option's score-scale slope is 1/0.05 = 20 and
    // is capped at 10. Its intercept -2/0.05 = -40 has no lower bound.
    ASSERT_TRUE(fitLogisticQuadratic(3, 0, 'M', 0, project.options, scores, 3, 2.0f, 0.05f));
    EXPECT_FLOAT_EQ(keyed[3], -40.0f);
    EXPECT_EQ(keyed[4], 10.0f);
    EXPECT_EQ(keyed[5], 0.0f);
    // The slot-3 fit must leave the slot-0 coefficients exactly as they were.
    EXPECT_EQ(keyed[0], 0.0f);
}

TEST(FitLogisticQuadratic, DegenerateItems) {
    const std::vector<float> points = evenGrid(11, -2.0f, 2.0f);
    // Everybody chose option 1: nothing contributes, every coefficient is 0.
    CurveProject one;
    addItem(one, 'S', {0, 1, 2}, 0);
    one.options[1].optionCurve.fill(1000);
    for (QVOptions& option : one.options) {
        // Both slots are filled with 5, so the test can tell which coefficients the fit rewrites
        // and which it leaves alone.
        option.logisticQuadraticCoefficients.fill(5.0f);
    }
    ASSERT_TRUE(fitLogisticQuadratic(3, 0, 'S', 0, one.options, points, 0, 0.0f, 1.0f));
    for (const QVOptions& option : one.options) {
        for (int32_t t = 0; t < 3; ++t) {
            EXPECT_EQ(option.logisticQuadraticCoefficients[t], 0.0f);
        }
        EXPECT_EQ(option.logisticQuadraticCoefficients[3], 5.0f);
    }
    // An option nobody chose comes out at 0 after the ridge.
    CurveProject unchosen =
        modelItem('M', {{0.0, 1.0, 0.0}, {0.1, 0.2, 0.0}, {-50.0, 0.0, 0.0}}, points, 0);
    ASSERT_TRUE(fitLogisticQuadratic(3, 0, 'M', 0, unchosen.options, points, 0, 0.0f, 1.0f));
    for (int32_t t = 0; t < 3; ++t) {
        EXPECT_NEAR(unchosen.options[2].logisticQuadraticCoefficients[t], 0.0f, 1e-6f);
    }
    // A one-option item.
    CurveProject single;
    addItem(single, 'S', {1}, 0);
    single.options[0].optionCurve.fill(1000);
    EXPECT_TRUE(fitLogisticQuadratic(1, 0, 'S', 0, single.options, points, 0, 0.0f, 1.0f));
    // A scale that cannot be standardised.
    EXPECT_FALSE(fitLogisticQuadratic(3, 0, 'S', 0, one.options, points, 3, 1.0f, 0.0f));
    EXPECT_FALSE(fitLogisticQuadratic(3, 0, 'S', 0, one.options, points, 3, 1.0f, std::nanf("")));
    EXPECT_FALSE(fitLogisticQuadratic(3, 1, 'S', 0, one.options, points, 0, 0.0f, 1.0f));
}

TEST(FitLogisticQuadratic, TiesForTheModalOptionGoToTheLowerIndex) {
    // Options 0 and 1 tie at every point; with option 0 modal, option 1's
    // log-odds are 0 everywhere, so it fits the same coefficients as 0.
    const std::vector<float> points = evenGrid(11, -2.0f, 2.0f);
    CurveProject project;
    addItem(project, 'S', {0, 1, 2}, 0);
    // Options 0 and 1 have equal curves of 400 and option 2 has 200. The fit must still reproduce
    // probabilities of 0.4 and 0.2 at every point.
    for (int32_t i = 0; i < 11; ++i) {
        project.options[0].optionCurve[i] = 400;
        project.options[1].optionCurve[i] = 400;
        project.options[2].optionCurve[i] = 200;
    }
    ASSERT_TRUE(fitLogisticQuadratic(3, 0, 'S', 0, project.options, points, 0, 0.0f, 1.0f));
    for (int32_t i = 0; i < 11; ++i) {
        EXPECT_NEAR(modelProbability(project.options, 0, 1, points[i]), 0.4, 0.01);
        EXPECT_NEAR(modelProbability(project.options, 0, 2, points[i]), 0.2, 0.01);
    }
}

TEST(ExpectedScoreMoments, TrapezoidMeanAndDeviation) {
    // A uniform density on [0, 10]: mean 5, variance 100/12 (the trapezoid
    // second moment is exact up to the grid's step).
    std::vector<float> x(101);
    std::vector<float> f(101, 0.1f);
    for (int32_t i = 0; i <= 100; ++i) {
        x[i] = 0.1f * static_cast<float>(i);
    }
    const ScoreMoments moments = expectedScoreMoments(x, f);
    EXPECT_NEAR(moments.mean, 5.0f, 1e-4f);
    EXPECT_NEAR(moments.sd, std::sqrt(100.0f / 12.0f), 1e-3f);
}

} // namespace
