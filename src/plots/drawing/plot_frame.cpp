#include "plots/drawing/plot_frame.h"

#include "project/conversions.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

float firstTick(const AxisTicks& ticks) {
    return ticks.values[0];
}

float lastTick(const AxisTicks& ticks) {
    return ticks
        .values[static_cast<std::size_t>(std::clamp(ticks.count, 1, AxisTicks::capacity) - 1)];
}

// Ticks that span nothing a scale can be made from are scaled as if the last
// were the first plus 1.
bool spansNothing(const AxisTicks& ticks) {
    const float span = lastTick(ticks) - firstTick(ticks);
    return span == 0.0f || !std::isfinite(span);
}

double scaleEnd(const AxisTicks& ticks) {
    return spansNothing(ticks) ? static_cast<double>(firstTick(ticks)) + 1.0 : lastTick(ticks);
}

// Data units per device unit, in single precision as the positions are made.
// A box of no size has no room for any unit: every value lands on its edge.
float scale(const AxisTicks& ticks, int32_t size) {
    if (size == 0) {
        return std::numeric_limits<float>::infinity();
    }
    const float span = spansNothing(ticks) ? 1.0f : lastTick(ticks) - firstTick(ticks);
    return span / static_cast<float>(size);
}

} // namespace

PlotFrame::PlotFrame(const pagespec& layout, const AxisTicks& x, const AxisTicks& y)
    : charHeight_(layout.getCharHeight()), left_(layout.getOrigin().first),
      top_(layout.getOrigin().second), width_(layout.getPlotWidth()),
      height_(layout.getPlotHeight()), firstX_(firstTick(x)),
      xScale_(scale(x, layout.getPlotWidth())), firstY_(firstTick(y)), lastY_(scaleEnd(y)),
      yScale_(scale(y, layout.getPlotHeight())) {}

int32_t PlotFrame::left() const {
    return truncateToInt(left_);
}

int32_t PlotFrame::top() const {
    return truncateToInt(top_);
}

int32_t PlotFrame::right() const {
    return truncateToInt(left_ + width_);
}

int32_t PlotFrame::bottom() const {
    return truncateToInt(top_ + height_);
}

double PlotFrame::unitsFromLeft(float x) const {
    return (static_cast<double>(x) - static_cast<double>(firstX_)) / static_cast<double>(xScale_);
}

double PlotFrame::unitsFromTop(float y) const {
    return (lastY_ - static_cast<double>(y)) / static_cast<double>(yScale_);
}

int32_t PlotFrame::deviceX(float x) const {
    return truncateToInt(left_ + std::floor(unitsFromLeft(x)));
}

int32_t PlotFrame::deviceY(float y) const {
    return truncateToInt(top_ + std::floor(unitsFromTop(y)));
}

int32_t PlotFrame::tickY(float y) const {
    return truncateToInt(top_ + height_ -
                         std::floor((static_cast<double>(y) - static_cast<double>(firstY_)) /
                                    static_cast<double>(yScale_)));
}
