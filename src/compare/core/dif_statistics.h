#pragma once

#include "project/records.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The records of one compared project. Group 0 is the reference group, every
// further group a focal group; each project's options stand item after item.
struct DifGroupRecords {
    const QVScale& scale;
    std::span<const QVItems> items;
    std::span<const QVOptions> options;
};

// DIF values per group and option, and standard errors per group and item.
// The option slots follow the reference items, whatever options the focal
// items have: item j of every group has as many slots as reference item j
// has options, and slot r belongs to the reference item's option r.
struct DifStatistics {
    DifStatistics() = default;
    // All zero, for numGroups groups in the layout of the reference items.
    DifStatistics(int32_t numGroups, std::span<const QVItems> referenceItems);

    std::size_t slot(int32_t group, int32_t item, int32_t option) const {
        return static_cast<std::size_t>(group) * static_cast<std::size_t>(slotsPerGroup) +
               static_cast<std::size_t>(itemOffsets[static_cast<std::size_t>(item)] + option);
    }
    int32_t numOptionSlots(int32_t item) const {
        const auto j = static_cast<std::size_t>(item);
        return itemOffsets[j + 1] - itemOffsets[j];
    }
    float value(int32_t group, int32_t item, int32_t option) const {
        return difValues[slot(group, item, option)];
    }
    float standardError(int32_t group, int32_t item) const {
        return difStandardErrors[static_cast<std::size_t>(group) *
                                     static_cast<std::size_t>(numItems) +
                                 static_cast<std::size_t>(item)];
    }

    int32_t numGroups = 0;
    int32_t numItems = 0;
    int32_t slotsPerGroup = 0;
    // The first slot of each item within a group; one more entry, the total.
    std::vector<int32_t> itemOffsets{0};
    // Group 0: the composite DIF of each option, never negative. A focal
    // group: its signed DIF, positive when it chooses the option more often
    // than reference subjects of the same expected score.
    std::vector<float> difValues;
    // Group 0: 0. A focal group: the standard error of its DIF of the item,
    // on the same scale as its DIF values.
    std::vector<float> difStandardErrors;
};

// The first of an item's options coded with the response character code, or
// nullptr: options of two groups are paired by their response character.
const QVOptions* optionCoded(std::span<const QVOptions> itemOptions, char code);

// The fractional position at which values reaches x by linear inverse
// interpolation, walking from start: upward when values[start] is below x,
// downward when above. Beyond either end the end segment is extended. The
// result is held to 0 ... n-1, and a segment without slope gives the point
// the interpolation starts from.
float findFractionalIndex(int32_t start, float x, std::span<const float> values);

// The value of values at the fractional position t (held to 0 ... n-1) by
// linear interpolation; 0 for no values.
float interpolateAtIndex(float t, std::span<const float> values);

// Compares every focal group's option curves with the reference group's at
// equal expected total score over the first numEvalPoints points, weighting
// by the pooled score density of the focal groups, and pairing options by
// their response character. Points where a focal expected score lies outside
// the reference range add nothing. Each group's sums are divided by the sum
// of its own score density; a sum of 0 or one that is not finite gives 0.
DifStatistics computeDifStatistics(std::span<const DifGroupRecords> groups, int32_t numEvalPoints);
