/*
 * Draws the principal component plot on the screen: the items' scores on the two chosen components
 * set the axis ranges, then each item gets a small glyph at its score point. Each glyph's curve is
 * placed with two GlyphScale objects: one across, shared by all items, from the span of the
 * evaluation grid over the box width, and one up for each item, from that item's weight range over
 * the box height. The scores are one flat span read component by component, and
 * holdsBothComponents decides whether any item is drawn at all.
 */
#include "plots/drawing/principal_component_plot.h"

#include "plots/core/axes.h"
#include "plots/drawing/plot_drawing.h"
#include "plots/drawing/plot_frame.h"
#include "project/conversions.h"
#include "project/format.h"
#include "project/item_options.h"
#include "project/limits.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

namespace {

// Floors both coordinates before converting, so every position, negative ones included, goes to
// the pixel whose edge lies at or below it; for instance -0.5 goes to -1.
qvp::Point floorPoint(double x, double y) {
    return {truncateToInt(std::floor(x)), truncateToInt(std::floor(y))};
}

// Components are 0-based in the plot but 1-based in the caption: component 0 gives "Component 1".
std::string componentCaption(int32_t component) {
    return "Component " + formatFixed(static_cast<float>(component + 1), 0);
}

// Device units of a glyph along one direction: its span of data covers a
// tenth of the box. A span of 0 has no scale, and every value lies on the
// glyph's axis line.
class GlyphScale {
public:
    // Example: a span of 6 over a box 300 units wide gives 0.2 data per unit, so a value of 6 maps
    // to 30 units, a tenth of the box.
    GlyphScale(float span, int32_t boxSize)
        : dataPerUnit_(span == 0.0f
                           ? 0.0
                           : static_cast<double>(span) * 10.0 / static_cast<double>(boxSize)) {}

    double units(float value) const {
        return dataPerUnit_ == 0.0 ? 0.0 : static_cast<double>(value) / dataPerUnit_;
    }

private:
    double dataPerUnit_;
};

// The largest minus the smallest weight of an item's options; 0 for an item
// whose options do not fit the option array.
float weightRange(const QVItems& item, int32_t start, std::span<const QVOptions> options) {
    // A negative start marks an item whose options do not fit the option array; it gets the range
    // 0, so its curve lies on its axis line.
    if (start < 0) {
        return 0.0f;
    }
    const auto itemOptions = options.subspan(static_cast<std::size_t>(start),
                                             static_cast<std::size_t>(item.numItemOptions));
    const auto [smallest, largest] = std::minmax_element(
        itemOptions.begin(), itemOptions.end(),
        [](const QVOptions& a, const QVOptions& b) { return a.weight < b.weight; });
    return largest->weight - smallest->weight;
}

bool holdsBothComponents(const PrincipalComponentPlot& plot) {
    // Example: 3 items and 6 scores hold 2 components, so components 0 and 1 pass because 2 > 1,
    // but a component of 2 fails; the divisor is kept at least 1 so that no items does not divide
    // by zero.
    const int32_t last = std::max(plot.xComponent, plot.yComponent);
    return plot.xComponent >= 0 && plot.yComponent >= 0 &&
           plot.scores.size() / std::max<std::size_t>(plot.items.size(), 1) >
               static_cast<std::size_t>(last);
}

} // namespace

void drawPrincipalComponentPlot(qvp::Canvas& canvas, const pagespec& layout,
                                const PrincipalComponentPlot& plot) {
    // With too few scores no item is drawn, which also leaves the ranges below at 0.
    const std::size_t numItems = holdsBothComponents(plot) ? plot.items.size() : 0;
    auto scoreOf = [&plot](int32_t component, std::size_t item) {
        return plot.scores[static_cast<std::size_t>(component) * plot.items.size() + item];
    };

    // The ranges start at 0, so the axes always hold the origin even when every score has the same
    // sign.
    float xMin = 0.0f;
    float xMax = 0.0f;
    float yMin = 0.0f;
    float yMax = 0.0f;
    for (std::size_t k = 0; k < numItems; ++k) {
        xMin = std::min(xMin, scoreOf(plot.xComponent, k));
        xMax = std::max(xMax, scoreOf(plot.xComponent, k));
        yMin = std::min(yMin, scoreOf(plot.yComponent, k));
        yMax = std::max(yMax, scoreOf(plot.yComponent, k));
    }
    PlotAxes axes;
    // Ten per cent is added beyond each end of the range; an end that is 0 stays 0.
    axes.x = niceAxisTicks(1.1f * xMin, 1.1f * xMax);
    axes.y = niceAxisTicks(1.1f * yMin, 1.1f * yMax);
    axes.xLabel = componentCaption(plot.xComponent);
    axes.yLabel = componentCaption(plot.yComponent);
    drawPlotHeading(canvas, layout, {plot.title1, plot.title2, {}, -1});
    drawScreenAxes(canvas, layout, axes);

    const PlotFrame frame(layout, axes.x, axes.y);
    // At most limits::maxEvalPoints grid points are drawn, and the horizontal scale spans the
    // first to the last of those drawn.
    const std::size_t n = std::min(plot.grid.size(), std::size_t{limits::maxEvalPoints});
    const float gridSpan = n > 0 ? plot.grid[n - 1] - plot.grid[0] : 0.0f;
    const GlyphScale across(gridSpan, layout.getPlotWidth());
    const double glyphWidth = layout.getPlotWidth() / 10.0;
    const double glyphHeight = layout.getPlotHeight() / 10.0;
    const std::vector<int32_t> starts = itemOptionStarts(plot.items, plot.options.size());
    for (std::size_t k = 0; k < numItems; ++k) {
        const QVItems& item = plot.items[k];
        const double cx = frame.left() + frame.unitsFromLeft(scoreOf(plot.xComponent, k));
        const double cy = frame.top() + frame.unitsFromTop(scoreOf(plot.yComponent, k));
        canvas.setPen({qvp::darkBlue, 1, false});
        // Each item's height scale is its own: its weight range fills a tenth of the box height,
        // whatever that range is.
        const GlyphScale up(weightRange(item, starts[k], plot.options), layout.getPlotHeight());
        for (std::size_t b = 0; b < n; ++b) {
            // The curve starts at the item's point and steps right by each grid point's distance
            // from the first and up by the expected score; y is subtracted because device y runs
            // downwards.
            const qvp::Point point = floorPoint(cx + across.units(plot.grid[b] - plot.grid[0]),
                                                cy - up.units(item.expectedItemScore[b]));
            if (b == 0) {
                canvas.moveTo(point);
            } else {
                canvas.lineTo(point);
            }
        }
        // The two axis lines run up and right from the item's point, each a tenth of the box long,
        // with the curve above and to the right of them.
        const qvp::Point corner = floorPoint(cx, cy);
        canvas.drawLine(corner, floorPoint(cx, cy - glyphHeight));
        canvas.drawLine(corner, floorPoint(cx + glyphWidth, cy));
    }
}
