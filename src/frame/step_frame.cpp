#include "frame/step_frame.h"

#include "frame/frame_state.h"
#include "project/readable_file.h"
#include "project/state.h"

bool StepFrame::refuseNotAFile(const std::string& name) {
    const std::string message = notAFileMessage(name, fileKindAt(name));
    if (message.empty())
        return false;
    showError(message);
    return true;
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
