/*
 * Wraps the main window for plotting. Both clear and keep copy the window to the off-screen
 * picture, and clear first fills the drawing rectangle with the background.
 */
#include "plots/steps/plot_window.h"

#include "frame/frame_state.h"

PlotWindow::PlotWindow(StepFrame& frame) : frame_(frame) {
    const qvp::Size outer = frame.window().outerSize();
    drawingArea_ = {0, 0, outer.width, outer.height};
}

qvp::Canvas& PlotWindow::canvas() const {
    return frame_.window().windowCanvas();
}

void PlotWindow::clear() {
    canvas().fillBackground(drawingArea_);
    frame_.copyWindowToOffscreen();
}

void PlotWindow::keep() {
    frame_.copyWindowToOffscreen();
}
