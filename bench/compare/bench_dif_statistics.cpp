// The DIF statistics of 20 groups of 400 items of 20 options over 101 points,
// timed against one pass over the same option curves in the same run (each
// curve read point by point into a running sum). Counters:
//   pass_ms, dif_ms  the best processor times of a few runs;
//   of_target        the DIF time over 5 passes (at most 1 meets it).

#include "compare/core/dif_statistics.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <time.h>
#include <vector>

namespace {

constexpr int32_t numGroups = 20;
constexpr int32_t numItems = 400;
constexpr int32_t numOptionsPerItem = 20;
constexpr int32_t numPoints = 101;

struct GeneratedProject {
    QVScale scale;
    std::vector<QVItems> items;
    std::vector<QVOptions> options;
};

// Groups whose expected scores rise over the grid, each a little shifted, so
// that most focal points match a fractional reference position; every
// item's options come in an order of their own, so pairing by response
// character has to search.
std::vector<GeneratedProject> generateProjects() {
    std::mt19937 random(20);
    std::uniform_int_distribution<int32_t> share(1, 100);
    std::vector<GeneratedProject> projects(numGroups);
    for (int32_t g = 0; g < numGroups; ++g) {
        GeneratedProject& project = projects[g];
        project.scale.numSubjects = 500 + 37 * g;
        project.scale.numItems = numItems;
        project.scale.numEvalPoints = numPoints;
        const float shift = 0.05f * static_cast<float>(g % 7) - 0.15f;
        for (int32_t i = 0; i < numPoints; ++i) {
            const float x = -3.0f + 6.0f * static_cast<float>(i) / (numPoints - 1) + shift;
            project.scale.expectedScoreCurve[i] =
                1000.0f * static_cast<float>(numItems) / (1.0f + std::exp(-x));
            project.scale.scoreDensity[i] = std::exp(-x * x / 2.0f);
        }
        std::vector<char> codes(numOptionsPerItem);
        for (int32_t k = 0; k < numOptionsPerItem; ++k) {
            codes[k] = static_cast<char>('A' + k);
        }
        for (int32_t j = 0; j < numItems; ++j) {
            QVItems item;
            item.numItemOptions = numOptionsPerItem;
            item.correctOption = 0;
            std::shuffle(codes.begin(), codes.end(), random);
            std::vector<int32_t> shares(numOptionsPerItem);
            int32_t total = 0;
            for (int32_t& s : shares) {
                s = share(random);
                total += s;
            }
            for (int32_t k = 0; k < numOptionsPerItem; ++k) {
                item.itemOptionIndex[k] = static_cast<int32_t>(project.options.size());
                QVOptions option;
                option.optionCode = codes[k];
                for (int32_t i = 0; i < numPoints; ++i) {
                    option.optionCurve[i] = 1000 * shares[k] / total + (i * (k + 1)) % 7;
                }
                project.options.push_back(option);
            }
            for (int32_t i = 0; i < numPoints; ++i) {
                item.expectedItemScoreSe[i] = 20 + (i + j) % 30;
            }
            project.items.push_back(item);
        }
    }
    return projects;
}

std::vector<DifGroupRecords> records(const std::vector<GeneratedProject>& projects) {
    std::vector<DifGroupRecords> groups;
    for (const GeneratedProject& project : projects) {
        groups.push_back({project.scale, project.items, project.options});
    }
    return groups;
}

// The baseline: each option curve of every group read once into a sum of
// its proportions.
void passOverCurves(const std::vector<GeneratedProject>& projects, std::vector<float>& sums) {
    std::size_t next = 0;
    for (const GeneratedProject& project : projects) {
        for (const QVOptions& option : project.options) {
            float sum = 0.0f;
            for (int32_t i = 0; i < numPoints; ++i) {
                sum += static_cast<float>(option.optionCurve[i]) / 1000.0f;
            }
            sums[next++] = sum;
        }
    }
}

// Processor time of this thread: the machine may be shared, and waiting for
// a processor is no part of what is measured.
double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

template <typename Work> double bestSeconds(int32_t runs, Work work) {
    double best = 1e30;
    for (int32_t run = 0; run < runs; ++run) {
        const double start = threadSeconds();
        work();
        best = std::min(best, threadSeconds() - start);
    }
    return best;
}

void BM_PassOverCurves(benchmark::State& state) {
    const std::vector<GeneratedProject> projects = generateProjects();
    std::vector<float> sums(static_cast<std::size_t>(numGroups) * numItems * numOptionsPerItem);
    for (auto _ : state) {
        passOverCurves(projects, sums);
        benchmark::DoNotOptimize(sums.data());
    }
}

void BM_DifStatistics(benchmark::State& state) {
    const std::vector<GeneratedProject> projects = generateProjects();
    const std::vector<DifGroupRecords> groups = records(projects);
    std::vector<float> sums(static_cast<std::size_t>(numGroups) * numItems * numOptionsPerItem);
    const double passSeconds = bestSeconds(10, [&] {
        passOverCurves(projects, sums);
        benchmark::DoNotOptimize(sums.data());
    });
    double difSeconds = 1e30;
    for (auto _ : state) {
        const double start = threadSeconds();
        DifStatistics result = computeDifStatistics(groups, numPoints);
        difSeconds = std::min(difSeconds, threadSeconds() - start);
        benchmark::DoNotOptimize(result.difValues.data());
    }
    state.counters["pass_ms"] = passSeconds * 1e3;
    state.counters["dif_ms"] = difSeconds * 1e3;
    state.counters["of_target"] = difSeconds / (5.0 * passSeconds);
}

BENCHMARK(BM_PassOverCurves)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DifStatistics)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
