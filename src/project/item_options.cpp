/*
 * Locates each item's options within the flat option array, and picks out the keyed option of a
 * multiple-choice item.
 */
#include "project/item_options.h"

#include "project/limits.h"

#include <algorithm>

std::vector<int32_t> itemOptionStarts(std::span<const QVItems> items, std::size_t numOptions) {
    std::vector<int32_t> starts(items.size(), -1);
    std::size_t next = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const int32_t count = items[i].numItemOptions;
        if (count >= 1 && count <= limits::maxOptionsPerItem &&
            next + static_cast<std::size_t>(count) <= numOptions) {
            starts[i] = static_cast<int32_t>(next);
        }
        // next advances by every non-negative count, even for a rejected item, so later items keep
        // their places: counts 3, 25, 2 give starts 0, -1, 28.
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
