#pragma once

#include "support/fixture_data.h"

#include "setup/core/new_project.h"

#include <stdexcept>

// A project made from a generated raw file by the New step's project building,
// with blank as the omit character and one line per subject record unless the
// items need more. Returns the project path (without extension).
inline std::string buildFixtureProject(const std::string& folder, const std::string& name,
                                       const FixtureLayout& layout) {
    const std::string rawFile = folder + "/" + name + ".dat";
    writeFixtureRawFile(rawFile, layout);
    NewProjectInput input;
    input.rawFile = rawFile;
    input.projectPath = folder + "/" + name;
    input.omitChars = " ";
    input.numItems = layout.numItems;
    input.numLabelChars = layout.numLabelChars;
    input.linesPerSubject = std::to_string(fixtureLinesPerRecord(layout));
    input.defaultItemType = 'M';
    input.title1 = name + " data";
    input.title2 = "generated";
    input.localTime.tm_year = 126;
    input.localTime.tm_yday = 348;
    const NewProjectResult result = buildNewProject(input, {});
    if (!result.ok) {
        throw std::runtime_error("fixture project " + name + ": " + result.errorMessage);
    }
    return input.projectPath;
}
