#include "estimation/core/expected_score.h"

#include "estimation/core/curve_support.h"
#include "project/conversions.h"
#include "project/item_options.h"
#include "project/parallel.h"

#include <cmath>

namespace {

// The terms of the item-score variance of one cell divided by its mass, in
// the order they are summed: for each option l of non-zero weight its
// v_l^2 P_l (1 - P_l), then for each earlier such option q the negative
// 2 v_l v_q P_l P_q; for an 'M' item only p (1 - p) of the correct option.
// The kernel weight of a row multiplies each term.
void cellVarianceTerms(std::span<const QVOptions> itemOptions, int32_t key, int32_t c, float mass,
                       std::vector<float>& terms) {
    terms.clear();
    auto probability = [&](std::size_t k) {
        return static_cast<float>(itemOptions[k].optionCurve[c]) / 1000.0f;
    };
    if (key >= 0) {
        const float p = probability(static_cast<std::size_t>(key));
        terms.push_back(p * (1.0f - p) / mass);
        return;
    }
    for (std::size_t l = 0; l < itemOptions.size(); ++l) {
        const float vl = itemOptions[l].weight;
        if (vl == 0.0f) {
            continue;
        }
        const float pl = probability(l);
        terms.push_back(vl * vl * pl * (1.0f - pl) / mass);
        for (std::size_t q = 0; q < l; ++q) {
            const float vq = itemOptions[q].weight;
            if (vq != 0.0f) {
                terms.push_back(-(2.0f * vl * vq * pl * probability(q) / mass));
            }
        }
    }
}

} // namespace

void computeCurveStandardErrors(const KernelWeights& kernel, std::span<QVItems> items,
                                std::span<const QVOptions> options) {
    const int32_t n = kernel.numPoints;
    const std::vector<int32_t> starts = itemOptionStarts(items, options.size());
    // Each item's errors come from its own curves: the items are taken side by side.
    parallelFor(static_cast<int64_t>(items.size()), [&](int64_t itemIndex) {
        const auto j = static_cast<std::size_t>(itemIndex);
        if (starts[j] < 0) {
            return;
        }
        std::vector<std::vector<float>> cellTerms(n);
        QVItems& item = items[j];
        const std::span<const QVOptions> itemOptions =
            options.subspan(starts[j], item.numItemOptions);
        const int32_t key = keyedOption(item);
        for (int32_t c = 0; c < n; ++c) {
            // A cell without mass has no subjects to contribute.
            if (kernel.masses[c] > 0.0f) {
                cellVarianceTerms(itemOptions, key, c, kernel.masses[c], cellTerms[c]);
            } else {
                cellTerms[c].clear();
            }
        }
        for (int32_t r = 0; r < n; ++r) {
            double sum = 0.0;
            for (int32_t c = kernel.first[r]; c <= kernel.last[r]; ++c) {
                // A zero weight adds exactly nothing.
                if (kernel.at(r, c) == 0) {
                    continue;
                }
                const float scaled = static_cast<float>(kernel.at(r, c)) / 32000.0f;
                const float w = scaled * scaled;
                for (const float term : cellTerms[c]) {
                    sum += w * term;
                }
                if (sum < 0.0) {
                    sum = 0.0;
                }
            }
            item.expectedItemScoreSe[r] = truncateToInt(std::sqrt(sum) * 1000.0);
        }
    });
}

bool computeExpectedScore(std::span<const float> points, std::span<QVItems> items,
                          std::span<const QVOptions> options, ExpectedScoreCurves& curves) {
    const auto n = static_cast<int32_t>(points.size());
    curves.expected.assign(n, 0);
    curves.variance.assign(n, 0);
    curves.slope.assign(n, 0.0f);
    curves.density.assign(n, 0.0f);
    std::vector<int32_t>& e = curves.expected;
    std::vector<int32_t>& v = curves.variance;

    const std::vector<int32_t> starts = itemOptionStarts(items, options.size());
    for (std::size_t j = 0; j < items.size(); ++j) {
        if (starts[j] < 0) {
            continue;
        }
        const std::span<const QVOptions> itemOptions =
            options.subspan(starts[j], items[j].numItemOptions);
        for (int32_t i = 0; i < n; ++i) {
            float s1 = 0.0f;
            float s2 = 0.0f;
            for (const QVOptions& option : itemOptions) {
                if (option.weight != 0.0f) {
                    const float p = static_cast<float>(option.optionCurve[i]) / 1000.0f;
                    s1 += option.weight * p;
                    s2 += option.weight * option.weight * p;
                }
            }
            items[j].expectedItemScore[i] = s1;
            const float expected = static_cast<float>(e[i]) + 1000.0f * s1;
            const float variance = static_cast<float>(v[i]) + 1000.0f * (s2 - s1 * s1);
            curves.inStoredRange =
                curves.inStoredRange && wholePartFitsInt(expected) && wholePartFitsInt(variance);
            e[i] = truncateToInt(expected);
            v[i] = truncateToInt(variance);
        }
    }

    for (int32_t i = 0; i < n; ++i) {
        const DifferenceSpan span = differenceSpan(i, n);
        const float dx = points[span.high] - points[span.low];
        // In 64 bits: saturated sums of a damaged project can lie the whole int range apart.
        const int64_t de = static_cast<int64_t>(e[span.high]) - e[span.low];
        curves.slope[i] = dx != 0.0f ? static_cast<float>(de) / dx : 0.0f;
        // Where the expected score does not change its density is unbounded;
        // 0 keeps the stored curve finite.
        if (de != 0) {
            const float x = points[i];
            curves.density[i] = std::exp(-x * x / 2.0f) * dx / (static_cast<float>(de) / 1000.0f);
        }
    }
    float total = 0.0f;
    for (int32_t i = 0; i + 1 < n; ++i) {
        total += (curves.density[i] + curves.density[i + 1]) *
                 static_cast<float>(static_cast<int64_t>(e[i + 1]) - e[i]) / 2000.0f;
    }
    if (total != 0.0f && std::isfinite(total)) {
        for (float& d : curves.density) {
            d = d / total;
        }
    }

    for (int32_t i = 2; i < n; ++i) {
        if (e[i] <= e[i - 2]) {
            return false;
        }
    }
    return true;
}
