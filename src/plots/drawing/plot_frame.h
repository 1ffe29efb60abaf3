#pragma once

#include "plots/core/axes.h"
#include "project/plot_layout.h"

#include <cstdint>

// Where the values of one plot land on its canvas: the plot box of a layout
// with the first and last tick of each axis on its edges. Every element of a
// plot, the callers' own marks included, is placed through one frame, so they
// agree. Any layout and any ticks give defined positions: an axis whose first
// and last ticks are equal is scaled as if the last were the first plus 1 (a
// constant curve lies on the bottom edge), a box of no width or height puts
// everything on its left or top edge, and positions saturate at the int range.
class PlotFrame {
public:
    PlotFrame(const pagespec& layout, const AxisTicks& x, const AxisTicks& y);

    int32_t charHeight() const { return charHeight_; }
    int32_t left() const;
    int32_t top() const;
    int32_t right() const;
    int32_t bottom() const;

    // Device x of a horizontal value.
    int32_t deviceX(float x) const;
    // Device y of a vertical value, measured down from the top edge: curves
    // and marks.
    int32_t deviceY(float y) const;
    // Device y of a vertical tick, measured up from the bottom edge.
    int32_t tickY(float y) const;
    // Device units from the left edge to a horizontal value, unrounded.
    double unitsFromLeft(float x) const;
    // Device units from the top edge down to a vertical value, unrounded.
    double unitsFromTop(float y) const;

private:
    int32_t charHeight_;
    double left_;
    double top_;
    double width_;
    double height_;
    float firstX_;
    float xScale_;
    float firstY_;
    double lastY_;
    float yScale_;
};
