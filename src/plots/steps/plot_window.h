#pragma once

#include "frame/step_frame.h"
#include "platform/canvas.h"

// The main window while a step shows plots in it. The drawing rectangle starts at (0, 0) and
// is as large as the window's outer rectangle, taken when the plots begin.
class PlotWindow {
public:
    explicit PlotWindow(StepFrame& frame);

    // The window's canvas, drawn on with the screen layout.
    qvp::Canvas& canvas() const;
    // An empty picture: the drawing rectangle filled with the background and copied to the
    // off-screen picture, which the window shows at once.
    void clear();
    // The finished plot into the off-screen picture, which the window shows at once and
    // repaints from.
    void keep();

private:
    StepFrame& frame_;
    qvp::Rect drawingArea_;
};
