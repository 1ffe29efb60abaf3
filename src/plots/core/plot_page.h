#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

// One page of a plot command file as it is drawn. Positions are in points (1/72 inch) from
// the corner the page's margins leave at its lower left, every one of them finite and within
// reach of the drawing: what the file places where it cannot be drawn is left out. Texts are
// UTF-8.

struct PagePoint {
    double x = 0.0;
    double y = 0.0;
};

// A graph's rectangle: its lower left corner and the corner across from it.
struct PageRect {
    PagePoint lowerLeft;
    PagePoint upperRight;
};

struct PlotFont {
    // An index into standardFonts().
    std::size_t face = 0;
    double size = 10.0; // points
};

struct PlotStroke {
    double width = 1.0; // points
    // Lengths of the dashes and gaps in turn, from dashOffset on; none for a solid line.
    std::vector<double> dashes;
    double dashOffset = 0.0;
};

enum class PlotAxis { x, y };

// A text whose baseline starts at a point.
struct PlotLabel {
    PagePoint at;
    std::string text;
    PlotFont font;
};

// Connected points; a piece ends where the file held a point that cannot be placed.
struct PlotPolyLine {
    std::vector<std::vector<PagePoint>> pieces;
    PlotStroke stroke;
};

struct PlotBox {
    PageRect area;
    PlotStroke stroke;
};

struct PlotTick {
    double at = 0.0; // along the axis
    std::string text;
};

// Tick marks on the lower side of the rectangle (x) or on its left side (y), with their labels.
struct PlotTicks {
    PageRect area;
    PlotAxis axis = PlotAxis::x;
    std::vector<PlotTick> ticks;
    PlotFont font;
    PlotStroke stroke;
};

// A label centred below the x tick labels, or turned a quarter to the left of the y ones.
struct PlotAxisLabel {
    PageRect area;
    PlotAxis axis = PlotAxis::x;
    std::string text;
    PlotFont font;
};

// Vertical lines across the rectangle from its bottom to its top.
struct PlotReferenceLines {
    PageRect area;
    std::vector<double> at;
};

using PlotMark =
    std::variant<PlotLabel, PlotPolyLine, PlotBox, PlotTicks, PlotAxisLabel, PlotReferenceLines>;

// What one graph draws, in the order of the file.
struct PlotGraph {
    std::vector<PlotMark> marks;
};

enum class PageOrientation { landscape, portrait };

struct PlotPage {
    int64_t line = 0; // of its BeginPage
    PageOrientation orientation = PageOrientation::landscape;
    PagePoint margins; // left and bottom, points from the paper's lower left corner
    std::vector<PlotGraph> graphs;
};
