#include "estimation/core/trait_estimate.h"

#include "project/limits.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

double optionLogTerm(int32_t curveValue, float floorTerm) {
    return curveValue > 0 ? 1000.0 * std::log10(curveValue / 1000.0) : floorTerm;
}

float likelihoodFloorTerm(int32_t numSubjects) {
    return static_cast<float>(1000.0 * std::log10(1.0 / (2.0 * static_cast<double>(numSubjects))));
}

namespace {

constexpr int32_t blockWidth = OptionLogTerms::blockWidth;

int32_t paddedPoints(int32_t points) {
    return (points + blockWidth - 1) / blockWidth * blockWidth;
}

// What adding the term and cutting the sum toward zero does to every sum from -bound to 0:
// with the term not above 0 the sum stays at or below 0, and the cut keeps the next whole
// number above, which is the sum plus the term's own next whole number above, unless the sum
// is so large that rounding the addition can take the term's fraction away. Nothing when a
// sum could come out otherwise.
std::optional<int32_t> wholeStep(double term, double bound) {
    if (!(term <= 0.0) || term < -bound) {
        return std::nullopt;
    }
    const double below = std::floor(term);
    if (below == term) {
        return static_cast<int32_t>(term);
    }
    if (term - below <= bound * 0x1p-50) {
        return std::nullopt;
    }
    return static_cast<int32_t>(below) + 1;
}

} // namespace

OptionLogTerms::OptionLogTerms(const std::vector<QVOptions>& options,
                               std::span<const char> optionCodes,
                               std::span<const int32_t> optionsPerItem, int32_t numEvalPoints,
                               int32_t numSubjects)
    : points(std::clamp(numEvalPoints, 0, limits::maxEvalPoints)),
      items(static_cast<int32_t>(optionsPerItem.size())) {
    const auto stride = static_cast<std::size_t>(paddedPoints(points));
    // One row for each option and a last row of zeros for responses that choose none.
    std::vector<double> terms((options.size() + 1) * stride, 0.0);
    const float floorTerm = likelihoodFloorTerm(numSubjects);
    // Curves lie in 0..1000: their terms are worked out once.
    std::array<double, 1001> termOfCurve{};
    for (int32_t v = 0; v <= 1000; ++v) {
        termOfCurve[static_cast<std::size_t>(v)] = optionLogTerm(v, floorTerm);
    }
    double largest = 0.0;
    for (std::size_t o = 0; o < options.size(); ++o) {
        for (int32_t j = 0; j < points; ++j) {
            const int32_t curve = options[o].optionCurve[static_cast<std::size_t>(j)];
            const double term = curve >= 0 && curve <= 1000
                                    ? termOfCurve[static_cast<std::size_t>(curve)]
                                    : optionLogTerm(curve, floorTerm);
            terms[o * stride + static_cast<std::size_t>(j)] = term;
            largest = std::max(largest, std::fabs(term));
        }
    }
    // No sum of one term per item can be larger than this.
    const double bound = (static_cast<double>(options.size()) + 1.0) * largest;
    bool whole = bound < 0x1p31;
    exactSteps.resize(terms.size());
    for (std::size_t k = 0; whole && k < terms.size(); ++k) {
        const std::optional<int32_t> step = wholeStep(terms[k], bound);
        whole = step.has_value();
        exactSteps[k] = step.value_or(0);
    }
    if (!whole) {
        exactSteps = {};
        runningTerms = std::move(terms);
    }

    zeroRow = static_cast<uint32_t>(options.size() * stride);
    rowOfResponse.assign(256 * static_cast<std::size_t>(items), zeroRow);
    std::size_t first = 0;
    for (std::size_t i = 0; i < optionsPerItem.size(); ++i) {
        const auto count = static_cast<std::size_t>(std::max(optionsPerItem[i], 0));
        // From the last option back, so that the first option with a code has the last word.
        for (std::size_t k = count; k-- > 0;) {
            const std::size_t option = first + k;
            if (option < options.size() && option < optionCodes.size()) {
                const auto code = static_cast<unsigned char>(optionCodes[option]);
                rowOfResponse[code * static_cast<std::size_t>(items) + i] =
                    static_cast<uint32_t>(option * stride);
            }
        }
        first += count;
    }
}

namespace {

// The log-likelihoods of one subject, computed a block of points at a time as the search
// asks for them, each block over the rows of the options the subject chose.
class SubjectLikelihood {
public:
    explicit SubjectLikelihood(const OptionLogTerms& logTerms)
        : logTerms(logTerms), rows(static_cast<std::size_t>(logTerms.numItems())),
          totals(static_cast<std::size_t>(paddedPoints(logTerms.numEvalPoints()))),
          computed(totals.size() / blockWidth) {}

    void startSubject(std::span<const char> responses) {
        for (int32_t i = 0; i < logTerms.numItems(); ++i) {
            const auto at = static_cast<std::size_t>(i);
            rows[at] =
                at < responses.size() ? logTerms.rowOf(i, responses[at]) : logTerms.noChoiceRow();
        }
        std::fill(computed.begin(), computed.end(), false);
    }

    int32_t at(int32_t point) {
        const auto block = static_cast<std::size_t>(point / blockWidth);
        if (!computed[block]) {
            computeBlock(block);
            computed[block] = true;
        }
        return totals[static_cast<std::size_t>(point)];
    }

private:
    void computeBlock(std::size_t block) {
        const std::size_t offset = block * blockWidth;
        std::array<int32_t, blockWidth> sums{};
        if (logTerms.wholeSteps()) {
            const int32_t* steps = logTerms.steps() + offset;
            for (const uint32_t row : rows) {
                const int32_t* step = steps + row;
                for (int32_t k = 0; k < blockWidth; ++k) {
                    sums[k] += step[k];
                }
            }
        } else {
            const double* terms = logTerms.terms() + offset;
            for (const uint32_t row : rows) {
                const double* term = terms + row;
                for (int32_t k = 0; k < blockWidth; ++k) {
                    sums[k] = static_cast<int32_t>(sums[k] + term[k]);
                }
            }
        }
        std::copy(sums.begin(), sums.end(), totals.begin() + static_cast<std::ptrdiff_t>(offset));
    }

    const OptionLogTerms& logTerms;
    std::vector<uint32_t> rows;
    std::vector<int32_t> totals;
    std::vector<bool> computed;
};

int32_t searchGrid(int32_t start, SubjectLikelihood& likelihood, int32_t n) {
    if (n < 1) {
        return 0;
    }
    return searchGridOutwards(start, n,
                              [&likelihood](int32_t point) { return likelihood.at(point); });
}

} // namespace

int32_t maximizeLikelihoodOnGrid(int32_t start, std::span<const char> responses,
                                 const OptionLogTerms& logTerms) {
    SubjectLikelihood likelihood(logTerms);
    likelihood.startSubject(responses);
    return searchGrid(start, likelihood, logTerms.numEvalPoints());
}

void maximizeLikelihoodsOnGrid(int32_t start, std::span<const char> responses,
                               const OptionLogTerms& logTerms, std::span<int32_t> points) {
    SubjectLikelihood likelihood(logTerms);
    const auto numItems = static_cast<std::size_t>(logTerms.numItems());
    for (std::size_t s = 0; s < points.size(); ++s) {
        likelihood.startSubject(responses.subspan(s * numItems, numItems));
        points[s] = searchGrid(start, likelihood, logTerms.numEvalPoints());
    }
}
