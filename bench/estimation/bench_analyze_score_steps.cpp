// The Analyze and Score steps as a whole, through the main window's menu on
// the scripted platform: project files in, reports and the rewritten project
// out, dialogs answered by the script. The project (100,000 subjects of 400
// four-option items, two lines per record) is made once by the New step's
// project building and kept for every benchmark of the run. Counters:
//   step_ms  wall time of the step, from the menu command to its last box;
//   peak_MB  peak resident memory of the step over what the process held
//            before it.

#include "support/fixture_project.h"
#include "support/process_measures.h"

#include "app/application.h"
#include "app/frame/frame_state.h"
#include "app/program/program_steps.h"
#include "app/quorvane_main.h"
#include "platform/scripted/scripted_platform.h"
#include "project/records.h"
#include "project/state.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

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
        FixtureLayout layout;
        layout.numSubjects = numSubjects;
        layout.numItems = numItems;
        layout.itemsPerLine = 200;
        layout.seed = 20261215;
        path = buildFixtureProject(folder, "bench", layout);
    }
    ~BenchProject() { std::filesystem::remove_all(folder); }

    std::string folder;
    std::string path;
};

const std::string& projectPath() {
    static const BenchProject project;
    return project.path;
}

void scriptAnalyze(qvp::ScriptedPlatform& ui, bool inputScores, bool restScores);

// Runs one step on the scripted platform: script queues the answers, the
// message loop runs the menu command. A step that needs an analysed project
// gets one analysis first, untimed, when the project has none yet.
void runStep(benchmark::State& state, const std::function<void(qvp::ScriptedPlatform&)>& script,
             bool needsAnalysis = false) {
    qvp::ScriptedPlatform ui;
    qvp::PlatformScope scope(ui);
    initGlobals();
    initFrameState();
    if (createMainForm(programSteps()) == nullptr) {
        state.SkipWithError("no main form");
        return;
    }
    QVScale scale;
    int32_t position = 18;
    scale.fileget(projectPath() + ".qv", position);
    if (needsAnalysis && !scale.analyzed) {
        scriptAnalyze(ui, false, false);
        qvp::runMessageLoop();
    }
    double seconds = 0.0;
    double peak = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        script(ui);
        const double before = residentBytes("VmRSS");
        resetPeakMemory();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        qvp::runMessageLoop();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.PauseTiming();
        seconds += elapsed.count();
        peak = std::max(peak, residentBytes("VmHWM") - before);
        if (!ui.done()) {
            state.SkipWithError("the step did not answer its script");
        }
        state.ResumeTiming();
    }
    destroyMainForm();
    releaseFrameState();
    state.counters["step_ms"] = seconds / static_cast<double>(state.iterations()) * 1e3;
    state.counters["peak_MB"] = peak / (1024.0 * 1024.0);
}

void scriptAnalyze(qvp::ScriptedPlatform& ui, bool inputScores, bool restScores) {
    ui.clickMenu(mainMenu::analyzeItem);
    ui.expectFileDialog("AnalyzeFile").choose(projectPath() + ".qv");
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

void BM_AnalyzeStep(benchmark::State& state) {
    runStep(state, [](qvp::ScriptedPlatform& ui) { scriptAnalyze(ui, false, false); });
}

void BM_ScoreStep(benchmark::State& state) {
    runStep(
        state,
        [](qvp::ScriptedPlatform& ui) {
            ui.clickMenu(mainMenu::scoreItem);
            ui.expectFileDialog("ScoreFile").choose(projectPath() + ".qv");
            ui.expectMessage("Finished").press(qvp::MessageResult::Ok);
        },
        true);
}

void BM_AnalyzeStepWithInputScores(benchmark::State& state) {
    runStep(state, [](qvp::ScriptedPlatform& ui) { scriptAnalyze(ui, true, false); });
}

void BM_AnalyzeStepWithRestScores(benchmark::State& state) {
    runStep(state, [](qvp::ScriptedPlatform& ui) { scriptAnalyze(ui, false, true); });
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

} // namespace
