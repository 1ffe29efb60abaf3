#pragma once

#include <string>
#include <vector>

// The files of a project: the project file, its work files and its reports, all at the
// project path with their own extensions.
struct ProjectFiles {
    explicit ProjectFiles(const std::string& projectPath)
        : project(projectPath + ".qv"), responses(projectPath + ".exo"),
          labels(projectPath + ".lab"), itemReport(projectPath + ".itm"),
          expectedScoreTable(projectPath + ".out"), results(projectPath + ".prb"),
          traitScores(projectPath + ".abi"), plotCommands(projectPath + ".qvw"),
          difTable(projectPath + ".cmp") {}

    // Every one of them.
    std::vector<std::string> all() const {
        return {project, responses,   labels,       itemReport, expectedScoreTable,
                results, traitScores, plotCommands, difTable};
    }

    std::string project;
    std::string responses;
    std::string labels;
    std::string itemReport;
    std::string expectedScoreTable;
    std::string results;
    std::string traitScores;
    std::string plotCommands;
    std::string difTable;
};
