/*
 * Tests the analysis-option helpers: sample-size-based suggestions for the grid limits and
 * smoothing, the parsing and checking of the four option texts, and the evaluation grid. The
 * table-driven tests loop over their cases and stream the case into each failure message, so a
 * failure names the input that caused it.
 */
#include "estimation/core/analysis_options.h"

#include "project/format.h"

#include <gtest/gtest.h>

namespace {

TEST(SuggestOptions, LimitsGrowWithTheSample) {
    struct Case {
        int32_t numSubjects;
        const char* lower;
        const char* upper;
        const char* smoothing;
    };
    // Each case is a threshold sample size paired with the size just above it. The limits widen by
    // 0.5 past 100, 1000 and 10000 subjects, while the smoothing stays the same across each pair.
    const Case cases[] = {
        {100, "-2.0", "2.0", "0.43"},   {101, "-2.5", "2.5", "0.43"},
        {1000, "-2.5", "2.5", "0.27"},  {1001, "-3.0", "3.0", "0.27"},
        {10000, "-3.0", "3.0", "0.17"}, {10001, "-3.5", "3.5", "0.17"},
    };
    for (const Case& c : cases) {
        const SuggestedOptions s = suggestOptions(c.numSubjects);
        EXPECT_EQ(formatFixed(s.lowerLimit, 1), c.lower) << c.numSubjects;
        EXPECT_EQ(formatFixed(s.upperLimit, 1), c.upper) << c.numSubjects;
        EXPECT_EQ(formatFixed(s.smoothing, 2), c.smoothing) << c.numSubjects;
    }
    // The 0.43 shown for 100 subjects is the two-decimal rounding of about 0.4379.
    EXPECT_NEAR(suggestOptions(100).smoothing, 0.4379f, 1e-4f);
}

TEST(CheckAnalysisOptions, RefusesWhatCannotBeAnalysed) {
    struct Case {
        const char* points;
        const char* smoothing;
        const char* lower;
        const char* upper;
        const char* message; // nullptr: accepted
    };
    // Between 3 and 101 display values are accepted. Empty text counts as a non-positive count,
    // and unparsable smoothing counts as non-positive. Trailing text after a number, as in "0.43x"
    // and "2x", is accepted, and a huge negative lower limit is refused with the limits message.
    const Case cases[] = {
        {"51", "0.43", "-2.0", "2.0", nullptr},
        {"101", "0.43", "-2.0", "2.0", nullptr},
        {"3", "0.43", "-2.0", "2.0", nullptr},
        {"0", "0.43", "-2.0", "2.0", "Number of display values is not positive."},
        {"", "0.43", "-2.0", "2.0", "Number of display values is not positive."},
        {"102", "0.43", "-2.0", "2.0", "Number of display values > 101"},
        {"2", "0.43", "-2.0", "2.0", "Number of display values is less than 3."},
        {"51", "0", "-2.0", "2.0", "Smoothing parameter is not positive."},
        {"51", "-0.5", "-2.0", "2.0", "Smoothing parameter is not positive."},
        {"51", "abc", "-2.0", "2.0", "Smoothing parameter is not positive."},
        {"51", "1e60", "-2.0", "2.0", "Smoothing parameter is too large."},
        {"51", "0.43x", "-2", "2x", nullptr},
        {"51", "0.43", "2.0", "-2.0", "Lower limit must be below upper limit."},
        {"51", "0.43", "1", "1", "Lower limit must be below upper limit."},
        {"51", "0.43", "-1e60", "2", "Lower limit must be below upper limit."},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> message =
            checkAnalysisOptions(readAnalysisOptions({c.points, c.smoothing, c.lower, c.upper}));
        if (c.message == nullptr) {
            // gtest evaluates the streamed text only when the expectation fails, and that happens
            // only when message has a value, so the dereference never reads an empty optional.
            EXPECT_FALSE(message.has_value()) << c.points << " " << c.smoothing << ": " << *message;
        } else {
            // value_or makes a wrongly accepted case fail with the text "accepted" instead of
            // throwing.
            EXPECT_EQ(message.value_or("accepted"), c.message) << c.points << " " << c.smoothing;
        }
    }
}

TEST(ReadAnalysisOptions, UsesTheTextShown) {
    // A leading blank and a plus sign are accepted.
    const AnalysisOptions options = readAnalysisOptions({" 51", "0.43", "-2.5", "+2.5"});
    EXPECT_EQ(options.numEvalPoints, 51);
    EXPECT_EQ(options.smoothing, 0.43f);
    EXPECT_EQ(options.lowerLimit, -2.5f);
    EXPECT_EQ(options.upperLimit, 2.5f);
}

TEST(EvaluationPoints, EvenGridWithAnExactZero) {
    // With 51 points from -2 to 2 the step is 0.08, so point 25 is exactly 0; the last point only
    // has to match 2 within 1e-6.
    const std::vector<float> points = evaluationPoints(51, -2.0f, 2.0f);
    ASSERT_EQ(points.size(), 51u);
    EXPECT_EQ(points[0], -2.0f);
    EXPECT_EQ(points[25], 0.0f);
    EXPECT_NEAR(points[50], 2.0f, 1e-6f);
    for (std::size_t i = 1; i < points.size(); ++i) {
        EXPECT_NEAR(points[i] - points[i - 1], 0.08f, 1e-6f);
    }
    // With 50 points the step is 4/49, and 0 falls between points 24 and 25.
    const std::vector<float> even = evaluationPoints(50, -2.0f, 2.0f);
    for (float x : even) {
        EXPECT_NE(x, 0.0f) << "no point at 0 with 50 points";
    }
}

} // namespace
