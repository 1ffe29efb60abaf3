#pragma once

#include "estimation/core/kernel_smoothing.h"
#include "project/records.h"

#include <cstdint>
#include <span>
#include <vector>

// Standard errors of the item curves and the expected score functions.

// Fills expectedItemScoreSe of every item: 1000 times the standard error of
// the kernel-weighted mean at each point, from the variance of the item score
// (of the correct option for 'M' items) in the cells the row covers. Cells
// without mass add nothing.
void computeCurveStandardErrors(const KernelWeights& kernel, std::span<QVItems> items,
                                std::span<const QVOptions> options);

// The test-level functions at each evaluation point.
struct ExpectedScoreCurves {
    std::vector<int32_t> expected; // 1000 x the expected test score
    std::vector<int32_t> variance; // 1000 x the variance of the observed score
    std::vector<float> slope;      // of expected, per unit of the trait
    std::vector<float> density;    // of the expected score; 0 where it does not change
    // False when expected or variance, summed item by item, left the int32 range at some point:
    // the curves then hold capped values, which are no results.
    bool inStoredRange = true;
};

// Fills expectedItemScore of every item and the curves. Returns true when the
// expected score passes the monotonicity test (each value above the one two
// points before); the caller asks whether to go on when it does not, and first
// looks at inStoredRange.
bool computeExpectedScore(std::span<const float> points, std::span<QVItems> items,
                          std::span<const QVOptions> options, ExpectedScoreCurves& curves);
