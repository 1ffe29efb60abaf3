#pragma once

#include "plots/core/plot_page.h"
#include "plots/pages/page_fonts.h"

#include <cairo.h>

#include <string>

// A paper size in points, its short side first.
struct PaperSize {
    double width = 0.0;
    double height = 0.0;
};

inline constexpr PaperSize letterPaper{612.0, 792.0};
inline constexpr PaperSize a4Paper{595.2756, 841.8898};

// The size of the page a plot page is drawn on: the paper turned as the page asks.
PaperSize pageSizeOf(const PlotPage& page, PaperSize paper);

// Draws the page onto cr, whose surface is a page of pageSize points, at its origin. Every
// graph's rectangle gets its box, tick marks on its lower and left sides with their labels
// below and to the left, the x label centred below those labels and the y label turned a
// quarter to their left; texts stand on their baseline at their point. Returns what went wrong
// (a font that is not installed, a drawing fault), empty when the page was drawn.
std::string drawPlotPage(cairo_t* cr, const PlotPage& page, PaperSize pageSize, PageFonts& fonts);
