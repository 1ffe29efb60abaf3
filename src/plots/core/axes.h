#pragma once

#include "project/records.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The ticks of one plot axis in ascending order. The drawing maps the first
// tick onto the left or bottom edge of the plot box and the last onto the
// right or top edge.
struct AxisTicks {
    static constexpr int32_t capacity = 20;
    int32_t count = 0;
    int32_t decimals = 0; // of the tick labels
    std::array<float, capacity> values{};
};

// The horizontal axis of the item and test plots for one display variable:
// 0 standard normal trait, 1 expected score, 2 expected rest score, 3 arc
// length.
struct TraitAxis {
    std::string caption;
    AxisTicks ticks;
    // The 5, 25, 50, 75 and 95 percent points; a first mark of -100 or below
    // means the plot has none.
    std::array<float, 5> referenceMarks{};
    std::vector<float> xValues; // the position of every evaluation point
};

// Brings value into [10^(n-1), 10^n] by powers of ten, each step rounded to
// single precision, so that the value passed in is the new value times the
// multiplier. Zero, a negative value and a value that is not finite never
// reach the decade: they are left as they are with the multiplier 1.
void scaleToDecade(float& value, int32_t n, float& multiplier);

// Ticks at simple steps that cover minimum .. maximum (in either order): the
// first at or below the smaller end, the last above the larger end, at most
// AxisTicks::capacity of them. An end that is not finite is left out of the
// range (both: the range is 0 .. 0). A range whose step cannot move the ticks
// on (below the float resolution at their magnitude, or below the smallest
// normal float) counts as no range, and where even the step of no range
// cannot, one tick is left. The ticks are finite and ascending, and their
// decimals never go past the digits a float carries at their magnitude.
AxisTicks niceAxisTicks(float minimum, float maximum);

// Sets up axis for displayVariable from the project header over the first
// numEvalPoints grid points. A display variable outside 0..3 is refused:
// displayVariable becomes 0, the axis is set up for 0 and the result is false,
// so the axis always belongs to the variable the caller holds.
bool setupTraitAxis(int32_t& displayVariable, const QVScale& scale, int32_t numEvalPoints,
                    TraitAxis& axis);
