/*
 * Checks the DIF helpers and computeDifStatistics against values worked out by hand.
 * findFractionalIndex and interpolateAtIndex are tested over small float grids. The Project
 * helpers build a scale, items and options with curves in thousandths, and compare() passes the
 * first project as the reference and the others as focal groups in order. Results are read as
 * value(group, item, option) and standardError(group, item), where group 0 is the composite and
 * groups from 1 up are the focal groups in input order.
 */
#include "compare/core/dif_statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace {

// Each case gives the fractional index at which the piecewise-linear sequence reaches x, searched
// from start. For example, over {0,2,2,4} from 0, x 3 falls between 2 at index 2 and 4 at index 3,
// giving 2.5. The starts 7 and -4 still give 1.5, and a single value or an empty sequence gives 0.
TEST(FractionalIndex, WalksFromTheStartAndStaysOnTheGrid) {
    struct Case {
        std::vector<float> values;
        int32_t start;
        float x;
        float expected;
    };
    const Case cases[] = {
        {{0, 1, 2, 3}, 0, 1.5f, 1.5f},
        {{0, 1, 2, 3}, 3, 1.5f, 1.5f},
        {{0, 1, 2, 3}, 2, 2.0f, 2.0f},
        {{0, 1, 2, 3}, 2, 0.0f, 0.0f},
        {{0, 2, 2, 4}, 0, 3.0f, 2.5f},
        {{0, 2, 2, 4}, 3, 1.0f, 0.5f},
        // Not monotone: the walk from the start finds the crossing nearest
        // to it, not the first one of the sequence.
        {{0, 3, 1, 4}, 2, 2.0f, 2.0f + 1.0f / 3.0f},
        {{0, 3, 1, 4}, 0, 2.0f, 2.0f / 3.0f},
        // Beyond the ends the extension is held to the grid.
        {{0, 1, 2, 3}, 0, 5.0f, 3.0f},
        {{0, 1, 2, 3}, 3, -2.0f, 0.0f},
        // Flat end segments give their base point instead of dividing by 0.
        {{1, 1}, 0, 2.0f, 1.0f},
        {{1, 1}, 1, 0.0f, 0.0f},
        {{0, 1, 2, 3}, 7, 1.5f, 1.5f},
        {{0, 1, 2, 3}, -4, 1.5f, 1.5f},
        {{2}, 0, 5.0f, 0.0f},
        {{}, 0, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(findFractionalIndex(c.start, c.x, c.values), c.expected)
            << "start " << c.start << " x " << c.x << " over " << c.values.size() << " values";
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A NaN next to the start gives position 0, not a NaN.
    EXPECT_EQ(findFractionalIndex(1, 1.0f, std::vector<float>{0, nan, 2}), 0.0f);
}

// Over {0,4,8}, t 1.25 lies a quarter of the way from 4 to 8, giving 5. Positions before 0 or
// after the last index take the end value, a single value is returned for any t, and an empty
// sequence gives 0.
TEST(InterpolateAtIndex, LinearBetweenPointsAndHeldAtTheEnds) {
    struct Case {
        std::vector<float> values;
        float t;
        float expected;
    };
    const Case cases[] = {
        {{0, 4, 8}, 1.25f, 5.0f}, {{0, 4, 8}, 0.0f, 0.0f},  {{0, 4, 8}, 2.0f, 8.0f},
        {{0, 4, 8}, 3.5f, 8.0f},  {{0, 4, 8}, -1.0f, 0.0f}, {{5}, 0.7f, 5.0f},
        {{}, 0.5f, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(interpolateAtIndex(c.t, c.values), c.expected)
            << "t " << c.t << " over " << c.values.size() << " values";
    }
}

// A compared project over a few points.
struct Project {
    QVScale scale;
    std::vector<QVItems> items;
    std::vector<QVOptions> options;
};

// A response code with its option curve, one integer in thousandths per point.
struct CodedCurve {
    char code;
    std::vector<int32_t> curve;
};

// Scores are scaled by 1000 to the stored units, density needs at least as many entries as
// expectedScores, and the number of points is the number of scores.
Project project(int32_t subjects, const std::vector<float>& expectedScores,
                const std::vector<float>& density) {
    Project p;
    p.scale.numSubjects = subjects;
    p.scale.numEvalPoints = static_cast<int32_t>(expectedScores.size());
    for (std::size_t i = 0; i < expectedScores.size(); ++i) {
        p.scale.expectedScoreCurve[i] = 1000.0f * expectedScores[i];
        p.scale.scoreDensity[i] = density[i];
    }
    return p;
}

// The options are appended to p.options, and each one's position there is recorded in
// itemOptionIndex, so later items index past earlier ones. correctOption is always 0, and the
// standard errors, in thousandths, are set only as far as they are given.
void addItem(Project& p, const std::vector<CodedCurve>& options,
             const std::vector<int32_t>& standardErrors = {}) {
    QVItems item;
    item.numItemOptions = static_cast<int32_t>(options.size());
    item.correctOption = 0;
    for (std::size_t i = 0; i < standardErrors.size(); ++i) {
        item.expectedItemScoreSe[i] = standardErrors[i];
    }
    for (std::size_t k = 0; k < options.size(); ++k) {
        item.itemOptionIndex[k] = static_cast<int32_t>(p.options.size());
        QVOptions option;
        option.optionCode = options[k].code;
        for (std::size_t i = 0; i < options[k].curve.size(); ++i) {
            option.optionCurve[i] = options[k].curve[i];
        }
        p.options.push_back(option);
    }
    p.items.push_back(item);
}

// Group records are built in project order, so the reference is always group record 0.
DifStatistics compare(const std::vector<const Project*>& projects, int32_t numPoints) {
    std::vector<DifGroupRecords> groups;
    for (const Project* p : projects) {
        groups.push_back({p->scale, p->items, p->options});
    }
    return computeDifStatistics(groups, numPoints);
}

// Three points. The focal expected scores lie half a point above the
// reference's, so the last focal point is out of range and the others match
// positions 0.5 and 1.5, where the reference curve of 'A' is 0.3 and 0.6.
// The focal curve of 'A' exceeds it by 0.2 and 0.1, weighted by the focal
// density 1 and 2 over its sum 4: DIF 0.1.
const std::vector<float> referenceScores{1.0f, 2.0f, 3.0f};
const std::vector<float> shiftedScores{1.5f, 2.5f, 3.5f};
const std::vector<float> referenceDensity{1.0f, 1.0f, 2.0f};
const std::vector<float> focalDensity{1.0f, 2.0f, 1.0f};
const CodedCurve referenceA{'A', {200, 400, 800}};
const CodedCurve referenceB{'B', {800, 600, 200}};
const CodedCurve focalA{'A', {500, 700, 100}};
const CodedCurve focalB{'B', {500, 300, 900}};
// 'C' has no counterpart in any reference item, so it never pairs with a reference option.
const CodedCurve other{'C', {300, 300, 300}};

// The sizes follow the reference alone: five option values from the two items' two and three
// options, and one standard error per item.
TEST(DifStatistics, ReferenceAloneGivesZeros) {
    Project reference = project(50, referenceScores, referenceDensity);
    addItem(reference, {referenceA, referenceB}, {100, 200, 300});
    addItem(reference, {referenceA, referenceB, other});
    const DifStatistics result = compare({&reference}, 3);
    ASSERT_EQ(result.difValues.size(), 5u);
    ASSERT_EQ(result.difStandardErrors.size(), 2u);
    for (const float value : result.difValues) {
        EXPECT_EQ(value, 0.0f);
    }
    for (const float se : result.difStandardErrors) {
        EXPECT_EQ(se, 0.0f);
    }
}

TEST(DifStatistics, ShiftedFocalGroup) {
    Project reference = project(50, referenceScores, referenceDensity);
    addItem(reference, {referenceA, referenceB}, {100, 200, 300});
    Project focal = project(40, shiftedScores, focalDensity);
    addItem(focal, {focalA, focalB}, {100, 100, 100});
    const DifStatistics result = compare({&reference, &focal}, 3);

    // Focal group 1, item 0, option 'A'.
    EXPECT_NEAR(result.value(1, 0, 0), 0.1f, 1e-6f);
    // 'B': -0.2 and -0.1.
    EXPECT_NEAR(result.value(1, 0, 1), -0.1f, 1e-6f);
    // (0.2^2 * 1 + 0.1^2 * 2) over the reference density's sum 4.
    EXPECT_NEAR(result.value(0, 0, 0), std::sqrt(0.015f), 1e-6f);
    EXPECT_NEAR(result.value(0, 0, 1), std::sqrt(0.015f), 1e-6f);
    // The squared reference errors 0.025 and 0.065 at the matched
    // positions, plus the focal 0.01, weighted by the squared density.
    EXPECT_NEAR(result.standardError(1, 0), std::sqrt(0.035f + 0.075f * 4.0f) / 4.0f, 1e-6f);
    EXPECT_EQ(result.standardError(0, 0), 0.0f);
}

// The focal group equals the reference, so every match falls on a grid point and every difference
// is 0. Only the variance remains, with the reference and focal squared errors adding, hence the
// factor 2.
TEST(DifStatistics, IdenticalFocalProject) {
    const std::vector<int32_t> errors{100, 250, 150, 50};
    const std::vector<float> density{0.5f, 1.0f, 1.5f, 0.25f};
    Project reference = project(30, {1.0f, 1.8f, 2.9f, 3.5f}, density);
    addItem(reference, {{'A', {100, 300, 600, 900}}, {'B', {900, 700, 400, 100}}}, errors);
    addItem(reference, {{'1', {500, 200, 200, 100}}, {'2', {500, 800, 800, 900}}}, errors);
    const Project focal = reference;
    const DifStatistics result = compare({&reference, &focal}, 4);

    // For the first point: 2 × 0.1² × 0.5² = 0.005.
    double variance = 0.0;
    double densitySum = 0.0;
    for (std::size_t i = 0; i < density.size(); ++i) {
        const double se = errors[i] / 1000.0;
        variance += 2.0 * se * se * density[i] * density[i];
        densitySum += density[i];
    }
    for (int32_t j = 0; j < 2; ++j) {
        for (int32_t r = 0; r < 2; ++r) {
            EXPECT_EQ(result.value(1, j, r), 0.0f) << j << r;
            EXPECT_EQ(result.value(0, j, r), 0.0f) << j << r;
        }
        EXPECT_NEAR(result.standardError(1, j), std::sqrt(variance) / densitySum, 1e-6) << j;
    }
}

// Options pair by code, not position: reordering the focal options or putting 'C' first leaves 'A'
// and 'B' unchanged, and a code the focal item lacks gives 0 for that option and for its
// composite.
TEST(DifStatistics, OptionsArePairedByResponseCharacter) {
    Project reference = project(50, referenceScores, referenceDensity);
    addItem(reference, {referenceA, referenceB});
    const CodedCurve second1{'1', {100, 500, 900}};
    const CodedCurve second2{'2', {900, 500, 100}};
    addItem(reference, {second1, second2});

    struct Case {
        const char* name;
        std::vector<CodedCurve> focalOptions;
        float expectedA;
        float expectedB;
    };
    const Case cases[] = {
        {"same order", {focalA, focalB}, 0.1f, -0.1f},
        {"other order", {focalB, focalA}, 0.1f, -0.1f},
        {"one more option", {other, focalA, focalB}, 0.1f, -0.1f},
        {"no A", {focalB}, 0.0f, -0.1f},
        {"no B", {focalA}, 0.1f, 0.0f},
        {"neither", {other}, 0.0f, 0.0f},
    };
    // The second item's focal curves equal the reference's at the matched
    // positions: any option of the first item read in their place shows.
    const std::vector<CodedCurve> focalSecond{{'1', {300, 700, 0}}, {'2', {700, 300, 1000}}};
    // A fresh focal project is built for each case, so the second item's option indices shift with
    // the first item's option count; item 1's zero values show that they still resolve.
    for (const Case& c : cases) {
        Project focal = project(40, shiftedScores, focalDensity);
        addItem(focal, c.focalOptions);
        addItem(focal, focalSecond);
        const DifStatistics result = compare({&reference, &focal}, 3);
        EXPECT_NEAR(result.value(1, 0, 0), c.expectedA, 1e-6f) << c.name;
        EXPECT_NEAR(result.value(1, 0, 1), c.expectedB, 1e-6f) << c.name;
        // The composite is √0.015 when the option paired, and exactly 0 when it did not.
        EXPECT_NEAR(result.value(0, 0, 0), c.expectedA == 0.0f ? 0.0f : std::sqrt(0.015f), 1e-6f)
            << c.name;
        EXPECT_NEAR(result.value(0, 0, 1), c.expectedB == 0.0f ? 0.0f : std::sqrt(0.015f), 1e-6f)
            << c.name;
        EXPECT_NEAR(result.value(1, 1, 0), 0.0f, 1e-6f) << c.name;
        EXPECT_NEAR(result.value(1, 1, 1), 0.0f, 1e-6f) << c.name;
    }
}

TEST(DifStatistics, PointsOutsideTheReferenceRangeAddNothing) {
    Project reference = project(50, referenceScores, referenceDensity);
    addItem(reference, {referenceA}, {100, 200, 300});
    // Only the middle point lies within 1 ... 3; it matches position 0.5.
    Project focal = project(40, {0.5f, 1.5f, 3.5f}, focalDensity);
    addItem(focal, {{'A', {900, 500, 0}}}, {500, 100, 500});
    const DifStatistics result = compare({&reference, &focal}, 3);
    // At position 0.5 reference 'A' reads 0.3, against focal 0.5: a difference of 0.2, times the
    // middle density 2, over 4.
    EXPECT_NEAR(result.value(1, 0, 0), 0.2f * 2.0f / 4.0f, 1e-6f);
    // The squared difference 0.04, weighted the same way, before the square root.
    EXPECT_NEAR(result.value(0, 0, 0), std::sqrt(0.04f * 2.0f / 4.0f), 1e-6f);
    // The squared reference error at 0.5 is 0.025, plus the focal 0.01 at the middle point, giving
    // 0.035, times the squared density 4.
    EXPECT_NEAR(result.standardError(1, 0), std::sqrt(0.035f * 4.0f) / 4.0f, 1e-6f);
}

TEST(DifStatistics, MatchedReferenceProportionIsClippedToZeroOne) {
    struct Case {
        int32_t referenceCurve;
        int32_t focalCurve;
        float expected;
    };
    const Case cases[] = {
        {1200, 1000, 0.0f},
        {1200, 900, -0.1f},
        {-100, 0, 0.0f},
        {-100, 100, 0.1f},
    };
    for (const Case& c : cases) {
        Project reference = project(50, referenceScores, referenceDensity);
        const int32_t r = c.referenceCurve;
        const int32_t f = c.focalCurve;
        addItem(reference, {{'A', {r, r, r}}});
        Project focal = project(40, referenceScores, referenceDensity);
        addItem(focal, {{'A', {f, f, f}}});
        const DifStatistics result = compare({&reference, &focal}, 3);
        EXPECT_NEAR(result.value(1, 0, 0), c.expected, 1e-6f) << r << " against " << f;
        EXPECT_NEAR(result.value(0, 0, 0), std::fabs(c.expected), 1e-6f) << r << " against " << f;
    }
}

// Swapping the two focal groups swaps their own values and standard errors and leaves the
// composite unchanged.
TEST(DifStatistics, CompositeDoesNotDependOnTheOrderOfTheFocalGroups) {
    Project reference = project(50, referenceScores, referenceDensity);
    addItem(reference, {referenceA, referenceB}, {100, 200, 300});
    Project shifted = project(40, shiftedScores, focalDensity);
    addItem(shifted, {focalA, focalB}, {100, 100, 100});
    Project other = project(90, {1.0f, 2.2f, 2.8f}, {0.5f, 1.5f, 0.5f});
    addItem(other, {{'B', {700, 500, 300}}, {'A', {300, 500, 700}}}, {150, 120, 110});

    const DifStatistics forward = compare({&reference, &shifted, &other}, 3);
    const DifStatistics backward = compare({&reference, &other, &shifted}, 3);
    // The weights are the focal densities pooled by their numbers of subjects.
    const float pooled0 = (40.0f * 1.0f + 90.0f * 0.5f) / 130.0f;
    const float pooled1 = (40.0f * 2.0f + 90.0f * 1.5f) / 130.0f;
    // With a second focal group, the shifted group's own value is weighted by the pooled densities
    // instead of its own 1 and 2.
    EXPECT_NEAR(forward.value(1, 0, 0), (0.2f * pooled0 + 0.1f * pooled1) / 4.0f, 1e-6f);
    for (int32_t r = 0; r < 2; ++r) {
        EXPECT_GT(forward.value(0, 0, r), 0.0f) << r;
        EXPECT_NEAR(forward.value(0, 0, r), backward.value(0, 0, r), 1e-6f) << r;
        EXPECT_FLOAT_EQ(forward.value(1, 0, r), backward.value(2, 0, r)) << r;
        EXPECT_FLOAT_EQ(forward.value(2, 0, r), backward.value(1, 0, r)) << r;
    }
    EXPECT_FLOAT_EQ(forward.standardError(1, 0), backward.standardError(2, 0));
    EXPECT_FLOAT_EQ(forward.standardError(2, 0), backward.standardError(1, 0));
}

// The flags give whether the focal or composite values must be exactly zero. A reference density
// that sums to 0 or is not finite zeroes only the composite, a focal density summing to 0 zeroes
// only that group, and a group without subjects zeroes both. Every value must stay finite.
TEST(DifStatistics, UnusableDensitiesOrNoSubjectsGiveZero) {
    const float infinity = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        std::vector<float> referenceDensity;
        int32_t focalSubjects;
        std::vector<float> focalDensity;
        bool focalZero;
        bool compositeZero;
    };
    const Case cases[] = {
        {"reference density sums to 0", {0, 0, 0}, 40, focalDensity, false, true},
        {"reference density not finite", {1, infinity, 1}, 40, focalDensity, false, true},
        {"focal density sums to 0", referenceDensity, 40, {1, -1, 0}, true, false},
        {"focal group without subjects", referenceDensity, 0, focalDensity, true, true},
    };
    for (const Case& c : cases) {
        Project reference = project(50, referenceScores, c.referenceDensity);
        addItem(reference, {referenceA, referenceB}, {100, 200, 300});
        Project focal = project(c.focalSubjects, shiftedScores, c.focalDensity);
        addItem(focal, {focalA, focalB}, {100, 100, 100});
        const DifStatistics result = compare({&reference, &focal}, 3);
        for (int32_t r = 0; r < 2; ++r) {
            EXPECT_EQ(result.value(1, 0, r) == 0.0f, c.focalZero) << c.name;
            EXPECT_EQ(result.value(0, 0, r) == 0.0f, c.compositeZero) << c.name;
            EXPECT_TRUE(std::isfinite(result.value(0, 0, r))) << c.name;
            EXPECT_TRUE(std::isfinite(result.value(1, 0, r))) << c.name;
        }
        // The focal standard error is zero in exactly the cases where the focal values are.
        EXPECT_EQ(result.standardError(1, 0) == 0.0f, c.focalZero) << c.name;
    }
}

} // namespace
