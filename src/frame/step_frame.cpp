#include "frame/step_frame.h"

#include "frame/frame_state.h"
#include "project/state.h"

void StepFrame::showError(const std::string& text) {
    errorBox.text = text;
    errorBox.show(&window());
}

bool StepFrame::holdProject(ProjectHold& hold, const std::string& projectFile) {
    if (hold.hold(projectFile) != ProjectHold::Result::inUse)
        return true;
    showError(openMessages::projectInUse(projectFile));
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
