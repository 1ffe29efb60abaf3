/*
 * Tests computeArcLength and valueAtNormalQuantile. computeArcLength turns option curves, stored
 * in thousandths over a trait grid, into cumulative arc-length values, a density over those values
 * and a set of reference values. valueAtNormalQuantile reads a curve at the trait value of a
 * normal quantile along a straight line through two grid points. Items are built with the
 * fixtures, and their optionCurve arrays are then written directly.
 */
#include "estimation/core/arc_length.h"
#include "estimation/core/normal_scores.h"
#include "numerics_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The second option's curve is 1000 minus the first, so the two options sum to 1000 at every
// point.
CurveProject twoOptionItem(const std::vector<int32_t>& firstCurve) {
    CurveProject project;
    addItem(project, 'M', {1, 0}, 0);
    for (std::size_t i = 0; i < firstCurve.size(); ++i) {
        project.options[0].optionCurve[i] = firstCurve[i];
        project.options[1].optionCurve[i] = 1000 - firstCurve[i];
    }
    return project;
}

TEST(ArcLength, TwoOptionItemRisingByATenthPerInterval) {
    const std::vector<float> points = evenGrid(9, -2.0f, 2.0f);
    std::vector<int32_t> curve(9);
    for (int32_t i = 0; i < 9; ++i) {
        // The curve runs 50, 150, ..., 850. Only the first option counts, and it changes by 0.1
        // per interval, so each interval adds sqrt(2 * 0.01) = 0.1414214.
        curve[i] = 100 * i + 50;
    }
    const CurveProject project = twoOptionItem(curve);
    const ArcLength arc = computeArcLength(points, project.items, project.options);
    for (int32_t i = 0; i < 9; ++i) {
        EXPECT_NEAR(arc.values[i], 0.1414214f * static_cast<float>(i), 1e-5f) << i;
    }
    double integral = 0.0;
    // A trapezoid sum of the density against the arc-length values, expected to total 0.5.
    for (int32_t i = 0; i + 1 < 9; ++i) {
        integral +=
            (arc.density[i] + arc.density[i + 1]) * (arc.values[i + 1] - arc.values[i]) / 2.0;
    }
    EXPECT_NEAR(integral, 0.5, 1e-5);
    // The first five references must rise strictly.
    for (int32_t p = 1; p < 5; ++p) {
        EXPECT_GT(arc.references[p], arc.references[p - 1]);
    }
    // A straight A: the reference values are the arc length at the quantiles.
    EXPECT_NEAR(arc.references[4], 0.1414214f * (normalQuantile(0.95f) + 2.0f) / 0.5f, 1e-4f);
}

TEST(ArcLength, ManyOptionsUseAllButTheLast) {
    CurveProject project;
    addItem(project, 'S', {0, 1, 2}, 0);
    const std::vector<float> points = evenGrid(3, -1.0f, 1.0f);
    // Rows are options and columns are the three points at -1, 0 and 1. From point 0 to point 1
    // the first two options change by -0.1 and +0.2, and the third option's change is not used.
    const int32_t curves[3][3] = {{500, 400, 400}, {300, 500, 500}, {200, 100, 100}};
    for (int32_t k = 0; k < 3; ++k) {
        for (int32_t i = 0; i < 3; ++i) {
            project.options[k].optionCurve[i] = curves[k][i];
        }
    }
    const ArcLength arc = computeArcLength(points, project.items, project.options);
    // d = (-0.1, 0.2): 2 (0.01 + 0.04) + (-0.02) = 0.08.
    EXPECT_NEAR(arc.values[1], std::sqrt(0.08f), 1e-6f);
    // No change from point 1 to 2 adds nothing, and no NaN comes of it.
    EXPECT_EQ(arc.values[2], arc.values[1]);
    // From point 1 to 2 the arc length does not grow, which must still give a finite density.
    for (const float d : arc.density) {
        EXPECT_TRUE(std::isfinite(d));
    }
}

TEST(ArcLength, ConstantCurvesAndOneOptionItems) {
    CurveProject project;
    // A one-option item and a two-option item. Every curve is constant, so no point adds any arc
    // length.
    addItem(project, 'S', {1}, 0);
    addItem(project, 'M', {1, 0}, 0);
    for (QVOptions& option : project.options) {
        option.optionCurve.fill(500);
    }
    // Option 0 is the only option of the one-option item, so its curve holds 1000 at every point.
    project.options[0].optionCurve.fill(1000);
    const std::vector<float> points = evenGrid(5, -2.0f, 2.0f);
    const ArcLength arc = computeArcLength(points, project.items, project.options);
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(arc.values[i], 0.0f);
        EXPECT_EQ(arc.density[i], 0.0f);
    }
    for (const float reference : arc.references) {
        EXPECT_EQ(reference, 0.0f);
    }
}

TEST(ValueAtNormalQuantile, LineThroughTheFirstPointAboveTheQuantile) {
    const std::vector<float> grid = {-2.0f, -1.0f, 0.0f, 1.0f, 2.0f};
    // The line through points i and i + 1 is extended back to z.
    const std::vector<float> bent = {0.0f, 10.0f, 30.0f, 60.0f, 100.0f};
    struct Case {
        float p;
        float expected;
    };
    const float z25 = normalQuantile(0.25f); // between -1 and 0: line through 0 and 1
    const float z05 = normalQuantile(0.05f); // between -2 and -1: line through -1 and 0
    const float z95 = normalQuantile(0.95f); // between 1 and 2: beyond the grid's last line
    const Case cases[] = {
        {0.25f, 30.0f + z25 * 30.0f},
        {0.05f, 10.0f + (z05 + 1.0f) * 20.0f},
        {0.95f, 60.0f + (z95 - 1.0f) * 40.0f},
        {0.5f, 30.0f + normalQuantile(0.5f) * 30.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(valueAtNormalQuantile(c.p, grid, bent), c.expected, 1e-4f) << c.p;
    }
    // The 0.5 quantile is 0, which is a grid point, so the value is exactly the curve's 30 there.
    EXPECT_NEAR(valueAtNormalQuantile(0.5f, grid, bent), 30.0f, 1e-5f);
    // A grid that ends below the quantile extends its last segment.
    const std::vector<float> shortGrid = {-1.0f, 0.0f, 1.0f};
    EXPECT_NEAR(valueAtNormalQuantile(0.99f, shortGrid, std::vector<float>{0.0f, 1.0f, 3.0f}),
                3.0f + (normalQuantile(0.99f) - 1.0f) * 2.0f, 1e-5f);
    // The curve of an offset block.
    const std::vector<float> blocks = {7.0f, 7.0f, 0.0f, 10.0f, 30.0f, 60.0f, 100.0f};
    EXPECT_EQ(valueAtNormalQuantile(0.25f, grid, blocks, 2),
              valueAtNormalQuantile(0.25f, grid, bent));
    // A one-point grid returns its only value whatever the quantile.
    EXPECT_EQ(valueAtNormalQuantile(0.25f, std::vector<float>{0.5f}, std::vector<float>{4.0f}),
              4.0f);
}

} // namespace
