/*
 * Tests the kernel smoothing steps. computeKernelWeights turns a grid and smoothing parameter h
 * into per-point masses and integer rows scaled to 32000 over a window from first to last.
 * binIndex places scores in equal bins, binShare turns counts into 32000ths, and fitMonotoneCurve
 * pools adjacent values into a nondecreasing curve. smoothOptionCurves uses the kernel, normal
 * scores and responses to fill each option's optionCurve and observedProportion in thousandths.
 * BinnedFixture puts subjects into chosen bins through their normal scores and then builds the
 * kernel and smooths, in that order.
 */
#include "estimation/core/kernel_smoothing.h"
#include "estimation/core/normal_scores.h"
#include "numerics_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

namespace {

int64_t rowSum(const KernelWeights& kernel, int32_t r) {
    // The sum covers every column, including those outside the window, which must hold 0; int64
    // keeps the sum out of overflow.
    int64_t sum = 0;
    for (int32_t c = 0; c < kernel.numPoints; ++c) {
        sum += kernel.at(r, c);
    }
    return sum;
}

TEST(KernelWeights, MassesRowsAndRanges) {
    struct Case {
        int32_t n;
        float h;
        float limit;
        int32_t numSubjects;
    };
    // The cases span an h that leaves each row only its own point, an h of 1e30 that spans the
    // grid, a three-point grid and a single subject.
    const Case cases[] = {{51, 0.43f, 2.0f, 100}, {101, 0.1f, 3.5f, 20000}, {3, 0.5f, 2.0f, 10},
                          {51, 1e-4f, 2.0f, 500}, {51, 1e30f, 2.0f, 500},   {7, 2.0f, 3.0f, 1}};
    for (const Case& c : cases) {
        const std::vector<float> points = evenGrid(c.n, -c.limit, c.limit);
        const KernelWeights kernel = computeKernelWeights(c.h, points, c.numSubjects);
        const double massSum = std::accumulate(kernel.masses.begin(), kernel.masses.end(), 0.0);
        EXPECT_NEAR(massSum, c.numSubjects, 1e-4 * c.numSubjects) << c.n << " " << c.h;
        EXPECT_EQ(kernel.first[0], 0);
        EXPECT_EQ(kernel.last[c.n - 1], c.n - 1);
        for (int32_t r = 0; r < c.n; ++r) {
            EXPECT_LE(kernel.first[r], r);
            EXPECT_GE(kernel.last[r], r);
            const int64_t sum = rowSum(kernel, r);
            // Each weight is truncated, so a row loses less than 1 per column and sums to within n
            // of 32000.
            EXPECT_LE(sum, 32000) << r;
            EXPECT_GT(sum, 32000 - c.n) << r;
            for (int32_t col = 0; col < c.n; ++col) {
                const bool inside = col >= kernel.first[r] && col <= kernel.last[r];
                // A column lies in the window exactly when it is strictly less than 5h from the
                // row's point.
                EXPECT_EQ(inside, std::fabs(points[col] - points[r]) / c.h < 5.0f);
                if (!inside) {
                    EXPECT_EQ(kernel.at(r, col), 0);
                }
            }
        }
    }
}

TEST(KernelWeights, PointAtExactlyFiveSmoothingParametersIsOutside) {
    // Neighbours are 1.25 away, exactly 5 × 0.25, so row 1's window holds only itself and takes
    // all 32000.
    const std::vector<float> points = {-1.25f, 0.0f, 1.25f, 2.5f};
    const KernelWeights kernel = computeKernelWeights(0.25f, points, 100);
    EXPECT_EQ(kernel.first[1], 1);
    EXPECT_EQ(kernel.last[1], 1);
    EXPECT_EQ(kernel.at(1, 1), 32000);
}

TEST(KernelWeights, ExtremeSmoothingParameters) {
    const std::vector<float> points = evenGrid(11, -2.0f, 2.0f);
    const KernelWeights narrow = computeKernelWeights(1e-30f, points, 50);
    for (int32_t r = 0; r < 11; ++r) {
        // With h = 1e-30 every row keeps its whole weight on its own point.
        EXPECT_EQ(narrow.at(r, r), 32000);
    }
    const KernelWeights wide = computeKernelWeights(1e30f, points, 50);
    for (int32_t r = 0; r < 11; ++r) {
        EXPECT_EQ(wide.first[r], 0);
        EXPECT_EQ(wide.last[r], 10);
        // The weights are the masses' shares.
        for (int32_t c = 0; c < 11; ++c) {
            // With h = 1e30 the kernel is equal for every pair, so each weight is column c's share
            // of the 50 subjects, scaled to 32000.
            EXPECT_NEAR(wide.at(r, c), 32000.0 * wide.masses[c] / 50.0, 1.0);
        }
    }
    // Without subjects no row has mass: each keeps its own point.
    const KernelWeights empty = computeKernelWeights(0.3f, points, 0);
    for (int32_t r = 0; r < 11; ++r) {
        EXPECT_EQ(empty.at(r, r), 32000);
        EXPECT_EQ(rowSum(empty, r), 32000);
    }
}

TEST(BinIndex, ExtremesAndBoundaries) {
    const std::vector<float> points = evenGrid(51, -2.0f, 2.0f);
    struct Case {
        float z;
        int32_t bin;
    };
    const Case cases[] = {
        {normalQuantile(1.0f / 101.0f), 0}, // the lowest of 100 subjects, about -2.33
        {-2.0f, 0},
        {-1.99f, 0},
        {0.0f, 25},
        {1.99f, 50},
        {2.0f, 50},
        {7.0f, 50},
        {-1.0e30f, 0},
        {std::nanf(""), 0},
    };
    // Scores below the grid, down to -1e30, fall in bin 0 and those above it in bin 50; NaN also
    // gives bin 0.
    for (const Case& c : cases) {
        EXPECT_EQ(binIndex(c.z, points), c.bin) << c.z;
    }
    // The bins are n equal parts of the range, not centred on the points.
    EXPECT_EQ(binIndex(-2.0f + 4.0f / 51.0f * 1.5f, points), 1);
    // A one-point grid has a single bin.
    EXPECT_EQ(binIndex(0.3f, std::vector<float>{0.0f}), 0);
}

TEST(BinShare, TruncatedSharesWithoutOverflow) {
    // A share is 32000 × count / total, truncated: 1 of 3 gives 10666, 150000 of 150000 gives
    // 32000 even though 150000 × 32000 exceeds int32, and a zero total gives 0.
    EXPECT_EQ(binShare(1, 3), 10666);
    EXPECT_EQ(binShare(0, 0), 0);
    EXPECT_EQ(binShare(3, 0), 0);
    EXPECT_EQ(binShare(150000, 150000), 32000);
}

TEST(FitMonotoneCurve, PoolsAdjacentViolators) {
    struct Case {
        std::vector<float> in;
        std::vector<float> out;
    };
    const Case cases[] = {
        {{100, 300, 200, 400}, {100, 250, 250, 400}},
        {{1, 2, 3}, {1, 2, 3}},
        {{4, 3, 2, 1}, {2.5f, 2.5f, 2.5f, 2.5f}},
        {{1, 3, 2, 2, 0}, {1, 1.75f, 1.75f, 1.75f, 1.75f}},
        {{5}, {5}},
        {{}, {}},
        {{2, 2, 1, 3}, {5.0f / 3.0f, 5.0f / 3.0f, 5.0f / 3.0f, 3}},
    };
    for (const Case& c : cases) {
        std::vector<float> values = c.in;
        fitMonotoneCurve(values);
        ASSERT_EQ(values.size(), c.out.size());
        for (std::size_t i = 0; i < values.size(); ++i) {
            EXPECT_FLOAT_EQ(values[i], c.out[i]) << i;
        }
    }
}

// Subjects placed in chosen bins through their normal scores.
struct BinnedFixture {
    // The default is five points from -2 to 2; tests that need another grid replace it before
    // calling smooth.
    std::vector<float> points = evenGrid(5, -2.0f, 2.0f);
    CurveProject project;
    std::vector<float> normalScores;
    std::vector<float> scores;
    std::vector<int32_t> order;

    // The kernel's subject count comes from normalScores, so normalScores and responses must be
    // filled first; scores and order are reset to the same size.
    void smooth(float h, SmoothingChoices choices = {}) {
        const KernelWeights kernel =
            computeKernelWeights(h, points, static_cast<int32_t>(normalScores.size()));
        scores.assign(normalScores.size(), 0.0f);
        order.assign(normalScores.size(), 0);
        smoothOptionCurves(points, kernel, scores, order, normalScores, project.items,
                           project.options, project.responses, choices);
    }
};

// Bin centres of the five-point grid from -2 to 2.
float binCentre(int32_t b) {
    // The five bins are 0.8 wide from -2, so bin b's centre is -2 + 0.8(b + 0.5): bin 0 sits at
    // -1.6 and bin 4 at 1.6.
    return -2.0f + 0.8f * (static_cast<float>(b) + 0.5f);
}

TEST(SmoothOptionCurves, EqualSharesGiveThreeHundredThirtyThree) {
    BinnedFixture fixture;
    addItem(fixture.project, 'S', {1, 2, 3}, 0);
    std::vector<char> bytes;
    // Each bin gets one subject per option, so every share is 1000 / 3, truncated to 333, in both
    // curves.
    for (int32_t b = 0; b < 5; ++b) {
        for (const char code : {'A', 'B', 'C'}) {
            bytes.push_back(code);
            fixture.normalScores.push_back(binCentre(b));
        }
    }
    fixture.project.responses = ResponseMatrix(15, 1, bytes);
    fixture.smooth(0.4f);
    for (const QVOptions& option : fixture.project.options) {
        for (int32_t i = 0; i < 5; ++i) {
            EXPECT_EQ(option.optionCurve[i], 333) << i;
            EXPECT_EQ(option.observedProportion[i], 333) << i;
        }
    }
}

TEST(SmoothOptionCurves, ObservedProportionsAreTheNormalisedBinShares) {
    const CurveProject generated = generatedProject(400, 3, 5);
    BinnedFixture fixture;
    fixture.project = generated;
    fixture.points = evenGrid(21, -2.0f, 2.0f);
    std::vector<float> scores(400);
    computeMatrixScores(generated.responses, generated.items, generated.options, -1, scores);
    std::vector<int32_t> order(400);
    fixture.normalScores.assign(400, 0.0f);
    // The fixture's normal scores come from ranking the generated responses' matrix scores.
    assignNormalScores(scores, order, fixture.normalScores);
    fixture.smooth(0.3f);
    for (int32_t j = 0; j < 3; ++j) {
        std::vector<char> column(400);
        for (int32_t s = 0; s < 400; ++s) {
            column[s] = generated.responses.response(s, j);
        }
        // In the generated project, items 0, 1 and 2 start at options 0, 4 and 9 of the option
        // list.
        const int32_t first = j == 0 ? 0 : (j == 1 ? 4 : 9);
        const int32_t numOptions = generated.items[j].numItemOptions;
        std::vector<std::vector<int32_t>> shares(numOptions, std::vector<int32_t>(21));
        for (int32_t k = 0; k < numOptions; ++k) {
            binOptionProportions(fixture.normalScores, fixture.points, column,
                                 generated.options[first + k].optionCode, shares[k]);
        }
        for (int32_t b = 0; b < 21; ++b) {
            int32_t sum = 0;
            for (int32_t k = 0; k < numOptions; ++k) {
                sum += shares[k][b];
            }
            for (int32_t k = 0; k < numOptions; ++k) {
                // Each option's share is divided by the bin's total, scaled to 1000 and truncated;
                // an empty bin gives 0.
                const int32_t expected = sum > 0 ? shares[k][b] * 1000 / sum : 0;
                EXPECT_EQ(fixture.project.options[first + k].observedProportion[b], expected);
            }
        }
    }
}

TEST(SmoothOptionCurves, EmptyBinsAndAnOptionNobodyChose) {
    BinnedFixture fixture;
    addItem(fixture.project, 'M', {1, 0, 0}, 0);
    // Bin 0 and bin 4 only, from scores beyond both ends of the grid.
    fixture.normalScores = {-3.0f, -2.5f, 2.5f, 3.0f};
    fixture.project.responses = ResponseMatrix(4, 1, {'B', 'B', 'A', 'A'});
    // With h = 0.001 no point borrows from a neighbour, so points 1 to 3, whose bins hold nobody,
    // stay at 0 in both curves.
    fixture.smooth(1e-3f);
    const auto& options = fixture.project.options;
    EXPECT_EQ(options[1].observedProportion[0], 1000);
    EXPECT_EQ(options[0].observedProportion[4], 1000);
    for (int32_t i = 1; i <= 3; ++i) {
        for (const QVOptions& option : options) {
            EXPECT_EQ(option.observedProportion[i], 0);
            EXPECT_EQ(option.optionCurve[i], 0);
        }
    }
    // Nobody chose option C, so it is 0 at every point, even in the bins that hold subjects.
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(options[2].optionCurve[i], 0);
        EXPECT_EQ(options[2].observedProportion[i], 0);
    }
}

// Correct-option shares 100, 300, 200, 400 (x32) in the bins of a four-point
// grid; with a tiny h each point keeps its own bin.
BinnedFixture decreasingStretchFixture(char type) {
    BinnedFixture fixture;
    fixture.points = {-1.5f, -0.5f, 0.5f, 1.5f};
    addItem(fixture.project, type, {1, 0, 0}, 0);
    const int32_t correct[] = {1, 3, 2, 4};
    std::vector<char> bytes;
    for (int32_t b = 0; b < 4; ++b) {
        for (int32_t s = 0; s < 10; ++s) {
            // Of the ten subjects in bin b, correct[b] answer A and the rest alternate between B
            // and C, which gives 100, 300, 200 and 400 thousandths.
            bytes.push_back(s < correct[b] ? 'A' : (s % 2 == 0 ? 'B' : 'C'));
            // The grid from -1.5 to 1.5 has four bins 0.75 wide, and this puts every subject at
            // its bin's centre.
            fixture.normalScores.push_back(-1.5f + 0.75f * (static_cast<float>(b) + 0.5f));
        }
    }
    fixture.project.responses = ResponseMatrix(40, 1, bytes);
    return fixture;
}

TEST(SmoothOptionCurves, MonotoneCorrectOption) {
    BinnedFixture fixture = decreasingStretchFixture('M');
    fixture.smooth(1e-3f, {.restScores = false, .monotone = true});
    const auto& options = fixture.project.options;
    // Pooling the fall from 300 to 200 gives 250 at points 1 and 2.
    const int32_t expected[] = {100, 250, 250, 400};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(options[0].optionCurve[i], expected[i]) << i;
        const int32_t others = options[1].optionCurve[i] + options[2].optionCurve[i];
        EXPECT_LE(others, 1000 - expected[i]);
        // The other two options share the remainder and lose at most 2 to truncation.
        EXPECT_GE(others, 1000 - expected[i] - 2);
    }
    // Only the smoothed curve is pooled; the observed proportion keeps 200.
    EXPECT_EQ(options[0].observedProportion[2], 200);

    BinnedFixture scale = decreasingStretchFixture('S');
    scale.smooth(1e-3f, {.restScores = false, .monotone = true});
    // For a scale item the same choices leave the dip at 200.
    EXPECT_EQ(scale.project.options[0].optionCurve[2], 200);
}

// The curves of item j smoothed against rest scores equal those smoothed
// against normal scores ranked from the ordered rest-score sums.
void expectRestScoreCurvesMatchOrderedSums(bool fractionalWeights) {
    const int32_t numSubjects = 700;
    const int32_t numItems = 4;
    CurveProject project = generatedProject(numSubjects, numItems, 21, fractionalWeights);
    const std::vector<float> points = evenGrid(15, -2.5f, 2.5f);
    const KernelWeights kernel = computeKernelWeights(0.35f, points, numSubjects);
    std::vector<float> scores(numSubjects);
    std::vector<int32_t> order(numSubjects);
    std::vector<float> normalScores(numSubjects);
    // The rest-score run works on a copy, so project stays unchanged for the reference runs.
    CurveProject rest = project;
    smoothOptionCurves(points, kernel, scores, order, normalScores, rest.items, rest.options,
                       rest.responses, {.restScores = true, .monotone = false});

    UniformDeviateState state;
    float gap = 1e20f;
    int32_t first = 0;
    for (int32_t j = 0; j < numItems; ++j) {
        // Scores leave out item j and are ranked with a seed that differs per item, and the
        // deviate state and gap carry over from one item to the next.
        computeMatrixScores(project.responses, project.items, project.options, j, scores);
        rankWithTieBreaking(scores, order, -(numSubjects + j), state, gap);
        for (int32_t i = 0; i < numSubjects; ++i) {
            // Each subject gets the normal score of its rank.
            normalScores[order[i]] = rankNormalScore(i, numSubjects);
        }
        CurveProject reference = project;
        // Default choices smooth against the normal scores just set, without any reranking.
        smoothOptionCurves(points, kernel, scores, order, normalScores, reference.items,
                           reference.options, reference.responses, {});
        for (int32_t k = 0; k < project.items[j].numItemOptions; ++k) {
            EXPECT_EQ(rest.options[first + k].optionCurve, reference.options[first + k].optionCurve)
                << j << " " << k;
            EXPECT_EQ(rest.options[first + k].observedProportion,
                      reference.options[first + k].observedProportion)
                << j << " " << k;
        }
        first += project.items[j].numItemOptions;
    }
}

TEST(SmoothOptionCurves, RestScoresWithWholeWeights) {
    expectRestScoreCurvesMatchOrderedSums(false);
}

TEST(SmoothOptionCurves, RestScoresWithFractionalWeights) {
    expectRestScoreCurvesMatchOrderedSums(true);
}

TEST(SmoothOptionCurves, ItemNobodyAnsweredAndOneSubject) {
    BinnedFixture fixture;
    addItem(fixture.project, 'M', {1, 0}, 0);
    addItem(fixture.project, 'M', {1, 0}, 1);
    fixture.normalScores = {0.1f, -0.4f, 0.9f};
    // Responses run subject by subject, item 0 then item 1, so item 1 is '.' for all three
    // subjects.
    fixture.project.responses = ResponseMatrix(3, 2, {'A', '.', 'B', '.', 'A', '.'});
    fixture.smooth(0.5f, {.restScores = true, .monotone = true});
    for (int32_t i = 0; i < 5; ++i) {
        // Options 2 and 3 belong to item 1, which nobody answered, so both curves are 0.
        EXPECT_EQ(fixture.project.options[2].optionCurve[i], 0);
        EXPECT_EQ(fixture.project.options[3].optionCurve[i], 0);
    }

    BinnedFixture single;
    addItem(single.project, 'M', {1, 0}, 0);
    single.normalScores = {0.0f};
    single.project.responses = ResponseMatrix(1, 1, {'A'});
    // The lone subject chose A, so option A's curve is 1000 at every point, and its normal score,
    // recomputed from rest scores, is about 0.
    single.smooth(1.1f, {.restScores = true, .monotone = false});
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(single.project.options[0].optionCurve[i], 1000) << i;
    }
    EXPECT_NEAR(single.normalScores[0], 0.0f, 1e-6f);
}

} // namespace
