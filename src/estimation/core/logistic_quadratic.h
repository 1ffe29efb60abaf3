#pragma once

#include "project/records.h"

#include <cstdint>
#include <span>
#include <vector>

// The logistic-quadratic approximation of an item's option curves: option k
// has the log-weight a_k + b_k x + c_k x^2, its probability exp of that over
// the sum for all options of the item.

// Packed storage of a symmetric matrix of order size: the upper triangle by
// columns, element (r, c) with r <= c at c (c + 1) / 2 + r.
std::size_t packedIndex(int32_t row, int32_t column);

// Fixes parameter t: row and column t become 0 but for a 1 on the diagonal,
// so the solution for t is its right-side entry.
void pinPackedParameter(int32_t size, int32_t t, std::span<float> packed);

// Solves the packed symmetric system in place (the solution replaces the
// right side) by elimination with the largest remaining diagonal element as
// pivot. False, with the contents undefined, when a pivot is zero or below
// 1e-7 times the largest diagonal magnitude of the system.
bool solvePackedSymmetric(int32_t size, std::span<float> packed, std::span<float> rightSide);

// Fits the item whose optionCount options start at firstOption to its smoothed
// curves, with x standardised as (x - mean) / sd, and stores a, b, c in slots
// slot..slot+2 of logisticQuadraticCoefficients (slot 0 for the trait scale,
// 3 for the expected-score scale), each capped at 10. The correct option of an
// 'M' item is fixed at (0, 1, 0). False, storing nothing, when the normal
// equations cannot be solved even with a ridge of 0.01, or when x cannot be
// standardised (sd 0 or not finite).
bool fitLogisticQuadratic(int32_t optionCount, int32_t firstOption, char itemType,
                          int32_t correctOption, std::span<QVOptions> options,
                          std::span<const float> xValues, int32_t slot, float mean, float sd);

// Mean and standard deviation of the expected score under its density, both
// integrals by the trapezoid rule over the points.
struct ScoreMoments {
    float mean = 0.0f;
    float sd = 0.0f;
};
ScoreMoments expectedScoreMoments(std::span<const float> scoreValues,
                                  std::span<const float> scoreDensity);
