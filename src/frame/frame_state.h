#pragma once

#include "platform/canvas.h"

#include <memory>

namespace qvp {
class Form;
}

// The drawing surfaces and the main form of the program-wide state: they are platform objects,
// so they live here rather than with the project values.
struct FrameState {
    qvp::Form* mainForm = nullptr;
    // The main window's client area; valid while the main form is shown.
    qvp::Canvas* screenCanvas = nullptr;
    // The picture the window repaints itself from; made at the window's first paint, at the
    // client size of that moment.
    std::unique_ptr<qvp::Canvas> offscreenCanvas;
    // Attached to the default printer once per run (ProgramState::printerReady).
    std::unique_ptr<qvp::PrinterCanvas> printerCanvas;
};

FrameState& frameState();

// The state as at start: no main form, no off-screen copy, a printer canvas not attached.
// Needs an installed platform.
void initFrameState();
// Drops the surfaces before the platform that made them goes.
void releaseFrameState();
