/*
 * Measures how far each focal group's option curves depart from the reference group's at equal
 * expected total score. Each focal point is matched to a fractional position on the reference
 * expected-score curve, where reference curves and squared errors are read by interpolation, and
 * the pooled focal score density weights every point. Per item, squared errors give the focal
 * standard error. Per option, paired by response code, differences add signed to the focal group's
 * slot and squared to group 0's composite, before each group is divided by its own density sum.
 */
#include "compare/core/dif_statistics.h"

#include "project/item_options.h"
#include "project/limits.h"

#include <algorithm>
#include <cmath>

namespace {

// A position on a grid of n points; NaN goes to the first point.
float heldToGrid(double position, int32_t n) {
    // The negated test sends NaN and every position at or below 0 to point 0; with n = 5, -0.3
    // gives 0, 2.6 stays 2.6 and 7.1 gives 4.
    if (!(position > 0.0)) {
        return 0.0f;
    }
    return static_cast<float>(std::min(position, static_cast<double>(n - 1)));
}

// base + (x - atBase) / slope, or base itself where the slope is 0.
double alongSegment(int32_t base, double x, double atBase, double slope) {
    // A flat segment gives no direction, so the position stays at its base point.
    if (slope == 0.0) {
        return base;
    }
    return base + (x - atBase) / slope;
}

// The position of the first option of each item; -1 where an item has none
// to read, so nothing is read past any item's options.
std::vector<int32_t> optionStarts(const DifGroupRecords& group, std::size_t numItems) {
    // resize cuts the list to numItems or pads it with -1, so an item the group lacks is skipped
    // rather than read past its options.
    std::vector<int32_t> starts = itemOptionStarts(group.items, group.options.size());
    starts.resize(numItems, -1);
    return starts;
}

// Curves are stored in thousandths, so 437 becomes 0.437; the vector's size, which is the point
// count, sets how many values are read.
void fillProportions(const PointInts& curve, std::vector<float>& proportions) {
    for (std::size_t i = 0; i < proportions.size(); ++i) {
        proportions[i] = static_cast<float>(curve[i]) / 1000.0f;
    }
}

// The stored error is in thousandths too: 250 gives 0.25, which squares to 0.0625.
void fillSquaredErrors(const QVItems& item, std::vector<float>& squares) {
    for (std::size_t i = 0; i < squares.size(); ++i) {
        const float se = static_cast<float>(item.expectedItemScoreSe[i]) / 1000.0f;
        squares[i] = se * se;
    }
}

// Whether a density sum can divide a group's sums.
bool usableDensitySum(float sum) {
    return sum != 0.0f && std::isfinite(sum);
}

} // namespace

// Offsets grow by each reference item's option count, held to 0 ... maxOptionsPerItem: items of 3
// and 4 options give offsets 0, 3, 7 and slotsPerGroup 7. A negative group count gives no groups.
DifStatistics::DifStatistics(int32_t groups, std::span<const QVItems> referenceItems)
    : numGroups(std::max(groups, 0)), numItems(static_cast<int32_t>(referenceItems.size())) {
    itemOffsets.reserve(referenceItems.size() + 1);
    for (const QVItems& item : referenceItems) {
        slotsPerGroup += std::clamp(item.numItemOptions, 0, limits::maxOptionsPerItem);
        itemOffsets.push_back(slotsPerGroup);
    }
    difValues.assign(static_cast<std::size_t>(numGroups) * static_cast<std::size_t>(slotsPerGroup),
                     0.0f);
    difStandardErrors.assign(
        static_cast<std::size_t>(numGroups) * static_cast<std::size_t>(numItems), 0.0f);
}

const QVOptions* optionCoded(std::span<const QVOptions> itemOptions, char code) {
    for (const QVOptions& option : itemOptions) {
        if (option.optionCode == code) {
            return &option;
        }
    }
    return nullptr;
}

float findFractionalIndex(int32_t start, float x, std::span<const float> values) {
    const auto n = static_cast<int32_t>(values.size());
    // With fewer than two points there is no segment to follow.
    if (n < 2) {
        return 0.0f;
    }
    const auto v = [&](int32_t k) {
        return static_cast<double>(values[static_cast<std::size_t>(k)]);
    };
    const int32_t s = std::clamp(start, 0, n - 1);
    const double target = x;
    if (v(s) == target) {
        return static_cast<float>(s);
    }
    if (v(s) < target) {
        // The first e whose next value reaches the target brackets it. With values 0.2, 0.5, 0.9,
        // start 0 and x 0.7, e is 1, the slope is 0.4 and the position is 1 + 0.2 / 0.4 = 1.5.
        for (int32_t e = s; e + 1 < n; ++e) {
            if (v(e + 1) >= target) {
                return heldToGrid(alongSegment(e, target, v(e), v(e + 1) - v(e)), n);
            }
        }
        // No value from s on reaches the target, so the last segment is extended, and heldToGrid
        // brings the result back to at most n - 1.
        return heldToGrid(alongSegment(n - 1, target, v(n - 1), v(n - 1) - v(n - 2)), n);
    }
    // The downward walk mirrors the upward one, stopping at the first lower point at or below the
    // target.
    for (int32_t e = s; e >= 1; --e) {
        if (v(e - 1) <= target) {
            return heldToGrid(alongSegment(e - 1, target, v(e - 1), v(e) - v(e - 1)), n);
        }
    }
    return heldToGrid(alongSegment(0, target, v(0), v(1) - v(0)), n);
}

float interpolateAtIndex(float t, std::span<const float> values) {
    const auto n = static_cast<int32_t>(values.size());
    if (n == 0) {
        return 0.0f;
    }
    const double position = heldToGrid(t, n);
    const auto k = static_cast<int32_t>(position);
    // At or past the last point, the last value is taken as it stands.
    if (k >= n - 1) {
        return values[static_cast<std::size_t>(n - 1)];
    }
    const double low = values[static_cast<std::size_t>(k)];
    const double high = values[static_cast<std::size_t>(k + 1)];
    // Values 0.2 and 0.6 at t = 0.25 give 0.2 + 0.25 * 0.4 = 0.3.
    return static_cast<float>(low + (position - k) * (high - low));
}

DifStatistics computeDifStatistics(std::span<const DifGroupRecords> groups, int32_t numEvalPoints) {
    if (groups.empty()) {
        return {};
    }
    const auto numGroups = static_cast<int32_t>(groups.size());
    const DifGroupRecords& reference = groups[0];
    DifStatistics result(numGroups, reference.items);
    // Curves and densities are read only at indices below this held count.
    const int32_t n = std::clamp(numEvalPoints, 0, limits::maxEvalPoints);
    const auto points = static_cast<std::size_t>(n);
    const std::size_t numItems = reference.items.size();

    // The pooled score density of the focal groups, each weighted by its
    // number of subjects; the reference group's density does not enter.
    std::vector<float> pooled(points, 0.0f);
    // Focal densities are averaged by subjects: groups of 30 and 10 with densities 0.2 and 0.6 at
    // a point pool to (6 + 6) / 40 = 0.3. With no focal subjects, pooled stays 0, and every sum
    // below stays 0 with it.
    float subjects = 0.0f;
    for (int32_t g = 1; g < numGroups; ++g) {
        subjects += static_cast<float>(groups[g].scale.numSubjects);
    }
    if (subjects > 0.0f) {
        for (std::size_t i = 0; i < points; ++i) {
            float sum = 0.0f;
            for (int32_t g = 1; g < numGroups; ++g) {
                const QVScale& scale = groups[g].scale;
                sum += static_cast<float>(scale.numSubjects) * scale.scoreDensity[i];
            }
            pooled[i] = sum / subjects;
        }
    }

    std::vector<float> referenceScores(points);
    std::vector<float> focalScores(points);
    for (std::size_t i = 0; i < points; ++i) {
        referenceScores[i] = reference.scale.expectedScoreCurve[i] / 1000.0f;
    }
    std::vector<float> referenceSquaredErrors(points);
    std::vector<float> focalSquaredErrors(points);
    std::vector<float> referenceCurve(points);
    std::vector<float> focalCurve(points);
    std::vector<float> positions(points);
    std::vector<std::size_t> inRange;
    inRange.reserve(points);
    const std::vector<int32_t> referenceStarts = optionStarts(reference, numItems);
    // This is each focal group's share of the composite; it is used only inside the focal loop,
    // where it is at least 1.
    const auto numFocal = static_cast<float>(numGroups - 1);

    // With n = 0 all comparing is skipped, leaving every value and error 0.
    for (int32_t g = 1; g < numGroups && n > 0; ++g) {
        const DifGroupRecords& focal = groups[g];
        for (std::size_t i = 0; i < points; ++i) {
            focalScores[i] = focal.scale.expectedScoreCurve[i] / 1000.0f;
        }
        // The matching position of a focal point on the reference grid, found
        // by a short walk from the same index.
        inRange.clear();
        // The walk starts at the focal point's own index i. Points outside the reference range
        // keep stale positions, but only points in inRange are read.
        for (std::size_t i = 0; i < points; ++i) {
            if (referenceScores[0] <= focalScores[i] &&
                focalScores[i] <= referenceScores[points - 1]) {
                inRange.push_back(i);
                positions[i] =
                    findFractionalIndex(static_cast<int32_t>(i), focalScores[i], referenceScores);
            }
        }
        const std::vector<int32_t> focalStarts = optionStarts(focal, numItems);

        // Items past the focal group's own list are skipped, and their values and errors are left
        // 0.
        for (std::size_t j = 0; j < numItems && j < focal.items.size(); ++j) {
            const auto item = static_cast<int32_t>(j);
            fillSquaredErrors(reference.items[j], referenceSquaredErrors);
            fillSquaredErrors(focal.items[j], focalSquaredErrors);
            float variance = 0.0f;
            // Adds the reference squared error at the matched position and the focal one, weighted
            // by the squared pooled density; the root is later divided by the group's density sum.
            for (const std::size_t i : inRange) {
                variance += (interpolateAtIndex(positions[i], referenceSquaredErrors) +
                             focalSquaredErrors[i]) *
                            (pooled[i] * pooled[i]);
            }
            result.difStandardErrors[static_cast<std::size_t>(g) * numItems + j] =
                variance > 0.0f ? std::sqrt(variance) : 0.0f;

            // An item without options to read keeps its values 0, though its error is already set.
            if (referenceStarts[j] < 0 || focalStarts[j] < 0) {
                continue;
            }
            const std::span<const QVOptions> referenceOptions =
                reference.options.subspan(referenceStarts[j], reference.items[j].numItemOptions);
            const std::span<const QVOptions> focalOptions =
                focal.options.subspan(focalStarts[j], focal.items[j].numItemOptions);
            // Slot r belongs to reference option r, wherever the focal option with the same code
            // stands.
            for (std::size_t r = 0; r < referenceOptions.size(); ++r) {
                const QVOptions* matched =
                    optionCoded(focalOptions, referenceOptions[r].optionCode);
                // An option nobody in the focal group chose has no curve
                // there; the item's other options are still compared.
                if (matched == nullptr) {
                    continue;
                }
                fillProportions(referenceOptions[r].optionCurve, referenceCurve);
                fillProportions(matched->optionCurve, focalCurve);
                const auto option = static_cast<int32_t>(r);
                float& own = result.difValues[result.slot(g, item, option)];
                float& composite = result.difValues[result.slot(0, item, option)];
                for (const std::size_t i : inRange) {
                    // With a focal proportion of 0.62 and a matched reference proportion of 0.50,
                    // d is 0.12: own gains 0.12 times pooled, and composite gains 0.0144 times
                    // pooled over numFocal.
                    const float matchedProportion =
                        std::clamp(interpolateAtIndex(positions[i], referenceCurve), 0.0f, 1.0f);
                    const float d = focalCurve[i] - matchedProportion;
                    own += d * pooled[i];
                    composite += d * d * pooled[i] / numFocal;
                }
            }
        }
    }

    // Group 0's composite sums are divided by the reference group's own density sum and then
    // square-rooted, so 0.09 over a sum of 1 gives 0.3. Focal group g uses its own sum and keeps
    // its sign.
    for (int32_t g = 0; g < numGroups; ++g) {
        float densitySum = 0.0f;
        for (std::size_t i = 0; i < points; ++i) {
            densitySum += groups[g].scale.scoreDensity[i];
        }
        const bool usable = usableDensitySum(densitySum);
        const auto first =
            static_cast<std::size_t>(g) * static_cast<std::size_t>(result.slotsPerGroup);
        for (std::size_t s = first; s < first + static_cast<std::size_t>(result.slotsPerGroup);
             ++s) {
            float& value = result.difValues[s];
            value = usable ? value / densitySum : 0.0f;
            if (g == 0) {
                value = value > 0.0f ? std::sqrt(value) : 0.0f;
            }
        }
        // The standard error is of the DIF value, so it shares its divisor.
        for (std::size_t j = 0; j < numItems; ++j) {
            float& se = result.difStandardErrors[static_cast<std::size_t>(g) * numItems + j];
            se = usable ? se / densitySum : 0.0f;
        }
    }
    return result;
}
