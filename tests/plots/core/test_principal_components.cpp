/*
 * Tests computeCurvePrincipalComponents, which decomposes the items' expected score curves over
 * the evaluation points, and pythag. Small cases worked by hand fix eigenvalues, eigenvectors and
 * scores; other cases check that input it cannot compute leaves computed false with every output
 * empty, and that option slots beyond the option array add nothing. analysedItems generates
 * realistic item curves, crossProducts rebuilds the cross-product matrix in double precision, and
 * expectAgreesWithTheEigensolver compares the single-precision result with an Eigen solver on that
 * matrix. Results come flattened: eigenvectors as n runs of n values, and scores as one run of
 * numItems values per component.
 */
#include "plots/core/principal_components.h"

#include "support/analysed_project.h"
#include "support/test_files.h"

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

namespace {

// Items together with the flat option array that their itemOptionIndex entries point into.
struct ItemRecords {
    std::vector<QVItems> items;
    std::vector<QVOptions> options;
};

// Appends an item with the given options (weight and curve, 1000 x the
// probability at each point) and standard errors (1000 x).
void addItem(ItemRecords& records, char type, const std::vector<float>& weights,
             const std::vector<std::vector<int32_t>>& curves,
             const std::vector<int32_t>& standardErrors) {
    QVItems item;
    item.itemType = type;
    item.numItemOptions = static_cast<int32_t>(weights.size());
    item.correctOption = 0;
    for (std::size_t k = 0; k < weights.size(); ++k) {
        // Each option is appended at the end of options, so indices stay valid across repeated
        // calls.
        item.itemOptionIndex[k] = static_cast<int32_t>(records.options.size());
        QVOptions option;
        option.weight = weights[k];
        // Copies only as many points as the curve gives; later points keep whatever QVOptions
        // holds by default.
        std::copy(curves[k].begin(), curves[k].end(), option.optionCurve.begin());
        records.options.push_back(option);
    }
    std::copy(standardErrors.begin(), standardErrors.end(), item.expectedItemScoreSe.begin());
    records.items.push_back(item);
}

// Items with a right answer of weight 1 whose curve is 1000 x the item's
// expected score, and a wrong one of weight 0 holding the rest.
ItemRecords rightWrongItems(const std::vector<std::vector<int32_t>>& expected,
                            const std::vector<std::vector<int32_t>>& standardErrors) {
    ItemRecords records;
    for (std::size_t l = 0; l < expected.size(); ++l) {
        // The wrong answer's curve is 1000 minus the right one, so each point sums to 1000 and the
        // item's expected score equals the right answer's curve.
        std::vector<int32_t> wrong(expected[l].size());
        std::transform(expected[l].begin(), expected[l].end(), wrong.begin(),
                       [](int32_t p) { return 1000 - p; });
        addItem(records, 'M', {1.0f, 0.0f}, {expected[l], wrong}, standardErrors[l]);
    }
    return records;
}

// Vector c occupies positions c * n to (c + 1) * n - 1, with n the number of eigenvalues; for n =
// 2, vector 1 is elements 2 and 3.
std::vector<float> eigenvector(const CurvePrincipalComponents& result, std::size_t c) {
    const std::size_t n = result.eigenvalues.size();
    return {result.eigenvectors.begin() + static_cast<std::ptrdiff_t>(c * n),
            result.eigenvectors.begin() + static_cast<std::ptrdiff_t>((c + 1) * n)};
}

TEST(CurvePrincipalComponents, SmallProjectsWorkedByHand) {
    struct Case {
        std::string name;
        std::vector<std::vector<int32_t>> expected;
        std::vector<std::vector<int32_t>> standardErrors;
        int32_t numComponents;
        std::vector<float> eigenvalues;
        std::vector<std::vector<float>> eigenvectors; // the first few
        std::vector<float> scores;
    };
    // The normaliser 1/sqrt(5) of the two-point eigenvectors.
    const float r5 = 1.0f / std::sqrt(5.0f);
    // Deviations of +-0.25 in a Hadamard pattern over three points with
    // standard errors 0.25, 0.125, 0.125: the cross products are exactly
    // diag(1, 4, 4), so the two equal eigenvalues come in the order of
    // their points.
    const std::vector<std::vector<int32_t>> hadamard = {
        {750, 750, 750}, {750, 250, 250}, {250, 750, 250}, {250, 250, 750}};
    const std::vector<std::vector<int32_t>> hadamardErrors(4, {250, 125, 125});
    // In the two-point cases the curves (0.2, 0.9) and (0.4, 0.5) have mean (0.3, 0.7), so the
    // deviations are (-0.1, 0.2) and (0.1, -0.2); over errors of 0.1 the cross products are [[1,
    // -2], [-2, 4]], with eigenvalues 5 and 0 and first vector (-1, 2)/sqrt 5, and the first
    // item's score is that vector dotted with (-1, 2), which is sqrt 5 = 2.2361. Scores run
    // component by component, so two components give four.
    const Case cases[] = {
        {"two points, one component",
         {{200, 900}, {400, 500}},
         {{100, 100}, {100, 100}},
         1,
         {5.0f, 0.0f},
         {{-r5, 2 * r5}},
         {2.2361f, -2.2361f}},
        {"two points, both components",
         {{200, 900}, {400, 500}},
         {{100, 100}, {100, 100}},
         2,
         {5.0f, 0.0f},
         {{-r5, 2 * r5}, {2 * r5, r5}},
         {2.2361f, -2.2361f, 0.0f, 0.0f}},
        {"no component scored",
         {{200, 900}, {400, 500}},
         {{100, 100}, {100, 100}},
         0,
         {5.0f, 0.0f},
         {},
         {}},
        {"one point", {{200}, {600}}, {{100}, {100}}, 1, {4.0f}, {{1.0f}}, {-2.0f, 2.0f}},
        // A product of standard errors below 0.001 counts as 0.001 and a
        // standard error below 0.03162278 as that, so a zero error weighs
        // heavily: (0.04 / 0.01 + 0.04 / 0.001) / 2; -0.2 / 0.1, 0.2 / 0.03162278.
        {"one point, zero standard errors",
         {{200}, {600}},
         {{100}, {0}},
         1,
         {22.0f},
         {{1.0f}},
         {-2.0f, 6.3245554f}},
        // Errors of 0.03 fall below both floors, errors of 0.04 below neither.
        {"one point, floors apart",
         {{200}, {600}, {200}, {600}},
         {{30}, {30}, {40}, {40}},
         1,
         {(40.0f + 40.0f + 25.0f + 25.0f) / 4.0f},
         {{1.0f}},
         {-6.3245554f, 6.3245554f, -5.0f, 5.0f}},
        {"equal eigenvalues",
         hadamard,
         hadamardErrors,
         3,
         {4.0f, 4.0f, 1.0f},
         {{0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}},
         {2.0f, -2.0f, 2.0f, -2.0f, 2.0f, -2.0f, -2.0f, 2.0f, 1.0f, 1.0f, -1.0f, -1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ItemRecords records = rightWrongItems(c.expected, c.standardErrors);
        // n is the number of points in each case's curves.
        const auto n = static_cast<int32_t>(c.expected[0].size());
        const CurvePrincipalComponents result =
            computeCurvePrincipalComponents(c.numComponents, records.items, records.options, n);
        ASSERT_TRUE(result.computed);
        // All n eigenvalues and n * n eigenvector entries come back whatever numComponents is;
        // numComponents only sets how many runs of scores follow, none for 0.
        ASSERT_EQ(result.eigenvalues.size(), c.eigenvalues.size());
        ASSERT_EQ(result.eigenvectors.size(), c.eigenvalues.size() * c.eigenvalues.size());
        for (std::size_t i = 0; i < c.eigenvalues.size(); ++i) {
            EXPECT_NEAR(result.eigenvalues[i], c.eigenvalues[i], 1e-5f) << i;
        }
        for (std::size_t v = 0; v < c.eigenvectors.size(); ++v) {
            const std::vector<float> got = eigenvector(result, v);
            for (std::size_t u = 0; u < got.size(); ++u) {
                EXPECT_NEAR(got[u], c.eigenvectors[v][u], 1e-4f) << "vector " << v << ", " << u;
            }
        }
        ASSERT_EQ(result.scores.size(), c.scores.size());
        for (std::size_t i = 0; i < c.scores.size(); ++i) {
            EXPECT_NEAR(result.scores[i], c.scores[i], 1e-4f) << i;
        }
    }
}

TEST(CurvePrincipalComponents, RefusesWhatItCannotCompute) {
    const ItemRecords two = rightWrongItems({{200, 900}, {400, 500}}, {{100, 100}, {100, 100}});
    ItemRecords infiniteWeight = two;
    // An infinite weight makes the first item's expected score curve infinite.
    infiniteWeight.options[0].weight = std::numeric_limits<float>::infinity();
    struct Case {
        std::string name;
        // Cases hold references, so two, infiniteWeight and none must outlive the cases array,
        // which they do by being declared first.
        const ItemRecords& records;
        int32_t numComponents;
        int32_t numEvalPoints;
    };
    const ItemRecords none;
    const Case cases[] = {
        {"no items", none, 1, 2},
        {"more components than points", two, 3, 2},
        {"negative components", two, -1, 2},
        {"no points", two, 0, 0},
        {"more points than the records hold", two, 1, 102},
        {"a curve that is not finite", infiniteWeight, 1, 2},
    };
    for (const Case& c : cases) {
        const CurvePrincipalComponents result = computeCurvePrincipalComponents(
            c.numComponents, c.records.items, c.records.options, c.numEvalPoints);
        // Refusal leaves computed false and all three output vectors empty rather than partly
        // filled.
        EXPECT_FALSE(result.computed) << c.name;
        EXPECT_TRUE(result.eigenvalues.empty() && result.eigenvectors.empty() &&
                    result.scores.empty())
            << c.name;
    }
}

TEST(CurvePrincipalComponents, OptionsBeyondTheOptionArrayAddNothing) {
    const std::vector<int32_t> errors = {100, 100};
    ItemRecords flat;
    addItem(flat, 'M', {1.0f, 0.0f}, {{200, 900}, {800, 100}}, errors);
    // The scale item's options both weigh 0, so in flat it adds only a zero curve.
    addItem(flat, 'S', {0.0f, 0.0f}, {{700, 300}, {300, 700}}, errors);
    ItemRecords overrunning = flat;
    // The scale item now claims 7 options, although addItem set only slots 0 and 1 of its
    // itemOptionIndex; the results must still equal flat's exactly, since EXPECT_EQ compares the
    // floats bit for bit.
    overrunning.items[1].numItemOptions = 7;

    const CurvePrincipalComponents expected =
        computeCurvePrincipalComponents(2, flat.items, flat.options, 2);
    const CurvePrincipalComponents got =
        computeCurvePrincipalComponents(2, overrunning.items, overrunning.options, 2);
    ASSERT_TRUE(got.computed);
    EXPECT_EQ(got.eigenvalues, expected.eigenvalues);
    EXPECT_EQ(got.scores, expected.scores);
}

// Items as an analysis of a real test leaves them: multiple-choice items
// whose right answer rises along a logistic curve of varied difficulty,
// slope and guessing, with three or four distractors sharing the rest, and
// every fifth a scale item of three to five ordered categories; standard
// errors grow toward the ends of the grid, where few subjects are, and are
// 0 where a curve is flat at 0 or 1.
ItemRecords analysedItems(int32_t numItems, int32_t n) {
    // Fractional part of l * step, a value in [0, 1) that varies from item to item without a
    // random generator.
    auto spread = [](int32_t l, double step) { return std::fmod(l * step, 1.0); };
    // Logistic of 1.7 x, rising from 0 to 1 and passing 0.5 at 0.
    auto logistic = [](double x) { return 1.0 / (1.0 + std::exp(-1.7 * x)); };
    ItemRecords records;
    for (int32_t l = 0; l < numItems; ++l) {
        // Difficulty lies in [-2.2, 2.2) and slope in [0.4, 2.6).
        const double difficulty = -2.2 + 4.4 * spread(l, 0.6180339887);
        const double slope = 0.4 + 2.2 * spread(l, 0.4142135624);
        // Every fifth item (l = 4, 9, ...) is a scale item of 3 to 5 categories; the others have 4
        // or 5 options, the first of them the key.
        const bool scale = l % 5 == 4;
        const int32_t numOptions = scale ? 3 + l % 3 : 4 + l % 2;
        std::vector<float> weights(numOptions, 0.0f);
        std::vector<std::vector<int32_t>> curves(numOptions, std::vector<int32_t>(n));
        std::vector<int32_t> errors(n);
        for (int32_t u = 0; u < n; ++u) {
            // Traits spread evenly over [-2.5, 2.5]; a single point sits at 0, which avoids
            // dividing by n - 1 = 0.
            const double trait = n == 1 ? 0.0 : -2.5 + 5.0 * u / (n - 1);
            std::vector<double> p(numOptions);
            if (scale) {
                // P(category k or above) with the thresholds 0.8 apart.
                auto atLeast = [&](int32_t k) {
                    if (k == 0) {
                        return 1.0;
                    }
                    if (k == numOptions) {
                        return 0.0;
                    }
                    // The thresholds centre on the difficulty: with 4 categories, k - 2 places
                    // them at difficulty - 0.8, difficulty and difficulty + 0.8.
                    return logistic(slope * (trait - difficulty - 0.8 * (k - numOptions / 2.0)));
                };
                for (int32_t k = 0; k < numOptions; ++k) {
                    // Differences of consecutive cumulative probabilities give each category's
                    // probability, and they sum to atLeast(0) - atLeast(numOptions) = 1; category
                    // k weighs k + 1.
                    p[k] = atLeast(k) - atLeast(k + 1);
                    weights[k] = static_cast<float>(k + 1);
                }
            } else {
                // Guessing in [0, 0.25) raises the key's lower asymptote.
                const double guessing = 0.25 * spread(l, 0.7320508076);
                p[0] = guessing + (1.0 - guessing) * logistic(slope * (trait - difficulty));
                double share = 0.0;
                for (int32_t k = 1; k < numOptions; ++k) {
                    share += 1.0 + 0.3 * k * trait / 2.5;
                }
                for (int32_t k = 1; k < numOptions; ++k) {
                    // Dividing by share makes the distractor values sum to 1 - p[0].
                    p[k] = (1.0 - p[0]) * (1.0 + 0.3 * k * trait / 2.5) / share;
                }
                weights[0] = 1.0f;
            }
            double mean = 0.0;
            double square = 0.0;
            for (int32_t k = 0; k < numOptions; ++k) {
                // Truncated to whole thousandths as the records store them; mean and square use
                // the stored values, so the errors match the curves actually tested.
                curves[k][u] = static_cast<int32_t>(1000.0 * p[k]);
                const double value = curves[k][u] / 1000.0;
                mean += weights[k] * value;
                square += weights[k] * weights[k] * value;
            }
            // About 505 subjects at trait 0, falling to about 27 at plus or minus 2.5.
            const double subjects = 5.0 + 500.0 * std::exp(-trait * trait / 2.0);
            // Clamped at 0 so that a slightly negative difference cannot reach the square root.
            const double variance = std::max(square - mean * mean, 0.0);
            // For a right-wrong item with p = 0.5 at trait 0 this is sqrt(0.25 / 505) = 0.0222,
            // stored as 22; a curve flat at 0 or 1 has variance 0 and so error 0.
            errors[u] = static_cast<int32_t>(1000.0 * std::sqrt(variance / subjects));
        }
        addItem(records, scale ? 'S' : 'M', weights, curves, errors);
    }
    return records;
}

// The cross-product matrix of the item curves, built in double precision.
Eigen::MatrixXd crossProducts(std::span<const QVItems> items, std::span<const QVOptions> options,
                              int32_t n, std::vector<Eigen::VectorXd>& weightedDeviations) {
    const auto numItems = static_cast<double>(items.size());
    std::vector<Eigen::VectorXd> curves;
    Eigen::VectorXd mean = Eigen::VectorXd::Zero(n);
    for (const QVItems& item : items) {
        Eigen::VectorXd curve = Eigen::VectorXd::Zero(n);
        for (int32_t k = 0; k < item.numItemOptions; ++k) {
            const QVOptions& option = options[item.itemOptionIndex[k]];
            for (int32_t u = 0; u < n; ++u) {
                // An item's curve is its expected score: each option's weight times its
                // probability in thousandths, summed over options.
                curve[u] += option.weight * option.optionCurve[u] / 1000.0;
            }
        }
        // Accumulates the mean curve over all items.
        mean += curve / numItems;
        curves.push_back(curve);
    }
    Eigen::MatrixXd c = Eigen::MatrixXd::Zero(n, n);
    // The output is cleared first, then gets one weighted deviation per item in item order, the
    // order the score check indexes.
    weightedDeviations.clear();
    for (std::size_t l = 0; l < curves.size(); ++l) {
        const Eigen::VectorXd deviation = curves[l] - mean;
        Eigen::VectorXd weighted(n);
        for (int32_t u = 0; u < n; ++u) {
            const double su = items[l].expectedItemScoreSe[u] / 1000.0;
            // Weighted deviation: the deviation over the item's standard error, with the error
            // floored at sqrt(0.001) = 0.0316.
            weighted[u] = deviation[u] / std::max(su, std::sqrt(0.001));
            for (int32_t v = 0; v < n; ++v) {
                const double sv = items[l].expectedItemScoreSe[v] / 1000.0;
                // Each entry averages deviation products over the product of the two errors
                // floored at 0.001; the floors differ, so an error of 0.03 gives a product of
                // 0.0009, raised to 0.001, while the error alone is raised to 0.0316.
                c(u, v) += deviation[u] * deviation[v] / std::max(su * sv, 0.001) / numItems;
            }
        }
        weightedDeviations.push_back(weighted);
    }
    return c;
}

// The single-precision decomposition of the records against a double-precision
// eigensolver: C v = lambda v, orthonormal vectors, descending order, and the
// scores of well separated components.
void expectAgreesWithTheEigensolver(std::span<const QVItems> items,
                                    std::span<const QVOptions> options, int32_t n,
                                    int32_t numComponents) {
    const auto numItems = static_cast<int32_t>(items.size());
    std::vector<Eigen::VectorXd> weightedDeviations;
    const Eigen::MatrixXd cross = crossProducts(items, options, n, weightedDeviations);
    // Eigen's self-adjoint solver returns eigenvalues in ascending order, hence the n - 1 - i
    // indexing below against the result's descending order.
    const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> oracle(cross);
    ASSERT_EQ(oracle.info(), Eigen::Success);

    const CurvePrincipalComponents result =
        computeCurvePrincipalComponents(numComponents, items, options, n);
    ASSERT_TRUE(result.computed);
    // All n eigenvalues come back however few components are scored.
    ASSERT_EQ(result.eigenvalues.size(), static_cast<std::size_t>(n));

    // Householder and QL in single precision are backward stable: errors
    // of a few times n float epsilons of the matrix norm, and a few more
    // for the float sums that build the matrix.
    const double norm = oracle.eigenvalues().cwiseAbs().maxCoeff();
    // For n = 101 this is 4 * 109 * 1.19e-7, about 5.2e-5, applied relative to the largest
    // eigenvalue magnitude.
    const double tolerance = 4.0 * (n + 8) * std::numeric_limits<float>::epsilon();
    Eigen::MatrixXd vectors(n, n);
    for (int32_t i = 0; i < n; ++i) {
        // Vector i is stored contiguously from i * n and becomes column i.
        vectors.col(i) =
            Eigen::Map<const Eigen::VectorXf>(result.eigenvectors.data() + i * n, n).cast<double>();
    }
    for (int32_t i = 0; i < n; ++i) {
        const double lambda = result.eigenvalues[i];
        if (i + 1 < n) {
            EXPECT_GE(result.eigenvalues[i], result.eigenvalues[i + 1]) << i;
        }
        EXPECT_NEAR(lambda, oracle.eigenvalues()[n - 1 - i], tolerance * norm) << i;
        // Residual of C v = lambda v; adding the smallest normal float lets a zero matrix pass,
        // such as one from a single item, whose curve equals the mean.
        EXPECT_LE((cross * vectors.col(i) - lambda * vectors.col(i)).norm(),
                  tolerance * norm + std::numeric_limits<float>::min())
            << i;
    }
    const Eigen::MatrixXd gram = vectors.transpose() * vectors;
    // V^T V must equal the identity within the same tolerance.
    EXPECT_LE((gram - Eigen::MatrixXd::Identity(n, n)).cwiseAbs().maxCoeff(), tolerance);

    // Scores of components set well apart from their neighbours follow
    // from the oracle's vector turned the same way.
    ASSERT_EQ(result.scores.size(), static_cast<std::size_t>(numComponents) * numItems);
    for (int32_t k = 0; k < numComponents; ++k) {
        // Each scored vector is turned so that its entries sum to at least 0, the same sign rule
        // applied to the reference below.
        EXPECT_GE(vectors.col(k).sum(), 0.0) << k;
        const double above = k == 0 ? INFINITY : result.eigenvalues[k - 1];
        const double below = k + 1 < n ? result.eigenvalues[k + 1] : -INFINITY;
        const double gap = std::min(above - result.eigenvalues[k], result.eigenvalues[k] - below);
        Eigen::VectorXd reference = oracle.eigenvectors().col(n - 1 - k);
        // A vector is defined only up to rotation within a cluster of close eigenvalues, and up to
        // sign when its sum is near 0, so such components are not compared.
        if (gap <= 0.01 * norm || std::fabs(reference.sum()) < 0.01) {
            continue;
        }
        if (reference.sum() < 0.0) {
            reference = -reference;
        }
        for (int32_t l = 0; l < numItems; ++l) {
            // The score of item l on component k is its weighted deviation dotted with the
            // reference vector, held at scores[k * numItems + l].
            const double expected = weightedDeviations[l].dot(reference);
            EXPECT_NEAR(result.scores[k * numItems + l], expected,
                        1e-3 * (1.0 + weightedDeviations[l].norm()))
                << "component " << k << ", item " << l;
        }
    }
}

TEST(CurvePrincipalComponents, AgreesWithADoublePrecisionEigensolver) {
    struct Case {
        int32_t numItems;
        int32_t numEvalPoints;
        int32_t numComponents;
    };
    // Cases range from 400 items on 101 points down to a single point, and to a single item, whose
    // deviation from the mean is zero.
    const Case cases[] = {{400, 101, 3}, {60, 51, 5}, {25, 3, 3}, {10, 1, 1}, {1, 51, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.numItems) + " items, " + std::to_string(c.numEvalPoints) +
                     " points");
        const ItemRecords records = analysedItems(c.numItems, c.numEvalPoints);
        expectAgreesWithTheEigensolver(records.items, records.options, c.numEvalPoints,
                                       c.numComponents);
    }
}

TEST(CurvePrincipalComponents, AgreesWithTheEigensolverOnAnalysedProjects) {
    struct Case {
        FixtureLayout layout;
        int32_t numEvalPoints;
        int32_t numComponents;
    };
    const Case cases[] = {
        {{.numSubjects = 500, .numItems = 400, .numLabelChars = 4, .seed = 7}, 101, 4},
        {{.numSubjects = 300, .numItems = 20, .numLabelChars = 4, .seed = 1}, 51, 5},
        {{.numSubjects = 1000, .numItems = 60, .numLabelChars = 0, .seed = 3}, 31, 3},
        {{.numSubjects = 120, .numItems = 8, .numLabelChars = 2, .seed = 5}, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.layout.numItems) + " items, " +
                     std::to_string(c.numEvalPoints) + " points");
        // Each case gets its own TestFolder, and buildAnalysedProject builds a project named exam
        // under folder.root from the layout and the given number of evaluation points.
        const TestFolder folder;
        const AnalysedProject project = buildAnalysedProject(
            folder.root, "exam", {.data = c.layout, .numEvalPoints = c.numEvalPoints});
        expectAgreesWithTheEigensolver(project.items, project.options, c.numEvalPoints,
                                       c.numComponents);
    }
}

TEST(Pythag, HypotenuseWithoutOverflow) {
    struct Case {
        float a;
        float b;
    };
    const float infinity = std::numeric_limits<float>::infinity();
    // 1e38 squared overflows a float although its hypotenuse of 1.414e38 does not, and 1e-30
    // squared underflows to 0; the reference is std::hypot in double precision, rounded to float.
    const Case cases[] = {
        {3.0f, 4.0f},           {-3.0f, -4.0f}, {0.0f, 0.0f},         {0.0f, -2.0f},
        {1.0f, 1.0f},           {1e30f, 1e30f}, {1e-30f, 1e-30f},     {1e38f, 1e38f},
        {1.0f, 0.00048828125f}, {5.0f, 1e-20f}, {infinity, infinity}, {infinity, 1.0f},
    };
    for (const Case& c : cases) {
        // EXPECT_FLOAT_EQ passes within 4 units in the last place, so an infinite reference needs
        // an infinite result.
        EXPECT_FLOAT_EQ(pythag(c.a, c.b), static_cast<float>(std::hypot(double{c.a}, double{c.b})))
            << c.a << ", " << c.b;
    }
    // A NaN argument must give NaN even when the other argument is finite.
    EXPECT_TRUE(std::isnan(pythag(std::numeric_limits<float>::quiet_NaN(), 1.0f)));
}

} // namespace
