#include "estimation/core/trait_estimate.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Items of two options coded 'a' and 'b'; curvesOfA gives option a's curve of
// each item, option b takes the rest of 1000.
struct TwoOptionItems {
    std::vector<QVOptions> options;
    std::vector<char> codes;
    std::vector<int32_t> optionsPerItem;
    int32_t numPoints;

    explicit TwoOptionItems(const std::vector<std::vector<int32_t>>& curvesOfA)
        : numPoints(static_cast<int32_t>(curvesOfA.front().size())) {
        for (const std::vector<int32_t>& curve : curvesOfA) {
            QVOptions a;
            QVOptions b;
            for (std::size_t j = 0; j < curve.size(); ++j) {
                a.optionCurve[j] = curve[j];
                b.optionCurve[j] = 1000 - curve[j];
            }
            options.push_back(a);
            options.push_back(b);
            codes.insert(codes.end(), {'a', 'b'});
            optionsPerItem.push_back(2);
        }
    }

    int32_t estimate(const std::string& responses, int32_t start) const {
        const OptionLogTerms terms(options, numPoints, 200);
        return maximizeLikelihoodOnGrid(start, responses, terms, codes, optionsPerItem);
    }
};

TEST(OptionLogTerms, ZeroCurveTakesTheFloorTerm) {
    const TwoOptionItems item({{0, 500, 1000}});
    const OptionLogTerms terms(item.options, 3, 200);
    EXPECT_NEAR(terms.term(0, 0), -2602.06, 0.01) << "1000 log10(1/400)";
    EXPECT_NEAR(terms.term(0, 1), 1000.0 * std::log10(0.5), 1e-9);
    EXPECT_EQ(terms.term(0, 2), 0.0);
    EXPECT_EQ(terms.term(1, 2), static_cast<float>(1000.0 * std::log10(1.0 / 400.0)));
}

TEST(MaximizeLikelihoodOnGrid, SearchCases) {
    struct Case {
        const char* name;
        std::vector<int32_t> curveOfA;
        const char* response;
        int32_t start;
        int32_t expected;
    };
    const Case cases[] = {
        {"rising curve, answer a: top of the grid", {100, 300, 500, 700, 900}, "a", 2, 4},
        {"rising curve, answer b: bottom of the grid", {100, 300, 500, 700, 900}, "b", 2, 0},
        {"omitted response: the start point", {100, 300, 500, 700, 900}, "*", 2, 2},
        {"start clamped below", {500, 500, 500}, "*", -3, 0},
        {"start clamped above", {500, 500, 500}, "*", 7, 2},
        {"single point", {400}, "a", 0, 0},
        // Point 1 lies exactly 100 below the best so far (point 3): the
        // downward search stops there and never sees the peak at point 0.
        {"a direction stops exactly 100 below the best", {1000, 716, 900, 900, 900}, "a", 3, 3},
        {"99 below it goes on", {1000, 717, 900, 900, 900}, "a", 3, 0},
        {"ties keep the point found first, upward before downward",
         {500, 800, 500, 800, 500},
         "a",
         2,
         3},
    };
    for (const Case& c : cases) {
        const TwoOptionItems item({c.curveOfA});
        EXPECT_EQ(item.estimate(c.response, c.start), c.expected) << c.name;
    }
}

TEST(MaximizeLikelihoodOnGrid, RunningSumDropsItsFractionAfterEachItem) {
    // At point 0 each item adds -0.43: the truncated running sum stays 0 and
    // ties point 1, so the start point 0 is kept; summed first it would be -1.
    const TwoOptionItems items({{999, 1000}, {999, 1000}, {999, 1000}});
    EXPECT_EQ(items.estimate("aaa", 0), 0);
}

TEST(MaximizeLikelihoodOnGrid, OnlyTheFirstMatchingCodeCounts) {
    // The second item lists code 'a' twice; its first 'a' option falls while
    // the first item's rises, so the middle point is the most likely.
    std::vector<QVOptions> options(4);
    const std::vector<char> codes{'a', 'b', 'a', 'a'};
    const std::vector<int32_t> optionsPerItem{2, 2};
    const std::vector<int32_t> rising{200, 500, 800};
    for (int j = 0; j < 3; ++j) {
        options[0].optionCurve[j] = rising[j];
        options[1].optionCurve[j] = 1000 - rising[j];
        options[2].optionCurve[j] = 1000 - rising[j];
        options[3].optionCurve[j] = 1000;
    }
    const OptionLogTerms terms(options, 3, 100);
    EXPECT_EQ(maximizeLikelihoodOnGrid(0, std::string("aa"), terms, codes, optionsPerItem), 1);
    EXPECT_EQ(maximizeLikelihoodOnGrid(0, std::string("a*"), terms, codes, optionsPerItem), 2);
}

} // namespace
