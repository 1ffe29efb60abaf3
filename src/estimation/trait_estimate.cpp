/*
 * Estimates a subject's trait as a point on the evaluation grid. OptionLogTerms holds, for each
 * option and point, the log of that option's curve value. maximizeLikelihoodOnGrid picks each
 * item's chosen option from the responses, sums the chosen rows into a log-likelihood per point,
 * and searches outward from a start point for the largest sum.
 */
#include "estimation/trait_estimate.h"

#include <algorithm>
#include <cmath>

OptionLogTerms::OptionLogTerms(const std::vector<QVOptions>& options, int32_t numEvalPoints,
                               int32_t numSubjects)
    : points(std::max(numEvalPoints, 0)), terms(options.size() * static_cast<std::size_t>(points)) {
    // Curve values are shares of 1000, so each term is 1000 times log10 of the share: 500 gives
    // about -301. A value of zero or less takes the floor, 1000·log10(1/(2N)); with 50 subjects
    // that is -2000. A negative numEvalPoints yields no terms.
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

// The log-likelihood at every point: the chosen options' terms added item by
// item, the running sum held in whole thousandths (each addition drops the
// fraction of the new total). All points at once, so that the sums of the
// points proceed side by side over each option's row of terms.
void logLikelihoods(const std::vector<std::size_t>& chosen, const OptionLogTerms& logTerms,
                    std::vector<int32_t>& totals) {
    const auto n = static_cast<std::size_t>(logTerms.numEvalPoints());
    totals.assign(n, 0);
    int32_t* total = totals.data();
    for (std::size_t option : chosen) {
        const double* terms = logTerms.row(option);
        for (std::size_t j = 0; j < n; ++j) {
            total[j] = static_cast<int32_t>(total[j] + terms[j]);
        }
    }
}

} // namespace

int32_t maximizeLikelihoodOnGrid(int32_t start, std::span<const char> responses,
                                 const OptionLogTerms& logTerms, std::span<const char> optionCodes,
                                 std::span<const int32_t> optionsPerItem) {
    const int32_t n = logTerms.numEvalPoints();
    std::vector<std::size_t> chosen;
    chosen.reserve(optionsPerItem.size());
    std::size_t firstOption = 0;
    // Each item's options follow one another in optionCodes, so firstOption advances by the item's
    // count whether or not a match is found. An item whose response matches none of its codes adds
    // nothing, and only its first matching code counts.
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

    std::vector<int32_t> likelihood;
    logLikelihoods(chosen, logTerms, likelihood);
    auto logLikelihood = [&](int32_t point) { return likelihood[static_cast<std::size_t>(point)]; };
    // Needs at least one point. Each round steps up and down once. A side goes on while its last
    // value is above best minus 100, a drop of 0.1 in log10 likelihood. Only a strictly higher
    // value moves best, so ties keep the earlier point. Example: values -500, -300, -350, -200,
    // -450 from start 1 reach -200 at point 3, then stop when -450 falls below -300.
    start = std::clamp(start, 0, n - 1);
    int32_t best = start;
    int32_t bestValue = logLikelihood(start);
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
            upValue = logLikelihood(++up);
            if (upValue > bestValue) {
                best = up;
                bestValue = upValue;
                limit = bestValue - 100;
            }
        }
        if (goDown) {
            downValue = logLikelihood(--down);
            if (downValue > bestValue) {
                best = down;
                bestValue = downValue;
                limit = bestValue - 100;
            }
        }
    }
}
