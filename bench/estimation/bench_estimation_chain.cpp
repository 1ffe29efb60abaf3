// The whole curve estimation chain on generated data, on one thread, timed against two
// baselines measured in the same run: B1, one pass over the in-memory
// response matrix summing each subject's chosen weights, and B2, one
// indexSortFloat of the N scores. Counters:
//   B1_ms, B2_ms, chain_ms  the best processor times of a few runs;
//   of_target               chain time over its target bound (at most 1 meets it):
//                           10 B1 without rest scores, 2 (B1 + items B2) with rest
//                           scores and whole weights, 2 (B1 + items (B1 + B2)) with
//                           fractional weights;
//   peak_of_matrix          the response matrix plus the most the chain adds to the
//                           resident memory, over the response matrix.
// BM_EstimationChainOnEveryCore times the chain on one thread and on every core in turns
// (support/thread_speedup.h), with peak_of_matrix for every core.

#include "estimation/core/analysis.h"
#include "estimation/core/response_matrix.h"
#include "project/sorts.h"
#include "support/process_measures.h"
#include "support/thread_speedup.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <time.h>
#include <vector>

namespace {

struct GeneratedProject {
    std::vector<QVItems> items;
    std::vector<QVOptions> options;
    ResponseMatrix responses;
};

// Subjects of normal trait answering items of 4 or 5 options: the first
// option more likely with the trait, a few omits. Whole weights make
// multiple-choice items (1 for the first option), fractional ones scale
// items with weights 0.37 k.
GeneratedProject generateProject(int32_t numSubjects, int32_t numItems, bool fractional) {
    GeneratedProject project;
    std::mt19937 random(20261215);
    std::normal_distribution<double> normal;
    std::uniform_real_distribution<double> uniform;
    std::vector<double> difficulty(numItems);
    for (int32_t j = 0; j < numItems; ++j) {
        QVItems item;
        item.itemType = fractional ? 'S' : 'M';
        item.numItemOptions = 4 + j % 2;
        item.correctOption = 0;
        for (int32_t k = 0; k < item.numItemOptions; ++k) {
            item.itemOptionIndex[k] = static_cast<int32_t>(project.options.size());
            QVOptions option;
            option.optionCode = static_cast<char>('A' + k);
            option.weight = fractional ? 0.37f * static_cast<float>(item.numItemOptions - k)
                                       : (k == 0 ? 1.0f : 0.0f);
            project.options.push_back(option);
        }
        project.items.push_back(item);
        difficulty[j] = normal(random);
    }
    std::vector<char> bytes(static_cast<std::size_t>(numSubjects) * numItems);
    for (int32_t s = 0; s < numSubjects; ++s) {
        const double trait = normal(random);
        for (int32_t j = 0; j < numItems; ++j) {
            const double right = 0.2 + 0.8 / (1.0 + std::exp(-1.7 * (trait - difficulty[j])));
            const double draw = uniform(random);
            char response = 'A';
            if (draw < 0.02) {
                response = '.';
            } else if (draw >= right) {
                response =
                    static_cast<char>('B' + random() % (project.items[j].numItemOptions - 1));
            }
            bytes[static_cast<std::size_t>(s) * numItems + j] = response;
        }
    }
    project.responses = ResponseMatrix(numSubjects, numItems, std::move(bytes));
    return project;
}

// B1: each subject's sum of the chosen options' weights, one pass.
void sumChosenWeights(const GeneratedProject& project, std::vector<float>& scores) {
    const int32_t numItems = project.responses.numItems();
    std::vector<std::array<float, 256>> weightOfByte(numItems);
    int32_t first = 0;
    for (int32_t j = 0; j < numItems; ++j) {
        weightOfByte[j].fill(0.0f);
        for (int32_t k = 0; k < project.items[j].numItemOptions; ++k) {
            const QVOptions& option = project.options[first + k];
            weightOfByte[j][static_cast<unsigned char>(option.optionCode)] = option.weight;
        }
        first += project.items[j].numItemOptions;
    }
    for (int32_t s = 0; s < project.responses.numSubjects(); ++s) {
        const char* row = project.responses.subject(s);
        float sum = 0.0f;
        for (int32_t j = 0; j < numItems; ++j) {
            sum += weightOfByte[j][static_cast<unsigned char>(row[j])];
        }
        scores[s] = sum;
    }
}

// The analysis as the Analyze step runs it, with the options its dialog proposes, from the
// scores to the reports, which go to a folder of the benchmark's own.
class ChainRun {
public:
    ChainRun() {
        char pattern[] = "/tmp/qvchainXXXXXX";
        const char* made = ::mkdtemp(pattern);
        folder_ = made != nullptr ? made : "/tmp/qvchain";
    }
    ~ChainRun() { std::filesystem::remove_all(folder_); }
    ChainRun(const ChainRun&) = delete;
    ChainRun& operator=(const ChainRun&) = delete;

    void run(GeneratedProject& project, bool restScores) const {
        const int32_t numSubjects = project.responses.numSubjects();
        QVScale scale;
        scale.numSubjects = numSubjects;
        scale.numItems = project.responses.numItems();
        scale.numOptions = static_cast<int32_t>(project.options.size());
        scale.projectPath = folder_ + "/chain";
        std::vector<float> scores(numSubjects);
        computeMatrixScores(project.responses, project.items, project.options, -1, scores);
        AnalysisSettings settings;
        settings.options = readAnalysisOptions(proposedOptionTexts(numSubjects));
        settings.restScores = restScores;
        settings.monotone = true;
        StagedFiles reports;
        benchmark::DoNotOptimize(analyseProject(project.responses, scores, scale, project.items,
                                                project.options, settings, {}, reports));
    }

private:
    std::string folder_;
};

struct Baselines {
    double b1 = 0.0;
    double b2 = 0.0;
};

Baselines measureBaselines(const GeneratedProject& project) {
    const int32_t numSubjects = project.responses.numSubjects();
    std::vector<float> scores(numSubjects);
    // Enough runs for the caches and the clock to settle on small data.
    const auto runs = static_cast<int32_t>(std::clamp<int64_t>(
        50000000 / (int64_t{numSubjects} * project.responses.numItems() + 1), 5, 200));
    Baselines baselines;
    baselines.b1 = bestSeconds(runs, [&] {
        sumChosenWeights(project, scores);
        benchmark::DoNotOptimize(scores.data());
    });
    std::vector<int32_t> order(numSubjects);
    baselines.b2 = bestSeconds(runs, [&] {
        indexSortFloat(numSubjects, scores.data(), order.data());
        benchmark::DoNotOptimize(order.data());
    });
    return baselines;
}

void BM_B1_SumChosenWeights(benchmark::State& state) {
    const GeneratedProject project = generateProject(static_cast<int32_t>(state.range(0)),
                                                     static_cast<int32_t>(state.range(1)), false);
    std::vector<float> scores(project.responses.numSubjects());
    for (auto _ : state) {
        sumChosenWeights(project, scores);
        benchmark::DoNotOptimize(scores.data());
    }
}

void BM_B2_IndexSortFloat(benchmark::State& state) {
    const GeneratedProject project = generateProject(static_cast<int32_t>(state.range(0)),
                                                     static_cast<int32_t>(state.range(1)), false);
    const int32_t numSubjects = project.responses.numSubjects();
    std::vector<float> scores(numSubjects);
    sumChosenWeights(project, scores);
    std::vector<int32_t> order(numSubjects);
    for (auto _ : state) {
        indexSortFloat(numSubjects, scores.data(), order.data());
        benchmark::DoNotOptimize(order.data());
    }
}

// range(2): 0 whole weights, 1 fractional weights; range(3): 1 rest scores.
void BM_EstimationChain(benchmark::State& state) {
    const auto numSubjects = static_cast<int32_t>(state.range(0));
    const auto numItems = static_cast<int32_t>(state.range(1));
    const bool fractional = state.range(2) != 0;
    const bool restScores = state.range(3) != 0;
    // The chain rewrites only the item and option records, so every run can
    // use the same project.
    GeneratedProject project = generateProject(numSubjects, numItems, fractional);
    const Baselines baselines = measureBaselines(project);

    const ChainRun chain;
    ThreadCountScope threads;
    threads.set(1);
    double chainSeconds = 1e30;
    double added = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        resetPeakMemory();
        const double residentAtStart = residentBytes("VmRSS");
        state.ResumeTiming();
        const double start = threadSeconds();
        chain.run(project, restScores);
        const double elapsed = threadSeconds() - start;
        chainSeconds = std::min(chainSeconds, elapsed);
        state.PauseTiming();
        added = std::max(added, residentBytes("VmHWM") - residentAtStart);
        state.ResumeTiming();
    }

    double bound = 10.0 * baselines.b1;
    if (restScores) {
        bound = fractional ? 2.0 * (baselines.b1 + numItems * (baselines.b1 + baselines.b2))
                           : 2.0 * (baselines.b1 + numItems * baselines.b2);
    }
    const double matrixBytes = static_cast<double>(numSubjects) * numItems;
    state.counters["B1_ms"] = baselines.b1 * 1e3;
    state.counters["B2_ms"] = baselines.b2 * 1e3;
    state.counters["chain_ms"] = chainSeconds * 1e3;
    state.counters["of_target"] = chainSeconds / bound;
    state.counters["peak_of_matrix"] = (matrixBytes + added) / matrixBytes;
}

// range(2): 0 whole weights, 1 fractional weights; range(3): 1 rest scores.
void BM_EstimationChainOnEveryCore(benchmark::State& state) {
    const auto numSubjects = static_cast<int32_t>(state.range(0));
    const auto numItems = static_cast<int32_t>(state.range(1));
    const bool restScores = state.range(3) != 0;
    GeneratedProject project = generateProject(numSubjects, numItems, state.range(2) != 0);
    const ChainRun chain;
    ThreadSpeedup speedup;
    double added = 0.0;
    for (auto _ : state) {
        speedup = measureThreadSpeedup(3, [&] { chain.run(project, restScores); });
        state.PauseTiming();
        resetPeakMemory();
        const double residentAtStart = residentBytes("VmRSS");
        chain.run(project, restScores);
        added = residentBytes("VmHWM") - residentAtStart;
        state.ResumeTiming();
    }
    reportThreadSpeedup(state, speedup);
    const double matrixBytes = static_cast<double>(numSubjects) * numItems;
    state.counters["peak_of_matrix"] = (matrixBytes + added) / matrixBytes;
}

void chainVariants(benchmark::internal::Benchmark* benchmark, int64_t subjects, int64_t items) {
    for (const int64_t fractional : {0, 1}) {
        for (const int64_t rest : {0, 1}) {
            benchmark->Args({subjects, items, fractional, rest});
        }
    }
}

BENCHMARK(BM_B1_SumChosenWeights)
    ->Args({20000, 60})
    ->Args({100000, 400})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_B2_IndexSortFloat)
    ->Args({20000, 60})
    ->Args({100000, 400})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EstimationChain)
    ->Apply([](benchmark::internal::Benchmark* b) { chainVariants(b, 20000, 60); })
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EstimationChain)
    ->Apply([](benchmark::internal::Benchmark* b) { chainVariants(b, 100000, 400); })
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_EstimationChainOnEveryCore)
    ->Args({20000, 60, 0, 1})
    ->Args({20000, 60, 1, 1})
    ->Args({100000, 400, 0, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
