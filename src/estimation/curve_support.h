#pragma once

#include "project/records.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Helpers shared by the curve estimation routines.

// Index of each item's first option in the option array: the options of an
// item follow those of the items before it. An item whose option count is
// outside 1..maxOptionsPerItem, or whose options run past the array, gets -1
// and is left alone by every routine.
std::vector<int32_t> itemOptionStarts(std::span<const QVItems> items, std::size_t numOptions);

// The correct option of a multiple-choice item, or -1 when the item is a
// scale item or names no option of its own; such an item is treated as a
// scale item.
int32_t keyedOption(const QVItems& item);

// Truncation toward zero that saturates at the int32 range and maps NaN to 0,
// so that no conversion of a float to a stored integer is undefined.
int32_t truncateToInt(double value);

// The two points whose difference gives the slope and the densities at point
// i of an n-point grid: two places either side inside the grid, one place
// next to its ends, and the three outermost points at the ends. Small grids
// are clamped into the grid.
struct DifferenceSpan {
    int32_t low = 0;
    int32_t high = 0;
};
DifferenceSpan differenceSpan(int32_t i, int32_t n);
