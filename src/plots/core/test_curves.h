#pragma once

#include "project/records.h"

#include <cstdint>
#include <span>
#include <vector>

// The test-level curves of an analysed project over its first numEvalPoints
// evaluation points (at most the room of the record's vectors), as the plots
// on the screen and in the plot command file show them. A value that is not
// finite marks a point the plot leaves out: no line runs to or from it and
// no axis range takes it in.

// The expected test score: the stored curve divided by 1000.
std::vector<float> expectedScoreValues(const QVScale& scale, int32_t numEvalPoints);

// The arc length of every evaluation point.
std::vector<float> arcLengthCurveValues(const QVScale& scale, int32_t numEvalPoints);

// The standard deviation of the observed score: the square root of the
// stored variance divided by 1000. A negative stored variance (kept when the
// analysis was told to go on) gives 0, as the expected score table prints it.
std::vector<float> observedScoreDeviationValues(const QVScale& scale, int32_t numEvalPoints);

// The density on the scale of the display variable: the trait (0), the
// expected score (1 and 2) or the arc length (3); the expected score for any
// other value.
std::vector<float> densityValues(const QVScale& scale, int32_t numEvalPoints,
                                 int32_t displayVariable);

// The expected score's density, whatever the display variable.
std::vector<float> scoreDensityValues(const QVScale& scale, int32_t numEvalPoints);

// The test information: on the trait scale for display variable 0, on the
// expected-score scale for any other.
std::vector<float> testInformationValues(const QVScale& scale, int32_t numEvalPoints,
                                         int32_t displayVariable);

// The standard error of the estimated score, 1 / sqrt(information); not
// finite where the information is 0 or less.
std::vector<float> estimatedScoreErrorValues(const QVScale& scale, int32_t numEvalPoints,
                                             int32_t displayVariable);

// The variance of the expected score under its density, by the trapezoid
// rule over the evaluation points.
double expectedScoreVariance(const QVScale& scale, int32_t numEvalPoints);

// The reliability I·v / (1 + I·v): v is 1 for display variable 0 (the trait
// has unit variance) and the expected score's variance for any other.
std::vector<float> reliabilityValues(const QVScale& scale, int32_t numEvalPoints,
                                     int32_t displayVariable);

// The smallest and the largest finite value of a curve; both 0 when none is.
struct ValueRange {
    float smallest = 0.0f;
    float largest = 0.0f;
};
ValueRange finiteRange(std::span<const float> values);
