#pragma once

#include "project/records.h"

#include <cstdint>
#include <string>
#include <vector>

// The item and option edits of the Edit step, apart from its dialogs.

// Entry i is the index in the option array of item i's first option, counted
// from the items' option counts.
std::vector<int32_t> buildItemFirstOption(const std::vector<QVItems>& items);

// Whether every item's options lie inside the option array, found either by
// itemFirstOption or by the item's first option index. Only a damaged file
// fails this; editing it would reach past the options.
bool itemOptionsInRange(const std::vector<QVItems>& items,
                        const std::vector<int32_t>& itemFirstOption, std::size_t numOptions);

// What the item dialog hands back on OK.
struct ItemEdits {
    char typeChar = 'M';
    std::string labelText;
    std::string correctText; // 1-based
    bool reverseWeights = false;
    bool formulaScore = false;
};

// Applies the edits to an item in order: type and label, a new correct option
// (weights 1 and 0), reversed weights, formula-score weights. firstOption is
// the item's entry of itemFirstOption.
void applyItemEdits(const ItemEdits& edits, QVItems& item, int32_t firstOption,
                    std::vector<QVOptions>& options);

// Gives the option with the smallest weight the largest weight, the second
// smallest the second largest, and so on; ties pair as the index sort orders
// them.
void reverseItemWeights(int32_t numItemOptions, QVOptions* itemOptions);

// Makes the item a scale item weighted Right - Wrong/(M-1): 1 for the correct
// option, -1/(M-1) for the others.
void setFormulaScoreWeights(QVItems& item, std::vector<QVOptions>& options);
