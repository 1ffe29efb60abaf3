/*
 * Keeps one FrameState for the whole run, made on first use; init clears it and makes a new
 * printer canvas, and release drops every surface.
 */
#include "frame/frame_state.h"

#include "platform/platform.h"

FrameState& frameState() {
    static FrameState state;
    return state;
}

void initFrameState() {
    FrameState& state = frameState();
    state.mainForm = nullptr;
    state.screenCanvas = nullptr;
    state.offscreenCanvas.reset();
    state.printerCanvas = qvp::platform().createPrinterCanvas();
}

void releaseFrameState() {
    FrameState& state = frameState();
    state.mainForm = nullptr;
    state.screenCanvas = nullptr;
    state.offscreenCanvas.reset();
    state.printerCanvas.reset();
}
