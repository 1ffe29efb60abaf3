// The converter on the plot command file of an analysed project of 400 four-option items over
// 101 evaluation points (2,000 subjects), as the Plot file step writes it: 135 pages, converted
// into each kind of output, the file read twice (checked, then drawn) and the output staged,
// synced and put in place. The project and its plot file are made once, untimed. Counters:
//   pages        the pages converted;
//   pages_per_s  pages over the best wall time of three runs;
//   peak_MB      the most the resident memory grew over its size before a run;
//   qvw_MB       the size of the plot command file.

#include "support/analysed_project.h"
#include "support/process_measures.h"
#include "support/test_files.h"

#include "plots/core/axes.h"
#include "plots/core/plot_file_pages.h"
#include "plots/pages/plot_documents.h"
#include "project/staged_files.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

struct PlotFileFixture {
    TestFolder folder;
    std::string plotFile;
};

const PlotFileFixture& plotFileOf400Items() {
    static const std::unique_ptr<PlotFileFixture> fixture = [] {
        auto made = std::make_unique<PlotFileFixture>();
        AnalysedProjectLayout layout;
        layout.data.numSubjects = 2000;
        layout.data.numItems = 400;
        layout.data.seed = 20261215;
        layout.numEvalPoints = 101;
        const AnalysedProject project = buildAnalysedProject(made->folder.root, "bench", layout);
        int32_t displayVariable = 1;
        TraitAxis axis;
        setupTraitAxis(displayVariable, project.scale, project.scale.numEvalPoints, axis);
        made->plotFile = project.path + ".qvw";
        writeWholeFile(made->plotFile, [&](std::ostream& out) {
            writePlotFilePages(project.scale, project.items, project.options, displayVariable, axis,
                               pagespec(), out);
            return true;
        });
        return made;
    }();
    return *fixture;
}

void BM_ConvertPlotFile(benchmark::State& state, DocumentKind kind, const char* extension) {
    const PlotFileFixture& fixture = plotFileOf400Items();
    const PlotConversion conversion{
        fixture.plotFile, fixture.folder.file(std::string("out") + extension), kind, letterPaper};
    double best = 1e30;
    double peak = 0.0;
    int64_t pages = 0;
    for (auto _ : state) {
        const double before = residentBytes("VmRSS");
        resetPeakMemory();
        const double start = wallSeconds();
        const PlotConversionResult result = convertPlotFile(conversion, {});
        best = std::min(best, wallSeconds() - start);
        peak = std::max(peak, residentBytes("VmHWM") - before);
        if (!result.converted) {
            state.SkipWithError(result.message.c_str());
            return;
        }
        pages = result.pages;
    }
    state.counters["pages"] = static_cast<double>(pages);
    state.counters["pages_per_s"] = static_cast<double>(pages) / best;
    state.counters["peak_MB"] = peak / (1024.0 * 1024.0);
    state.counters["qvw_MB"] =
        static_cast<double>(readFile(fixture.plotFile).size()) / (1024.0 * 1024.0);
}

BENCHMARK_CAPTURE(BM_ConvertPlotFile, pdf, DocumentKind::pdf, ".pdf")
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ConvertPlotFile, postscript, DocumentKind::postScript, ".ps")
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ConvertPlotFile, svg, DocumentKind::svg, ".svg")
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
