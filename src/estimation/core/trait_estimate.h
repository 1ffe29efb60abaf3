#pragma once

#include "project/records.h"

#include <cstdint>
#include <span>
#include <vector>

// The log-likelihood term of choosing each option at each evaluation point,
// in thousandths of a decimal logarithm: 1000 log10(curve/1000), or the floor
// term 1000 log10(1/(2 numSubjects)) where the curve is not positive.
class OptionLogTerms {
public:
    OptionLogTerms(const std::vector<QVOptions>& options, int32_t numEvalPoints,
                   int32_t numSubjects);

    int32_t numEvalPoints() const { return points; }
    double term(std::size_t option, int32_t point) const { return row(option)[point]; }
    // The terms of one option, point after point.
    const double* row(std::size_t option) const {
        return terms.data() + option * static_cast<std::size_t>(points);
    }

private:
    int32_t points;
    std::vector<double> terms;
};

// The evaluation point at which the subject's responses are most likely,
// searched outwards from start in both directions until each direction has
// fallen 100 units below the best. A response matching none of its item's
// option codes adds nothing; of several matching codes the first counts.
// The grid has at least one point.
int32_t maximizeLikelihoodOnGrid(int32_t start, std::span<const char> responses,
                                 const OptionLogTerms& logTerms, std::span<const char> optionCodes,
                                 std::span<const int32_t> optionsPerItem);
