#pragma once

#include "platform/canvas.h"
#include "plots/core/axes.h"
#include "project/plot_layout.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>

// The two title lines above a plot and, for an index of 0 or more, the
// caption followed by index + 1.
struct PlotHeading {
    std::string title1;
    std::string title2;
    std::string caption;
    int32_t index = -1;
};

// A first reference mark of -100 or below: the plot has none.
inline constexpr std::array<float, 5> noReferenceMarks{-100.0f, -100.0f, -100.0f, -100.0f, -100.0f};

// The frame of a plot: the ticks of both axes, the five reference marks and
// the axis captions.
struct PlotAxes {
    AxisTicks x;
    AxisTicks y;
    std::array<float, 5> referenceMarks = noReferenceMarks;
    std::string xLabel;
    std::string yLabel;
};

// Curves over the evaluation points, curve after curve, `points` values each.
// A point whose position or value is not finite is left out: the curve has no
// segment to or from it.
struct CurveSet {
    int32_t count = 0;
    int32_t points = 0;
    // One grid shared by all curves or, with oneGridPerCurve, one per curve
    // laid out like the values.
    std::span<const float> x;
    std::span<const float> values;
    // The pen of each curve: 0 black, 1 dark green, 2 dark red, any other
    // dark blue.
    std::span<const int32_t> kinds;
    // One character per curve, drawn at its first, middle and last point
    // when there are two or more curves.
    std::span<const char> labels;
    bool oneGridPerCurve = false;
};

// The screen routines: the caller clears the canvas, then draws the heading,
// the axes and the curves once each with the screen layout, then its own
// marks through a PlotFrame of the same layout and ticks.
void drawPlotHeading(qvp::Canvas& canvas, const pagespec& layout, const PlotHeading& heading);
void drawScreenAxes(qvp::Canvas& canvas, const pagespec& layout, const PlotAxes& axes);
void drawCurveSet(qvp::Canvas& canvas, const pagespec& layout, const CurveSet& curves,
                  const AxisTicks& x, const AxisTicks& y);

// Heading, axes and curves of the same plot on a printer page with the
// printer layout: wider pens, black tick marks and reference lines, y tick
// marks on the left only, x tick labels one character further left. The
// caller starts and ends the page around it.
void drawPrinterPlot(qvp::Canvas& canvas, const pagespec& layout, const PlotHeading& heading,
                     const PlotAxes& axes, const CurveSet& curves);
