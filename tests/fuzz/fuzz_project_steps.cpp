// A project file, with or without its response and label files, opened by every step that
// opens a project, then scored and analysed through the menu. The input is the .qv bytes,
// then optionally "\n--exo--\n" and the response file, then optionally "\n--lab--\n" and the
// label file. The project path "project" in the header record stands for the fuzz folder's
// files.

#include "fuzz_support.h"

#include "app/application.h"
#include "app/frame/frame_state.h"
#include "app/program/program_steps.h"
#include "app/quorvane_main.h"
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
    for (const char* extension : {".qv", ".exo", ".lab", ".abi", ".out", ".prb"})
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string path = fuzzFolder() + "/project";
    writeProject(splitProjectInput({reinterpret_cast<const char*>(data), size}), path);

    AnsweringPlatform ui(path + ".qv");
    qvp::PlatformScope scope(ui);
    initGlobals();
    initFrameState();
    QuorvaneMain* main = createMainForm(programSteps());
    if (main != nullptr) {
        for (OpenProjectStep step : {OpenProjectStep::edit, OpenProjectStep::analyze,
                                     OpenProjectStep::score, OpenProjectStep::display,
                                     OpenProjectStep::plotFile})
            main->openProject(step);
        // The steps write reports at the project path of the header record: only where the
        // work files are, never at a path the input names.
        QVScale scale;
        int32_t position = 18;
        scale.fileget(path + ".qv", position);
        if (scale.projectPath == path) {
            main->scoreStep();
            main->analyzeStep();
            main->scoreStep();
        }
    }
    destroyMainForm();
    releaseFrameState();
    return 0;
}
