/*
 * Builds a whole Display plot from the shared drawing routines, in one version for the screen and
 * one for a printer page. Each version makes one PlotFrame from the layout, the trait axis ticks
 * and the plot's y ticks. Every extra mark is placed through that frame so that it lines up with
 * the curves the shared routines draw.
 */
#include "plots/drawing/display_plot.h"

#include "plots/drawing/plot_marks.h"

namespace {

PlotAxes axesOf(const TraitAxis& axis, const DisplayPlotValues& plot) {
    return {axis.ticks, plot.y, axis.referenceMarks, axis.caption, plot.yLabel};
}

CurveSet curvesOf(const DisplayPlotValues& plot) {
    // The false is oneGridPerCurve: all curves share the single x grid.
    return {plot.curveCount(), plot.points, plot.x, plot.values, plot.kinds, plot.labels, false};
}

constexpr qvp::Pen heavyBlack{qvp::black, 2, false};

void drawLimitLines(qvp::Canvas& canvas, const PlotFrame& frame, const DisplayPlotValues& plot) {
    for (int32_t point : plot.limitPoints) {
        const auto p = static_cast<std::size_t>(point);
        // A limit point that indexes past either array is skipped, not read.
        if (p < plot.x.size() && p < plot.values.size()) {
            drawLineUpFromBottom(canvas, frame, {qvp::black, 1, false}, plot.x[p], plot.values[p]);
        }
    }
}

} // namespace

void drawDisplayPlot(qvp::Canvas& canvas, const pagespec& layout, const PlotHeading& heading,
                     const TraitAxis& axis, const DisplayPlotValues& plot) {
    const PlotFrame frame(layout, axis.ticks, plot.y);
    drawPlotHeading(canvas, layout, heading);
    drawScreenAxes(canvas, layout, axesOf(axis, plot));
    if (plot.observedScore) {
        drawLineAcrossBox(canvas, frame, heavyBlack, *plot.observedScore);
    }
    // The curves come after the observed-score line, so they are drawn over it.
    drawCurveSet(canvas, layout, curvesOf(plot), axis.ticks, plot.y);
    if (!plot.circles.empty()) {
        // Circles follow the curves, so they are drawn over them.
        drawCircles(canvas, frame, layout.getFont(), {qvp::black, 1, false}, plot.x, plot.circles);
    }
    if (!plot.barLows.empty()) {
        drawErrorBars(canvas, frame, {qvp::darkGreen, 1, false}, plot.x, plot.barLows,
                      plot.barHighs);
    }
    drawLimitLines(canvas, frame, plot);
}

void drawPrintedDisplayPlot(qvp::Canvas& canvas, const pagespec& layout, const PlotHeading& heading,
                            const TraitAxis& axis, const DisplayPlotValues& plot) {
    const PlotFrame frame(layout, axis.ticks, plot.y);
    drawPrinterPlot(canvas, layout, heading, axesOf(axis, plot), curvesOf(plot));
    // On paper the error bars come before the circles, and the observed-score line comes last,
    // over the curves.
    if (!plot.barLows.empty()) {
        drawErrorBars(canvas, frame, heavyBlack, plot.x, plot.barLows, plot.barHighs);
    }
    if (!plot.circles.empty()) {
        drawCircles(canvas, frame, layout.getFont(), heavyBlack, plot.x, plot.circles);
    }
    if (plot.observedScore) {
        drawLineAcrossBox(canvas, frame, heavyBlack, *plot.observedScore);
    }
}
