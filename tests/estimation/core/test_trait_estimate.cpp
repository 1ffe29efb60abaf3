#include "estimation/core/trait_estimate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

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
        const OptionLogTerms terms(options, codes, optionsPerItem, numPoints, 200);
        return maximizeLikelihoodOnGrid(start, responses, terms);
    }
};

TEST(OptionLogTerms, ZeroCurveTakesTheFloorTerm) {
    const float floorTerm = likelihoodFloorTerm(200);
    EXPECT_NEAR(floorTerm, -2602.06, 0.01) << "1000 log10(1/400)";
    EXPECT_EQ(optionLogTerm(0, floorTerm), static_cast<float>(1000.0 * std::log10(1.0 / 400.0)));
    EXPECT_NEAR(optionLogTerm(500, floorTerm), 1000.0 * std::log10(0.5), 1e-9);
    EXPECT_EQ(optionLogTerm(1000, floorTerm), 0.0);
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
    const OptionLogTerms terms(options, codes, optionsPerItem, 3, 100);
    EXPECT_EQ(maximizeLikelihoodOnGrid(0, std::string("aa"), terms), 1);
    EXPECT_EQ(maximizeLikelihoodOnGrid(0, std::string("a*"), terms), 2);
}

// The search as defined: each point's log-likelihood summed item by item with the running
// sum cut to whole thousandths after every term, the points visited outwards from the start.
int32_t plainSearch(int32_t start, const std::string& responses,
                    const std::vector<QVOptions>& options, const std::vector<char>& codes,
                    const std::vector<int32_t>& optionsPerItem, int32_t n, int32_t numSubjects) {
    const float floorTerm = likelihoodFloorTerm(numSubjects);
    auto likelihood = [&](int32_t j) {
        int32_t sum = 0;
        std::size_t first = 0;
        for (std::size_t i = 0; i < optionsPerItem.size(); ++i) {
            for (int32_t k = 0; k < optionsPerItem[i]; ++k) {
                if (codes[first + k] == responses[i]) {
                    sum = static_cast<int32_t>(
                        sum + optionLogTerm(options[first + k].optionCurve[j], floorTerm));
                    break;
                }
            }
            first += static_cast<std::size_t>(optionsPerItem[i]);
        }
        return sum;
    };
    start = std::clamp(start, 0, n - 1);
    int32_t best = start;
    int32_t bestValue = likelihood(start);
    int32_t up = start;
    int32_t down = start;
    int32_t upValue = bestValue;
    int32_t downValue = bestValue;
    for (;;) {
        const bool goUp = up < n - 1 && upValue > bestValue - 100;
        const bool goDown = down > 0 && downValue > bestValue - 100;
        if (!goUp && !goDown) {
            return best;
        }
        if (goUp && (upValue = likelihood(++up)) > bestValue) {
            best = up;
            bestValue = upValue;
        }
        if (goDown && (downValue = likelihood(--down)) > bestValue) {
            best = down;
            bestValue = downValue;
        }
    }
}

TEST(MaximizeLikelihoodOnGrid, AgreesWithTheRunningSumOfTheTerms) {
    // Random curves with zeros among them, codes shared within an item, omitted responses;
    // curves above 1000 (from a damaged project) give terms above 0, which the sums of whole
    // steps cannot take.
    struct Case {
        const char* name;
        int32_t numPoints;
        int32_t highest;
        bool wholeSteps;
    };
    const Case cases[] = {
        {"curves within 0..1000", 51, 1000, true},
        {"a grid of one block and a bit", 9, 1000, true},
        {"the largest grid", 101, 1000, true},
        {"curves above 1000", 51, 1500, false},
    };
    std::mt19937 random(20261215);
    for (const Case& c : cases) {
        std::vector<QVOptions> options;
        std::vector<char> codes;
        std::vector<int32_t> optionsPerItem;
        for (int32_t i = 0; i < 60; ++i) {
            const auto count = static_cast<int32_t>(2 + random() % 4);
            optionsPerItem.push_back(count);
            for (int32_t k = 0; k < count; ++k) {
                QVOptions option;
                for (int32_t j = 0; j < c.numPoints; ++j) {
                    option.optionCurve[j] = random() % 9 == 0 ? 0 : random() % (c.highest + 1);
                }
                options.push_back(option);
                codes.push_back(static_cast<char>('a' + (k == 3 ? 0 : k)));
            }
        }
        const int32_t numSubjects = 300;
        const OptionLogTerms terms(options, codes, optionsPerItem, c.numPoints, numSubjects);
        EXPECT_EQ(terms.wholeSteps(), c.wholeSteps) << c.name;
        std::string all;
        std::vector<int32_t> expected;
        for (int32_t s = 0; s < numSubjects; ++s) {
            std::string responses;
            for (std::size_t i = 0; i < optionsPerItem.size(); ++i) {
                responses.push_back("abcde*"[random() % 6]);
            }
            const auto start = static_cast<int32_t>(random() % c.numPoints);
            ASSERT_EQ(maximizeLikelihoodOnGrid(start, responses, terms),
                      plainSearch(start, responses, options, codes, optionsPerItem, c.numPoints,
                                  numSubjects))
                << c.name << ", subject " << s;
            all += responses;
            expected.push_back(plainSearch(c.numPoints / 2, responses, options, codes,
                                           optionsPerItem, c.numPoints, numSubjects));
        }
        std::vector<int32_t> points(expected.size());
        maximizeLikelihoodsOnGrid(c.numPoints / 2, all, terms, points);
        EXPECT_EQ(points, expected) << c.name;
    }
}

} // namespace
