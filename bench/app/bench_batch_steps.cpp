// New, Analyze and Score of 100,000 subjects of 400 four-option items (two lines per record),
// one after the other on the same raw file, through the batch program and through the main
// window on the scripted platform, side by side; then the export of the analysed and scored
// project. Both run in this process on every core. Counters, in milliseconds:
//   window_new_ms, window_analyze_ms, window_score_ms  the steps through the window's menu;
//   batch_new_ms, batch_analyze_ms, batch_score_ms     the same steps through the batch program;
//   batch_over_window                                  the batch program's total over the window's;
//   export_ms                                          the export of the project's CSV tables.

#include "support/fixture_data.h"
#include "support/fixture_new_step.h"
#include "support/process_measures.h"
#include "support/program_window.h"

#include "app/batch/batch_run.h"
#include "platform/scripted/scripted_platform.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <sstream>

namespace {

const FixtureLayout benchLayout{
    .numSubjects = 100000, .numItems = 400, .numLabelChars = 4, .itemsPerLine = 200, .seed = 7};

// A folder with the generated raw file, removed at exit.
struct BenchFolder {
    BenchFolder() {
        char pattern[] = "/tmp/qvbatchXXXXXX";
        const char* made = ::mkdtemp(pattern);
        folder = made != nullptr ? made : "/tmp/qvbatch";
        std::filesystem::create_directories(folder);
        writeFixtureRawFile(folder + "/bench.dat", benchLayout);
    }
    ~BenchFolder() { std::filesystem::remove_all(folder); }
    std::string folder;
};

const std::string& benchFolder() {
    static const BenchFolder made;
    return made.folder;
}

// Times the step into the counter, in milliseconds.
void timed(benchmark::State& state, const char* counter, const std::function<bool()>& step) {
    const double start = wallSeconds();
    if (!step()) {
        state.SkipWithError("a step did not finish");
    }
    state.counters[counter] = 1e3 * (wallSeconds() - start);
}

bool runInWindow(const std::function<void(qvp::ScriptedPlatform&)>& script) {
    qvp::ScriptedPlatform ui;
    qvp::PlatformScope scope(ui);
    ProgramWindow window;
    script(ui);
    qvp::runMessageLoop();
    return window.shown() && ui.done();
}

// A step of the window's menu on a project, its form (when it has one) taken as proposed.
bool windowStep(int menuItem, const char* fileDialog, const std::string& projectFile,
                const char* form) {
    return runInWindow([&](qvp::ScriptedPlatform& ui) {
        ui.clickMenu(menuItem);
        ui.expectFileDialog(fileDialog).choose(projectFile);
        if (form != nullptr) {
            ui.expectForm(form).click("cb_OK");
        }
        ui.expectMessage("Finished").press(qvp::MessageResult::Ok);
    });
}

// Each New starts where no project is, as the first one does.
void removeProject(const std::string& folder) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_regular_file() && entry.path().filename() != "bench.dat") {
            std::filesystem::remove(entry.path());
        }
    }
}

bool runInBatch(const std::vector<std::string>& arguments) {
    std::ostringstream messages;
    return runBatchProgram(arguments, messages, messages, false) == 0;
}

void BM_NewAnalyzeScoreWindowAndBatch(benchmark::State& state) {
    const std::string project = benchFolder() + "/bench";
    const std::string tables = benchFolder() + "/tables";
    std::filesystem::create_directories(tables);
    const std::vector<std::string> newCommand{"new",
                                              project + ".dat",
                                              "--items",
                                              std::to_string(benchLayout.numItems),
                                              "--label-chars",
                                              std::to_string(benchLayout.numLabelChars),
                                              "--omit",
                                              " ",
                                              "--lines-per-subject",
                                              std::to_string(fixtureLinesPerRecord(benchLayout))};
    for (auto _ : state) {
        removeProject(benchFolder());
        timed(state, "window_new_ms", [&] {
            return runInWindow([&](qvp::ScriptedPlatform& ui) {
                scriptFixtureNewStep(ui, project + ".dat", benchLayout);
            });
        });
        timed(state, "window_analyze_ms", [&] {
            return windowStep(mainMenu::analyzeItem, "AnalyzeFile", project + ".qv", "AnalyseForm");
        });
        timed(state, "window_score_ms", [&] {
            return windowStep(mainMenu::scoreItem, "ScoreFile", project + ".qv", nullptr);
        });
        removeProject(benchFolder());
        timed(state, "batch_new_ms", [&] { return runInBatch(newCommand); });
        timed(state, "batch_analyze_ms", [&] { return runInBatch({"analyze", project + ".qv"}); });
        timed(state, "batch_score_ms", [&] { return runInBatch({"score", project + ".qv"}); });
        timed(state, "export_ms", [&] { return runInBatch({"export", project + ".qv", tables}); });
    }
    const auto total = [&state](const std::string& kind) {
        return state.counters[kind + "_new_ms"] + state.counters[kind + "_analyze_ms"] +
               state.counters[kind + "_score_ms"];
    };
    state.counters["batch_over_window"] = total("batch") / total("window");
}

} // namespace

BENCHMARK(BM_NewAnalyzeScoreWindowAndBatch)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
