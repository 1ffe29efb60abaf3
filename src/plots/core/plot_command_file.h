#pragma once

#include "project/plot_layout.h"
#include "project/records.h"

#include <cstdint>
#include <ostream>
#include <span>
#include <string_view>

// Writers of the plot command file (.qvw): each appends one block of plotting
// commands to the stream it is given. Numbers are written in the stream's
// general format in the "C" locale whatever the caller's stream or the global
// locale hold, and every line ends with "\n". A write failure shows in the
// stream's state.

// One axis of a data graph.
struct PlotGraphAxis {
    // Ascending, at least one. The first and the last tick span the graph area;
    // equal ends span the one-unit range above the first tick.
    std::span<const float> ticks;
    // The decimals of the tick labels; they only move the graph area.
    int32_t decimals = 0;
    std::string_view label;
};

// The curves of a data graph over the evaluation points.
struct PlotGraphCurves {
    // The x value of every evaluation point, at least one.
    std::span<const float> xValues;
    int32_t count = 1;
    // count × xValues.size() values, curve after curve.
    std::span<const float> values;
    // One per curve: 0 solid, any other value dashed.
    std::span<const int32_t> kinds;
    // One character per curve, written only when there are several curves.
    std::string_view labels;
};

// "BeginPage" and the page layout of the plot-file settings record.
void writePlotPageHeader(const pagespec& layout, std::ostream& out);

// "EndPage".
void writePlotPageEnd(std::ostream& out);

// The graph that carries the two title lines of a page.
void writePlotTitleGraph(std::string_view title1, std::string_view title2, std::ostream& out);

// One data graph in cell (row, column) of a page of two rows and three columns.
// With index >= 0 the graph is captioned with the caption and index + 1, and
// errorBars adds bars of ±2 standard errors of items[index] about the first
// curve, cut at the first and the last y tick. Ticks, points, labels and bars
// whose value or position is not finite are left out.
void writePlotGraph(std::string_view caption, int32_t index, std::span<const QVItems> items,
                    const PlotGraphAxis& xAxis, const PlotGraphAxis& yAxis,
                    std::span<const float, 5> referenceMarks, const PlotGraphCurves& curves,
                    int32_t row, int32_t column, bool errorBars, std::ostream& out);
