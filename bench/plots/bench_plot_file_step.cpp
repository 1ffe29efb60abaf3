// The Plot file step as a whole, through the main window's menu on the scripted platform, on
// an analysed project of 400 four-option items over 101 evaluation points: the project read,
// every page built and the .qvw written and synced. It is timed against writing the same
// bytes once from memory the same way, in the same run. The project (2,000 subjects) is made
// and analysed once, untimed. Counters:
//   step_ms, write_ms  the best wall times of ten runs of each, taking turns;
//   qvw_MB             the size of the plot command file;
//   of_target          the step's time over 3 writes (at most 1 meets it).

#include "support/fixture_project.h"
#include "support/program_window.h"
#include "support/test_files.h"

#include "app/quorvane_main.h"
#include "platform/scripted/scripted_platform.h"
#include "project/staged_files.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>

namespace {

double secondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count();
}

void BM_PlotFileStep(benchmark::State& state) {
    qvp::ScriptedPlatform ui;
    qvp::PlatformScope scope(ui);
    const ProgramWindow window;
    if (!window.shown()) {
        state.SkipWithError("no main form");
        return;
    }
    TestFolder folder;
    FixtureLayout layout;
    layout.numSubjects = 2000;
    layout.numItems = 400;
    layout.seed = 20261215;
    const std::string path = buildFixtureProject(folder.root, "bench", layout);
    ui.clickMenu(mainMenu::analyzeItem);
    ui.expectFileDialog("AnalyzeFile").choose(path + ".qv");
    ui.expectForm("AnalyseForm").type("NvalBox", "101").click("cb_OK");
    ui.expectMessage("Finished").press(qvp::MessageResult::Ok);
    qvp::runMessageLoop();
    if (!ui.done()) {
        state.SkipWithError("the analysis did not answer its script");
        return;
    }

    const auto plotFile = [&] {
        ui.clickMenu(mainMenu::plotFileItem);
        ui.expectFileDialog("DispFile").choose(path + ".qv");
        ui.expectForm("DisplayVar").click("OK");
        ui.expectMessage("Finished").press(qvp::MessageResult::Ok);
        qvp::runMessageLoop();
    };
    // The step and the write take turns, so that both meet the same state of the disk.
    const std::string copy = folder.file("copy.qvw");
    std::string bytes;
    double stepSeconds = 1e30;
    double writeSeconds = 1e30;
    for (auto _ : state) {
        stepSeconds = std::min(stepSeconds, secondsOf(plotFile));
        if (!ui.done()) {
            state.SkipWithError("the step did not answer its script");
            break;
        }
        bytes = readFile(path + ".qvw");
        writeSeconds =
            std::min(writeSeconds, secondsOf([&] {
                         writeWholeFile(copy, [&](std::ostream& out) {
                             out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
                             return true;
                         });
                     }));
    }

    state.counters["step_ms"] = stepSeconds * 1e3;
    state.counters["write_ms"] = writeSeconds * 1e3;
    state.counters["qvw_MB"] = static_cast<double>(bytes.size()) / (1024.0 * 1024.0);
    state.counters["of_target"] = stepSeconds / (3.0 * writeSeconds);
}

BENCHMARK(BM_PlotFileStep)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
