/*
 * Times the New step's reading and scoring of a generated raw response file against a plain read
 * of that file, and the whole New computation on one thread against every core. The raw file is
 * made once, on the first call to rawFile(), so each benchmark calls it before its loop to keep
 * generation out of the timing. The response and label files named in benchRequest are removed
 * after each benchmark's loop. optionTableOf turns the tables that readRawData fills into the
 * per-item option lists that the scoring takes.
 */
#include "project/test_scores.h"
#include "setup/core/raw_data.h"
#include "support/thread_speedup.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

namespace {

constexpr int32_t numSubjects = 100000;
constexpr int32_t numItems = 400;

// A raw file of 100,000 subjects answering 400 five-option items, one line
// each, made once per run in the temporary folder and removed at exit.
struct GeneratedRawFile {
    GeneratedRawFile() {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        std::mt19937 random(400);
        // The first line written is a row of option letters drawn from the same generator, before
        // any subject's line.
        std::string line(numItems, 'a');
        for (int32_t i = 0; i < numItems; ++i) {
            line[i] = static_cast<char>('a' + random() % 5);
        }
        out << line << '\n';
        for (int32_t s = 0; s < numSubjects; ++s) {
            for (int32_t i = 0; i < numItems; ++i) {
                // Draw 23 of 0..23 gives the blank that benchRequest counts as an omit, so about 1
                // response in 24 is omitted; of the draws 0..22, draw % 5 gives 'a' to 'c' five
                // draws each and 'd' and 'e' four each.
                const uint32_t draw = random() % 24;
                line[i] = draw == 23 ? ' ' : static_cast<char>('a' + draw % 5);
            }
            out << line << '\n';
        }
    }
    ~GeneratedRawFile() { std::filesystem::remove(path); }
    GeneratedRawFile(const GeneratedRawFile&) = delete;
    GeneratedRawFile& operator=(const GeneratedRawFile&) = delete;

    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / "quorvane_bench_raw_data.dat";
};

const std::filesystem::path& rawFile() {
    // Made on the first call only; its destructor runs at program exit and removes the file.
    static const GeneratedRawFile file;
    return file.path;
}

std::vector<char> readWholeFile(const std::filesystem::path& file) {
    std::vector<char> bytes(std::filesystem::file_size(file));
    std::FILE* in = std::fopen(file.c_str(), "rb");
    // Trimming to the bytes actually read means a short read leaves a shorter vector, not
    // zero-filled bytes.
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), in);
    std::fclose(in);
    bytes.resize(got);
    return bytes;
}

void plainRead(benchmark::State& state) {
    rawFile();
    for (auto _ : state) {
        std::vector<char> bytes = readWholeFile(rawFile());
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(plainRead)->Unit(benchmark::kMillisecond);

RawDataRequest benchRequest() {
    const std::filesystem::path dir = std::filesystem::temp_directory_path();
    RawDataRequest request;
    request.rawFile = rawFile().string();
    request.responseFile = (dir / "quorvane_bench_raw_data.exo").string();
    request.labelFile = (dir / "quorvane_bench_raw_data.lab").string();
    request.omitChars = std::string(1, ' ');
    request.numItems = numItems;
    request.defaultItemType = 'M';
    return request;
}

OptionTable optionTableOf(const RawDataTables& tables) {
    OptionTable options;
    options.optionsPerItem = tables.optionsPerItem;
    for (int32_t i = 0; i < numItems; ++i) {
        for (int32_t m = 0; m < tables.optionsPerItem[i]; ++m) {
            // The tables hold one row per option number, so option m of item i sits at m *
            // numItems + i; option 2 of item 7 is at 807. The options are appended item by item.
            options.optionCodes.push_back(tables.codeTable[m * numItems + i]);
            options.optionWeights.push_back(tables.weightTable[m * numItems + i]);
        }
    }
    return options;
}

// The New step's computation; the counter compares it with a plain read of
// the same file timed in each iteration.
void readRawDataAndTestScores(benchmark::State& state) {
    const RawDataRequest request = benchRequest();
    rawFile();
    double plainSeconds = 0;
    double stepSeconds = 0;
    for (auto _ : state) {
        // The plain read is timed on its own clock while the benchmark's timing is paused, so the
        // reported time covers only the step.
        state.PauseTiming();
        const auto plainStart = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(readWholeFile(rawFile()).data());
        plainSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - plainStart).count();
        state.ResumeTiming();

        const auto stepStart = std::chrono::steady_clock::now();
        RawDataTables tables;
        const RawDataResult read = readRawData(request, tables);
        const OptionTable options = optionTableOf(tables);
        std::vector<float> scores;
        benchmark::DoNotOptimize(
            computeTestScores(request.responseFile, read.numSubjects, options, -1, scores));
        stepSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - stepStart).count();
    }
    // Both sums run over the same iterations, so a value of 3 means the step took three times as
    // long as reading the file.
    state.counters["ratioToPlainRead"] = stepSeconds / plainSeconds;
    std::filesystem::remove(request.responseFile);
    std::filesystem::remove(request.labelFile);
}
BENCHMARK(readRawDataAndTestScores)->Unit(benchmark::kMillisecond);

// All that New computes from the raw file (the records, the test scores and the item-test
// correlations) on one thread and on every core in turns (support/thread_speedup.h).
void newComputationOnEveryCore(benchmark::State& state) {
    const RawDataRequest request = benchRequest();
    rawFile();
    ThreadSpeedup speedup;
    for (auto _ : state) {
        speedup = measureThreadSpeedup(3, [&] {
            // Every run builds fresh tables, items and scores, so no run starts from another run's
            // results.
            RawDataTables tables;
            const RawDataResult read = readRawData(request, tables);
            const OptionTable options = optionTableOf(tables);
            std::vector<QVItems> items(static_cast<std::size_t>(numItems));
            std::vector<float> scores;
            computeTestScoresAndCorrelations(request.responseFile, read.numSubjects, options, items,
                                             request.omitChars, scores);
            benchmark::DoNotOptimize(items.data());
        });
    }
    reportThreadSpeedup(state, speedup);
    std::filesystem::remove(request.responseFile);
    std::filesystem::remove(request.labelFile);
}
BENCHMARK(newComputationOnEveryCore)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
