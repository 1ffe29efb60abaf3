#pragma once

#include "platform/canvas.h"
#include "plots/core/display_plots.h"
#include "plots/drawing/plot_drawing.h"
#include "project/plot_layout.h"

// A Display plot on the screen, the canvas already cleared: heading, axes, curves and the
// marks over them (circles and error bars of an item plot; the observed-score line, drawn
// before the curve, and the limit lines of a credibility plot).
void drawDisplayPlot(qvp::Canvas& canvas, const pagespec& layout, const PlotHeading& heading,
                     const TraitAxis& axis, const DisplayPlotValues& plot);

// The same plot on a printer page with the printer layout: wider pens, black error bars, no
// limit lines. The caller starts and ends the page.
void drawPrintedDisplayPlot(qvp::Canvas& canvas, const pagespec& layout, const PlotHeading& heading,
                            const TraitAxis& axis, const DisplayPlotValues& plot);
