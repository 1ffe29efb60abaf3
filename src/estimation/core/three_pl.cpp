/*
 * Derives two quantities from the fitted options. The first is a three-parameter logistic
 * approximation fitted to an item's keyed option curve. The second is the test information at each
 * x point, summed across items from the options' logistic-quadratic coefficients. Information at
 * each point is computed independently in parallel, and each point sums its items in order, so the
 * values do not depend on how the points are split among threads.
 */
#include "estimation/core/three_pl.h"

#include "project/item_options.h"
#include "project/limits.h"
#include "project/parallel.h"

#include <algorithm>
#include <array>
#include <cmath>

void fitThreePLApproximation(int32_t itemIndex, std::span<QVItems> items,
                             std::span<const QVOptions> options, std::span<const float> points) {
    QVItems& item = items[itemIndex];
    // Cleared first, so every early return leaves 0, 0, 0.
    item.threePLDiscrimination = 0.0f;
    item.threePLDifficulty = 0.0f;
    item.threePLGuessing = 0.0f;
    const int32_t start = itemOptionStarts(items, options.size())[itemIndex];
    const int32_t key = keyedOption(item);
    if (start < 0 || key < 0) {
        return;
    }
    const PointInts& curve = options[start + key].optionCurve;
    const auto n = static_cast<int32_t>(points.size());
    // The lowest fifth of the grid: 50 points give 10. With fewer than 5 points this is 0, so
    // guessing stays 0.
    const int32_t lowest = n / 5;

    float guessing = 0.0f;
    for (int32_t j = 0; j < lowest; ++j) {
        // The mean of curve/1000 over those points; a curve of 200 at each of them gives 0.2.
        guessing += static_cast<float>(curve[j]) / (static_cast<float>(lowest) * 1000.0f);
    }
    // With guessing 0.2 the band is 0.24 to 0.96. Points outside it are left out, because the log
    // below heads toward infinity as p nears the guessing level or 1.
    const float low = 0.95f * guessing + 0.05f;
    const float high = 0.05f * guessing + 0.95f;
    float count = 0.0f;
    float sumX = 0.0f;
    float sumXX = 0.0f;
    float sumY = 0.0f;
    float sumXY = 0.0f;
    for (int32_t j = lowest; j < n; ++j) {
        const float p = static_cast<float>(curve[j]) / 1000.0f;
        if (low < p && p < high) {
            const float x = points[j];
            // Inverts p = c + (1 − c)/(1 + exp(−1.7a(x − b))), since (p − c)/(1 − p) = exp(1.7a(x
            // − b)), so y = a·x − a·b is a line in x.
            const float y = std::log((p - guessing) / (1.0f - p)) / 1.7f;
            count += 1.0f;
            sumX += x;
            sumXX += x * x;
            sumY += y;
            sumXY += x * y;
        }
    }
    // Zero when fewer than two distinct x remain in the band; slope and location then stay 0.
    const float det = count * sumXX - sumX * sumX;
    float slope = 0.0f;
    float location = 0.0f;
    if (count > 0.0f && det > 0.0f) {
        slope = (count * sumXY - sumX * sumY) / det;
        const float intercept = (sumY - slope * sumX) / count;
        // The line is y = a·x − a·b, so the location b is −intercept/slope.
        location = slope != 0.0f ? -intercept / slope : 0.0f;
    }
    item.threePLDiscrimination = slope;
    item.threePLDifficulty = location;
    item.threePLGuessing = guessing;
}

namespace {

// One item's information at x: the variance of d_k = b_k + 2 c_k x under the
// model probabilities. The probabilities are exponentiated as they are; only
// when that overflows or underflows the whole item is the sum taken relative
// to the largest log-weight, which is the same model.
float itemInformation(std::span<const QVOptions> itemOptions, int32_t slot, float x) {
    // Indexes past the coefficient array read as −1.
    auto coefficient = [slot](const QVOptions& option, int32_t t) {
        const std::size_t index = static_cast<std::size_t>(slot + t);
        return index < option.logisticQuadraticCoefficients.size()
                   ? option.logisticQuadraticCoefficients[index]
                   : -1.0f;
    };
    const float xSquared = x * x;
    // Sized by maxOptionsPerItem, so no item may have more options than that.
    std::array<float, limits::maxOptionsPerItem> logWeight{};
    std::array<float, limits::maxOptionsPerItem> probability{};
    float total = 0.0f;
    for (std::size_t k = 0; k < itemOptions.size(); ++k) {
        const QVOptions& option = itemOptions[k];
        logWeight[k] =
            coefficient(option, 0) + coefficient(option, 1) * x + coefficient(option, 2) * xSquared;
        probability[k] = std::exp(logWeight[k]);
        total += probability[k];
    }
    // If, for example, log-weights of 100 and 99 overflow float exp, the total is infinite;
    // subtracting 100 gives weights 1 and e⁻¹ with the same proportions.
    if (!(total > 0.0f) || !std::isfinite(total)) {
        const float largest =
            *std::max_element(logWeight.begin(), logWeight.begin() + itemOptions.size());
        total = 0.0f;
        for (std::size_t k = 0; k < itemOptions.size(); ++k) {
            probability[k] = std::exp(logWeight[k] - largest);
            total += probability[k];
        }
    }
    float first = 0.0f;
    float second = 0.0f;
    for (std::size_t k = 0; k < itemOptions.size(); ++k) {
        // first becomes the mean of d and second the mean of d², so the result is their variance.
        const float p = probability[k] / total;
        const float d = coefficient(itemOptions[k], 1) + 2.0f * coefficient(itemOptions[k], 2) * x;
        first += p * d;
        second += p * d * d;
    }
    return second - first * first;
}

} // namespace

std::vector<float> computeTestInformation(std::span<const QVItems> items,
                                          std::span<const QVOptions> options,
                                          std::span<const float> xValues, int32_t slot) {
    std::vector<float> information(xValues.size(), 0.0f);
    const std::vector<int32_t> starts = itemOptionStarts(items, options.size());
    // Each point sums its items in order; the points are taken side by side.
    parallelFor(static_cast<int64_t>(xValues.size()), [&](int64_t point) {
        const auto j = static_cast<std::size_t>(point);
        float sum = 0.0f;
        for (std::size_t i = 0; i < items.size(); ++i) {
            // Items with a negative start contribute nothing.
            if (starts[i] >= 0) {
                sum += itemInformation(options.subspan(starts[i], items[i].numItemOptions), slot,
                                       xValues[j]);
            }
        }
        information[j] = sum;
    });
    return information;
}
