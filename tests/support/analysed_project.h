#pragma once

#include "support/fixture_project.h"

#include "estimation/core/analysis.h"
#include "estimation/core/analysis_options.h"
#include "estimation/core/response_matrix.h"
#include "project/state.h"

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

// A project as the Analyze step leaves it: a generated raw file made into a
// project by the New step's core, read back from its project file and
// analysed on its test scores with the options the dialog proposes, over
// numEvalPoints points. Needs quorvane_setup_core and quorvane_estimation_core.
struct AnalysedProject {
    QVScale scale;
    std::vector<QVItems> items;
    std::vector<QVOptions> options;
};

inline AnalysedProject analysedFixtureProject(const std::string& folder, const std::string& name,
                                              const FixtureLayout& layout, int32_t numEvalPoints) {
    const std::string path = buildFixtureProject(folder, name, layout);
    const std::string projectFile = path + ".qv";
    auto fail = [&name](const std::string& what) {
        return std::runtime_error("analysed fixture project " + name + ": " + what);
    };
    AnalysedProject project;
    auto position = static_cast<int32_t>(std::strlen(projectFileHeaderText) + 1);
    bool read = project.scale.fileget(projectFile, position);
    project.items.resize(static_cast<std::size_t>(project.scale.numItems));
    project.options.resize(static_cast<std::size_t>(project.scale.numOptions));
    for (QVItems& item : project.items) {
        read = read && item.fileget(projectFile, position);
    }
    for (QVOptions& option : project.options) {
        read = read && option.fileget(projectFile, position);
    }
    if (!read) {
        throw fail("the project file cannot be read back");
    }
    const int32_t numSubjects = project.scale.numSubjects;
    const std::optional<ResponseMatrix> responses =
        readResponseMatrix(path + ".exo", numSubjects, project.scale.numItems);
    if (!responses) {
        throw fail("no response file");
    }
    std::vector<float> scores(static_cast<std::size_t>(numSubjects));
    computeMatrixScores(*responses, project.items, project.options, -1, scores);

    AnalysisSettings settings;
    settings.options = readAnalysisOptions(proposedOptionTexts(numSubjects));
    settings.options.numEvalPoints = numEvalPoints;
    AnalysisEvents events;
    events.continueNotMonotone = [] { return true; };
    events.continueNegativeVariance = [] { return true; };
    StagedFiles reports; // the records are what the tests want; the reports go
    if (analyseProject(*responses, scores, project.scale, project.items, project.options, settings,
                       events, reports) != AnalysisStatus::done) {
        throw fail("the analysis did not finish");
    }
    return project;
}
