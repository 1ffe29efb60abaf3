/*
 * Picks the two grid indices whose difference gives the slope and density at point i, always kept
 * inside the grid.
 */
#include "estimation/core/curve_support.h"

#include <algorithm>

DifferenceSpan differenceSpan(int32_t i, int32_t n) {
    DifferenceSpan span;
    if (i >= 2 && i <= n - 3) {
        span = {i - 2, i + 2};
    } else if (i == 1 || i == n - 2) {
        span = {i - 1, i + 1};
    } else if (i == 0) {
        span = {0, 2};
    } else {
        span = {n - 3, n - 1};
    }
    // With n = 2 and i = 0, the span {0, 2} clamps to {0, 1}.
    const int32_t top = std::max(n - 1, 0);
    span.low = std::clamp(span.low, 0, top);
    span.high = std::clamp(span.high, 0, top);
    return span;
}
