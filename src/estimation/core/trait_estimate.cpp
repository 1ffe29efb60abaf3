#include "estimation/core/trait_estimate.h"

#include <algorithm>
#include <cmath>

OptionLogTerms::OptionLogTerms(const std::vector<QVOptions>& options, int32_t numEvalPoints,
                               int32_t numSubjects)
    : points(std::max(numEvalPoints, 0)), terms(options.size() * static_cast<std::size_t>(points)) {
    const float floorTerm =
        static_cast<float>(1000.0 * std::log10(1.0 / (2.0 * static_cast<double>(numSubjects))));
    double* term = terms.data();
    for (const QVOptions& option : options) {
        for (int32_t j = 0; j < points; ++j) {
            const int32_t v = option.optionCurve[static_cast<std::size_t>(j)];
            *term++ = v > 0 ? 1000.0 * std::log10(v / 1000.0) : floorTerm;
        }
    }
}

namespace {

// The log-likelihoods of one subject's chosen options, computed as the search
// asks for them: the chosen options' terms added item by item, the running
// sum held in whole thousandths (each addition drops the fraction of the new
// total). Points are computed a block at a time, so that the sums of a block
// proceed side by side over each option's row of terms.
class GridLikelihood {
public:
    GridLikelihood(const std::vector<std::size_t>& chosen, const OptionLogTerms& logTerms)
        : chosen(chosen), logTerms(logTerms),
          totals(static_cast<std::size_t>(logTerms.numEvalPoints()), 0) {}

    int32_t at(int32_t point) {
        if (low == high) {
            compute(std::max(point - initialReach, 0),
                    std::min(point + initialReach + 1, logTerms.numEvalPoints()));
        } else if (point < low) {
            compute(std::max(point - extension + 1, 0), low);
        } else if (point >= high) {
            compute(high, std::min(point + extension, logTerms.numEvalPoints()));
        }
        return totals[static_cast<std::size_t>(point)];
    }

private:
    static constexpr int32_t initialReach = 4;
    static constexpr int32_t extension = 4;

    void compute(int32_t from, int32_t to) {
        int32_t* total = totals.data();
        for (std::size_t option : chosen) {
            const double* terms = logTerms.row(option);
            for (int32_t j = from; j < to; ++j) {
                total[j] = static_cast<int32_t>(total[j] + terms[j]);
            }
        }
        low = std::min(low == high ? from : low, from);
        high = std::max(high, to);
    }

    const std::vector<std::size_t>& chosen;
    const OptionLogTerms& logTerms;
    std::vector<int32_t> totals;
    int32_t low = 0;
    int32_t high = 0; // the points computed so far: low .. high - 1
};

} // namespace

int32_t maximizeLikelihoodOnGrid(int32_t start, std::span<const char> responses,
                                 const OptionLogTerms& logTerms, std::span<const char> optionCodes,
                                 std::span<const int32_t> optionsPerItem) {
    const int32_t n = logTerms.numEvalPoints();
    std::vector<std::size_t> chosen;
    chosen.reserve(optionsPerItem.size());
    std::size_t firstOption = 0;
    for (std::size_t i = 0; i < optionsPerItem.size(); ++i) {
        const auto count = static_cast<std::size_t>(optionsPerItem[i]);
        for (std::size_t k = 0; k < count; ++k) {
            if (optionCodes[firstOption + k] == responses[i]) {
                chosen.push_back(firstOption + k);
                break;
            }
        }
        firstOption += count;
    }

    GridLikelihood likelihood(chosen, logTerms);
    start = std::clamp(start, 0, n - 1);
    int32_t best = start;
    int32_t bestValue = likelihood.at(start);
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
            upValue = likelihood.at(++up);
            if (upValue > bestValue) {
                best = up;
                bestValue = upValue;
                limit = bestValue - 100;
            }
        }
        if (goDown) {
            downValue = likelihood.at(--down);
            if (downValue > bestValue) {
                best = down;
                bestValue = downValue;
                limit = bestValue - 100;
            }
        }
    }
}
