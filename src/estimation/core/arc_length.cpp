/*
 * Measures how far the option curves move between neighbouring evaluation points, sums those steps
 * into a cumulative arc length, derives a density on it and reads off its values at five normal
 * percent points. itemOptionStarts locates each item's options, differenceSpan picks the
 * neighbours for each slope, and valueAtNormalQuantile does the lookup. Callers can also use
 * valueAtNormalQuantile with an offset into a longer curve.
 */
#include "estimation/core/arc_length.h"

#include "estimation/core/curve_support.h"
#include "estimation/core/normal_scores.h"
#include "project/item_options.h"
#include "project/limits.h"

#include <cmath>

ArcLength computeArcLength(std::span<const float> points, std::span<const QVItems> items,
                           std::span<const QVOptions> options) {
    const auto n = static_cast<int32_t>(points.size());
    ArcLength arc;
    arc.values.assign(n, 0.0f);
    arc.density.assign(n, 0.0f);
    std::vector<float>& a = arc.values;

    const std::vector<int32_t> starts = itemOptionStarts(items, options.size());
    std::array<float, limits::maxOptionsPerItem> step{};
    for (std::size_t j = 0; j < items.size(); ++j) {
        // Items with a negative start are skipped and add nothing.
        if (starts[j] < 0) {
            continue;
        }
        // The last option is fixed by the others.
        const int32_t used = items[j].numItemOptions - 1;
        // The subspan takes numItemOptions - 1 options from the item's start, so an item with one
        // option adds 0 at each step.
        const std::span<const QVOptions> itemOptions = options.subspan(starts[j], used);
        for (int32_t i = 1; i < n; ++i) {
            for (int32_t k = 0; k < used; ++k) {
                // Curves are stored as 1000 times the probability, so a stored change of 50 is a
                // step of 0.05.
                step[k] = static_cast<float>(itemOptions[k].optionCurve[i] -
                                             itemOptions[k].optionCurve[i - 1]) /
                          1000.0f;
            }
            float squares = 0.0f;
            for (int32_t k = 0; k < used; ++k) {
                squares += step[k] * step[k];
            }
            float products = 0.0f;
            for (int32_t k = 0; k < used; ++k) {
                for (int32_t l = k + 1; l < used; ++l) {
                    products += step[k] * step[l];
                }
            }
            // Each item adds the square root of twice the sum of squared steps plus the sum of the
            // products over distinct pairs of steps.
            a[i] += std::sqrt(2.0f * squares + products);
        }
    }
    // This turns the per-interval lengths into a running sum, and a[0] stays 0.
    for (int32_t i = 1; i < n; ++i) {
        a[i] = a[i - 1] + a[i];
    }

    for (int32_t i = 0; i < n; ++i) {
        const DifferenceSpan span = differenceSpan(i, n);
        const float da = a[span.high] - a[span.low];
        // Where the curves do not change the density is unbounded; 0 keeps
        // the stored curve finite.
        if (da != 0.0f) {
            const float x = points[i];
            // The density is exp(-x^2/2) times the change in trait over the change in arc length
            // across the span that differenceSpan gives.
            arc.density[i] =
                std::exp(-x * x / 2.0f) * ((points[span.high] - points[span.low]) / da);
        }
    }
    // total sums (d[i] + d[i+1]) times the arc-length step over each interval; the densities are
    // divided by it only when it is nonzero and finite, and otherwise stay as computed.
    float total = 0.0f;
    for (int32_t i = 0; i + 1 < n; ++i) {
        total += (arc.density[i] + arc.density[i + 1]) * (a[i + 1] - a[i]);
    }
    if (total != 0.0f && std::isfinite(total)) {
        for (float& d : arc.density) {
            d = d / total;
        }
    }

    const std::array<float, 5> fractions = {0.05f, 0.25f, 0.5f, 0.75f, 0.95f};
    for (std::size_t p = 0; p < fractions.size(); ++p) {
        arc.references[p] = valueAtNormalQuantile(fractions[p], points, a);
    }
    return arc;
}

float valueAtNormalQuantile(float p, std::span<const float> grid, std::span<const float> curve,
                            std::size_t offset) {
    const std::size_t n = grid.size();
    if (n == 0) {
        return 0.0f;
    }
    // A one-point grid has no line, so its single value is returned for any p.
    if (n == 1) {
        return curve[offset];
    }
    // i ends as 0 when z is below the first grid point; otherwise it is the first point above z,
    // or n - 1 when there is none. The line starts at i, capped at n - 2. For grid -2, -1, 0, 1, 2
    // and z = 0.5, i is 3 and the value is curve[3] - 0.5 (curve[4] - curve[3]).
    const float z = normalQuantile(p);
    std::size_t i = 0;
    if (!(grid[0] > z)) {
        i = 1;
        while (i < n - 1 && !(grid[i] > z)) {
            ++i;
        }
    }
    const std::size_t line = std::min(i, n - 2);
    const float low = curve[offset + line];
    const float high = curve[offset + line + 1];
    const float width = grid[line + 1] - grid[line];
    // Equal neighbouring grid values return the lower point's value instead of dividing by zero.
    if (width == 0.0f) {
        return low;
    }
    return low + (z - grid[line]) * (high - low) / width;
}
