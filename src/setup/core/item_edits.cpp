/*
 * Applies the Edit step's item changes to the item and option records. An item's options are found
 * in two ways: from a running count of option counts (buildItemFirstOption), or from each item's
 * stored first option index. itemOptionsInRange checks both before any edit reaches the option
 * array. applyItemEdits sets the new correct option, then reverses weights, then sets
 * formula-score weights, so a formula score uses the correct option just set and replaces any
 * reversed weights.
 */
#include "setup/core/item_edits.h"

#include "project/limits.h"
#include "project/number_text.h"
#include "project/sorts.h"

#include <array>
#include <cmath>

namespace {

// The option array index of option j of the item, as its first option index
// gives it.
std::size_t optionAt(const QVItems& item, int32_t j) {
    // The item's options are taken as consecutive from itemOptionIndex[0]; itemOptionsInRange is
    // what keeps every j below numItemOptions inside the array.
    return static_cast<std::size_t>(item.itemOptionIndex[0]) + static_cast<std::size_t>(j);
}

void setCorrectOption(const ItemEdits& edits, QVItems& item, std::vector<QVOptions>& options) {
    int32_t correct = indexFromNumberText(edits.correctText);
    // An index equal to the current correct option, or outside 0..numItemOptions-1, leaves the
    // weights alone. Reapplying an unchanged dialog therefore keeps weights that were set by hand.
    if (correct == item.correctOption || correct < 0 || correct >= item.numItemOptions) {
        return;
    }
    item.correctOption = correct;
    // Otherwise every earlier weight is dropped: the new correct option gets 1 and all the others
    // 0.
    for (int32_t j = 0; j < item.numItemOptions; ++j) {
        options[optionAt(item, j)].weight = j == correct ? 1.0f : 0.0f;
    }
}

} // namespace

std::vector<int32_t> buildItemFirstOption(const std::vector<QVItems>& items) {
    std::vector<int32_t> itemFirstOption(items.size());
    // Counted in 64 bits and clamped, so the huge totals of a damaged file cannot wrap; counts 4,
    // 3, 5 give 0, 4, 7.
    int64_t next = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        itemFirstOption[i] = clampToInt32(next);
        next += items[i].numItemOptions;
    }
    return itemFirstOption;
}

bool itemOptionsInRange(const std::vector<QVItems>& items,
                        const std::vector<int32_t>& itemFirstOption, std::size_t numOptions) {
    const auto fits = [numOptions](int64_t first, int64_t count) {
        // The sum is done in 64 bits; a first position of 2 with 3 options needs numOptions of at
        // least 5.
        return first >= 0 && first + count <= static_cast<int64_t>(numOptions);
    };
    for (std::size_t i = 0; i < items.size(); ++i) {
        int32_t count = items[i].numItemOptions;
        // Counts above maxOptionsPerItem are refused too, because reverseItemWeights copies into
        // arrays of exactly that size.
        if (count < 0 || count > limits::maxOptionsPerItem || !fits(itemFirstOption[i], count) ||
            !fits(items[i].itemOptionIndex[0], count)) {
            return false;
        }
    }
    return true;
}

void applyItemEdits(const ItemEdits& edits, QVItems& item, int32_t firstOption,
                    std::vector<QVOptions>& options) {
    item.itemType = edits.typeChar;
    item.label = edits.labelText;
    setCorrectOption(edits, item, options);
    if (edits.reverseWeights) {
        reverseItemWeights(item.numItemOptions, options.data() + firstOption);
    }
    if (edits.formulaScore) {
        setFormulaScoreWeights(item, options);
    }
}

void reverseItemWeights(int32_t numItemOptions, QVOptions* itemOptions) {
    // Weights are copied out first so that every write below reads from the unchanged values.
    std::array<float, limits::maxOptionsPerItem> weights{};
    std::array<int32_t, limits::maxOptionsPerItem> order{};
    for (int32_t j = 0; j < numItemOptions; ++j) {
        weights[j] = itemOptions[j].weight;
    }
    indexSortFloat(numItemOptions, weights.data(), order.data());
    for (int32_t j = 0; j < numItemOptions; ++j) {
        // The j-th smallest option takes the j-th largest weight. Weights 0, 1, 0.5 sort to order
        // 0, 2, 1 and become 1, 0, 0.5.
        itemOptions[order[j]].weight = weights[order[numItemOptions - 1 - j]];
    }
}

void setFormulaScoreWeights(QVItems& item, std::vector<QVOptions>& options) {
    item.itemType = 'S';
    int32_t count = item.numItemOptions;
    // With a single option there is no wrong answer to share a penalty; a
    // lone option that is not the correct one gets 0.
    float wrongWeight = count > 1 ? -1.0f / static_cast<float>(count - 1) : 0.0f;
    for (int32_t j = 0; j < count; ++j) {
        // With 5 options and correct option 2 this gives -0.25, -0.25, 1, -0.25, -0.25; a
        // correctOption outside 0..count-1 gives every option the wrong weight.
        options[optionAt(item, j)].weight = j == item.correctOption ? 1.0f : wrongWeight;
    }
}
