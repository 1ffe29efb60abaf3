#pragma once

#include "support/fixture_project.h"

#include "estimation/core/analysis.h"
#include "estimation/core/analysis_options.h"
#include "estimation/core/response_matrix.h"
#include "project/project_file.h"
#include "project/state.h"

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

// Projects as the Analyze step leaves them, for the tests of what comes after it. Needs
// quorvane_setup_core and quorvane_estimation_core.

// What an analysed fixture project is made of.
struct AnalysedProjectLayout {
    FixtureLayout data;
    int32_t numEvalPoints = 51;
    // These items become scale items with their options weighted 0, 1, 2, ...
    std::vector<int32_t> scaleItems{};
};

struct AnalysedProject {
    std::string path; // without extension
    QVScale scale;
    std::vector<QVItems> items;
    std::vector<QVOptions> options;
    std::string qv() const { return path + ".qv"; }
};

// The records of the project file at the project's path.
inline void readAnalysedProject(AnalysedProject& project) {
    auto position = static_cast<int32_t>(std::strlen(projectFileHeaderText) + 1);
    bool read = project.scale.fileget(project.qv(), position);
    project.items.assign(static_cast<std::size_t>(project.scale.numItems), QVItems());
    project.options.assign(static_cast<std::size_t>(project.scale.numOptions), QVOptions());
    for (QVItems& item : project.items)
        read = read && item.fileget(project.qv(), position);
    for (QVOptions& option : project.options)
        read = read && option.fileget(project.qv(), position);
    if (!read)
        throw std::runtime_error("the project file " + project.qv() + " cannot be read back");
}

// A generated raw file made into a project by the New step's core, analysed on its test scores
// with the options the dialog proposes over numEvalPoints points, answering Yes to every
// question; the project file is rewritten analysed. The reports are not kept.
inline AnalysedProject buildAnalysedProject(const std::string& folder, const std::string& name,
                                            const AnalysedProjectLayout& layout) {
    auto fail = [&name](const std::string& what) {
        return std::runtime_error("analysed fixture project " + name + ": " + what);
    };
    AnalysedProject project;
    project.path = buildFixtureProject(folder, name, layout.data);
    readAnalysedProject(project);
    for (int32_t item : layout.scaleItems) {
        QVItems& record = project.items[static_cast<std::size_t>(item)];
        record.itemType = 'S';
        for (int32_t k = 0; k < record.numItemOptions; ++k)
            project.options[static_cast<std::size_t>(record.itemOptionIndex[0] + k)].weight =
                static_cast<float>(k);
    }
    const int32_t numSubjects = project.scale.numSubjects;
    const std::optional<ResponseMatrix> responses = readResponseMatrix(
        ReadableFile(project.path + ".exo"), numSubjects, project.scale.numItems);
    if (!responses)
        throw fail("no response file");
    std::vector<float> scores(static_cast<std::size_t>(numSubjects));
    computeMatrixScores(*responses, project.items, project.options, -1, scores);

    AnalysisSettings settings;
    settings.options = readAnalysisOptions(proposedOptionTexts(numSubjects));
    settings.options.numEvalPoints = layout.numEvalPoints;
    AnalysisEvents events;
    events.continueNotMonotone = [] { return true; };
    events.continueNegativeVariance = [] { return true; };
    StagedFiles reports;
    if (analyseProject(*responses, scores, project.scale, project.items, project.options, settings,
                       events, reports) != AnalysisStatus::done)
        throw fail("the analysis did not finish");
    if (rewriteProjectRecords(project.qv(), project.scale, project.items, project.options) !=
        ProjectWriteError::none)
        throw fail("the analysed project cannot be written");
    return project;
}
