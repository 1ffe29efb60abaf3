// A project file, with or without its response and label files, opened by every step that
// opens a project, then scored, analysed and written as a plot file through the menu, and
// every Display plot and the DIF statistics of the project against itself computed. The input is
// the .qv bytes, then optionally "\n--exo--\n" and the response file, then optionally "\n--lab--\n"
// and the label file. The project path "project" in the header record stands for the fuzz folder's
// files.

#include "fuzz_support.h"

#include "app/application.h"
#include "app/program/program_steps.h"
#include "app/quorvane_main.h"
#include "compare/core/dif_statistics.h"
#include "frame/frame_state.h"
#include "plots/core/display_plots.h"
#include "project/records.h"
#include "project/state.h"

#include <cstdio>
#include <filesystem>
#include <optional>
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

// What the Display and Compare steps compute from a project they have opened.
void computePlotsAndDif(const OpenedProject& project, std::string_view responses) {
    const QVScale& scale = project.scale;
    const PlotRecords records{scale, project.items, project.options};
    for (int32_t variable = 0; variable <= 3; ++variable) {
        int32_t displayVariable = variable;
        TraitAxis axis;
        setupTraitAxis(displayVariable, scale, scale.numEvalPoints, axis);
        for (int32_t item = 0; item < scale.numItems; ++item) {
            optionPlot(records, item, axis, displayVariable);
            itemPlot(records, item, axis, displayVariable);
        }
        for (int32_t plot = 2; plot <= 8; ++plot)
            testPlot(static_cast<TestPlot>(plot), scale, axis, displayVariable);
        const auto numItems = static_cast<std::size_t>(scale.numItems);
        for (std::size_t start = 0;
             numItems > 0 && start + numItems <= responses.size() && start < 8 * numItems;
             start += numItems)
            credibilityPlot(records, {responses.data() + start, numItems}, axis, displayVariable);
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
            computePlotsAndDif(*opened, input.responses.value_or(std::string_view()));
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
        }
    }
    destroyMainForm();
    releaseFrameState();
    return 0;
}
