/*
 * Keeps the single program-wide state, built on the first call to programState() with the default
 * project path and header text. initGlobals replaces it with that initial state, and
 * setProgramLimits then fills in the limits.
 */
#include "project/state.h"

#include <cstdlib>
#include <cstring>

namespace {

ProgramState initialProgramState() {
    ProgramState state;
    state.projectPath = defaultProjectPath();
    state.fileHeaderText = projectFileHeaderText;
    state.fileHeaderLength = static_cast<int32_t>(std::strlen(projectFileHeaderText));
    return state;
}

} // namespace

ProgramState& programState() {
    // Built once, on the first call.
    static ProgramState state = initialProgramState();
    return state;
}

void initGlobals() {
    // This also puts every limit back to zero, so setProgramLimits must run again afterwards.
    programState() = initialProgramState();
}

void setProgramLimits() {
    ProgramState& state = programState();
    state.maxItems = limits::maxItems;
    state.maxOptionsPerItem = limits::maxOptionsPerItem;
    state.maxEvalPoints = limits::maxEvalPoints;
    state.maxOptionCodes = limits::maxOptionCodes;
    state.maxSelectionItems = limits::maxSelectionItems;
    state.maxCompareFiles = limits::maxCompareFiles;
    state.rawLineLength = limits::rawLineLength;
    state.lineBufferSize = limits::lineBufferSize;
}

std::string defaultProjectFolder() {
    const char* home = std::getenv("HOME");
    // When HOME is unset or empty the folder is "./quorvane".
    std::string base = home != nullptr && *home != '\0' ? home : ".";
    return base + "/quorvane";
}

std::string defaultProjectPath() {
    return defaultProjectFolder() + "/quorvane";
}
