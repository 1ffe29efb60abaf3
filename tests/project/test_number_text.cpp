/*
 * Tests reading integers and weights from text. textToInt skips leading whitespace, takes one sign
 * and then digits, and stops at the first other character. It gives 0 when no digit follows and
 * clamps values beyond int32 to its ends. indexFromNumberText gives the number less one, but keeps
 * the int32 minimum instead of wrapping past it. weightFromText reads decimal floats and gives 0
 * for text, hex, NaN, infinity or a value too small for a float, but gives no value at all for one
 * too large.
 */
#include "project/number_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

namespace {

constexpr int32_t int32Max = std::numeric_limits<int32_t>::max();
constexpr int32_t int32Min = std::numeric_limits<int32_t>::min();

TEST(TextToInt, ReadsAsTheRuntimeDoes) {
    struct Case {
        const char* text;
        int32_t value;
    };
    const Case cases[] = {
        {"12", 12},
        {"  7x", 7},
        {"\t-3", -3},
        {"+4", 4},
        {"", 0},
        {"abc", 0},
        {"- 3", 0},
        {"0", 0},
        {"007", 7},
        {"99999999999", int32Max},
        {"-99999999999", int32Min},
        {"2147483647", int32Max},
        {"-2147483648", int32Min},
        {"12 34", 12},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(textToInt(c.text), c.value) << '"' << c.text << '"';
    }
}

TEST(TextToInt, IndexIsTheNumberLessOneWithoutOverflow) {
    EXPECT_EQ(indexFromNumberText("1"), 0);
    EXPECT_EQ(indexFromNumberText("10"), 9);
    EXPECT_EQ(indexFromNumberText("0"), -1);
    EXPECT_EQ(indexFromNumberText(""), -1);
    EXPECT_EQ(indexFromNumberText("-5"), -6);
    EXPECT_EQ(indexFromNumberText("-2147483648"), int32Min);
}

TEST(WeightFromText, ReadsNumbersAndGivesZeroForText) {
    struct Case {
        const char* text;
        float value;
    };
    // An exponent with no digits is left unread, so "2e" and "2e+" both give 2.
    const Case cases[] = {
        {"0.5", 0.5f},       {"-0.33", -0.33f},   {"1e2", 100.0f},   {"2e", 2.0f},
        {"2e+", 2.0f},       {".5", 0.5f},        {"5.", 5.0f},      {"  3.25kg", 3.25f},
        {"+1.5", 1.5f},      {"-.25", -0.25f},    {"1.5E-1", 0.15f}, {"abc", 0.0f},
        {"", 0.0f},          {".", 0.0f},         {"-", 0.0f},       {"nan", 0.0f},
        {"inf", 0.0f},       {"-infinity", 0.0f}, {"0x10", 0.0f},    {"1e-50", 0.0f},
        {"3.4e38", 3.4e38f},
    };
    for (const Case& c : cases) {
        std::optional<float> weight = weightFromText(c.text);
        ASSERT_TRUE(weight.has_value()) << '"' << c.text << '"';
        EXPECT_FLOAT_EQ(*weight, c.value) << '"' << c.text << '"';
    }
}

TEST(WeightFromText, RefusesNumbersBeyondFloatRange) {
    for (const char* text : {"1e39", "-1e39", "1e400", "9e99999"}) {
        EXPECT_FALSE(weightFromText(text).has_value()) << text;
    }
}

} // namespace
