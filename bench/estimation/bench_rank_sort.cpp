// The ranking of 100,000 test scores of 400 items (a few hundred values, hundreds of subjects
// on each) into the order that breaks their ties, timed on one thread against the plain index
// heap sort of indexSortFloat in the same run. Counters:
//   plain_ms, sort_ms        the best processor times of indexSortFloat and sortOrder on the
//                            scores;
//   sort_gain                their ratio;
//   plain_ranking_ms,        the ranking as the plain sorts make it (the scores sorted, their
//   ranking_ms               ties moved, the moved scores sorted again) and as
//                            rankWithTieBreaking makes it, on one thread;
//   ranking_gain             their ratio;
//   differing                the places where the two orders differ, of both sorts (0).
// BM_RankingOnEveryCore times rankWithTieBreaking on one thread and on every core in turns
// (support/thread_speedup.h).

#include "estimation/core/normal_scores.h"
#include "project/sorts.h"
#include "support/process_measures.h"
#include "support/thread_count.h"
#include "support/thread_speedup.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

constexpr int32_t numSubjects = 100000;
constexpr int32_t numItems = 400;

// Numbers right of subjects of normal trait on items of middling difficulty.
std::vector<float> testScores() {
    std::mt19937 random(20261215);
    std::normal_distribution<double> trait;
    std::vector<float> scores(numSubjects);
    for (float& score : scores) {
        const double p = 0.2 + 0.8 / (1.0 + std::exp(-1.7 * trait(random)));
        score = static_cast<float>(std::binomial_distribution<int32_t>(numItems, p)(random));
    }
    return scores;
}

int64_t differingPlaces(const std::vector<int32_t>& a, const std::vector<int32_t>& b) {
    int64_t differing = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        differing += a[i] != b[i] ? 1 : 0;
    }
    return differing;
}

// The ranking on fresh copies of the scores, as the Analyze step ranks them.
std::vector<int32_t> rankScores(const std::vector<float>& scores, std::vector<float>& moved) {
    moved = scores;
    std::vector<int32_t> order(scores.size());
    UniformDeviateState state;
    float gap = 1e20f;
    rankWithTieBreaking(moved, order, -numSubjects, state, gap);
    return order;
}

void BM_RankSort(benchmark::State& state) {
    const std::vector<float> scores = testScores();
    std::vector<float> moved;
    const std::vector<int32_t> ranked = rankScores(scores, moved);
    ThreadCountScope threads;
    threads.set(1);
    std::vector<int32_t> plainOrder(numSubjects);
    std::vector<int32_t> order(numSubjects);
    std::vector<int32_t> plainRanked(numSubjects);
    double plainSeconds = 0.0;
    double sortSeconds = 0.0;
    double plainRankingSeconds = 0.0;
    double rankingSeconds = 0.0;
    for (auto _ : state) {
        plainSeconds =
            bestSeconds(5, [&] { indexSortFloat(numSubjects, scores.data(), plainOrder.data()); });
        sortSeconds = bestSeconds(5, [&] { sortOrder(numSubjects, scores.data(), order.data()); });
        // The ties are moved the same way whichever sort follows; the plain ranking sorts the
        // scores and then the moved scores.
        plainRankingSeconds = bestSeconds(5, [&] {
            indexSortFloat(numSubjects, scores.data(), plainRanked.data());
            indexSortFloat(numSubjects, moved.data(), plainRanked.data());
        });
        std::vector<float> rankedScores;
        rankingSeconds =
            bestSeconds(5, [&] { benchmark::DoNotOptimize(rankScores(scores, rankedScores)); });
    }
    state.counters["plain_ms"] = plainSeconds * 1e3;
    state.counters["sort_ms"] = sortSeconds * 1e3;
    state.counters["sort_gain"] = plainSeconds / sortSeconds;
    state.counters["plain_ranking_ms"] = plainRankingSeconds * 1e3;
    state.counters["ranking_ms"] = rankingSeconds * 1e3;
    state.counters["ranking_gain"] = plainRankingSeconds / rankingSeconds;
    state.counters["differing"] = static_cast<double>(differingPlaces(order, plainOrder) +
                                                      differingPlaces(ranked, plainRanked));
}

void BM_RankingOnEveryCore(benchmark::State& state) {
    const std::vector<float> scores = testScores();
    ThreadSpeedup speedup;
    for (auto _ : state) {
        std::vector<float> moved;
        speedup =
            measureThreadSpeedup(5, [&] { benchmark::DoNotOptimize(rankScores(scores, moved)); });
    }
    reportThreadSpeedup(state, speedup);
}

BENCHMARK(BM_RankSort)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RankingOnEveryCore)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
