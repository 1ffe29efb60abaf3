// A project file, with or without its response and label files, opened by every step that
// opens a project, then scored, analysed and written as a plot file through the menu, with
// every Display plot computed and drawn, the plot file made for every display variable and the
// DIF statistics of the project against itself computed. No report or plot file may hold a
// number that is not finite. The input is the .qv bytes, then optionally "\n--exo--\n" and the
// response file, then optionally "\n--lab--\n" and the label file. The project path "project"
// in the header record stands for the fuzz folder's files.

#include "fuzz_support.h"
#include "support/number_words.h"

#include "app/application.h"
#include "app/program/program_steps.h"
#include "app/quorvane_main.h"
#include "compare/core/dif_statistics.h"
#include "frame/frame_state.h"
#include "platform/scripted/recording.h"
#include "plots/core/display_plots.h"
#include "plots/core/plot_file_pages.h"
#include "plots/drawing/display_plot.h"
#include "project/records.h"
#include "project/state.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string_view>

namespace {

struct ProjectInput {
    std::string_view project;
    std::optional<std::string_view> responses;
    std::optional<std::string_view> labels;
};

ProjectInput splitProjectInput(std::string_view input) {
    constexpr std::string_view responsesMark = "\n--exo--\n";
    constexpr std::string_view labelsMark = "\n--lab--\n";
    const std::size_t responses = input.find(responsesMark);
    const std::size_t labels =
        input.find(labelsMark, responses == std::string_view::npos ? 0 : responses);
    ProjectInput parts;
    parts.project = input.substr(0, std::min(responses, labels));
    if (responses != std::string_view::npos) {
        const std::size_t start = responses + responsesMark.size();
        const std::size_t end = labels == std::string_view::npos ? input.size() : labels;
        parts.responses = input.substr(start, end - start);
    }
    if (labels != std::string_view::npos)
        parts.labels = input.substr(labels + labelsMark.size());
    return parts;
}

// The steps look for the work files at the project path of the header record: the path
// "project" there becomes the fuzz folder's project, and the parts' files go there.
void writeProject(const ProjectInput& input, const std::string& path) {
    for (const char* extension : {".qv", ".exo", ".lab", ".abi", ".out", ".prb", ".qvw"})
        std::remove((path + extension).c_str());
    std::string project(input.project);
    constexpr std::string_view inputPath{"\0project\0", 9};
    if (const std::size_t at = project.find(inputPath); at != std::string::npos)
        project.replace(at + 1, inputPath.size() - 2, path);
    writeFuzzFile(path + ".qv", project);
    if (input.responses)
        writeFuzzFile(path + ".exo", *input.responses);
    if (input.labels)
        writeFuzzFile(path + ".lab", *input.labels);
}

// A text the program writes, with the fuzz folder's path left out: the texts copied from the
// input are then the only other words it holds.
void expectFiniteNumbers(const std::string& name, std::string text) {
    for (std::size_t at = text.find(fuzzFolder()); at != std::string::npos;
         at = text.find(fuzzFolder(), at))
        text.erase(at, fuzzFolder().size());
    if (holdsNonFiniteWord(text)) {
        std::fprintf(stderr, "%s holds a number that is not finite\n", name.c_str());
        std::abort();
    }
}

void expectFiniteReports(const std::string& path) {
    for (const char* extension : {".abi", ".out", ".prb", ".qvw"}) {
        std::ifstream in(path + extension, std::ios::binary);
        expectFiniteNumbers(path + extension,
                            {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
    }
}

// What a Display plot looks like on the screen and on paper.
void drawPlot(const TraitAxis& axis, const DisplayPlotValues& plot) {
    const PlotHeading heading{"title 1", "title 2", " Item ", 0};
    qvp::RecordingCanvas screen({640, 480});
    drawDisplayPlot(screen, pagespec(), heading, axis, plot);
    qvp::RecordingCanvas paper({5100, 6600});
    drawPrintedDisplayPlot(paper, pagespec(), heading, axis, plot);
}

// What the Display and Compare steps compute and draw from a project they have opened, and
// its plot file for every display variable.
void computePlotsAndDif(const OpenedProject& project, std::string_view responses,
                        bool checkNumbers) {
    const QVScale& scale = project.scale;
    const PlotRecords records{scale, project.items, project.options};
    for (int32_t variable = 0; variable <= 3; ++variable) {
        int32_t displayVariable = variable;
        TraitAxis axis;
        setupTraitAxis(displayVariable, scale, scale.numEvalPoints, axis);
        for (int32_t item = 0; item < scale.numItems; ++item) {
            drawPlot(axis, optionPlot(records, item, axis, displayVariable));
            drawPlot(axis, itemPlot(records, item, axis, displayVariable));
        }
        for (int32_t plot = 2; plot <= 8; ++plot)
            drawPlot(axis, testPlot(static_cast<TestPlot>(plot), scale, axis, displayVariable));
        const auto numItems = static_cast<std::size_t>(scale.numItems);
        for (std::size_t start = 0;
             numItems > 0 && start + numItems <= responses.size() && start < 8 * numItems;
             start += numItems)
            drawPlot(axis, credibilityPlot(records, {responses.data() + start, numItems}, axis,
                                           displayVariable));
        if (itemOptionsLieInArray(project.items, project.options.size())) {
            std::ostringstream pages;
            writePlotFilePages(scale, project.items, project.options, displayVariable, axis,
                               pagespec(), pages);
            if (checkNumbers)
                expectFiniteNumbers("the plot file", std::move(pages).str());
        }
    }
    const DifGroupRecords group{scale, project.items, project.options};
    const DifGroupRecords groups[] = {group, group};
    computeDifStatistics(groups, scale.numEvalPoints);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string path = fuzzFolder() + "/project";
    const ProjectInput input = splitProjectInput({reinterpret_cast<const char*>(data), size});
    writeProject(input, path);

    // The input's own texts, cut or not, may stand in what the program writes.
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const bool checkNumbers =
        bytes.find("nan") == std::string_view::npos && bytes.find("inf") == std::string_view::npos;

    AnsweringPlatform ui(path + ".qv");
    qvp::PlatformScope scope(ui);
    initGlobals();
    initFrameState();
    QuorvaneMain* main = createMainForm(programSteps());
    if (main != nullptr) {
        for (OpenProjectStep step : {OpenProjectStep::edit, OpenProjectStep::analyze,
                                     OpenProjectStep::score, OpenProjectStep::plotFile})
            main->openProject(step);
        if (const std::optional<OpenedProject> opened = main->openProject(OpenProjectStep::display))
            computePlotsAndDif(*opened, input.responses.value_or(std::string_view()), checkNumbers);
        // The steps write reports at the project path of the header record: only where the
        // work files are, never at a path the input names.
        QVScale scale;
        int32_t position = 18;
        scale.fileget(path + ".qv", position);
        if (scale.projectPath == path) {
            main->scoreStep();
            main->plotFileStep();
            main->analyzeStep();
            main->scoreStep();
            main->plotFileStep();
            if (checkNumbers)
                expectFiniteReports(path);
        }
    }
    destroyMainForm();
    releaseFrameState();
    return 0;
}
