// The Compare step as a whole on 20 analysed projects of 400 items of 20
// options over 101 points, through the main window's menu on the scripted
// platform (the dialogs answered, the list of plots left at once), timed
// against reading every record of the same project files once in the same
// run. The projects are written once for the run and removed at its end.
// Counters:
//   read_ms, step_ms  the best processor times of a few runs;
//   of_target         the step time over 3 reads (at most 1 meets it).

#include "generated_projects.h"
#include "support/process_measures.h"
#include "support/program_window.h"

#include "app/quorvane_main.h"
#include "platform/scripted/scripted_platform.h"
#include "project/project_file.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <stdlib.h>

namespace {

struct BenchProjects {
    BenchProjects() {
        char pattern[] = "/tmp/qvbenchXXXXXX";
        const char* made = ::mkdtemp(pattern);
        folder = made != nullptr ? made : "/tmp/qvbench";
        std::filesystem::create_directories(folder);
        std::vector<GeneratedProject> projects = generateProjects();
        for (std::size_t g = 0; g < projects.size(); ++g) {
            const std::string path = folder + "/group" + std::to_string(g + 1);
            projects[g].scale.projectPath = path;
            writeNewProject(path + ".qv", projects[g].scale, projects[g].items,
                            projects[g].options);
            files.push_back(path + ".qv");
        }
        table = folder + "/group1.cmp";
    }
    ~BenchProjects() { std::filesystem::remove_all(folder); }

    std::string folder;
    std::vector<std::string> files;
    std::string table; // the DIF table next to the reference project
};

const BenchProjects& benchProjects() {
    static const BenchProjects projects;
    return projects;
}

const std::vector<std::string>& projectFiles() {
    return benchProjects().files;
}

const std::string& tableFile() {
    return benchProjects().table;
}

// The baseline: every record of every project read once.
std::size_t readProjects() {
    std::size_t records = 0;
    for (const std::string& file : projectFiles()) {
        QVScale scale;
        int32_t position = 18;
        scale.fileget(file, position);
        std::vector<QVItems> items(static_cast<std::size_t>(scale.numItems));
        for (QVItems& item : items) {
            item.fileget(file, position);
        }
        std::vector<QVOptions> options(static_cast<std::size_t>(scale.numOptions));
        for (QVOptions& option : options) {
            option.fileget(file, position);
        }
        records += 1 + items.size() + options.size();
    }
    return records;
}

void scriptCompare(qvp::ScriptedPlatform& ui) {
    ui.clickMenu(mainMenu::compareItem);
    ui.expectForm("NumCompFiles").type("NfilesList", std::to_string(numGroups)).click("cb_OK");
    for (const std::string& file : projectFiles()) {
        ui.expectFileDialog("Files to Compare").choose(file);
    }
    ui.expectForm("CompLabel").click("cb_OK");
    ui.expectForm("NextComp").click("QuitButton");
}

void BM_CompareStep(benchmark::State& state) {
    double readSeconds = 1e30;
    for (int run = 0; run < 3; ++run) {
        const double start = threadSeconds();
        benchmark::DoNotOptimize(readProjects());
        readSeconds = std::min(readSeconds, threadSeconds() - start);
    }

    qvp::ScriptedPlatform ui;
    qvp::PlatformScope scope(ui);
    ui.setDefaultPrinter(qvp::PrinterInfo{"bench"});
    const ProgramWindow window;
    if (!window.shown()) {
        state.SkipWithError("no main form");
        return;
    }
    double stepSeconds = 1e30;
    for (auto _ : state) {
        scriptCompare(ui);
        const double start = threadSeconds();
        qvp::runMessageLoop();
        stepSeconds = std::min(stepSeconds, threadSeconds() - start);
        if (!ui.done() || !std::filesystem::exists(tableFile())) {
            state.SkipWithError("the step did not answer its script");
        }
    }
    state.counters["read_ms"] = readSeconds * 1e3;
    state.counters["step_ms"] = stepSeconds * 1e3;
    state.counters["of_target"] = stepSeconds / (3.0 * readSeconds);
}

BENCHMARK(BM_CompareStep)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
