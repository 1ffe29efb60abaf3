#pragma once

#include "project/records.h"

#include <array>
#include <cstddef>
#include <span>
#include <vector>

// The arc length of the path the option curves trace as the trait grows.
struct ArcLength {
    std::vector<float> values;         // cumulative, 0 at the first point
    std::vector<float> density;        // of the arc length; 0 where it does not grow
    std::array<float, 5> references{}; // at the normal 5, 25, 50, 75, 95 percent points
};

ArcLength computeArcLength(std::span<const float> points, std::span<const QVItems> items,
                           std::span<const QVOptions> options);

// The value of curve[offset + i] (i over the grid) at the trait value
// normalQuantile(p), on the straight line through the first grid point above
// that value and the point after it. Where that line would need a point
// beyond the grid, the line through the last two points is used.
float valueAtNormalQuantile(float p, std::span<const float> grid, std::span<const float> curve,
                            std::size_t offset = 0);
