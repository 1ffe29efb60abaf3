#pragma once

#include "platform/canvas.h"
#include "plots/drawing/plot_frame.h"

#include <functional>
#include <span>
#include <string>
#include <string_view>

// Marks that a plot draws over its curves, in the values of its axes and placed through the
// frame of its layout and ticks. Each selects its own pen; a mark whose values are not finite
// is left out.

// The text "o" with its top-left corner 1.2 character heights above each point (x[i], y[i]),
// in the given font.
void drawCircles(qvp::Canvas& canvas, const PlotFrame& frame, std::string_view font,
                 const qvp::Pen& pen, std::span<const float> x, std::span<const float> y);

// A vertical bar at each x[i], from low[i] to high[i].
void drawErrorBars(qvp::Canvas& canvas, const PlotFrame& frame, const qvp::Pen& pen,
                   std::span<const float> x, std::span<const float> low,
                   std::span<const float> high);

// A vertical line at x across the whole height of the box.
void drawLineAcrossBox(qvp::Canvas& canvas, const PlotFrame& frame, const qvp::Pen& pen, float x);

// A vertical line at x from the bottom of the box up to y.
void drawLineUpFromBottom(qvp::Canvas& canvas, const PlotFrame& frame, const qvp::Pen& pen, float x,
                          float y);

// The job name of a printed plot, such as "Quorvane - exam - Item 3": the program, the
// project's name without its folder and the plot's; the project path has no extension. Plain
// printable ASCII, which print queues and PDF printers keep readable in their file names and
// titles: a project name's other characters, one each, become "_".
std::string printJobName(std::string_view projectPath, std::string_view plot);

// One plot as a printed document of one page under the job name: the document and the page are
// started, `draw` draws on the printer, the page and the document are ended. Nothing is drawn
// when no printer is attached.
void printPlotPage(qvp::PrinterCanvas& printer, std::string_view jobName,
                   const std::function<void(qvp::Canvas&)>& draw);
