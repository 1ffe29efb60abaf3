#pragma once

#include "app/application.h"
#include "app/program/program_steps.h"
#include "frame/frame_state.h"
#include "project/state.h"

// The program's main form with every step, on the installed platform, for a benchmark to run
// steps through the menu; gone with the object.
class ProgramWindow {
public:
    ProgramWindow() {
        initGlobals();
        initFrameState();
        shown_ = createMainForm(programSteps()) != nullptr;
    }
    ~ProgramWindow() {
        destroyMainForm();
        releaseFrameState();
    }
    ProgramWindow(const ProgramWindow&) = delete;
    ProgramWindow& operator=(const ProgramWindow&) = delete;

    bool shown() const { return shown_; }

private:
    bool shown_ = false;
};
