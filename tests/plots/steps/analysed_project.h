/*
 * Builds an analysed fixture project on disk for the plot tests. A generated project is read back,
 * chosen items are turned into scale items, scores are computed from its response file, and the
 * project is analysed and its records rewritten. readAnalysedProject loads the scale record, then
 * one record per item and one per option, all through a single position variable.
 * buildAnalysedProject throws std::runtime_error when the response file is missing or when
 * analysis or rewriting fails.
 */
#pragma once

#include "support/fixture_project.h"

#include "estimation/core/analysis.h"
#include "estimation/core/analysis_options.h"
#include "estimation/core/response_matrix.h"
#include "project/project_file.h"

#include <stdexcept>
#include <string>
#include <vector>

// What an analysed fixture project is made of.
struct AnalysedProjectLayout {
    FixtureLayout data;
    int32_t numEvalPoints = 51;
    // These items become scale items with their options weighted 0, 1, 2, ...
    std::vector<int32_t> scaleItems;
};

struct AnalysedProject {
    std::string path; // without extension
    QVScale scale;
    std::vector<QVItems> items;
    std::vector<QVOptions> options;
    std::string qv() const { return path + ".qv"; }
};

inline void readAnalysedProject(AnalysedProject& project) {
    // The scale, item and option records are read in that order through the same position; the
    // item and option vectors are sized from the scale's counts before their records are read.
    int32_t position = 18;
    project.scale.fileget(project.qv(), position);
    project.items.assign(static_cast<std::size_t>(project.scale.numItems), QVItems());
    project.options.assign(static_cast<std::size_t>(project.scale.numOptions), QVOptions());
    for (QVItems& item : project.items)
        item.fileget(project.qv(), position);
    for (QVOptions& option : project.options)
        option.fileget(project.qv(), position);
}

// A generated project made by the New step's project building and analysed with the
// proposed smoothing over -2.5 .. 2.5, answering Yes to every question; the project file is
// rewritten analysed, as the Analyze step leaves it.
inline AnalysedProject buildAnalysedProject(const std::string& folder, const std::string& name,
                                            const AnalysedProjectLayout& layout) {
    AnalysedProject project;
    project.path = buildFixtureProject(folder, name, layout.data);
    readAnalysedProject(project);
    for (int32_t item : layout.scaleItems) {
        // Item numbers in scaleItems are 0-based indexes into items.
        QVItems& record = project.items[static_cast<std::size_t>(item)];
        record.itemType = 'S';
        // An item's options start at itemOptionIndex[0] in the option table, and the k-th option
        // gets weight k, so three options weigh 0, 1 and 2.
        for (int32_t k = 0; k < record.numItemOptions; ++k)
            project.options[static_cast<std::size_t>(record.itemOptionIndex[0] + k)].weight =
                static_cast<float>(k);
    }
    const auto responses = readResponseMatrix(project.path + ".exo", project.scale.numSubjects,
                                              project.scale.numItems);
    if (!responses)
        throw std::runtime_error("fixture project " + name + ": no response file");
    std::vector<float> scores(static_cast<std::size_t>(project.scale.numSubjects));
    computeMatrixScores(*responses, project.items, project.options, -1, scores);
    AnalysisSettings settings;
    settings.options = {.numEvalPoints = layout.numEvalPoints,
                        .smoothing = suggestOptions(project.scale.numSubjects).smoothing,
                        .lowerLimit = -2.5f,
                        .upperLimit = 2.5f};
    AnalysisEvents events;
    // Both questions are answered Yes, so analysis goes on when a curve is not monotone or a
    // variance is negative.
    events.continueNotMonotone = [] { return true; };
    events.continueNegativeVariance = [] { return true; };
    if (analyseProject(*responses, scores, project.scale, project.items, project.options, settings,
                       events) != AnalysisStatus::done ||
        rewriteProjectRecords(project.qv(), project.scale, project.items, project.options) !=
            ProjectWriteError::none)
        throw std::runtime_error("fixture project " + name + " could not be analysed");
    return project;
}
