/*
 * Checks the normal distribution approximations, the seeded uniform generator, the tie-heavy
 * sorting helpers and the normal scores built from them. normalCdf and normalQuantile are checked
 * against known values, symmetry and each other. uniformDeviate must give the same values for a
 * given seed, and each UniformDeviateState must keep its own sequence. Random tables with ties,
 * signed zeros, infinities and NaNs are used to compare sortOrder and rankWithTieBreaking with
 * indexSortFloat. Later tests check assignNormalScores and scoreReferenceValues.
 */
#include "estimation/core/normal_scores.h"
#include "project/sorts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

namespace {

TEST(NormalCdf, KnownValuesAndSymmetry) {
    EXPECT_NEAR(normalCdf(0.0f), 0.5f, 1e-7f);
    struct Case {
        float x;
        double phi;
    };
    const Case cases[] = {{0.5f, 0.691462},  {1.0f, 0.841345}, {1.64f, 0.949497},
                          {1.96f, 0.975002}, {3.0f, 0.998650}, {-2.0f, 0.022750}};
    for (const Case& c : cases) {
        // The approximation's own error reaches 1.1e-5 near x = 0.5.
        EXPECT_NEAR(normalCdf(c.x), c.phi, 1.2e-5) << c.x;
        // The approximation must be antisymmetric about 0 to within 1e-7, which is tighter than
        // its error against the true values.
        EXPECT_NEAR(normalCdf(-c.x), 1.0 - normalCdf(c.x), 1e-7) << c.x;
    }
}

TEST(NormalQuantile, KnownValuesAndInverse) {
    EXPECT_NEAR(normalQuantile(0.95f), 1.6452f, 5e-4f);
    EXPECT_NEAR(normalQuantile(0.05f), -1.6452f, 5e-4f);
    EXPECT_NEAR(normalQuantile(0.5f), 0.0f, 1e-6f);
    for (const float p : {0.001f, 0.02f, 0.25f, 0.4f, 0.6f, 0.75f, 0.98f, 0.999f}) {
        // The quantile must have the same sign as p - 0.5, so the product is positive on both
        // sides of 0.5.
        EXPECT_GT(normalQuantile(p) * (p - 0.5f), 0.0f) << p;
        // The round trip through normalCdf must return p within 2e-4.
        EXPECT_NEAR(normalCdf(normalQuantile(p)), p, 2e-4f) << p;
        EXPECT_NEAR(normalQuantile(p), -normalQuantile(1.0f - p), 1e-5f) << p;
    }
}

TEST(UniformDeviate, FirstValuesOfASeed) {
    struct Case {
        int32_t seed;
        float first[5];
    };
    const Case cases[] = {
        {-1, {0.390042484f, 0.171148404f, 0.642383873f, 0.868852258f, 0.170567036f}},
        {-5, {0.151505768f, 0.829547346f, 0.695962012f, 0.666189253f, 0.991464376f}},
        {-100, {0.957232058f, 0.617548347f, 0.824503481f, 0.856616914f, 0.987110615f}},
    };
    for (const Case& c : cases) {
        UniformDeviateState state;
        int32_t seed = c.seed;
        for (const float expected : c.first) {
            // The values are compared exactly, so the sequence for each seed is fixed bit for bit.
            // After the first call a negative seed is left at 1, and it stays 1 on later calls.
            EXPECT_EQ(uniformDeviate(seed, state), expected) << c.seed;
            EXPECT_EQ(seed, 1);
        }
    }
}

TEST(UniformDeviate, NegativeSeedRestartsAndStatesAreIndependent) {
    UniformDeviateState first;
    UniformDeviateState second;
    int32_t seedA = -7;
    std::vector<float> drawn;
    for (int i = 0; i < 200; ++i) {
        drawn.push_back(uniformDeviate(seedA, first));
        // Every draw must lie in the half-open range [0, 1).
        EXPECT_GE(drawn.back(), 0.0f);
        EXPECT_LT(drawn.back(), 1.0f);
    }
    int32_t seedB = -3;
    for (int i = 0; i < 50; ++i) {
        uniformDeviate(seedB, second);
    }
    // The second state has drawn 50 values in the meantime. Restarting seedA at -7 must still
    // reproduce the first 200 values, which shows that the two states share nothing.
    seedA = -7;
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(uniformDeviate(seedA, first), drawn[i]) << i;
    }
}

// Tables of scores with many ties, some with a zero of either sign, an infinity or a NaN.
struct TieTable {
    // The number of values in the table.
    int32_t n;
    // The number of distinct values before any extras are written in.
    int32_t distinct;
    float scale; // the distance of neighbouring values
    enum Extra { none, signedZeros, infinity, nan } extra;
};

// Each value is (random % distinct - distinct / 2) * scale. With distinct 5 and scale 0.5 this
// gives -1, -0.5, 0, 0.5 and 1, so ties are frequent.
std::vector<float> tieTableValues(const TieTable& table, std::mt19937& random) {
    std::vector<float> values(static_cast<std::size_t>(table.n));
    for (float& value : values) {
        value = static_cast<float>(static_cast<int32_t>(random() % table.distinct) -
                                   table.distinct / 2) *
                table.scale;
    }
    // Every (n / 3)-th entry is overwritten. For n of 4 and 5 the step is 1, so every entry is
    // replaced. The n > 3 guard also keeps the step away from 0, which for n of 1 or 2 would loop
    // forever.
    for (std::size_t s = 0; table.n > 3 && s < values.size(); s += values.size() / 3) {
        switch (table.extra) {
        case TieTable::none:
            break;
        case TieTable::signedZeros:
            // Even positions get -0.0 and odd ones +0.0, so equal zeros of both signs appear in
            // the same table.
            values[s] = s % 2 == 0 ? -0.0f : 0.0f;
            break;
        case TieTable::infinity:
            values[s] = -std::numeric_limits<float>::infinity();
            break;
        case TieTable::nan:
            values[s] = std::nanf("");
            break;
        }
    }
    return values;
}

std::vector<TieTable> tieTables() {
    std::vector<TieTable> tables;
    // Every combination of 13 sizes, 4 tie densities and 4 extras gives 208 small tables, and two
    // large tables follow.
    for (const int32_t n : {0, 1, 2, 3, 4, 5, 7, 8, 16, 31, 100, 257, 5000}) {
        for (const int32_t distinct : {1, 2, 5, 1000}) {
            for (const auto extra :
                 {TieTable::none, TieTable::signedZeros, TieTable::infinity, TieTable::nan}) {
                tables.push_back({n, distinct, 0.5f, extra});
            }
        }
    }
    // Test scores of a large sample: a few hundred values, hundreds of subjects on each.
    tables.push_back({100000, 401, 1.0f, TieTable::none});
    tables.push_back({65537, 3, 0.25f, TieTable::signedZeros});
    return tables;
}

// Also with one scratch for every sort, left by sorts of more values and of fewer: what a
// larger sort left beyond the values must not change the order.
TEST(SortOrder, SameOrderAsIndexSortFloatTiesIncluded) {
    std::mt19937 random(5);
    std::vector<TieTable> tables = tieTables();
    tables.push_back({70000, 1000, 1.0e6f, TieTable::none});
    tables.push_back({300, 5, 1.0f, TieTable::none});
    // One scratch is shared by all sorts. The 70000-value table runs after smaller ones and the
    // 300-value table after it, so leftover contents of both larger and smaller sizes are
    // exercised.
    SortScratch scratch;
    for (const TieTable& table : tables) {
        const std::vector<float> values = tieTableValues(table, random);
        // The three outputs are prefilled with different values, so any slot left unwritten makes
        // the comparison fail.
        std::vector<int32_t> expected(table.n, -1);
        std::vector<int32_t> actual(table.n, -2);
        std::vector<int32_t> withScratch(table.n, -3);
        indexSortFloat(table.n, values.data(), expected.data());
        sortOrder(table.n, values.data(), actual.data());
        sortOrder(table.n, values.data(), withScratch.data(), &scratch);
        EXPECT_EQ(actual, expected) << table.n << " " << table.distinct << " " << table.extra;
        EXPECT_EQ(withScratch, expected) << table.n << " " << table.distinct << " " << table.extra;
    }
}

// The ranking's order after the ties are broken is the plain heap sort's of the moved scores,
// also where moves are lost to rounding (values far larger than the gap) and ties remain.
TEST(RankWithTieBreaking, OrderIsTheHeapSortOfTheMovedScores) {
    std::mt19937 random(17);
    std::vector<TieTable> tables = tieTables();
    tables.push_back({20000, 50, 3.0e7f, TieTable::none});
    tables.push_back({20000, 7, 1.0e-30f, TieTable::signedZeros});
    for (const TieTable& table : tables) {
        std::vector<float> scores = tieTableValues(table, random);
        std::vector<int32_t> order(table.n, -1);
        UniformDeviateState state;
        float gap = 1e20f;
        // The scores are moved in place, so indexSortFloat then sorts the moved values. With ties
        // left by rounding, the ranking must still match that heap sort index for index.
        rankWithTieBreaking(scores, order, -table.n, state, gap);
        std::vector<int32_t> expected(table.n, -2);
        indexSortFloat(table.n, scores.data(), expected.data());
        EXPECT_EQ(order, expected) << table.n << " " << table.distinct << " " << table.extra;
    }
}

// The scores are taken by value because assignNormalScores breaks ties by changing them. The
// optional outputs return those changed scores and the order the call wrote into ranks.
std::vector<float> normalScoresOf(std::vector<float> scores,
                                  std::vector<float>* tieBroken = nullptr,
                                  std::vector<int32_t>* order = nullptr) {
    std::vector<int32_t> ranks(scores.size());
    std::vector<float> normalScores(scores.size());
    assignNormalScores(scores, ranks, normalScores);
    if (tieBroken != nullptr) {
        *tieBroken = scores;
    }
    if (order != nullptr) {
        *order = ranks;
    }
    return normalScores;
}

TEST(AssignNormalScores, OneSubject) {
    std::vector<int32_t> order;
    const std::vector<float> z = normalScoresOf({4.0f}, nullptr, &order);
    EXPECT_EQ(order, std::vector<int32_t>{0});
    // A single subject has rank 1 of 1 and gets a score of 0, the quantile at the middle of the
    // distribution.
    EXPECT_NEAR(z[0], 0.0f, 1e-6f);
}

TEST(AssignNormalScores, TiesOfOneTwoTwoTwoFive) {
    std::vector<float> broken;
    const std::vector<float> z = normalScoresOf({1, 2, 2, 2, 5}, &broken);
    // Rank k of n maps to normalQuantile(k / (n + 1)). Here rank 1 of 5 gives normalQuantile(1/6),
    // about -0.967.
    EXPECT_NEAR(z[0], -0.967f, 1e-3f);
    EXPECT_NEAR(z[4], 0.967f, 1e-3f);
    EXPECT_EQ(broken[0], 1.0f);
    EXPECT_EQ(broken[4], 5.0f);
    int32_t unmoved = 0;
    for (int s = 1; s <= 3; ++s) {
        EXPECT_LE(std::fabs(broken[s] - 2.0f), 0.05f) << s;
        unmoved += broken[s] == 2.0f ? 1 : 0;
        EXPECT_GT(z[s], z[0]);
        EXPECT_LT(z[s], z[4]);
    }
    // Exactly one of the three tied 2s keeps its value. The others move by at most 0.05, which is
    // enough to give each a distinct middle rank of 2/6, 3/6 or 4/6.
    EXPECT_EQ(unmoved, 1);
    std::vector<float> middle = {z[1], z[2], z[3]};
    std::sort(middle.begin(), middle.end());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(middle[i], normalQuantile(static_cast<float>((i + 2) / 6.0)));
    }
}

TEST(AssignNormalScores, TwoEqualScoresUseTheHugeGap) {
    std::vector<float> broken;
    const std::vector<float> z = normalScoresOf({3.0f, 3.0f}, &broken);
    // One of the equal scores keeps its value and the other moves by no more than 1e20 / 20, so
    // their normal scores differ.
    EXPECT_TRUE(broken[0] == 3.0f || broken[1] == 3.0f);
    EXPECT_NE(broken[0], broken[1]);
    EXPECT_LE(std::fabs(broken[0] - broken[1]), 1e20f / 20.0f);
    EXPECT_NE(z[0], z[1]);
}

TEST(AssignNormalScores, NormalScoresRiseWithScoresAndRepeat) {
    std::mt19937 random(11);
    std::vector<float> scores(3000);
    for (float& score : scores) {
        score = static_cast<float>(random() % 40);
    }
    std::vector<float> broken;
    std::vector<int32_t> order;
    const std::vector<float> z = normalScoresOf(scores, &broken, &order);
    for (std::size_t a = 0; a < scores.size(); a += 7) {
        for (std::size_t b = 0; b < scores.size(); b += 13) {
            if (scores[a] < scores[b]) {
                EXPECT_LT(z[a], z[b]);
            }
        }
    }
    for (std::size_t i = 1; i < order.size(); ++i) {
        EXPECT_LE(broken[order[i - 1]], broken[order[i]]);
        EXPECT_LE(z[order[i - 1]], z[order[i]]);
    }
    // A second call on the same scores must give identical normal scores, so the tie-breaking is
    // repeatable for the same input.
    EXPECT_EQ(normalScoresOf(scores), z);
}

TEST(ScoreReferenceValues, RanksOfTheFivePercentPoints) {
    struct Case {
        int32_t n;
        std::array<int32_t, 5> ranks;
    };
    const Case cases[] = {{20, {1, 5, 10, 15, 18}},
                          {100, {5, 25, 50, 75, 94}},
                          {101, {5, 25, 50, 75, 95}},
                          {3, {1, 1, 1, 2, 2}},
                          {1, {1, 1, 1, 1, 1}}};
    for (const Case& c : cases) {
        // Scores 10, 20, ... in reverse order: rank k holds 10 k.
        std::vector<float> scores(c.n);
        for (int32_t s = 0; s < c.n; ++s) {
            scores[s] = static_cast<float>(10 * (c.n - s));
        }
        std::vector<int32_t> order(c.n);
        std::vector<float> z(c.n);
        assignNormalScores(scores, order, z);
        const std::array<float, 5> values = scoreReferenceValues(scores, order);
        for (int p = 0; p < 5; ++p) {
            EXPECT_EQ(values[p], static_cast<float>(10 * c.ranks[p])) << c.n << " " << p;
        }
    }
    // With no scores, all five reference values are 0.
    EXPECT_EQ(scoreReferenceValues({}, {}), (std::array<float, 5>{}));
}

} // namespace
