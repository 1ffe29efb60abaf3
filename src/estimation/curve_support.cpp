/*
 * Small helpers for the curve routines: placing each item's options in the flat option array,
 * finding a multiple-choice item's keyed option, turning a double into an int32 without undefined
 * conversion, and choosing the grid points for a difference at each point.
 */
#include "estimation/curve_support.h"

#include "project/limits.h"

#include <algorithm>
#include <cmath>
#include <limits>

std::vector<int32_t> itemOptionStarts(std::span<const QVItems> items, std::size_t numOptions) {
    std::vector<int32_t> starts(items.size(), -1);
    std::size_t next = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const int32_t count = items[i].numItemOptions;
        if (count >= 1 && count <= limits::maxOptionsPerItem &&
            next + static_cast<std::size_t>(count) <= numOptions) {
            starts[i] = static_cast<int32_t>(next);
        }
        // next moves on even past a skipped item, so later items keep their places: counts 3, 0, 4
        // give starts 0, -1, 3.
        next += static_cast<std::size_t>(std::max(count, 0));
    }
    return starts;
}

int32_t keyedOption(const QVItems& item) {
    if (item.itemType == 'M' && item.correctOption >= 0 &&
        item.correctOption < item.numItemOptions) {
        return item.correctOption;
    }
    return -1;
}

int32_t truncateToInt(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
        return std::numeric_limits<int32_t>::max();
    }
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(value);
}

DifferenceSpan differenceSpan(int32_t i, int32_t n) {
    DifferenceSpan span;
    // For n = 10: point 5 uses 3 to 7, point 1 uses 0 to 2, point 0 uses 0 to 2 and point 9 uses 7
    // to 9.
    if (i >= 2 && i <= n - 3) {
        span = {i - 2, i + 2};
    } else if (i == 1 || i == n - 2) {
        span = {i - 1, i + 1};
    } else if (i == 0) {
        span = {0, 2};
    } else {
        span = {n - 3, n - 1};
    }
    // Grids under five points can give spans outside the grid; n = 2 and i = 0 give -1 to 1,
    // clamped to 0 to 1.
    const int32_t top = std::max(n - 1, 0);
    span.low = std::clamp(span.low, 0, top);
    span.high = std::clamp(span.high, 0, top);
    return span;
}
