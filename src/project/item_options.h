#pragma once

#include "project/records.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Index of each item's first option in the option array: the options of an
// item follow those of the items before it. An item whose option count is
// outside 1..maxOptionsPerItem, or whose options run past the array, gets -1
// and is left alone by every routine.
std::vector<int32_t> itemOptionStarts(std::span<const QVItems> items, std::size_t numOptions);

// The correct option of a multiple-choice item, or -1 when the item is a
// scale item or names no option of its own; such an item is treated as a
// scale item.
int32_t keyedOption(const QVItems& item);
