#pragma once

#include <cstdint>

// Helpers shared by the curve estimation routines.

// The two points whose difference gives the slope and the densities at point
// i of an n-point grid: two places either side inside the grid, one place
// next to its ends, and the three outermost points at the ends. Small grids
// are clamped into the grid.
struct DifferenceSpan {
    int32_t low = 0;
    int32_t high = 0;
};
DifferenceSpan differenceSpan(int32_t i, int32_t n);
