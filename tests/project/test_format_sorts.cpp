/*
 * Tests formatFixed, which writes a float with a fixed count of decimals, and the two index sorts,
 * which fill an order array with key positions in ascending key order. The format cases show that
 * digits past the asked decimals are cut rather than rounded, for both signs. They also show that
 * a negative decimal count acts as zero and that infinities and NaN print as zero with their sign
 * kept. The sort cases fix how equal keys are placed and check that the keys themselves never
 * move.
 */
#include "project/format.h"
#include "project/sorts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <numeric>
#include <random>
#include <span>
#include <string>
#include <vector>

struct FormatCase {
    float value;
    int32_t decimals;
    const char* text;
};

void expectTexts(std::span<const FormatCase> cases) {
    for (const FormatCase& c : cases) {
        EXPECT_EQ(formatFixed(c.value, c.decimals), c.text) << c.value << " with " << c.decimals;
    }
}

TEST(FormatFixed, TruncatesToTheGivenDecimals) {
    // Cutting goes toward zero: 2.999 at 2 decimals gives 2.99 and -2.5 at 0 gives -2. The minus
    // sign follows value < 0, so -0.0001 prints as -0.00 and -0.5 as -0, while -0.0f, which equals
    // zero, prints as 0.0.
    const FormatCase cases[] = {
        {3.14159f, 2, "3.14"}, {2.999f, 2, "2.99"},    {0.995f, 2, "0.99"},
        {0.3f, 2, "0.30"},     {0.25f, 1, "0.2"},      {0.7f, 3, "0.700"},
        {100.0f, 0, "100"},    {1000.0f, 1, "1000.0"}, {12345.678f, 1, "12345.6"},
        {999.9f, 0, "999"},    {2.5f, 0, "2"},         {-2.5f, 0, "-2"},
        {-1.64f, 2, "-1.64"},  {-0.0001f, 2, "-0.00"}, {0.0f, 0, "0"},
        {0.0f, 2, "0.00"},     {0.00001f, 0, "0"},     {51.0f, 0, "51"},
        {-0.5f, 0, "-0"},      {-0.0f, 1, "0.0"},      {3.5f, -2, "3"},
    };
    expectTexts(cases);
}

TEST(FormatFixed, ValuesNearTheFloatMaximumKeepTheirDigits) {
    // 3.4028e38 has 39 integer digits, so a 39-character text with these leading digits shows the
    // whole number is written out rather than put in exponent form.
    const std::string text = formatFixed(3.4028e38f, 0);
    EXPECT_EQ(text.size(), 39u);
    EXPECT_EQ(text.substr(0, 4), "3402");
    EXPECT_EQ(formatFixed(-3.4028e38f, 0).substr(0, 5), "-3402");
}

// Values past what the digits of a float carry, at either end of its range or not numbers at
// all, still give a number of exactly the asked decimals: the digits a float does not carry
// read as 0.
TEST(FormatFixed, EveryFloatAndDecimalCountGivesANumberText) {
    const FormatCase cases[] = {
        {-1.0f, 44, "-1.00000087000000000000000000000000000000000000"},
        {3e38f, 3, "300000285000000000000000000000000000000.000"},
        {-6.6e-39f, 44, "-0.00000000000000000000000000000000000000660000"},
        {std::numeric_limits<float>::infinity(), 2, "0.00"},
        {-std::numeric_limits<float>::infinity(), 0, "-0"},
        {std::numeric_limits<float>::quiet_NaN(), 3, "0.000"},
    };
    expectTexts(cases);
    const float values[] = {0.5f,
                            -123.456f,
                            std::numeric_limits<float>::max(),
                            -std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::min(),
                            std::numeric_limits<float>::denorm_min(),
                            -std::numeric_limits<float>::infinity()};
    for (const float value : values) {
        // Only the shape is checked here. There is a point exactly when decimals is above zero,
        // with that many digits after it, a minus only for negative values, and nothing else but
        // digits. The count of 200 goes far past any float's precision.
        for (const int32_t decimals : {0, 9, 45, 60, 200}) {
            const std::string text = formatFixed(value, decimals);
            const std::size_t point = text.find('.');
            ASSERT_EQ(point == std::string::npos, decimals == 0) << text;
            if (point != std::string::npos) {
                EXPECT_EQ(text.size() - point - 1, static_cast<std::size_t>(decimals)) << text;
            }
            std::string digits = text;
            if (value < 0.0f) {
                ASSERT_EQ(digits.front(), '-') << text;
                digits.erase(0, 1);
            }
            if (point != std::string::npos) {
                digits.erase(digits.find('.'), 1);
            }
            EXPECT_FALSE(digits.empty());
            EXPECT_EQ(digits.find_first_not_of("0123456789"), std::string::npos) << text;
        }
    }
}

TEST(IndexSorts, OrderAndTies) {
    struct Case {
        std::vector<int32_t> keys;
        std::vector<int32_t> order;
    };
    // Equal keys come out in a fixed order that is not their index order; for {5, 5, 5} it is 1,
    // 2, 0. Both sorts must give the same order here, since the float keys hold the same numbers.
    const Case cases[] = {
        {{3, 1, 2}, {1, 2, 0}},
        {{1, 2, 3, 4, 5}, {0, 1, 2, 3, 4}},
        {{5, 5, 5}, {1, 2, 0}},
        {{1, 1}, {1, 0}},
        {{2, 2, 1, 1}, {3, 2, 1, 0}},
        {{7, 3, 7, 3, 7}, {1, 3, 2, 4, 0}},
        {{42}, {0}},
    };
    for (const Case& c : cases) {
        const int32_t n = static_cast<int32_t>(c.keys.size());
        // Filling with -9 makes any slot the sort failed to write show up as a mismatch.
        std::vector<int32_t> intOrder(c.keys.size(), -9);
        indexSortInt(n, c.keys.data(), intOrder.data());
        EXPECT_EQ(intOrder, c.order);
        std::vector<float> floats(c.keys.begin(), c.keys.end());
        std::vector<int32_t> floatOrder(c.keys.size(), -9);
        indexSortFloat(n, floats.data(), floatOrder.data());
        EXPECT_EQ(floatOrder, c.order);
    }
    // With n of 0 and a null key array, the sort must write nothing to the output.
    int32_t untouched = -9;
    indexSortInt(0, nullptr, &untouched);
    EXPECT_EQ(untouched, -9);
}

TEST(IndexSorts, PermutationThatSortsWithoutMovingValues) {
    // The fixed seed gives the same keys on every run, and drawing from ten values spaced 0.5
    // apart gives many ties.
    std::mt19937 generator(7);
    std::uniform_int_distribution<int32_t> small(0, 9);
    for (int32_t n : {2, 3, 17, 256, 1001}) {
        std::vector<float> values(static_cast<std::size_t>(n));
        for (float& v : values) {
            v = static_cast<float>(small(generator)) * 0.5f;
        }
        const std::vector<float> copy = values;
        std::vector<int32_t> order(values.size());
        indexSortFloat(n, values.data(), order.data());
        EXPECT_EQ(values, copy);
        // Sorting a copy of the order and comparing it with 0 to n-1 proves that each index
        // appears exactly once.
        std::vector<int32_t> sortedIndices = order;
        std::sort(sortedIndices.begin(), sortedIndices.end());
        std::vector<int32_t> identity(values.size());
        std::iota(identity.begin(), identity.end(), 0);
        EXPECT_EQ(sortedIndices, identity);
        for (std::size_t k = 1; k < order.size(); ++k) {
            EXPECT_LE(values[order[k - 1]], values[order[k]]);
        }
    }
}
