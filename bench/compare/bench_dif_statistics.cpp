// The DIF statistics of 20 groups of 400 items of 20 options over 101 points,
// timed against one pass over the same option curves in the same run (each
// curve read point by point into a running sum). Counters:
//   pass_ms, dif_ms  the best processor times of a few runs;
//   of_target        the DIF time over 5 passes (at most 1 meets it).

#include "generated_projects.h"
#include "support/process_measures.h"

#include "compare/core/dif_statistics.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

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
