// The Analyze and Score steps as a whole, through the main window's menu on
// the scripted platform: project files in, reports and the rewritten project
// out, dialogs answered by the script. The project (100,000 subjects of 400
// four-option items, two lines per record) is made once by the New step's
// project building and kept for every benchmark of the run. Counters:
//   step_ms  wall time of the step, from the menu command to its last box;
//   peak_MB  peak resident memory of the step over what the process held
//            before it.
// The ...OnEveryCore benchmarks time a step (New on the project's raw file among them), or the
// scoring without the step around it, on one thread and on every core in turns
// (support/thread_speedup.h). BM_ScoreSearchAgainstPrevious
// times the grid search of every subject on one thread against the search as it was before it
// summed whole steps (previousSearch below), on the same analysed project. BM_NewAnalyzeScore runs
// New, Analyze and Score one after the other on the raw file, on every core.

#include "support/fixture_new_step.h"
#include "support/fixture_project.h"
#include "support/process_measures.h"
#include "support/program_window.h"
#include "support/thread_speedup.h"

#include "app/quorvane_main.h"
#include "estimation/core/response_matrix.h"
#include "estimation/core/trait_estimate.h"
#include "estimation/core/trait_scoring.h"
#include "estimation/core/work_files.h"
#include "platform/scripted/scripted_platform.h"
#include "project/records.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>

namespace {

constexpr int32_t numSubjects = 100000;
constexpr int32_t numItems = 400;

// The generated project, made at the first use and removed at exit.
struct BenchProject {
    BenchProject() {
        char pattern[] = "/tmp/qvbenchXXXXXX";
        const char* made = ::mkdtemp(pattern);
        folder = made != nullptr ? made : "/tmp/qvbench";
        std::filesystem::create_directories(folder);
        layout.numSubjects = numSubjects;
        layout.numItems = numItems;
        layout.itemsPerLine = 200;
        layout.seed = 20261215;
        path = buildFixtureProject(folder, "bench", layout);
    }
    ~BenchProject() { std::filesystem::remove_all(folder); }

    FixtureLayout layout;
    std::string folder;
    std::string path;
};

const BenchProject& benchProject() {
    static const BenchProject project;
    return project;
}

const std::string& projectPath() {
    return benchProject().path;
}

// The main form on the scripted platform, with every step of the program.
class ScriptedProgram {
public:
    ScriptedProgram() : scope(ui), made(window.shown()) {}
    ScriptedProgram(const ScriptedProgram&) = delete;
    ScriptedProgram& operator=(const ScriptedProgram&) = delete;

    // Queues the answers, runs the message loop; false when the step did not answer them.
    bool run(const std::function<void(qvp::ScriptedPlatform&)>& script) {
        script(ui);
        qvp::runMessageLoop();
        return ui.done();
    }

    qvp::ScriptedPlatform ui;
    qvp::PlatformScope scope;
    ProgramWindow window;
    bool made = false;
};

void scriptAnalyze(qvp::ScriptedPlatform& ui, const std::string& project, bool inputScores,
                   bool restScores) {
    ui.clickMenu(mainMenu::analyzeItem);
    ui.expectFileDialog("AnalyzeFile").choose(project + ".qv");
    ui.expectForm("AnalyseForm")
        .check("InputCheck", inputScores)
        .check("RestCheck", restScores)
        .click("cb_OK");
    if (restScores) {
        // On these data the expected score against rest scores falls back
        // somewhere along the grid; the user goes on.
        ui.expectMessage("Monotonicity Check").press(qvp::MessageResult::Yes);
    }
    ui.expectMessage("Finished").press(qvp::MessageResult::Ok);
}

void scriptScore(qvp::ScriptedPlatform& ui, const std::string& project) {
    ui.clickMenu(mainMenu::scoreItem);
    ui.expectFileDialog("ScoreFile").choose(project + ".qv");
    ui.expectMessage("Finished").press(qvp::MessageResult::Ok);
}

bool isAnalysed() {
    QVScale scale;
    int32_t position = 18;
    scale.fileget(projectPath() + ".qv", position);
    return scale.analyzed;
}

// The program ready for a step: a step that needs an analysed project gets one analysis
// first, untimed, when the project has none yet. False when there is no main form.
bool prepare(benchmark::State& state, ScriptedProgram& program, bool needsAnalysis) {
    if (!program.made) {
        state.SkipWithError("no main form");
        return false;
    }
    if (needsAnalysis && !isAnalysed()) {
        program.run(
            [](qvp::ScriptedPlatform& ui) { scriptAnalyze(ui, projectPath(), false, false); });
    }
    return true;
}

// Runs one step, timed.
void runStep(benchmark::State& state, const std::function<void(qvp::ScriptedPlatform&)>& script,
             bool needsAnalysis = false) {
    ScriptedProgram program;
    if (!prepare(state, program, needsAnalysis)) {
        return;
    }
    double seconds = 0.0;
    double peak = 0.0;
    for (auto _ : state) {
        const double before = residentBytes("VmRSS");
        resetPeakMemory();
        const auto start = std::chrono::steady_clock::now();
        const bool answered = program.run(script);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.PauseTiming();
        seconds += elapsed.count();
        peak = std::max(peak, residentBytes("VmHWM") - before);
        if (!answered) {
            state.SkipWithError("the step did not answer its script");
        }
        state.ResumeTiming();
    }
    state.counters["step_ms"] = seconds / static_cast<double>(state.iterations()) * 1e3;
    state.counters["peak_MB"] = peak / (1024.0 * 1024.0);
}

// A step on one thread and on every core in turns.
void runStepOnEveryCore(benchmark::State& state,
                        const std::function<void(qvp::ScriptedPlatform&)>& script,
                        bool needsAnalysis = false) {
    ScriptedProgram program;
    if (!prepare(state, program, needsAnalysis)) {
        return;
    }
    ThreadSpeedup speedup;
    for (auto _ : state) {
        speedup = measureThreadSpeedup(3, [&] {
            if (!program.run(script)) {
                state.SkipWithError("the step did not answer its script");
            }
        });
    }
    reportThreadSpeedup(state, speedup);
}

void BM_AnalyzeStep(benchmark::State& state) {
    runStep(state,
            [](qvp::ScriptedPlatform& ui) { scriptAnalyze(ui, projectPath(), false, false); });
}

void BM_ScoreStep(benchmark::State& state) {
    runStep(
        state, [](qvp::ScriptedPlatform& ui) { scriptScore(ui, projectPath()); }, true);
}

void BM_AnalyzeStepWithInputScores(benchmark::State& state) {
    runStep(state,
            [](qvp::ScriptedPlatform& ui) { scriptAnalyze(ui, projectPath(), true, false); });
}

void BM_AnalyzeStepWithRestScores(benchmark::State& state) {
    runStep(state,
            [](qvp::ScriptedPlatform& ui) { scriptAnalyze(ui, projectPath(), false, true); });
}

void BM_AnalyzeStepOnEveryCore(benchmark::State& state) {
    runStepOnEveryCore(
        state, [](qvp::ScriptedPlatform& ui) { scriptAnalyze(ui, projectPath(), false, false); });
}

// The project path of a copy of the benchmarks' raw file in a folder of its own, for New to
// make a project of.
std::string rawFileCopy(const std::string& folderName) {
    const BenchProject& bench = benchProject();
    const std::string folder = bench.folder + "/" + folderName;
    std::filesystem::create_directories(folder);
    const std::string project = folder + "/bench";
    std::filesystem::copy_file(bench.folder + "/bench.dat", project + ".dat",
                               std::filesystem::copy_options::overwrite_existing);
    return project;
}

void BM_NewStepOnEveryCore(benchmark::State& state) {
    const std::string project = rawFileCopy("new");
    runStepOnEveryCore(state, [&](qvp::ScriptedPlatform& ui) {
        scriptFixtureNewStep(ui, project + ".dat", benchProject().layout);
    });
}

void BM_ScoreStepOnEveryCore(benchmark::State& state) {
    runStepOnEveryCore(
        state, [](qvp::ScriptedPlatform& ui) { scriptScore(ui, projectPath()); }, true);
}

// The likelihoods of the grid search as they were before they were sums of whole steps: the
// terms in double precision, each subject's chosen options found by comparing codes, the
// running sum cut after every item. The baseline of BM_ScoreSearchAgainstPrevious; nothing
// else uses it.
class PreviousSearch {
public:
    PreviousSearch(const std::vector<QVOptions>& options, int32_t numEvalPoints, int32_t subjects)
        : points(numEvalPoints), terms(options.size() * static_cast<std::size_t>(numEvalPoints)) {
        const float floorTerm =
            static_cast<float>(1000.0 * std::log10(1.0 / (2.0 * static_cast<double>(subjects))));
        double* term = terms.data();
        for (const QVOptions& option : options) {
            for (int32_t j = 0; j < points; ++j) {
                const int32_t v = option.optionCurve[static_cast<std::size_t>(j)];
                *term++ = v > 0 ? 1000.0 * std::log10(v / 1000.0) : floorTerm;
            }
        }
    }

    int32_t search(int32_t start, std::span<const char> responses,
                   std::span<const char> optionCodes, std::span<const int32_t> optionsPerItem) {
        chosen.clear();
        std::size_t firstOption = 0;
        for (std::size_t i = 0; i < optionsPerItem.size(); ++i) {
            const auto count = static_cast<std::size_t>(optionsPerItem[i]);
            for (std::size_t k = 0; k < count; ++k) {
                if (optionCodes[firstOption + k] == responses[i]) {
                    chosen.push_back(firstOption + k);
                    break;
                }
            }
            firstOption += count;
        }
        totals.assign(static_cast<std::size_t>(points), 0);
        low = high = 0;
        return searchGridOutwards(start, points, [this](int32_t point) { return at(point); });
    }

private:
    int32_t at(int32_t point) {
        if (low == high) {
            compute(std::max(point - 4, 0), std::min(point + 5, points));
        } else if (point < low) {
            compute(std::max(point - 3, 0), low);
        } else if (point >= high) {
            compute(high, std::min(point + 4, points));
        }
        return totals[static_cast<std::size_t>(point)];
    }
    void compute(int32_t from, int32_t to) {
        for (const std::size_t option : chosen) {
            const double* row = terms.data() + option * static_cast<std::size_t>(points);
            for (int32_t j = from; j < to; ++j) {
                totals[static_cast<std::size_t>(j)] =
                    static_cast<int32_t>(totals[static_cast<std::size_t>(j)] + row[j]);
            }
        }
        low = std::min(low == high ? from : low, from);
        high = std::max(high, to);
    }

    int32_t points;
    std::vector<double> terms;
    std::vector<std::size_t> chosen;
    std::vector<int32_t> totals;
    int32_t low = 0;
    int32_t high = 0;
};

// The records of the analysed bench project.
struct AnalysedRecords {
    QVScale scale;
    std::vector<QVItems> items;
    std::vector<QVOptions> options;
};

AnalysedRecords readAnalysedRecords() {
    AnalysedRecords records;
    int32_t position = 18;
    records.scale.fileget(projectPath() + ".qv", position);
    records.items.resize(static_cast<std::size_t>(records.scale.numItems));
    for (QVItems& item : records.items) {
        item.fileget(projectPath() + ".qv", position);
    }
    records.options.resize(static_cast<std::size_t>(records.scale.numOptions));
    for (QVOptions& option : records.options) {
        option.fileget(projectPath() + ".qv", position);
    }
    return records;
}

// The scoring of every subject without the step around it (the opening of the project, its
// boxes) on one thread and on every core in turns.
void BM_ScoreSubjectsOnEveryCore(benchmark::State& state) {
    ScriptedProgram program;
    if (!prepare(state, program, true)) {
        return;
    }
    const AnalysedRecords records = readAnalysedRecords();
    ThreadSpeedup speedup;
    for (auto _ : state) {
        speedup = measureThreadSpeedup(3, [&] {
            benchmark::DoNotOptimize(scoreSubjects(records.scale,
                                                   ReadableFile(projectPath() + ".exo"),
                                                   records.items, records.options, [](int) {}));
        });
    }
    reportThreadSpeedup(state, speedup);
}

// Counters: previous_ms and search_ms, the two searches of every subject on one thread;
// gain, their ratio; differing, the subjects whose points differ (0).
void BM_ScoreSearchAgainstPrevious(benchmark::State& state) {
    ScriptedProgram program;
    if (!prepare(state, program, true)) {
        return;
    }
    const AnalysedRecords records = readAnalysedRecords();
    const QVScale& scale = records.scale;
    const std::vector<QVItems>& items = records.items;
    const std::vector<QVOptions>& options = records.options;
    const OptionTable table = optionTableOf(items, options);
    const std::optional<ResponseMatrix> responses =
        readResponseMatrix(ReadableFile(projectPath() + ".exo"), scale.numSubjects, scale.numItems);
    const int32_t start = scale.numEvalPoints / 2;
    const auto subjects = static_cast<std::size_t>(scale.numSubjects);
    const auto itemsPerSubject = static_cast<std::size_t>(scale.numItems);
    std::vector<int32_t> previousPoints(subjects);
    std::vector<int32_t> points(subjects);
    double previousSeconds = 1e30;
    double searchSeconds = 1e30;
    for (auto _ : state) {
        for (int turn = 0; turn < 3; ++turn) {
            double begin = threadSeconds();
            PreviousSearch previous(options, scale.numEvalPoints, scale.numSubjects);
            for (std::size_t s = 0; s < subjects; ++s) {
                previousPoints[s] = previous.search(
                    start,
                    std::span<const char>(responses->subject(static_cast<int32_t>(s)),
                                          itemsPerSubject),
                    table.optionCodes, table.optionsPerItem);
            }
            previousSeconds = std::min(previousSeconds, threadSeconds() - begin);
            begin = threadSeconds();
            const OptionLogTerms logTerms(options, table.optionCodes, table.optionsPerItem,
                                          scale.numEvalPoints, scale.numSubjects);
            maximizeLikelihoodsOnGrid(start, responses->bytes(), logTerms, points);
            searchSeconds = std::min(searchSeconds, threadSeconds() - begin);
        }
    }
    int32_t differing = 0;
    for (std::size_t s = 0; s < subjects; ++s) {
        differing += previousPoints[s] != points[s] ? 1 : 0;
    }
    state.counters["previous_ms"] = previousSeconds * 1e3;
    state.counters["search_ms"] = searchSeconds * 1e3;
    state.counters["gain"] = previousSeconds / searchSeconds;
    state.counters["differing"] = differing;
}

// Counters: new_ms, analyze_ms, score_ms and total_ms, wall times on every core of New on
// the raw file, Analyze and Score; peak_of_matrix, the most the process held during the
// three (each reads the responses itself) over what it held before them, over the size of
// the response matrix.
void BM_NewAnalyzeScore(benchmark::State& state) {
    const BenchProject& bench = benchProject();
    const std::string project = rawFileCopy("all");
    ScriptedProgram program;
    double newSeconds = 0.0;
    double analyzeSeconds = 0.0;
    double scoreSeconds = 0.0;
    double peak = 0.0;
    for (auto _ : state) {
        const double before = residentBytes("VmRSS");
        resetPeakMemory();
        auto timed = [&](double& seconds, const std::function<void(qvp::ScriptedPlatform&)>& step) {
            const double start = wallSeconds();
            if (!program.run(step)) {
                state.SkipWithError("a step did not answer its script");
            }
            seconds = wallSeconds() - start;
        };
        timed(newSeconds, [&](qvp::ScriptedPlatform& ui) {
            scriptFixtureNewStep(ui, project + ".dat", bench.layout);
        });
        timed(analyzeSeconds,
              [&](qvp::ScriptedPlatform& ui) { scriptAnalyze(ui, project, false, false); });
        timed(scoreSeconds, [&](qvp::ScriptedPlatform& ui) { scriptScore(ui, project); });
        peak = residentBytes("VmHWM") - before;
    }
    const double matrixBytes = static_cast<double>(numSubjects) * numItems;
    state.counters["new_ms"] = newSeconds * 1e3;
    state.counters["analyze_ms"] = analyzeSeconds * 1e3;
    state.counters["score_ms"] = scoreSeconds * 1e3;
    state.counters["total_ms"] = (newSeconds + analyzeSeconds + scoreSeconds) * 1e3;
    state.counters["peak_of_matrix"] = peak / matrixBytes;
}

// Registered in this order: the input scores need Score's table.
BENCHMARK(BM_AnalyzeStep)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScoreStep)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AnalyzeStepWithInputScores)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_AnalyzeStepWithRestScores)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_NewStepOnEveryCore)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AnalyzeStepOnEveryCore)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScoreStepOnEveryCore)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScoreSubjectsOnEveryCore)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScoreSearchAgainstPrevious)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_NewAnalyzeScore)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
