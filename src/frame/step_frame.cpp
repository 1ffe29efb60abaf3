#include "frame/step_frame.h"

#include "frame/frame_state.h"
#include "project/readable_file.h"
#include "project/state.h"

#include <algorithm>

bool StepFrame::refuseNotAFile(const std::string& name) {
    // Opened as a read opens it, so that what has taken the name between the look and the open
    // is named too, not left to the step's message for a file it cannot open.
    const std::string message = notAFileMessage(name, ReadableFile(name).kind());
    if (message.empty())
        return false;
    showError(message);
    return true;
}

bool StepFrame::readOfOneRun(const ProjectHold& hold, const std::vector<std::string>& projectFiles,
                             const std::vector<std::pair<std::string, FileIdentity>>& filesRead) {
    if (std::all_of(projectFiles.begin(), projectFiles.end(),
                    [&hold](const std::string& name) { return hold.has(name); }))
        return true;
    const bool unchanged = std::all_of(filesRead.begin(), filesRead.end(), [](const auto& read) {
        return identityAt(read.first) == read.second;
    });
    // A writer holds the project from before it puts its first file in place until after its
    // last: one that does not hold it now has put in place, before the reads or after them,
    // either all its files or none.
    ProjectHold writersOut;
    const bool written = std::any_of(
        projectFiles.begin(), projectFiles.end(), [&writersOut](const std::string& name) {
            return writersOut.hold(name, ProjectHold::Access::shared) == ProjectHold::Result::inUse;
        });
    if (unchanged && !written)
        return true;
    showError(openMessages::projectInUse(projectFiles.front()));
    return false;
}

void StepFrame::showError(const std::string& text) {
    errorBox.text = text;
    errorBox.show(&window());
}

bool StepFrame::holdProject(ProjectHold& hold, const std::string& projectFile,
                            ProjectHold::Access access) {
    using Result = ProjectHold::Result;
    switch (hold.hold(projectFile, access)) {
    case Result::held:
    case Result::notLocked:
        return true;
    case Result::inUse:
        showError(openMessages::projectInUse(projectFile));
        return false;
    case Result::notALockFile:
        showError(openMessages::notALockFile(projectLockName(projectFile)));
        return false;
    case Result::cannotLock:
        break;
    }
    showError(openMessages::lockFileRefused(projectLockName(projectFile)));
    return false;
}

void StepFrame::showFinished(const std::string& text) {
    finishedBox.text = text;
    finishedBox.show(&window());
}

bool StepFrame::attachDefaultPrinter() {
    ProgramState& state = programState();
    if (state.printerReady)
        return true;
    std::optional<qvp::PrinterInfo> printer = printDialog.defaultPrinter();
    FrameState& frame = frameState();
    if (printer && frame.printerCanvas && frame.printerCanvas->attach(*printer)) {
        state.printerReady = true;
        return true;
    }
    showError("Printer failure");
    return false;
}
