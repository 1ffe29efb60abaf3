#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

// Standard normal functions, the uniform generator that breaks ties, and the
// ranking of subjects into normal scores.

// The standard normal distribution function (Abramowitz and Stegun 26.2.16,
// absolute error below 1e-5).
float normalCdf(float x);

// The lower-tail standard normal quantile for 0 < p < 1 (Abramowitz and
// Stegun 26.2.23, absolute error below 4.5e-4).
float normalQuantile(float p);

// State of the portable shuffled generator (three linear congruential
// generators and a 97-entry table, entries 1..97 used).
struct UniformDeviateState {
    int32_t ix1 = 0;
    int32_t ix2 = 0;
    int32_t ix3 = 0;
    std::array<float, 98> table{};
    bool initialised = false;
};

// A uniform value in [0, 1). A negative seed, or a state never used, seeds
// the state afresh and sets the seed to 1.
float uniformDeviate(int32_t& seed, UniformDeviateState& state);

// The generator state of the ranking of the scores for the run. The rest-score rankings of
// the smoothing each seed a state of their own, which gives the same values: every ranking
// seeds its state afresh at its first tie.
UniformDeviateState& normalScoreGeneratorState();

// The memory a sort works in, kept from one sort to the next so that it is fresh memory only
// once: fresh pages cost more than the sorting itself.
struct SortScratch {
    std::vector<float> keys;
};

// Fills order with the ascending order of the values exactly as indexSortFloat
// does, ties in the same order; faster for large n. Without a scratch the sort makes its own.
void sortOrder(int32_t n, const float* values, int32_t* order, SortScratch* scratch = nullptr);

// Ranks the scores ascending (sortOrder) and breaks ties at random:
// every later member of a run of equal scores moves by less than a twentieth
// of the smallest positive gap (gap in: the smallest gap so far, 1e20 for a
// fresh ranking; out: the smallest gap including these scores). The scores
// keep their offsets; order receives the final ascending order.
void rankWithTieBreaking(std::span<float> scores, std::span<int32_t> order, int32_t seed,
                         UniformDeviateState& state, float& gap, SortScratch* scratch = nullptr);

// The two halves of rankWithTieBreaking, for rankings whose gap depends on others'.
// The smallest positive difference of neighbours in the ascending order, or gap when none
// is smaller.
float smallestGap(std::span<const float> scores, std::span<const int32_t> order, float gap);
// Moves every later member of a run of equal scores in the ascending order by less than a
// twentieth of gap at random, and puts order in the final ascending order.
void breakTies(std::span<float> scores, std::span<int32_t> order, int32_t seed,
               UniformDeviateState& state, float gap, SortScratch* scratch = nullptr);

// The normal score of rank i (0-based) among n subjects:
// normalQuantile((i + 1) / (n + 1)).
float rankNormalScore(int32_t rank, int32_t n);

// Gives the subject at each rank of the ascending order the normal score of that rank.
void giveRankNormalScores(std::span<const int32_t> order, std::span<float> normalScores);

// Ranks the scores (seed -N, generator normalScoreGeneratorState()) and gives
// the subject of rank i the normal score of that rank. All three spans hold
// one entry per subject; scores come back with their tie offsets.
void assignNormalScores(std::span<float> scores, std::span<int32_t> order,
                        std::span<float> normalScores);

// The scores at the 5, 25, 50, 75 and 95 percent ranks of the ranking that
// assignNormalScores returned. A rank below 1 (fewer than 20 subjects for the
// 5 percent point) takes the smallest score; no subjects give zeros.
std::array<float, 5> scoreReferenceValues(std::span<const float> scores,
                                          std::span<const int32_t> order);
