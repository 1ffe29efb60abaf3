/*
 * Tests three axis routines. scaleToDecade multiplies a value by powers of ten into a given decade
 * and reports the factor that restores it. niceAxisTicks picks evenly stepped ticks and a count of
 * label decimals for a range. setupTraitAxis fills a TraitAxis (caption, ticks, reference marks, x
 * values) from a QVScale for one display variable. Tick tables are run with their two ends in
 * either order. Extreme, subnormal and non-finite ranges are checked for a bounded tick count,
 * finite ascending ticks and no more decimals than a float carries.
 */
#include "plots/core/axes.h"

#include "project/format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <vector>

namespace {

constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// The values array has AxisTicks::capacity slots; only the first count of them are ticks.
std::vector<float> tickValues(const AxisTicks& ticks) {
    return {ticks.values.begin(), ticks.values.begin() + ticks.count};
}

// Asserting the count first stops the loop from reading past the expected vector.
void expectTicks(const AxisTicks& ticks, const std::vector<float>& expected, int32_t decimals) {
    ASSERT_EQ(ticks.count, static_cast<int32_t>(expected.size()));
    for (int32_t i = 0; i < ticks.count; ++i) {
        EXPECT_FLOAT_EQ(ticks.values[i], expected[i]) << "tick " << i;
    }
    EXPECT_EQ(ticks.decimals, decimals);
}

// Each tick is computed from first rather than by adding step repeatedly, so rounding does not
// build up. For example, evenTicks(0, 2, 7) gives 0, 2, ... 12.
std::vector<float> evenTicks(float first, float step, int count) {
    std::vector<float> values;
    for (int i = 0; i < count; ++i) {
        values.push_back(first + step * static_cast<float>(i));
    }
    return values;
}

// Decade n runs from 10^(n-1) to 10^n with both ends kept, so 1 and 10 stay put in decade 1. The
// multiplier restores the original: 35 becomes 3.5 with 10, and 0.84 becomes 8.4 with 0.1. Zero
// and negative zero stay unchanged, with 1.
TEST(ScaleToDecade, BringsPositiveValuesIntoTheDecadeBySinglePrecisionSteps) {
    struct Case {
        float value;
        int32_t n;
        float scaled;
        float multiplier;
    };
    const Case cases[] = {
        {35.0f, 1, 3.5f, 10.0f},   {900.0f, 1, 9.0f, 100.0f},   {10.0f, 1, 10.0f, 1.0f},
        {1.0f, 1, 1.0f, 1.0f},     {0.84f, 1, 8.4f, 0.1f},      {2.5f, 2, 25.0f, 0.1f},
        {250.0f, 3, 250.0f, 1.0f}, {1234.0f, 3, 123.4f, 10.0f}, {0.0f, 2, 0.0f, 1.0f},
        {-0.0f, 2, -0.0f, 1.0f},
    };
    for (const Case& c : cases) {
        float value = c.value;
        // The starting value of -7 shows that the call sets the multiplier rather than keeping
        // what it was given.
        float multiplier = -7.0f;
        scaleToDecade(value, c.n, multiplier);
        EXPECT_FLOAT_EQ(value, c.scaled) << c.value << " into decade " << c.n;
        EXPECT_FLOAT_EQ(multiplier, c.multiplier) << c.value << " into decade " << c.n;
    }
}

// Because each step is a float multiplication, the result lands between 10 and 100 with a factor
// of 1e-4, as the name says, rather than at 10 after three steps.
TEST(ScaleToDecade, TheFloatNearestAHundredthTakesFourMultiplications) {
    float value = 0.01f;
    float multiplier = 1.0f;
    scaleToDecade(value, 2, multiplier);
    EXPECT_GE(value, 10.0f);
    EXPECT_LT(value, 100.0f);
    EXPECT_FLOAT_EQ(multiplier, 1.0e-4f);
}

TEST(ScaleToDecade, ValuesThatCannotReachTheDecadeAreLeftAlone) {
    // NaN is compared with isnan, since NaN never equals itself; the other starts must come back
    // exactly.
    for (float start : {-5.0f, -inf, inf, nan}) {
        float value = start;
        float multiplier = -7.0f;
        scaleToDecade(value, 2, multiplier);
        EXPECT_EQ(multiplier, 1.0f) << start;
        if (std::isnan(start)) {
            EXPECT_TRUE(std::isnan(value));
        } else {
            EXPECT_EQ(value, start);
        }
    }
}

// A range and the ticks it gives, its ends in either order.
struct TickCase {
    float minimum;
    float maximum;
    std::vector<float> ticks;
    int32_t decimals;
};

// Each case is run with its ends as given and then exchanged, so niceAxisTicks must not depend on
// their order. The second trace stacks on the first, so a failure on the exchanged run shows both.
void expectTickCases(std::span<const TickCase> cases) {
    for (const TickCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minimum << " .. " << c.maximum);
        expectTicks(niceAxisTicks(c.minimum, c.maximum), c.ticks, c.decimals);
        SCOPED_TRACE("exchanged");
        expectTicks(niceAxisTicks(c.maximum, c.minimum), c.ticks, c.decimals);
    }
}

// Three worked examples. 0..9 gives ten steps of 1. 0..10 gives steps of 2 ending at 12, past the
// maximum. 0.37..48.2 starts below the minimum at 0 with steps of 10. The last few rows show
// one-point and fine ranges: 1..1 gives the single tick 1, but 2.5..2.5 gives 2.0 and 2.1 with one
// decimal, and 0..0.05 steps by 0.01 with three decimals.
TEST(NiceAxisTicks, WorkedExamples) {
    const TickCase cases[] = {
        {0.0f, 9.0f, evenTicks(0.0f, 1.0f, 10), 0},
        {1.0f, 7.0f, evenTicks(1.0f, 1.0f, 7), 0},
        {-3.0f, 3.0f, evenTicks(-3.0f, 1.0f, 7), 0},
        {1.0f, 1.0f, {1.0f}, 0},
        {0.0f, 10.0f, evenTicks(0.0f, 2.0f, 7), 0},
        {0.0f, 50.0f, evenTicks(0.0f, 10.0f, 7), 0},
        {0.37f, 48.2f, evenTicks(0.0f, 10.0f, 6), 0},
        {12.0f, 47.0f, evenTicks(10.0f, 5.0f, 9), 0},
        {7.3f, 12.1f, evenTicks(7.0f, 1.0f, 7), 0},
        {23.75f, 31.25f, evenTicks(23.0f, 1.0f, 10), 0},
        {100.0f, 1000.0f, evenTicks(0.0f, 200.0f, 7), 0},
        {-12.5f, -2.5f, evenTicks(-14.0f, 2.0f, 7), 0},
        {1.5f, 5.0f, evenTicks(1.5f, 0.5f, 9), 1},
        {-1.5f, 2.0f, evenTicks(-2.0f, 0.5f, 10), 1},
        {0.0f, 0.84f, evenTicks(0.0f, 0.2f, 6), 1},
        {2.5f, 2.5f, {2.0f, 2.1f}, 1},
        {0.0f, 0.05f, evenTicks(0.0f, 0.01f, 7), 3},
    };
    expectTickCases(cases);
}

TEST(NiceAxisTicks, AnEndThatIsNotFiniteIsLeftOutOfTheRange) {
    struct Case {
        float minimum;
        float maximum;
        float sameAsMinimum;
        float sameAsMaximum;
    };
    const Case cases[] = {
        {nan, 4.5f, 4.5f, 4.5f},    {0.0f, inf, 0.0f, 0.0f}, {-inf, 0.84f, 0.84f, 0.84f},
        {0.84f, nan, 0.84f, 0.84f}, {inf, -inf, 0.0f, 0.0f}, {nan, nan, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        const AxisTicks ticks = niceAxisTicks(c.minimum, c.maximum);
        const AxisTicks expected = niceAxisTicks(c.sameAsMinimum, c.sameAsMaximum);
        EXPECT_EQ(tickValues(ticks), tickValues(expected)) << c.minimum << " .. " << c.maximum;
        EXPECT_EQ(ticks.decimals, expected.decimals);
    }
}

// Ranges far from any plot's: each ends with 1 to 20 finite ticks that start
// at or below the minimum.
TEST(NiceAxisTicks, EveryFiniteRangeEndsWithinTheTickRoom) {
    const float largest = std::numeric_limits<float>::max();
    const float tiniest = std::numeric_limits<float>::denorm_min();
    // The rows cover three hard spans. The full float span overflows when its ends are subtracted.
    // Subnormal ends are denorm_min and its negatives. At 1.0e8 floats are 8 apart, so 1.0e8 + 16
    // lies only two steps on.
    const std::pair<float, float> ranges[] = {
        {-largest, largest},          {largest, largest},
        {-largest, -largest / 2},     {0.0f, tiniest},
        {tiniest, tiniest},           {1.0e8f, 1.0e8f + 16.0f},
        {1.0e30f, 1.0e30f + 1.0e24f}, {-1.0e-30f, 1.0e-30f},
        {123456.7f, 123456.8f},
    };
    for (const auto& [minimum, maximum] : ranges) {
        const AxisTicks ticks = niceAxisTicks(minimum, maximum);
        ASSERT_GE(ticks.count, 1) << minimum << " .. " << maximum;
        ASSERT_LE(ticks.count, AxisTicks::capacity) << minimum << " .. " << maximum;
        // The first tick must not start above the range.
        EXPECT_LE(ticks.values[0], minimum) << minimum << " .. " << maximum;
        EXPECT_GE(ticks.decimals, 0);
        for (float value : tickValues(ticks)) {
            EXPECT_FALSE(std::isnan(value)) << minimum << " .. " << maximum;
        }
    }
}

// A range whose step cannot move the ticks on, at their magnitude or below the smallest
// normal float, is no range; where even its step is lost one tick is left, which the
// drawing gives a unit range.
TEST(NiceAxisTicks, RangesNoStepCanCoverTakeTheRuleOfNoRange) {
    // The first two rows give the single tick -1, and the next two give 0 and 1. The rows near 1,
    // 1000, 2^24 (where floats are 2 apart, so 16777218 is the next one) and -3e38 give two ticks,
    // the first at the minimum: 1 and 1.1, 1000 and 1001, 16777216 and 16877216.
    const TickCase cases[] = {
        {-6.6e-42f, -6.6e-42f, {-1.0f}, 0},
        {-6.6e-42f, 0.0f, {-1.0f}, 0},
        {0.0f, 1.0e-40f, {0.0f, 1.0f}, 0},
        {0.0f, std::numeric_limits<float>::min(), {0.0f, 1.0f}, 0},
        {1.0f, std::nextafter(1.0f, 2.0f), {1.0f, 1.1f}, 1},
        {1000.0f, std::nextafter(1000.0f, 2000.0f), {1000.0f, 1001.0f}, 0},
        {16777216.0f, 16777218.0f, {16777216.0f, 16877216.0f}, 0},
        {-3.0e38f, 3.0e38f, {-3.0e38f, -3.0e38f + 1.0e36f}, 0},
    };
    expectTickCases(cases);
}

// Digits past the ninth significant one of the largest tick are not carried by a float.
int32_t decimalsAFloatCarries(const AxisTicks& ticks) {
    float largest = 0.0f;
    for (float value : tickValues(ticks)) {
        largest = std::max(largest, std::fabs(value));
    }
    if (largest == 0.0f || !std::isfinite(largest)) {
        return 0;
    }
    // Worked example: a largest tick of 123456.8 has floor(log10) 5, so 8 - 5 = 3 decimals. For
    // magnitudes from 1e9 upward the result is negative, and an all-zero or non-finite set gives
    // 0.
    return 8 - static_cast<int32_t>(std::floor(std::log10(largest)));
}

TEST(NiceAxisTicks, TicksOfAnyRangeAreFiniteAscendingAndNoFinerThanAFloat) {
    const float largest = std::numeric_limits<float>::max();
    const float tiniest = std::numeric_limits<float>::denorm_min();
    // These add to the earlier ranges: one that runs from a subnormal to 40, one that ends at the
    // largest float, and two negative ones.
    const std::pair<float, float> ranges[] = {
        {-largest, largest},        {largest, largest},       {-largest, -largest / 2},
        {3.3e38f, largest},         {0.0f, tiniest},          {tiniest, tiniest},
        {-6.6e-42f, 40.0f},         {1.0e8f, 1.0e8f + 16.0f}, {1.0e30f, 1.0e30f + 1.0e24f},
        {-1.0e-30f, 1.0e-30f},      {1.0e-30f, 2.0e-30f},     {123456.7f, 123456.8f},
        {16777212.0f, 16777220.0f}, {-0.7f, -0.05f},          {-1.96595693f, -0.165149689f},
    };
    for (const auto& [minimum, maximum] : ranges) {
        SCOPED_TRACE(testing::Message() << minimum << " .. " << maximum);
        const AxisTicks ticks = niceAxisTicks(minimum, maximum);
        ASSERT_GE(ticks.count, 1);
        ASSERT_LE(ticks.count, AxisTicks::capacity);
        for (int32_t i = 0; i < ticks.count; ++i) {
            EXPECT_TRUE(std::isfinite(ticks.values[i])) << "tick " << i;
            if (i > 0) {
                // Strictly ascending: no two ticks may collapse to the same float.
                EXPECT_GT(ticks.values[i], ticks.values[i - 1]) << "tick " << i;
            }
        }
        EXPECT_GE(ticks.decimals, 0);
        // Clamped at 0, because decimalsAFloatCarries goes negative for large ticks while decimals
        // never does.
        EXPECT_LE(ticks.decimals, std::max(decimalsAFloatCarries(ticks), 0));
    }
}

// n must be at least 2, since t divides by n - 1. Traits step evenly from first to last. Scores
// follow 2.5 + 35 t^2 from 2.5 to 37.5. Arc lengths run from 0 to 6.
QVScale scaleWithGrids(float traitFirst, float traitLast, int32_t n) {
    QVScale scale;
    scale.scoreLabel = "Test";
    for (int32_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n - 1);
        scale.traitValues[i] = traitFirst + (traitLast - traitFirst) * t;
        scale.scoreValues[i] = 2.5f + 35.0f * t * t;
        scale.arcLengthValues[i] = 6.0f * t;
    }
    // Setting the last point exactly guards against the interpolation rounding away from
    // traitLast.
    scale.traitValues[n - 1] = traitLast;
    scale.traitReferenceValues = {-1.64f, -0.67f, 0.0f, 0.67f, 1.64f};
    scale.scoreReferenceValues = {5.0f, 12.0f, 20.0f, 28.0f, 35.0f};
    scale.arcLengthReferenceValues = {0.5f, 1.5f, 3.0f, 4.5f, 5.5f};
    return scale;
}

std::vector<std::string> tickLabels(const AxisTicks& ticks) {
    std::vector<std::string> labels;
    for (float value : tickValues(ticks)) {
        // Each label uses the decimals chosen with the ticks, as a drawn axis would.
        labels.push_back(formatFixed(value, ticks.decimals));
    }
    return labels;
}

TEST(SetupTraitAxis, TraitTicksSpreadTheWholeUnitsOfTheRangeFromTheFirstPoint) {
    struct Case {
        float first;
        float last;
        std::vector<std::string> labels;
    };
    // The tick count is the whole part of the range, with ticks evenly spaced from the first point
    // to the last. For -3..3 the range is 6, giving six ticks 1.2 apart. A range just under 6
    // gives five ticks 1.5 apart. 4.66 gives four ticks. The count is clamped between 2 and the
    // tick room.
    const Case cases[] = {
        {-3.0f, 3.0f, {"-3.0", "-1.8", "-0.6", "0.6", "1.8", "3.0"}},
        {-3.0f, std::nextafter(3.0f, 0.0f), {"-3.0", "-1.5", "0.0", "1.5", "3.0"}},
        {-2.5f, 2.5f, {"-2.5", "-1.2", "0.0", "1.2", "2.5"}},
        {-2.33f, 2.33f, {"-2.3", "-0.7", "0.7", "2.3"}},
        // Held to two ticks below a range of 2 and to the tick room above 20.
        {-0.75f, 0.75f, {"-0.7", "0.7"}},
        {0.5f, 0.5f, {"0.5", "0.5"}},
        {-15.0f, 15.0f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " .. " << c.last);
        const QVScale scale = scaleWithGrids(c.first, c.last, 51);
        int32_t displayVariable = 0;
        TraitAxis axis;
        ASSERT_TRUE(setupTraitAxis(displayVariable, scale, 51, axis));
        EXPECT_EQ(displayVariable, 0);
        EXPECT_EQ(axis.caption, "Std. Normal Latent Trait");
        EXPECT_EQ(axis.ticks.decimals, 1);
        // Compared exactly: the first tick is the first grid value itself.
        EXPECT_EQ(axis.ticks.values[0], c.first);
        if (c.labels.empty()) {
            ASSERT_EQ(axis.ticks.count, AxisTicks::capacity);
            EXPECT_FLOAT_EQ(axis.ticks.values[AxisTicks::capacity - 1], c.last);
        } else {
            EXPECT_EQ(tickLabels(axis.ticks), c.labels);
        }
        EXPECT_EQ(axis.referenceMarks, scale.traitReferenceValues);
        EXPECT_EQ(axis.xValues,
                  std::vector<float>(scale.traitValues.begin(), scale.traitValues.begin() + 51));
    }
    const QVScale scale = scaleWithGrids(-2.33f, 2.33f, 51);
    int32_t displayVariable = 0;
    TraitAxis axis;
    setupTraitAxis(displayVariable, scale, 51, axis);
    // With four ticks over 4.66 the step is 1.5533, so the second tick, labelled "-0.7" above, is
    // -2.33 + 1.5533 = -0.7767, and the last is 2.33.
    EXPECT_NEAR(axis.ticks.values[1], -0.7767f, 1e-4f);
    EXPECT_FLOAT_EQ(axis.ticks.values[3], 2.33f);
}

// Grid ends whose range no float holds still give ticks inside the range.
TEST(SetupTraitAxis, TraitTicksOfTheWidestGridsAreFinite) {
    // The grid is computed in double, because 2 * largest overflows a float. The range between its
    // ends is beyond any float, yet the ticks must stay finite, strictly ascending and end on both
    // grid ends.
    const double largest = std::numeric_limits<float>::max();
    QVScale scale;
    for (int32_t i = 0; i < 51; ++i) {
        scale.traitValues[i] = static_cast<float>(-largest + 2.0 * largest * i / 50.0);
    }
    int32_t displayVariable = 0;
    TraitAxis axis;
    ASSERT_TRUE(setupTraitAxis(displayVariable, scale, 51, axis));
    ASSERT_EQ(axis.ticks.count, AxisTicks::capacity);
    EXPECT_EQ(axis.ticks.values[0], scale.traitValues[0]);
    for (int32_t i = 1; i < axis.ticks.count; ++i) {
        EXPECT_TRUE(std::isfinite(axis.ticks.values[i])) << "tick " << i;
        EXPECT_GT(axis.ticks.values[i], axis.ticks.values[i - 1]) << "tick " << i;
    }
    EXPECT_FLOAT_EQ(axis.ticks.values[AxisTicks::capacity - 1], scale.traitValues[50]);
}

TEST(SetupTraitAxis, ScoreRestScoreAndArcLengthAxesTakeNiceTicksOverTheirGrids) {
    const QVScale scale = scaleWithGrids(-3.0f, 3.0f, 31);
    struct Case {
        int32_t displayVariable;
        const char* caption;
        const PointFloats& grid;
        const std::array<float, 5>& references;
        std::vector<float> ticks;
    };
    // Display variables 1 and 2 share the score grid and its references, differing only in
    // caption. The score grid runs from 2.5 to 37.5 and is ticked 0 to 40 by 5. The arc-length
    // grid runs from 0 to 6 and is ticked by 1.
    const Case cases[] = {
        {1, "Test Score", scale.scoreValues, scale.scoreReferenceValues, evenTicks(0.0f, 5.0f, 9)},
        {2, "Test Rest Score", scale.scoreValues, scale.scoreReferenceValues,
         evenTicks(0.0f, 5.0f, 9)},
        {3, "Arc Length", scale.arcLengthValues, scale.arcLengthReferenceValues,
         evenTicks(0.0f, 1.0f, 7)},
    };
    for (const Case& c : cases) {
        int32_t displayVariable = c.displayVariable;
        TraitAxis axis;
        ASSERT_TRUE(setupTraitAxis(displayVariable, scale, 31, axis));
        EXPECT_EQ(displayVariable, c.displayVariable);
        EXPECT_EQ(axis.caption, c.caption);
        expectTicks(axis.ticks, c.ticks, 0);
        EXPECT_EQ(axis.referenceMarks, c.references);
        EXPECT_EQ(axis.xValues, std::vector<float>(c.grid.begin(), c.grid.begin() + 31));
    }
}

TEST(SetupTraitAxis, AnUnknownDisplayVariableFallsBackToTheTraitAxis) {
    const QVScale scale = scaleWithGrids(-2.5f, 2.5f, 51);
    int32_t traitVariable = 0;
    TraitAxis traitAxis;
    setupTraitAxis(traitVariable, scale, 51, traitAxis);
    // Variables -1, 4 and 13 each fail. The call returns false, resets the variable to 0 and
    // overwrites every field, including the caption and x values set beforehand.
    for (int32_t requested : {-1, 4, 13}) {
        int32_t displayVariable = requested;
        TraitAxis axis;
        axis.caption = "Test Score";
        axis.xValues.assign(3, 7.0f);
        EXPECT_FALSE(setupTraitAxis(displayVariable, scale, 51, axis)) << requested;
        EXPECT_EQ(displayVariable, 0);
        EXPECT_EQ(axis.caption, traitAxis.caption);
        EXPECT_EQ(tickValues(axis.ticks), tickValues(traitAxis.ticks));
        EXPECT_EQ(axis.referenceMarks, traitAxis.referenceMarks);
        EXPECT_EQ(axis.xValues, traitAxis.xValues);
    }
}

TEST(SetupTraitAxis, PointsBeyondTheStoredGridReadAsMissing) {
    const QVScale scale = scaleWithGrids(-3.0f, 3.0f, limits::maxEvalPoints);
    int32_t displayVariable = 3;
    TraitAxis axis;
    // Variable 3 is arc length. Asking for one point more than the stored grid holds adds an x of
    // -1.0e10, and the ticks reach down to cover it.
    ASSERT_TRUE(setupTraitAxis(displayVariable, scale, limits::maxEvalPoints + 1, axis));
    ASSERT_EQ(axis.xValues.size(), static_cast<std::size_t>(limits::maxEvalPoints + 1));
    EXPECT_EQ(axis.xValues.back(), -1.0e10f);
    EXPECT_LE(axis.ticks.values[0], -1.0e10f);

    displayVariable = 0;
    // With zero points there are no x values, and the axis still gets two ticks.
    ASSERT_TRUE(setupTraitAxis(displayVariable, scale, 0, axis));
    EXPECT_TRUE(axis.xValues.empty());
    EXPECT_EQ(axis.ticks.count, 2);
}

} // namespace
