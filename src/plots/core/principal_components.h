#pragma once

#include "project/records.h"

#include <cstdint>
#include <span>
#include <vector>

// The main ways in which the items' expected score curves differ: the
// eigenvalues and eigenvectors, over the evaluation points, of the cross
// products of the curves' deviations from the mean curve weighted by the
// items' standard errors, and the items' scores on the first components.
struct CurvePrincipalComponents {
    // False when there are no items, a count is outside what the records
    // hold, or an eigenvalue did not converge; the vectors are then empty.
    bool computed = false;
    // All numEvalPoints eigenvalues, largest first.
    std::vector<float> eigenvalues;
    // numEvalPoints x numEvalPoints: the unit eigenvector of eigenvalue c at
    // [c * numEvalPoints, (c + 1) * numEvalPoints).
    std::vector<float> eigenvectors;
    // numComponents x numItems: item l on component c at c * numItems + l.
    std::vector<float> scores;
};

// The options of each item are the numItemOptions records that follow those
// of the items before it. Everything runs in single precision in a fixed
// order, so the results are the same on every machine.
CurvePrincipalComponents computeCurvePrincipalComponents(int32_t numComponents,
                                                         std::span<const QVItems> items,
                                                         std::span<const QVOptions> options,
                                                         int32_t numEvalPoints);

// sqrt(a^2 + b^2) without overflow or underflow on the way.
float pythag(float a, float b);
