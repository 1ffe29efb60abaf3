#pragma once

#include "project/records.h"

#include <cstdint>
#include <span>
#include <vector>

// Writes threePLDiscrimination, threePLDifficulty and threePLGuessing of item
// itemIndex: the guessing level is the mean of the correct option's curve over
// the lowest fifth of the points, slope and location a least-squares line
// through the linearised curve where it lies well inside (c, 1). An item
// without a correct option of its own gets 0, 0, 0.
void fitThreePLApproximation(int32_t itemIndex, std::span<QVItems> items,
                             std::span<const QVOptions> options, std::span<const float> points);

// The test information at each x value from the logistic-quadratic
// coefficients in slots slot..slot+2 (0 trait scale, 3 expected-score scale):
// the sum over items of the variance of the slopes of the options'
// log-weights under their probabilities.
std::vector<float> computeTestInformation(std::span<const QVItems> items,
                                          std::span<const QVOptions> options,
                                          std::span<const float> xValues, int32_t slot);
