#include "estimation/core/normal_scores.h"

#include "project/fresh_memory.h"
#include "project/parallel.h"

#include <algorithm>
#include <cmath>
#include <vector>

float normalCdf(float x) {
    const double a = std::fabs(x);
    const double t = 1.0 / (1.0 + 0.33267 * a);
    const double tail =
        std::exp(-a * a / 2.0) / 2.506628 * t * (0.4361836 - 0.1201676 * t + 0.937298 * t * t);
    const float r = static_cast<float>(1.0 - tail);
    return x >= 0.0f ? r : 1.0f - r;
}

float normalQuantile(float p) {
    const float u = 1.0f - p;
    const float q = u <= 0.5f ? u : 1.0f - u;
    const double t = std::sqrt(std::log(1.0 / (static_cast<double>(q) * q)));
    const double x = t - (2.515517 + 0.802853 * t + 0.010328 * t * t) /
                             (1.0 + 1.432788 * t + 0.189269 * t * t + 0.001308 * t * t * t);
    return static_cast<float>(u <= 0.5f ? x : -x);
}

namespace {

constexpr int32_t modulus1 = 259200;
constexpr int32_t multiplier1 = 7141;
constexpr int32_t increment1 = 54773;
constexpr int32_t modulus2 = 134456;
constexpr int32_t multiplier2 = 8121;
constexpr int32_t increment2 = 28411;
constexpr int32_t modulus3 = 243000;
constexpr int32_t multiplier3 = 4561;
constexpr int32_t increment3 = 51349;
constexpr float reciprocal1 = 1.0f / static_cast<float>(modulus1);
constexpr float reciprocal2 = 1.0f / static_cast<float>(modulus2);

void stepFirstTwo(UniformDeviateState& state) {
    state.ix1 = (multiplier1 * state.ix1 + increment1) % modulus1;
    state.ix2 = (multiplier2 * state.ix2 + increment2) % modulus2;
}

float tableValue(const UniformDeviateState& state) {
    return (static_cast<float>(state.ix1) + static_cast<float>(state.ix2) * reciprocal2) *
           reciprocal1;
}

} // namespace

float uniformDeviate(int32_t& seed, UniformDeviateState& state) {
    if (seed < 0 || !state.initialised) {
        state.initialised = true;
        state.ix1 = (increment1 - seed) % modulus1;
        state.ix1 = (multiplier1 * state.ix1 + increment1) % modulus1;
        state.ix2 = state.ix1 % modulus2;
        state.ix1 = (multiplier1 * state.ix1 + increment1) % modulus1;
        state.ix3 = state.ix1 % modulus3;
        for (int32_t j = 1; j <= 97; ++j) {
            stepFirstTwo(state);
            state.table[j] = tableValue(state);
        }
        seed = 1;
    }
    stepFirstTwo(state);
    state.ix3 = (multiplier3 * state.ix3 + increment3) % modulus3;
    const int32_t j = 1 + (97 * state.ix3) / modulus3;
    const float result = state.table[j];
    state.table[j] = tableValue(state);
    return result;
}

UniformDeviateState& normalScoreGeneratorState() {
    static UniformDeviateState state;
    return state;
}

namespace {

// Puts the entry (key, index) into the heap below position l (1-based, r the last position)
// as the sift-down of indexSortFloat does: along the path of larger children, each child
// larger than key moves up one level. Position k holds keys[k] and order[k - 1]: the keys
// stand apart from the indices, so that the comparisons that choose the path read half the
// memory.
void siftDown(float* keys, int32_t* order, int32_t l, int32_t r, float key, int32_t index) {
    int32_t i = l;
    int32_t j = 2 * l;
    while (j <= r) {
        // The larger child without a branch the processor cannot predict.
        j += static_cast<int32_t>((j < r) & (keys[j] < keys[j + 1]));
        if (!(key < keys[j])) {
            break;
        }
        keys[i] = keys[j];
        order[i - 1] = order[j - 1];
        i = j;
        j = 2 * j;
    }
    keys[i] = key;
    order[i - 1] = index;
}

void heapSort(float* keys, int32_t* order, int32_t n) {
    int32_t l = n / 2 + 1;
    int32_t r = n;
    while (n > 1) {
        float key;
        int32_t index;
        if (l > 1) {
            --l;
            key = keys[l];
            index = order[l - 1];
        } else {
            key = keys[r];
            index = order[r - 1];
            keys[r] = keys[1];
            order[r - 1] = order[0];
            --r;
            if (r == 1) {
                keys[1] = key;
                order[0] = index;
                break;
            }
        }
        siftDown(keys, order, l, r, key, index);
    }
}

} // namespace

// The heap sort of indexSortFloat, step for step, on the keys themselves rather than through
// the order: the same comparisons decide, so the order is the same, ties included. Ranking
// sorts twice per item with rest scores, which makes this the hot loop of the smoothing.
void sortOrder(int32_t n, const float* values, int32_t* order, SortScratch* scratch) {
    if (n <= 0) {
        return;
    }
    SortScratch own;
    std::vector<float>& keys = (scratch != nullptr ? *scratch : own).keys;
    // 1-based heap positions; key 0 is not used, key n + 1 only read. The indices are sorted
    // in order itself.
    if (keys.size() < static_cast<std::size_t>(n) + 2) {
        assignPrepared(keys, static_cast<std::size_t>(n) + 2);
    }
    std::copy(values, values + n, keys.begin() + 1);
    for (int32_t k = 0; k < n; ++k) {
        order[k] = k;
    }
    heapSort(keys.data(), order, n);
}

float smallestGap(std::span<const float> scores, std::span<const int32_t> order, float gap) {
    for (std::size_t i = 1; i < order.size(); ++i) {
        const float d = scores[order[i]] - scores[order[i - 1]];
        if (d > 0.0f && d < gap) {
            gap = d;
        }
    }
    return gap;
}

void breakTies(std::span<float> scores, std::span<int32_t> order, int32_t seed,
               UniformDeviateState& state, float gap, SortScratch* scratch) {
    const auto n = static_cast<int32_t>(scores.size());
    const float spread = gap / 10.0f;
    const float halfWidth = gap / 20.0f;
    bool moved = false;
    float previous = n > 0 ? scores[order[0]] : 0.0f;
    for (int32_t i = 1; i < n; ++i) {
        // Each subject is moved only at its own step, so this is still the
        // score it had before the tie-breaking.
        const float current = scores[order[i]];
        if (current == previous) {
            const float u = uniformDeviate(seed, state);
            scores[order[i]] = current + u * spread - halfWidth;
            moved = true;
        }
        previous = current;
    }
    // Unchanged scores sort to the same order again.
    if (moved) {
        sortOrder(n, scores.data(), order.data(), scratch);
    }
}

void rankWithTieBreaking(std::span<float> scores, std::span<int32_t> order, int32_t seed,
                         UniformDeviateState& state, float& gap, SortScratch* scratch) {
    SortScratch own;
    SortScratch& space = scratch != nullptr ? *scratch : own;
    sortOrder(static_cast<int32_t>(scores.size()), scores.data(), order.data(), &space);
    gap = smallestGap(scores, order, gap);
    breakTies(scores, order, seed, state, gap, &space);
}

namespace {

// Ranks given their normal scores by one thread at a time.
constexpr int64_t ranksPerBlock = 8192;

} // namespace

float rankNormalScore(int32_t rank, int32_t n) {
    return normalQuantile(
        static_cast<float>(static_cast<double>(rank + 1) / (static_cast<double>(n) + 1.0)));
}

void giveRankNormalScores(std::span<const int32_t> order, std::span<float> normalScores) {
    const auto n = static_cast<int32_t>(order.size());
    parallelForBlocks(n, ranksPerBlock, [&](int64_t begin, int64_t end) {
        for (auto i = static_cast<int32_t>(begin); i < end; ++i) {
            normalScores[order[i]] = rankNormalScore(i, n);
        }
    });
}

void assignNormalScores(std::span<float> scores, std::span<int32_t> order,
                        std::span<float> normalScores) {
    const auto n = static_cast<int32_t>(scores.size());
    float gap = 1e20f;
    rankWithTieBreaking(scores, order, -n, normalScoreGeneratorState(), gap);
    giveRankNormalScores(order, normalScores);
}

std::array<float, 5> scoreReferenceValues(std::span<const float> scores,
                                          std::span<const int32_t> order) {
    std::array<float, 5> values{};
    const auto n = static_cast<int64_t>(order.size());
    if (n == 0) {
        return values;
    }
    const std::array<int64_t, 5> ranks = {n / 20, n / 4, n / 2, 3 * n / 4, (19 * n + 19) / 20 - 1};
    for (std::size_t p = 0; p < ranks.size(); ++p) {
        const int64_t rank = std::clamp<int64_t>(ranks[p], 1, n);
        values[p] = scores[order[rank - 1]];
    }
    return values;
}
