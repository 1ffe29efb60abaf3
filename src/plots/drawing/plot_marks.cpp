/*
 * Draws marks over a plot through a PlotFrame, so they land where the curves are, and wraps the
 * printing of a single plot page. Each mark routine sets the pen itself and skips any point whose
 * coordinates are not finite. printPlotPage opens the document and the page, runs the caller's
 * drawing on the printer canvas, then closes both.
 */
#include "plots/drawing/plot_marks.h"

#include "project/conversions.h"
#include "project/file_name_text.h"

#include <algorithm>
#include <cmath>

namespace {

bool finite(float a, float b) {
    return std::isfinite(a) && std::isfinite(b);
}

} // namespace

void drawCircles(qvp::Canvas& canvas, const PlotFrame& frame, std::string_view font,
                 const qvp::Pen& pen, std::span<const float> x, std::span<const float> y) {
    canvas.setPen(pen);
    canvas.setFont(font);
    // Each "o" is placed 1.2 character heights above its point; with h = 10 that is 12 device
    // units.
    const double raise = 1.2 * frame.charHeight();
    // Only as many circles are drawn as the shorter of the two arrays holds.
    for (std::size_t i = 0; i < std::min(x.size(), y.size()); ++i) {
        if (finite(x[i], y[i])) {
            canvas.drawText({frame.deviceX(x[i]), truncateToInt(frame.deviceY(y[i]) - raise)}, "o");
        }
    }
}

void drawErrorBars(qvp::Canvas& canvas, const PlotFrame& frame, const qvp::Pen& pen,
                   std::span<const float> x, std::span<const float> low,
                   std::span<const float> high) {
    canvas.setPen(pen);
    // Bars past the end of the shortest of the three arrays are not drawn.
    const std::size_t bars = std::min({x.size(), low.size(), high.size()});
    for (std::size_t i = 0; i < bars; ++i) {
        if (finite(x[i], low[i]) && std::isfinite(high[i])) {
            const int32_t px = frame.deviceX(x[i]);
            // A vertical line at the point's x from the low value to the high value; an inverted
            // pair still draws the same segment.
            canvas.drawLine({px, frame.deviceY(low[i])}, {px, frame.deviceY(high[i])});
        }
    }
}

void drawLineAcrossBox(qvp::Canvas& canvas, const PlotFrame& frame, const qvp::Pen& pen, float x) {
    if (!std::isfinite(x)) {
        return;
    }
    canvas.setPen(pen);
    const int32_t px = frame.deviceX(x);
    canvas.drawLine({px, frame.top()}, {px, frame.bottom()});
}

void drawLineUpFromBottom(qvp::Canvas& canvas, const PlotFrame& frame, const qvp::Pen& pen, float x,
                          float y) {
    if (!finite(x, y)) {
        return;
    }
    canvas.setPen(pen);
    const int32_t px = frame.deviceX(x);
    canvas.drawLine({px, frame.bottom()}, {px, frame.deviceY(y)});
}

std::string printJobName(std::string_view projectPath, std::string_view plot) {
    // Only the part after the last '/' is kept. A path with no slash is used whole, and a path
    // ending in '/' gives an empty project name.
    const std::size_t slash = projectPath.rfind('/');
    const std::string_view project =
        slash == std::string_view::npos ? projectPath : projectPath.substr(slash + 1);
    std::string name = "Quorvane - ";
    name.append(project).append(" - ").append(plot);
    // The joined name goes through printableAscii before it is used as the job name.
    return printableAscii(name);
}

void printPlotPage(qvp::PrinterCanvas& printer, std::string_view jobName,
                   const std::function<void(qvp::Canvas&)>& draw) {
    // Nothing is printed when no printer is attached or the document cannot be started.
    if (!printer.isAttached() || !printer.startDocument(jobName)) {
        return;
    }
    // If the page cannot be started, draw is never called, but the document that was started is
    // still ended.
    if (printer.startPage()) {
        draw(printer);
        printer.endPage();
    }
    printer.endDocument();
}
