#pragma once

#include "project/records.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

// Trait estimates on the evaluation grid: the point at which a subject's responses are most
// likely under the option curves.

// The term of choosing an option at a point whose curve value is curveValue (1000 times its
// probability), in thousandths of a decimal logarithm: 1000 log10(curveValue / 1000), or
// floorTerm where the curve is not positive.
double optionLogTerm(int32_t curveValue, float floorTerm);

// The term that stands in for a curve value of 0: 1000 log10(1 / (2 numSubjects)).
float likelihoodFloorTerm(int32_t numSubjects);

// What the search needs of a project's options, made once for all its subjects: the log
// term of every option at every point, and for each item and response byte the option whose
// terms count (the first option of the item with that code; none adds nothing).
//
// The log-likelihood of a point is the running sum of the chosen options' terms, item after
// item, cut to whole thousandths after every addition. Terms are never above 0 for curves
// within 0..1000, and then each cut removes exactly the term's own fraction as long as that
// fraction is not lost to rounding at the size the sum can reach; every term is checked for
// this once, and the sums are then of whole steps, exact in any order. Terms that fail the
// check (curves above 1000) keep the running sum as it is defined.
class OptionLogTerms {
public:
    OptionLogTerms(const std::vector<QVOptions>& options, std::span<const char> optionCodes,
                   std::span<const int32_t> optionsPerItem, int32_t numEvalPoints,
                   int32_t numSubjects);

    int32_t numEvalPoints() const { return points; }
    int32_t numItems() const { return items; }
    // Whether the sums are of whole steps (see above).
    bool wholeSteps() const { return !exactSteps.empty(); }

    // Points are handled in blocks of this many; each option's row of terms is padded to
    // whole blocks.
    static constexpr int32_t blockWidth = 8;

    // Where the terms of the option item i's response byte chooses begin (a row of zeros
    // when it chooses none).
    uint32_t rowOf(int32_t item, char response) const {
        return rowOfResponse[static_cast<unsigned char>(response) *
                                 static_cast<std::size_t>(items) +
                             static_cast<std::size_t>(item)];
    }
    uint32_t noChoiceRow() const { return zeroRow; }
    const int32_t* steps() const { return exactSteps.data(); }
    const double* terms() const { return runningTerms.data(); }

private:
    int32_t points = 0;
    int32_t items = 0;
    uint32_t zeroRow = 0;
    std::vector<uint32_t> rowOfResponse; // 256 rows of numItems
    std::vector<int32_t> exactSteps;     // the whole steps, when every term allows them
    std::vector<double> runningTerms;    // the terms themselves otherwise
};

// The walk of the search over a grid of n points (at least one), likelihood(j) giving the
// log-likelihood of point j: outwards from start in both directions, a direction going on
// while it is below the grid's end and its last value above the best so far less 100, the
// upward step first in each pass; a new best needs a larger value.
template <typename Likelihood>
int32_t searchGridOutwards(int32_t start, int32_t n, Likelihood&& likelihood) {
    start = std::clamp(start, 0, n - 1);
    int32_t best = start;
    int32_t bestValue = likelihood(start);
    int32_t limit = bestValue - 100;
    int32_t up = start;
    int32_t down = start;
    int32_t upValue = bestValue;
    int32_t downValue = bestValue;
    for (;;) {
        const bool goUp = up < n - 1 && upValue > limit;
        const bool goDown = down > 0 && downValue > limit;
        if (!goUp && !goDown) {
            return best;
        }
        if (goUp) {
            upValue = likelihood(++up);
            if (upValue > bestValue) {
                best = up;
                bestValue = upValue;
                limit = bestValue - 100;
            }
        }
        if (goDown) {
            downValue = likelihood(--down);
            if (downValue > bestValue) {
                best = down;
                bestValue = downValue;
                limit = bestValue - 100;
            }
        }
    }
}

// The evaluation point at which the subject's responses (one per item) are most likely,
// searched outwards from start in both directions until each direction has fallen 100 units
// below the best; on ties the point found first stays, upward before downward. The grid has
// at least one point.
int32_t maximizeLikelihoodOnGrid(int32_t start, std::span<const char> responses,
                                 const OptionLogTerms& logTerms);

// The same for a run of subjects whose responses follow one another, numItems each: the
// point of subject s goes to points[s].
void maximizeLikelihoodsOnGrid(int32_t start, std::span<const char> responses,
                               const OptionLogTerms& logTerms, std::span<int32_t> points);
